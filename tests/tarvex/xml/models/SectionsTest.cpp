// Every section of an XML model is read by each kind whose model text has
// that group (statistics and generators in NR and ODE models, child models
// under a measurement model), or refused with an entry: another kind's
// equations, a group of model text that XML writes otherwise or not at all,
// a section given twice. None is passed over with what it holds.
#include <XmlModelSupport.h>

#include <string>

namespace test
{
namespace
{
using S = sc::Solution;

constexpr Factory<double> nr = sc::createDblNRSolver;
constexpr Factory<double> wls = sc::createDblWLSSolver;
constexpr Factory<double> dae = sc::createDblDAESolver;
constexpr Factory<double> ode = [](sc::ILog* pLog, int) { return sc::createDblODESolver(pLog); };

std::string model(const char* type, const std::string& sections)
{
    return xmlModel(std::string("type=\"") + type + "\" domain=\"real\" eps=\"1e-12\"", sections);
}

// A generator that always draws 3, and a statistic of the values fed.
const std::string statsAndGenerators =
    R"(<Stats name="st"/><RndGens><RndGen name="g" type="Uniform" min="3" max="3"/></RndGens>)";

TEST(XmlSections, StatisticsGeneratorsAndChildModelsInEveryKind)
{
    // x = 3 drawn, fed to st once.
    onBothRoads(nr, model("NR", statsAndGenerators + R"xml(
        <Vars><Var name="x"/></Vars><Params><Param name="p"/><Param name="q"/></Params>
        <NLEqs><Eq fx="x = p"/></NLEqs>
        <PreProc><Eq fx="p = rnd(g)"/></PreProc>
        <PostProc><Eq fx="st &lt;&lt; x"/><Eq fx="q = avg(st)"/></PostProc>)xml"),
                [](XmlSolver<double>& s) {
                    ASSERT_TRUE(s.ok) << s.errors();
                    EXPECT_EQ(s->solve(), S::OK);
                    EXPECT_EQ(s.value("x"), 3);
                    EXPECT_EQ(s.value("q"), 3);
                });
    // x' = 3 from 0 in steps of 0.1: st takes 0.3, 0.6, 0.9 and 1.2.
    onBothRoads(ode, model("ODE", statsAndGenerators + R"xml(
        <Vars><Var name="x"/></Vars><Params dT="0.1"><Param name="k"/><Param name="q"/></Params>
        <ODEqs><Eq fx="x' = k"/></ODEqs>
        <PreProc><Eq fx="k = rnd(g)"/></PreProc>
        <PostProc><Eq fx="st &lt;&lt; x"/><Eq fx="q = avg(st)"/></PostProc>)xml"),
                [](XmlSolver<double>& s) {
                    ASSERT_TRUE(s.ok) << s.errors();
                    ASSERT_TRUE(s->reset(0));
                    EXPECT_EQ(s->step(4), S::OK);
                    EXPECT_NEAR(s.value("x"), 1.2, 1e-12);
                    EXPECT_NEAR(s.value("q"), 0.75, 1e-12);
                });
    // The child finds p = 2 (u^2 = c, to a child's precision, 1e-6); the
    // measurements p and p + 1 of m weigh alike: m = p + 0.5.
    onBothRoads(wls, model("WLS", R"(
        <Vars><Var name="m"/></Vars><Params><Param name="c" val="4"/><Param name="p"/></Params>
        <MeasEqs><Eq fx="m = p"/><Eq fx="m = p + 1"/></MeasEqs>
        <Init><Model name="root" type="NR" domain="real">
          <Vars><Var name="u" val="1"/></Vars>
          <NLEqs><Eq fx="u^2 = c"/></NLEqs>
          <PostProc><Eq fx="base.p = u"/></PostProc>
        </Model></Init>)"),
                [](XmlSolver<double>& s) {
                    ASSERT_TRUE(s.ok) << s.errors();
                    EXPECT_EQ(s->solve(), S::OK);
                    EXPECT_NEAR(s.value("p"), 2, 1e-6);
                    EXPECT_NEAR(s.value("m"), s.value("p") + 0.5, 1e-12);
                });
}

TEST(XmlSections, ASectionThatTheKindDoesNotReadIsRefused)
{
    struct Case
    {
        Factory<double> factory;
        std::string document;
        std::string entry; // the first of the error text
    };
    const std::string nrBody = R"(<Vars><Var name="x"/></Vars><NLEqs><Eq fx="x = 1"/></NLEqs>)";
    const std::string odeBody = R"(<Vars><Var name="x"/></Vars><ODEqs><Eq fx="x' = 1"/></ODEqs>)";
    const std::string wlsBody = R"(<Vars><Var name="x"/></Vars><MeasEqs><Eq fx="x = 1"/></MeasEqs>)";
    const Case cases[] = {
        {nr, model("NR", nrBody + R"(<MeasEqs><Eq fx="x = 2"/></MeasEqs>)"),
         "(0,Other):A model of type NR has no section MeasEqs"},
        {nr, model("NR", nrBody + "<ODEqs/>"), "(0,Other):A model of type NR has no section ODEqs"},
        {wls, model("WLS", wlsBody + R"(<NLEqs><Eq fx="x = 2"/></NLEqs>)"),
         "(0,Other):A model of type WLS has no section NLEqs"},
        {ode, model("ODE", odeBody + "<TFs/>"), "(0,Other):A model of type ODE has no section TFs"},
        {dae, model("DAE", odeBody + "<ECs/>"), "(0,Other):A model of type DAE has no section ECs"},
        // a child model reads what an NR model reads
        {nr,
         model("NR",
               nrBody + R"(<Init><Model name="c" type="NR" domain="real">)" + nrBody + R"(<MeasEqs/></Model></Init>)"),
         "(1,Other):A model of type NR has no section MeasEqs"},
        // model text's names
        {nr, model("NR", nrBody + R"(<NLEs><Eq fx="x = 2"/></NLEs>)"),
         "(0,Other):Section NLEs is named NLEqs in a model written as XML"},
        {dae, model("DAE", odeBody + "<Distribs/>"),
         "(0,Other):Section Distribs is named RndGens in a model written as XML"},
        {nr, model("NR", nrBody + "<SubModel/>"), "(0,Other):Section SubModel is named Init in a model written as XML"},
        // groups of model text that XML does not have
        {nr, model("NR", nrBody + R"(<Repeats><Eq fx="repeat"/></Repeats>)"),
         "(0,Other):A model written as XML has no section Repeats: model text's group of that name has no XML form"},
        {dae, model("DAE", odeBody + R"(<IterPostP><Eq fx="x = 0"/></IterPostP>)"),
         "(0,Other):A model written as XML has no section IterPostP: model text's group of that name has no XML "
         "form"},
        // the second would be passed over
        {nr, model("NR", nrBody + R"(<PostProc/><PostProc><Eq fx="x = 2"/></PostProc>)"),
         "(0,Other):Section PostProc is given a second time; a model holds each section once"},
        {ode, model("ODE", odeBody + R"(<Params/><Params><Param name="k"/></Params>)"),
         "(0,Other):Section Params is given a second time; a model holds each section once"},
    };
    for (const Case& c : cases)
    {
        const std::string errors = loadErrors(c.factory, c.document);
        EXPECT_EQ(errors.substr(0, errors.find('\n')), c.entry);
    }
    // An element that names no section is no section.
    onBothRoads(nr, model("NR", nrBody + "<Note text=\"free\"/>"),
                [](XmlSolver<double>& s) { EXPECT_TRUE(s.ok) << s.errors(); });
}
} // namespace
} // namespace test
