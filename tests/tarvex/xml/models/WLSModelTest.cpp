// Least-squares models written as XML, with their statistics and random
// generators, solved through the exported solvers; answers worked by hand.
#include <XmlModelSupport.h>
#include <math/StatsManager.h>

namespace test
{
namespace
{
using S = sc::Solution;
using Z = std::complex<double>;

// Every document in this file is loaded through this real solver factory; expectErrors and
// GeneratorParametersAreChecked use it too.
constexpr Factory<double> wls = sc::createDblWLSSolver;
// The complex counterpart is used only by ComplexMeasurements, whose model declares
// domain="cmplx".
constexpr Factory<Z> cwls = sc::createCmplxWLSSolver;
// Each failed load here ends with this line, so each expected error text gives the specific
// entries and then has this line joined after a newline.
const std::string readFailed = "\n(0,Other):Cannot read the data..";

// Wraps the sections in a WLS model over the reals with no eps attribute; most documents below are
// built through it.
std::string real(const std::string& sections) { return xmlModel(R"(type="WLS" domain="real")", sections); }

// Two measurements of m: 1 with weight w1 and 3 with weight w2; the
// estimate is their weighted mean (w1 + 3 w2) / (w1 + w2).
std::string twoMeasurements(const std::string& w1, const std::string& w2)
{
    // p = -1 exists for the w="p" case: a symbol's weight is the absolute value of its initial
    // value, so 1. The weight text is pasted raw into each Eq, so an empty string leaves that
    // weight absent and it counts as 1.
    return real(R"(<Vars><Var name="m"/></Vars><Params><Param name="p" val="-1"/></Params>
                   <MeasEqs><Eq fx="m = 1" )" +
                w1 + R"(/><Eq fx="m = 3" )" + w2 + "/></MeasEqs>");
}

TEST(XmlWLSModel, WeightedMean)
{
    // w = 1 and 3: (1 + 9) / 4 = 2.5. A weight is a number in the syntax of
    // val, absent 1, or the absolute value of a symbol's initial value.
    const std::pair<std::pair<const char*, const char*>, double> cases[] = {
        {{R"(w="1")", R"(w="3")"}, 2.5},
        {{"", R"(w="3")"}, 2.5},
        {{R"(w="p")", R"(w="3")"}, 2.5},
        {{R"(w=" +0.5 ")", R"(w="1.5")"}, 2.5},
        {{R"(w="3e0")", R"(w="1")"}, 1.5},
        {{R"(w="2")", R"(w="0")"}, 1},
        {{R"(w="1e-3")", R"(w="1")"}, 3.001 / 1.001},
    };
    // Traced cases: w = 3e0 and 1 give (3 + 3) / 4 = 1.5; w = 2 and 0 drop the second measurement,
    // (2 + 0) / 2 = 1; " +0.5 " is read with its blanks and plus sign as 0.5, giving (0.5 + 4.5) /
    // 2 = 2.5.
    for (const auto& [w, m] : cases)
    {
        // Labels a failure with both weight attributes, since the cases share one check.
        SCOPED_TRACE(std::string(w.first) + " " + w.second);
        // Copies the case's expected estimate into the lambda, which is the check applied to the
        // solver that onBothRoads hands it.
        onBothRoads(wls, twoMeasurements(w.first, w.second), [m = m](XmlSolver<double>& s) {
            // Stops this check when loading failed, so solve is never called on an unloaded
            // solver; the errors say why.
            ASSERT_TRUE(s.ok) << s.errors();
            EXPECT_EQ(s->solve(), S::OK);
            // Uses a tolerance because values such as 3.001 / 1.001 are not exact in binary and
            // the solver rounds.
            EXPECT_NEAR(s.value("m"), m, 1e-9);
        });
    }
}

TEST(XmlWLSModel, ComplexMeasurements)
{
    // z = 1+1i and z = 3+3i with equal weights: their mean 2+2i.
    const std::string doc = xmlModel(R"(type="WLS" domain="cmplx")", R"(
        <Vars><Var name="z"/></Vars>
        <MeasEqs><Eq fx="z = 1+1i" w="1"/><Eq fx="z = 3+3i" w="1"/></MeasEqs>)");
    onBothRoads(cwls, doc, [](XmlSolver<Z>& s) {
        ASSERT_TRUE(s.ok) << s.errors();
        EXPECT_EQ(s->solve(), S::OK);
        // The distance in the complex plane bounds the real and imaginary parts together.
        EXPECT_NEAR(std::abs(s.value("z") - Z(2, 2)), 0, 1e-9);
    });
}

// The names " st , t" lose their surrounding blanks, and t sits at position 1. The generator k has
// min 5.9 above max 5.2, yet it loads because real="false" bounds are whole numbers.
TEST(XmlWLSModel, StatisticsAndGenerators)
{
    // g draws 2 every time (uniform on [2, 2]), so p = 2 and the estimate
    // m = 2; st is fed m and 3m, 2 and 6, whose mean is 4. The constraint
    // keeps m where the measurement puts it.
    const std::string doc = real(R"xml(
        <Stats names=" st , t"/>
        <RndGens><RndGen name="g" type="Uniform" min="2" max="2"/>
                 <RndGen name="k" type="Uniform" real="false" min="5.9" max="5.2"/></RndGens>
        <Vars><Var name="m"/></Vars>
        <Params><Param name="p"/><Param name="q"/><Param name="u"/></Params>
        <MeasEqs><Eq fx="m = p" w="2"/></MeasEqs>
        <ECs><Eq fx="m - p = 0"/></ECs>
        <PreProc><Eq fx="p = rnd(g)"/><Eq fx="u = rnd(k)"/></PreProc>
        <PostProc><Eq fx="st &lt;&lt; m &lt;&lt; 3*m"/><Eq fx="q = avg(st)"/></PostProc>)xml");
    onBothRoads(wls, doc, [](XmlSolver<double>& s) {
        ASSERT_TRUE(s.ok) << s.errors();
        EXPECT_EQ(s->solve(), S::OK);
        // Exact comparison holds because g can only draw 2 and p is assigned directly.
        EXPECT_EQ(s.value("p"), 2);
        EXPECT_NEAR(s.value("m"), 2, 1e-9);
        // st was fed 2 and 6 in one feed line, so avg = (2 + 6) / 2 = 4.
        EXPECT_NEAR(s.value("q"), 4, 1e-9);
        // The integer bounds 5.9 and 5.2 truncate to 5 and 5.
        EXPECT_EQ(s.value("u"), 5);
        // The manager holds both declared statistics, although t is never fed.
        const auto* pStats = s->getStatsManager();
        ASSERT_EQ(pStats->size(), 2u);
        // find gives a statistic's position in the names list, so the order of the list is kept.
        EXPECT_EQ(pStats->find("t"), 1);
    });
}

// The what field labels a failure. The errors field holds the expected text without readFailed,
// which expectErrors appends.
struct Case
{
    const char* what;
    std::string document;
    std::string errors;
};

// Taking the array by reference lets N be deduced, so the loop covers every case of any table.
template <std::size_t N>
void expectErrors(const Case (&cases)[N])
{
    // Every case loads with the real WLS factory and must match the whole error text exactly, not
    // just its first entry.
    for (const Case& c : cases)
        EXPECT_EQ(loadErrors(wls, c.document), c.errors + readFailed) << c.what;
}

// A minimal body that loads: one variable and one measurement. Error cases add a single flaw to it
// or swap part of it.
const std::string oneMeasurement = R"(<Vars><Var name="m"/></Vars><MeasEqs><Eq fx="m = 1"/></MeasEqs>)";

TEST(XmlWLSModelErrors, ModelAndWeights)
{
    // The two ECs do not count as measurements, so the count is 1 for 2 variables. The weight
    // "1e-3x" is not a number and is read as an undeclared symbol; "Eq#" gives the zero-based
    // index of the offending equation.
    const Case cases[] = {
        {"type", xmlModel(R"(type="NR" domain="real")", oneMeasurement),
         "(0,Other):Model type is not WLS. The document is a real NR model: read it with a solver made by "
         "sc::createDblNRSolver [MS.OtherModelKind]"},
        {"no MeasEqs", real(R"(<Vars><Var name="m"/></Vars>)"),
         "(0,Other):MeasEqs node is not specified! Missing MeasEqs tag!"},
        {"MeasEqs without Eq", real(R"(<Vars><Var name="m"/></Vars><MeasEqs/>)"), "(0,Other):No measurement equations"},
        {"fewer measurements than variables",
         real(R"(<Vars><Var name="a"/><Var name="b"/></Vars><MeasEqs><Eq fx="a = 1"/></MeasEqs>
                 <ECs><Eq fx="a = b"/><Eq fx="a = 2*b"/></ECs>)"),
         "(0,Other):Number of equations < number of variables: 1 measurements for 2 variables"},
        {"negative weight", real(R"(<Vars><Var name="m"/></Vars><MeasEqs><Eq fx="m = 1" w="-2.5"/></MeasEqs>)"),
         "(0,MeasEqs):Weight of a measurement equation cannot be negative! w=-2.5\n(0,MeasEqs):Eq#: 0"},
        {"weight naming nothing",
         real(R"(<Vars><Var name="m"/></Vars><MeasEqs><Eq fx="m = 1"/><Eq fx="m = 2" w="1e-3x"/></MeasEqs>)"),
         "(0,MeasEqs):Variable was not declared:1e-3x\n(0,MeasEqs):Eq#: 1"},
        {"constraint", real(oneMeasurement + R"(<ECs><Eq fx="m = w"/></ECs>)"),
         "(0,ECs):Unknown variable or parameter: w\n(0,ECs):Syntax error in equation: m = w\n"
         "(0,ECs):Cannot parse equation: m = w\n(0,ECs):Eq#: 0"},
    };
    expectErrors(cases);
}

TEST(XmlWLSModelErrors, StatisticsAndGenerators)
{
    // Puts the generator entries ahead of a body that otherwise loads, so any error comes from
    // RndGens.
    auto gens = [](const std::string& entries) { return real("<RndGens>" + entries + "</RndGens>" + oneMeasurement); };
    // Positions in these messages are zero-based. For "a,b,a" the repeat is at pos 2, and for "a,
    // ,b" the blank name is at pos 1.
    const Case cases[] = {
        {"statistic twice", real(R"(<Stats names="a,b,a"/>)" + oneMeasurement),
         "(0,Stats):Stats name a entered two times! Second time on pos 2!"},
        {"no statistic name", real("<Stats/>" + oneMeasurement), "(0,Stats):Stats needs attribute name or names!"},
        {"empty name in a list", real(R"(<Stats names="a, ,b"/>)" + oneMeasurement),
         "(0,Stats):Empty stats name on pos 1!"},
        {"empty name", real(R"(<Stats name=""/>)" + oneMeasurement), "(0,Stats):Empty stats name on pos 0!"},
        // An expression would read the symbol, never the statistic.
        {"statistic named as a variable", real(R"(<Stats names="a,m"/>)" + oneMeasurement),
         "(0,Stats):Stats name m on pos 1 is the name of a variable!"},
        {"statistic named as a parameter",
         real(R"(<Stats name="p"/>)" + oneMeasurement + R"(<Params><Param name="p"/></Params>)"),
         "(0,Stats):Stats name p on pos 0 is the name of a parameter!"},
        {"unknown statistic",
         real(R"(<Stats name="a"/>)" + oneMeasurement + R"(<PostProc><Eq fx="b &lt;&lt; m"/></PostProc>)"),
         "(0,PostProc):Cannot find stats object with name=b\n"
         "(0,PostProc):Canot parse stats assignment to stats object name=b\n(0,PostProc):Eq#: 0"},
        {"three <",
         real(R"(<Stats name="a"/>)" + oneMeasurement +
              R"(<PostProc><Eq fx="a &lt;&lt; m &lt;&lt;&lt; 2"/></PostProc>)"),
         "(0,PostProc):Badly formatted stats assignement part 'm <<< 2'\n"
         "(0,PostProc):Canot parse stats assignment to stats object name=a\n(0,PostProc):Eq#: 0"},
        {"generator without name", gens(R"(<RndGen type="Expo" lambda="1"/>)"),
         "(0,RndGens):Missing name in RndGen entry!\n(0,RndGens):RndGen#: 0"},
        {"generator twice",
         gens(R"(<RndGen name="g" type="Expo" lambda="1"/><RndGen name="g" type="Expo" lambda="2"/>)"),
         "(0,RndGens):RndGen entry with name=g defined twice. First position=0!\n(0,RndGens):RndGen#: 1"},
        {"generator without type", gens(R"(<RndGen name="g"/>)"),
         "(0,RndGens):Missing type in RndGen entry!\n(0,RndGens):RndGen#: 0"},
        {"unknown type", gens(R"(<RndGen name="g" type="Exponential" lambda="1"/>)"),
         "(0,RndGens):Unnown type=Exponential in RndGen with name=g!\n(0,RndGens):RndGen#: 0"},
        {"missing dev", gens(R"(<RndGen name="g" type="LogGauss" mean="1"/>)"),
         "(0,RndGens):Missing dev value in Gauss LogGauss entry with name=g!\n(0,RndGens):RndGen#: 0"},
        {"missing n", gens(R"(<RndGen name="g" type="Student"/>)"),
         "(0,RndGens):Missing n value in ChiSquared RndGen entry with name=g!\n(0,RndGens):RndGen#: 0"},
        {"missing integer bound", gens(R"(<RndGen name="g" type="Uniform" real="false" min="1"/>)"),
         "(0,RndGens):Missing max value in Uniform int RndGen entry with name=g!\n(0,RndGens):RndGen#: 0"},
    };
    expectErrors(cases);
}

// Each table entry pairs one generator's attributes with the entry its load must produce. For
// integer uniforms, 2.5 and 1.5 become 2 and 1, so max falls below min.
TEST(XmlWLSModelErrors, GeneratorParametersAreChecked)
{
    // Each kind refuses the values it cannot draw with, naming the parameter.
    const std::pair<const char*, const char*> cases[] = {
        {R"(type="Gauss" mean="10" dev="0")", "Wrong dev value in Gauss RndGen entry with name=g!"},
        {R"(type="Gauss" mean="10" dev="-1" width="4")", "Wrong dev value in Gauss RndGen entry with name=g!"},
        {R"(type="Gauss" mean="1e20" dev="1" width="1")", "Wrong width value in Gauss RndGen entry with name=g!"},
        {R"(type="LogGauss" mean="1" dev="0")", "Wrong dev value in LogGauss RndGen entry with name=g!"},
        {R"(type="Expo" lambda="0")", "Wrong lambda value in Exponential RndGen entry with name=g!"},
        {R"(type="Poisson" lambda="-3")", "Wrong lambda value in Poisson RndGen entry with name=g!"},
        {R"(type="Bernoulli" probTrue="1.5")", "Wrong probTrue value in Bernoulli RndGen entry with name=g!"},
        {R"(type="Gamma" alpha="1" beta="0")", "Wrong beta value in Gamma RndGen entry with name=g!"},
        {R"(type="Gamma" alpha="nan" beta="1")", "Wrong alpha value in Gamma RndGen entry with name=g!"},
        {R"(type="Uniform" min="2" max="1")", "Wrong max value in Uniform real RndGen entry with name=g!"},
        {R"(type="Uniform" real="0" min="2.5" max="1.5")", "Wrong max value in Uniform int RndGen entry with name=g!"},
        {R"(type="ChiSqr" k="0")", "Wrong k value in ChiSquared RndGen entry with name=g!"},
        {R"(type="Student" n="-1")", "Wrong n value in Student RndGen entry with name=g!"},
    };
    // Each attribute set goes into a generator named g, the only entry, hence "RndGen#: 0" in
    // every expected text.
    for (const auto& [attribs, message] : cases)
    {
        const std::string doc =
            real(R"(<RndGens><RndGen name="g" )" + std::string(attribs) + "/></RndGens>" + oneMeasurement);
        // Expected text: the generator's entry, then its index line, then the closing readFailed
        // line.
        EXPECT_EQ(loadErrors(wls, doc),
                  "(0,RndGens):" + std::string(message) + "\n(0,RndGens):RndGen#: 0" + readFailed);
    }
}
} // namespace
} // namespace test
