// An XML model is read one way: each document below once loaded and solved
// to a number its author did not write, because the reader dropped part of
// it (a cond beside an fx, a second Else, the eps of a child model, an
// attribute given twice) or read what model text refuses (a name that is no
// word of model text, a look-alike of a blank or a minus, an operator right
// before '='). Each is refused with the key that model text logs where it
// has one, in the real and in the complex build, and the nearest documents
// that are sound load and give the numbers worked out by hand.
#include <CollectingLog.h>
#include <LoaderSupport.h>
#include <XmlModelSupport.h>

#include <cmath>

namespace test
{
namespace
{
using Z = std::complex<double>;
using S = sc::Solution;

// x from 1, p = 3 and the equations and groups given.
std::string nr(const std::string& equations, const std::string& groups = "")
{
    return R"(<Vars><Var name="x" val="1"/></Vars><Params><Param name="p" val="3"/><Param name="q"/></Params><NLEqs>)" +
           equations + "</NLEqs>" + groups;
}

// A parameter of the name given beside x = 1.
std::string param(const std::string& name)
{
    return "<Vars><Var name=\"x\"/></Vars><Params><Param name=\"" + name +
           "\"/></Params><NLEqs><Eq fx=\"x = 1\"/></NLEqs>";
}

// A child model of the attributes given that finds u with 1e-7 u^2 = 2e-7
// from u = 1 and hands it to the parent's p.
std::string withChild(const std::string& childAttribs, const std::string& domain, const std::string& name = "root")
{
    return R"(<Vars><Var name="x"/></Vars><Params><Param name="p"/></Params><NLEqs><Eq fx="x = p"/></NLEqs>
        <Init><Model name=")" +
           name + "\" type=\"NR\" domain=\"" + domain + "\"" + childAttribs + R"(>
          <Vars><Var name="u" val="1"/></Vars>
          <NLEqs><Eq fx="1e-7*u^2 = 1e-7*2"/></NLEqs>
          <PostProc><Eq fx="base.p = u"/></PostProc>
        </Model></Init>)";
}

const std::string both = ": an Eq is an equation (fx) or a condition (cond) with its Then and Else, not both";
const std::string unread = ", which no reader reads: an Eq holds nothing but the Then and Else of its cond";
const std::string unreadInBranch = ", which no reader reads: a branch holds nothing but Eq elements";
const std::string oneWord =
    "Not one name: a name is one word of letters, digits and '_', and does not begin with a digit [@ML.NameNotOneWord]";
const std::string languageWord = "A word of the model language (a function, constant, group name or reserved word), "
                                 "which cannot be declared [@ML.NameIsReserved]";
const std::string blank = "A character that is invisible or looks like a blank, which model text does not read as one";
const std::string dash = "A character that looks like the minus sign '-' but is not it";
const std::string plant = R"(<Vars><Var name="y"/><Var name="u"/></Vars>)";
const std::string tf = R"xml(<TFs><Eq fx="y / u = 1/(s + 1)"/></TFs><NLEqs><Eq fx="u = 1"/></NLEqs>)xml";

// Refused with the sentence's text in the error text; warnings below.
const RefusedModel s_refused[] = {
    // An element means one thing.
    {"cond beside fx in an equation", "NR",
     nr(R"(<Eq cond="p &gt; 10" fx="x = 100"><Then fx="x = 1"/><Else fx="x = 2"/></Eq>)"),
     "(0,NLEqs):Eq#: 0 of NLEqs has both fx=\"x = 100\" and cond=\"p > 10\"" + both + "\n(0,NLEqs):Eq#: 0"},
    {"cond beside fx in PostProc", "NR",
     nr(R"(<Eq fx="x = 1"/>)", R"(<PostProc><Eq fx="q = 100" cond="p &gt; 10"/></PostProc>)"),
     "(0,PostProc):Eq#: 0 of PostProc has both fx=\"q = 100\" and cond=\"p > 10\"" + both + "\n(0,PostProc):Eq#: 0"},
    {"cond beside fx in a limit", "NR",
     nr(R"(<Eq fx="x = 1"/>)", R"(<Limits><Group><Eq fx="q = 1"/><Eq fx="q = 2" cond="x &gt; 0"/></Group></Limits>)"),
     "(0,Limits):Eq#: 1 of Group has both fx=\"q = 2\" and cond=\"x > 0\"" + both + "\n(0,Limits):Group#: 0; Eq#: 1"},
    {"cond beside fx in a branch", "NR",
     nr(R"(<Eq cond="p &gt; 1"><Then><Eq fx="x = 1" cond="p &gt; 2"/></Then><Else fx="x = 2"/></Eq>)"),
     "(0,NLEqs):Eq#: 0 of Then has both fx=\"x = 1\" and cond=\"p > 2\"" + both +
         "\n(0,NLEqs):Cannot parse if-then-else equation with condition: p > 1\n(0,NLEqs):Eq#: 0"},
    {"cond beside fx in a constraint", "WLS",
     R"(<Vars><Var name="m"/></Vars><MeasEqs><Eq fx="m = 1"/></MeasEqs><ECs><Eq fx="m = 1" cond="m &gt; 0"/></ECs>)",
     "(0,ECs):Eq#: 0 of ECs has both fx=\"m = 1\" and cond=\"m > 0\"" + both + "\n(0,ECs):Eq#: 0"},
    {"cond beside fx in a differential equation", "ODE",
     R"(<Vars><Var name="x"/></Vars><ODEqs><Eq fx="x' = 1" cond="x &gt; 0"/></ODEqs>)",
     "(0,ODEqs):Eq#: 0 of ODEqs has both fx=\"x' = 1\" and cond=\"x > 0\"" + both + "\n(0,ODEqs):Eq#: 0"},
    {"cond beside fx in a transfer function", "DAE",
     plant + R"xml(<TFs><Eq fx="y / u = 1/(s + 1)" cond="u &gt; 0"/></TFs><NLEqs><Eq fx="u = 1"/></NLEqs>)xml",
     "(0,TFs):Eq#: 0 of TFs has both fx=\"y / u = 1/(s + 1)\" and cond=\"u > 0\"" + both + "\n(0,TFs):Eq#: 0"},
    {"two Else", "NR", nr(R"(<Eq cond="p &gt; 10"><Then fx="x = 1"/><Else fx="x = 2"/><Else fx="x = 3"/></Eq>)"),
     "(0,NLEqs):Eq#: 0 of NLEqs has a second Else for condition: p > 10; a condition has one Then and one Else\n"
     "(0,NLEqs):Eq#: 0"},
    {"two Then in PreProc", "NR",
     nr(R"(<Eq fx="x = 1"/>)", R"(<PreProc><Eq cond="p &gt; 1"><Then fx="q = 1"/><Then fx="q = 2"/></Eq></PreProc>)"),
     "(0,PreProc):Eq#: 0 of PreProc has a second Then for condition: p > 1; a condition has one Then and one Else\n"
     "(0,PreProc):Eq#: 0"},
    {"two Then in a limit's branch", "NR",
     nr(R"(<Eq fx="x = 1"/>)", R"(<Limits><Group><Eq cond="x &gt; 0"><Then><Eq cond="p &gt; 1"><Then fx="q = 1"/>)"
                               R"(<Then fx="q = 2"/></Eq></Then></Eq></Group></Limits>)"),
     "(0,Limits):Eq#: 0 of Then has a second Then for condition: p > 1; a condition has one Then and one Else\n"
     "(0,Limits):Group#: 0; Eq#: 0"},
    {"a branch beside fx", "NR", nr(R"(<Eq fx="x = 2"><Else fx="x = 3"/></Eq>)"),
     "(0,NLEqs):Eq#: 0 of NLEqs has a branch (Else) but no cond: only a condition has branches\n(0,NLEqs):Eq#: 0"},
    // An Eq holds its branches and nothing else, a branch its Eq elements:
    // the readers find them by name and passed over any other element.
    {"an Eq in an equation's Eq", "NR", nr(R"(<Eq fx="x = 1"><Eq fx="x = 100"/></Eq>)"),
     "(0,NLEqs):Eq#: 0 of NLEqs holds an element Eq" + unread + "\n(0,NLEqs):Eq#: 0"},
    {"an Eq beside a condition's branches", "NR",
     nr(R"(<Eq cond="p &gt; 10"><Then fx="x = 1"/><Eq fx="x = 100"/><Else fx="x = 2"/></Eq>)"),
     "(0,NLEqs):Eq#: 0 of NLEqs holds an element Eq" + unread + "\n(0,NLEqs):Eq#: 0"},
    {"an element in an assignment's Eq", "NR",
     nr(R"(<Eq fx="x = 1"/>)", R"(<PostProc><Eq fx="q = 1"><Note/></Eq></PostProc>)"),
     "(0,PostProc):Eq#: 0 of PostProc holds an element Note" + unread + "\n(0,PostProc):Eq#: 0"},
    {"an Eq in a limit's Eq", "NR",
     nr(R"(<Eq fx="x = 1"/>)", R"(<Limits><Group><Eq fx="q = 1"><Eq fx="q = 2"/></Eq></Group></Limits>)"),
     "(0,Limits):Eq#: 0 of Group holds an element Eq" + unread + "\n(0,Limits):Group#: 0; Eq#: 0"},
    {"an Eq in a differential equation's Eq", "ODE",
     R"(<Vars><Var name="x"/></Vars><ODEqs><Eq fx="x' = 1"><Eq fx="x' = 2"/></Eq></ODEqs>)",
     "(0,ODEqs):Eq#: 0 of ODEqs holds an element Eq" + unread + "\n(0,ODEqs):Eq#: 0"},
    {"an Else in a Then", "NR",
     nr(R"(<Eq cond="p &gt; 10"><Then fx="x = 1"><Else fx="x = 3"/></Then><Else fx="x = 2"/></Eq>)"),
     "(0,NLEqs):Eq#: 0 of NLEqs holds an element Else in its Then" + unreadInBranch + "\n(0,NLEqs):Eq#: 0"},
    {"an element in a nested branch", "NR",
     nr(R"(<Eq cond="p &gt; 1"><Then><Eq cond="p &gt; 2"><Then fx="x = 5"/><Else fx="x = 6"><Var name="y"/></Else>)"
        R"(</Eq></Then><Else fx="x = 7"/></Eq>)"),
     "(0,NLEqs):Eq#: 0 of Then holds an element Var in its Else" + unreadInBranch +
         "\n(0,NLEqs):Cannot parse if-then-else equation with condition: p > 1\n(0,NLEqs):Eq#: 0"},
    // Names as model text reads them.
    {"a name of two words", "NR", param("p q"), "(0,Params):" + oneWord + ", column 2: p q\n(0,Params):Par#: 0"},
    {"a number as a name", "NR", param("2"), "(0,Params):" + oneWord + ", column 1: 2\n(0,Params):Par#: 0"},
    {"a sum as a name", "NR", param("p+q"), "(0,Params):" + oneWord + ", column 2: p+q\n(0,Params):Par#: 0"},
    {"a blank before a name", "NR", param(" p"), "(0,Params):" + oneWord + ", column 1:  p\n(0,Params):Par#: 0"},
    {"a no-break space after a name", "NR", param("p\xC2\xA0"),
     "(0,Params):" + blank + " (no-break space U+00A0) [@ML.UnicodeSpace], column 2: p\xC2\xA0\n(0,Params):Par#: 0"},
    {"a minus sign in a name", "NR", param("p&#8722;"),
     "(0,Params):" + dash +
         " (Unicode minus sign U+2212) [@ML.UnicodeDash], column 2: p\xE2\x88\x92\n"
         "(0,Params):Par#: 0"},
    {"s beside transfer functions", "DAE", plant + R"(<Params dT="0.1"><Param name="s"/></Params>)" + tf,
     "(0,Params):" + languageWord + ", column 1: s\n(0,Params):Par#: 0"},
    {"a variable named end", "NR", R"(<Vars><Var name="end"/></Vars><NLEqs><Eq fx="1 = 1"/></NLEqs>)",
     "(0,Vars):" + languageWord + ", column 1: end\n(0,Vars):Var#: 0"},
    {"a generator named if", "WLS",
     R"(<RndGens><RndGen name="if" type="Uniform" min="1" max="1"/></RndGens>)"
     R"(<Vars><Var name="m"/></Vars><MeasEqs><Eq fx="m = 1"/></MeasEqs>)",
     "(0,RndGens):" + languageWord + ", column 1: if\n(0,RndGens):RndGen#: 0"},
    {"a statistic named as a group", "WLS",
     R"(<Stats names="a, Vars"/><Vars><Var name="m"/></Vars><MeasEqs><Eq fx="m = 1"/></MeasEqs>)",
     "(0,Stats):" + languageWord + ", column 1: Vars"},
    {"a child model of two words", "NR", withChild("", "real", "root two"),
     "(0,Init):" + oneWord + ", column 5: root two\n(0,Init):Eq#: 0"},
    // Look-alikes in an expression, as characters and as references.
    {"a Unicode minus in an equation", "NR", nr("<Eq fx=\"x \xE2\x88\x92 1 = 0\"/>"),
     "(0,NLEqs):" + dash +
         " (Unicode minus sign U+2212) [@ML.UnicodeDash], column 3: x \xE2\x88\x92 1 = 0\n"
         "(0,NLEqs):Cannot parse equation: x \xE2\x88\x92 1 = 0\n(0,NLEqs):Eq#: 0"},
    {"a no-break space in a condition", "NR",
     nr(R"(<Eq cond="x &gt;&#160;0"><Then fx="x = 1"/><Else fx="x = 2"/></Eq>)"),
     "(0,NLEqs):" + blank + " (no-break space U+00A0) [@ML.UnicodeSpace], column 4: x >\xC2\xA0" +
         "0\n(0,NLEqs):Cannot parse if-then-else equation with condition: x >\xC2\xA0" + "0\n(0,NLEqs):Eq#: 0"},
    {"a zero-width space in an assignment", "NR",
     nr(R"(<Eq fx="x = 1"/>)", R"(<PreProc><Eq fx="q&#8203; = 1"/></PreProc>)"),
     "(0,PreProc):" + blank +
         " (zero-width space U+200B) [@ML.UnicodeSpace], column 2: q\xE2\x80\x8B = 1\n"
         "(0,PreProc):Eq#: 0"},
    // An operator right before '=': the residual would join it to the
    // right side's sign (y - x- -(1) read as y = x - 1).
    {"an operator before '='", "NR",
     R"(<Vars><Var name="x"/><Var name="y"/></Vars><NLEqs><Eq fx="x = 2"/><Eq fx="y - x-  =1"/></NLEqs>)",
     "(0,NLEqs):An operator right before '=' [@SC.OperatorAfter=], column 9: y - x-  =1\n"
     "(0,NLEqs):Cannot parse equation: y - x-  =1\n(0,NLEqs):Eq#: 1"},
    {"a comparison before '='", "NR", nr(R"(<Eq fx="x &gt; = 1"/>)"),
     "(0,NLEqs):An operator right before '=' [@SC.OperatorAfter=], column 5: x > = 1\n"
     "(0,NLEqs):Cannot parse equation: x > = 1\n(0,NLEqs):Eq#: 0"},
};

TEST(XmlReadOneWay, WhatTheReaderWouldDropOrMisreadIsRefused)
{
    expectRefused<double>(s_refused);
    expectRefused<Z>(s_refused);
}

struct Solved
{
    const char* what;
    std::string sections;
    const char* name;
    double value; // worked out by hand
};

// The nearest sound documents.
const Solved s_solved[] = {
    // p = 3 is not above 10.
    {"a condition with its branches", nr(R"(<Eq cond="p &gt; 10"><Then fx="x = 1"/><Else fx="x = 2"/></Eq>)"), "x", 2},
    {"a guarded assignment",
     nr(R"(<Eq fx="x = 1"/>)", R"(<PostProc><Eq cond="p &gt; 10"><Then fx="q = 100"/></Eq></PostProc>)"), "q", 0},
    {"a nested condition",
     nr(R"(<Eq cond="p &gt; 1"><Then><Eq cond="p &gt; 2"><Then fx="x = 5"/><Else fx="x = 6"/></Eq></Then><Else fx="x = 7"/></Eq>)"),
     "x", 5},
    // x = 1 is above 0: the branch's two Eq elements run in order.
    {"a limit's branch of Eq elements",
     nr(R"(<Eq fx="x = 1"/>)",
        R"(<Limits><Group><Eq cond="x &gt; 0"><Then><Eq fx="q = 1"/><Eq fx="q += 2"/></Then></Eq></Group></Limits>)"),
     "q", 3},
    // Names with letters beyond ASCII, digits and '_', as model text takes them.
    {"names beyond ASCII",
     R"(<Vars><Var name="é1"/><Var name="naïve_2"/></Vars><Params><Param name="Ω" val="4"/><Param name="_k"/></Params>)"
     R"(<NLEqs><Eq fx="é1 = Ω/2"/><Eq fx="naïve_2 = é1 + _k"/></NLEqs>)",
     "naïve_2", 2},
    // y - x - 1 = 0 with x = 2.
    {"a minus before a number",
     R"(<Vars><Var name="x"/><Var name="y"/></Vars><NLEqs><Eq fx="x = 2"/><Eq fx="y - x -1 = 0"/></NLEqs>)", "y", 3},
    {"a minus after '='",
     R"(<Vars><Var name="x"/><Var name="y"/></Vars><NLEqs><Eq fx="x = 2"/><Eq fx="y - x = -1"/></NLEqs>)", "y", 1},
    {"a comparison in a condition", nr(R"(<Eq cond="x &gt;= 1"><Then fx="x = 4"/><Else fx="x = 5"/></Eq>)"), "x", 4},
    // Only a dynamic model owns the time and its step.
    {"a static model's variables t and dT",
     R"(<Vars><Var name="t"/><Var name="dT"/></Vars><NLEqs><Eq fx="t = 5"/><Eq fx="dT = t/2"/></NLEqs>)", "dT", 2.5},
};

template <typename T>
void expectSolved()
{
    for (const Solved& c : s_solved)
    {
        SCOPED_TRACE(c.what);
        onBothRoads(factoryOf<T>("NR"), kindModel<T>("NR", c.sections), [&c](XmlSolver<T>& s) {
            ASSERT_TRUE(s.ok) << s.errors();
            EXPECT_EQ(s->solve(), S::OK) << s.errors();
            EXPECT_NEAR(std::real(s.value(c.name)), c.value, 1e-9);
        });
    }
}

TEST(XmlReadOneWay, TheNearestSoundDocumentsSolve)
{
    expectSolved<double>();
    expectSolved<Z>();
}

// The same names in model text: refused with the same keys.
TEST(XmlReadOneWay, ModelTextRefusesTheSameNamesWithTheSameKeys)
{
    const std::pair<const char*, const char*> names[] = {
        {"s", "@ML.NameIsReserved"},           {"end", "@ML.NameIsReserved"},     {"if", "@ML.NameIsReserved"},
        {"Vars", "@ML.NameIsReserved"},        {"sin", "@ML.NameIsReserved"},     {"e", "@ML.NameIsReserved"},
        {"and", "@ML.NameIsReserved"},         {"p\xC2\xA0", "@ML.UnicodeSpace"}, {"p\xE2\x88\x92", "@ML.UnicodeDash"},
        {"q\xE2\x80\x8B", "@ML.UnicodeSpace"},
    };
    for (const auto& [name, key] : names)
    {
        SCOPED_TRACE(name);
        Load load;
        load.fromString(std::string("Header:\nend\nModel [type = NL]\nVars\n  x = 1\nParams\n  ") + name +
                        " = 1\nNLEs\n  x = 1\nend\n");
        EXPECT_FALSE(load.ok);
        ASSERT_FALSE(load.log.entries.empty());
        EXPECT_EQ(load.log.entries.front().text.rfind(std::string(key) + ":", 0), 0u) << load.log.entries.front().text;
        const std::string errors = loadErrors(factoryOf<double>("NR"), kindModel<double>("NR", param(name)));
        EXPECT_NE(errors.find(std::string("[") + key + "]"), std::string::npos) << errors;
    }
}

// The child's eps and maxIter as a SubModel line's: u = sqrt 2 to the
// child's eps, where the default 1e-6 is met at u = 1 (residual 1e-7).
// Newton from 1 reaches 3/2, 17/12, 577/408 (residual 6e-13) and meets
// 1e-14 in its fourth iteration, at 665857/470832: a limit of 3 (or 3.9,
// cut to 3) fails the child, as it fails the same model text.
template <typename T>
void expectChildSettingsHonoured()
{
    const std::string domain = domainOf<T>();
    // A complex model without conjugate variables, as XML declares them.
    const std::string vars = domain == "cmplx" ? "Vars [conj = false]\n" : "Vars\n";
    const double root = 665857.0 / 470832;
    const struct
    {
        const char* attribs;
        const char* subModelLine;
        S status;
        double p;
    } cases[] = {
        {"", "", S::OK, 1},
        {R"( eps="1e-14")", ", eps = 1e-14", S::OK, root},
        {R"( eps="1e-14" maxIter="4")", ", eps = 1e-14, maxIter = 4", S::OK, root},
        {R"( eps="1e-14" maxIter="3")", ", eps = 1e-14, maxIter = 3", S::SubmodelFailed, 0},
        {R"( eps="1e-14" maxIter="3.9")", ", eps = 1e-14, maxIter = 3.9", S::SubmodelFailed, 0},
        {R"( eps="1e-14" maxIter="0" desc="a child")", ", eps = 1e-14, maxIter = 0", S::OK, root},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.attribs);
        const std::string text =
            std::string("Header:\nend\nModel [type = NL, eps = 1e-12") + (domain == "cmplx" ? ", domain = cmplx" : "") +
            "]\n" + vars + "  x\nParams\n  p\nSubModel [type = NL" + c.subModelLine + "]\n" + vars +
            "    u = 1\n  NLEs\n    1e-7*u^2 = 1e-7*2\n  PostProc\n    @main.p = u\nend\nNLEs\n  x = p\nend\n";
        Load load;
        load.fromString(text);
        sc::ISolver<T>* pText = factoryOf<T>("NR")(nullptr, 100);
        ASSERT_TRUE(load.ok && pText->init(&load.naming, load.model.get(), true));
        EXPECT_EQ(pText->solve(), c.status);
        T fromText {};
        ASSERT_TRUE(pText->getParamValue("p", fromText));
        pText->release();
        onBothRoads(factoryOf<T>("NR"), kindModel<T>("NR", withChild(c.attribs, domain)), [&](XmlSolver<T>& s) {
            ASSERT_TRUE(s.ok) << s.errors();
            EXPECT_EQ(s->solve(), c.status);
            EXPECT_NEAR(std::real(s.value("p")), c.p, 1e-15);
            EXPECT_EQ(s.value("p"), fromText);
        });
    }
}

TEST(XmlReadOneWay, AChildHonoursItsEpsAndMaxIterAsASubModelLine)
{
    expectChildSettingsHonoured<double>();
    expectChildSettingsHonoured<Z>();
}

template <typename T>
void expectChildSettingsRefused()
{
    const std::string domain = domainOf<T>();
    const std::pair<const char*, std::string> cases[] = {
        {R"( eps="small")", "The eps of child model root is not a number: small [@ML.WrongEpsType]"},
        {R"( maxIter="fast")", "The maxIter of child model root is not a whole number: fast [@ML.AttribValueKind]"},
        {R"( maxIter="-1")",
         "The maxIter of child model root is outside 0 to 65535, the limits a solver holds: -1 [@ML.MaxIterNegative]"},
        {R"( maxIter="65536")", "The maxIter of child model root is outside 0 to 65535, the limits a solver holds: "
                                "65536 [MS.MaxIterTooLarge]"},
        {R"( copyPars="1")",
         "The child model root sets copyPars, which a child model cannot honour: it shares every parameter of its "
         "parent"},
        {R"( method="RK4")", "The child model root sets method, which a child model cannot honour: it is solved by "
                             "Newton-Raphson and integrates nothing"},
        {R"( reInit="true")", "The child model root sets reInit, which a child model cannot honour: a model written as "
                              "XML runs no repetitions"},
        {R"( simplify="false")", "The child model root sets simplify, which a child model cannot honour: a model "
                                 "written as XML is always simplified"},
    };
    for (const auto& [attribs, entry] : cases)
    {
        SCOPED_TRACE(attribs);
        EXPECT_EQ(loadErrors(factoryOf<T>("NR"), kindModel<T>("NR", withChild(attribs, domain))),
                  "(0,Init):" + entry + "\n(0,Init):Eq#: 0\n(0,ReadModel):Cannot read the data..");
    }
    EXPECT_EQ(loadErrors(factoryOf<T>("NR"), kindModel<T>("NR", withChild("", "complex"))),
              "(0,Init):Unknown domain of child model root: complex; the domain is real or cmplx [@ML.WrongDomain]\n"
              "(0,Init):Eq#: 0\n(0,ReadModel):Cannot read the data..");
}

TEST(XmlReadOneWay, AChildRefusesWhatItCannotHonour)
{
    expectChildSettingsRefused<double>();
    expectChildSettingsRefused<Z>();
}

// x' = k, where the child sets k = z with z^2 = c + t: with alwaysOn it is
// solved again before every step, at the time the step starts from (the
// explicit step) or solves for (the implicit one); without, once at the
// reset, so that k = 2 throughout.
template <typename T>
void expectAlwaysOnHonoured(const std::string& type)
{
    for (const char* alwaysOn : {"", R"( alwaysOn="true")"})
    {
        SCOPED_TRACE(type + alwaysOn);
        const std::string doc = kindModel<T>(
            type, R"(<Vars><Var name="x"/></Vars><Params dT="0.1"><Param name="k"/><Param name="c" val="4"/></Params>
            <ODEqs><Eq fx="x' = k"/></ODEqs>
            <Init><Model name="slope" type="NR" domain=")" +
                      domainOf<T>() + "\" eps=\"1e-14\"" + alwaysOn + R"(>
              <Vars><Var name="z" val="1"/></Vars><NLEqs><Eq fx="z^2 = c + t"/></NLEqs>
              <PostProc><Eq fx="base.k = z"/></PostProc>
            </Model></Init>)");
        double x = 0;
        for (int n = 0; n < 10; ++n)
            x += 0.1 * (*alwaysOn ? std::sqrt(4 + 0.1 * (type == "ODE" ? n : n + 1)) : 2.0);
        onBothRoads(factoryOf<T>(type), doc, [x](XmlSolver<T>& s) {
            ASSERT_TRUE(s.ok) << s.errors();
            ASSERT_TRUE(s->reset(0));
            EXPECT_EQ(s->step(10), S::OK) << s.errors();
            EXPECT_NEAR(std::real(s.value("x")), x, 1e-10);
        });
    }
}

TEST(XmlReadOneWay, AChildOnAlwaysIsSolvedBeforeEveryStep)
{
    for (const char* type : {"ODE", "DAE"})
    {
        expectAlwaysOnHonoured<double>(type);
        expectAlwaysOnHonoured<Z>(type);
    }
}

// An attribute given twice is no well-formed XML: refused by the parser at
// its line and column on both roads, each wording its own first entry.
template <typename T>
void expectTwiceRefused()
{
    const std::string domain = domainOf<T>();
    const std::string body = R"(<Vars><Var name="x" val="1"/></Vars><Params><Param name="p"/></Params><NLEqs>)";
    const struct
    {
        std::string doc;
        std::string reason;
    } cases[] = {
        {kindModel<T>("NR", body + R"(<Eq fx="x = 2" fx="x = 7"/></NLEqs>)"),
         "Line no=3, column 93: Attribute 'fx' is given twice in element 'Eq'"},
        {kindModel<T>("NR", R"(<Vars><Var name="x" val="2" val="9"/></Vars><NLEqs><Eq fx="x = 2"/></NLEqs>)"),
         "Line no=3, column 29: Attribute 'val' is given twice in element 'Var'"},
        {"<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Model eps=\"1e-3\" eps=\"5\" type=\"NR\" domain=\"" + domain +
             "\">\n" + body + R"(<Eq fx="x = 2"/></NLEqs></Model>)",
         "Line no=2, column 19: Attribute 'eps' is given twice in element 'Model'"},
    };
    for (const auto& c : cases)
    {
        XmlSolver<T> fromFile(factoryOf<T>("NR"), c.doc, Road::File);
        XmlSolver<T> fromText(factoryOf<T>("NR"), c.doc, Road::Text);
        EXPECT_EQ(fromFile.errors(),
                  "(0,Other):Cannot parse the file\n(0,Other):" + c.reason + "\n(0,ReadModel):Cannot read the data..");
        EXPECT_EQ(fromText.errors(), "(0,Other):Cannot parse xml input data\n(0,Other):" + c.reason +
                                         "\n(0,ReadModel):Cannot read the data..");
    }
    // The nearest sound document: elements with many attributes, each once
    // (those the reader does not know stay unread).
    std::string many;
    for (int i = 0; i < 300; ++i)
        many += " a" + std::to_string(i) + "=\"" + std::to_string(i) + "\"";
    const std::string doc = kindModel<T>("NR",
                                         R"(<Vars><Var name="x" val="1")" + many +
                                             R"( out="true"/></Vars><NLEqs><Eq fx="x^2 = 9")" + many + "/></NLEqs>",
                                         " desc=\"many attributes\"" + many);
    onBothRoads(factoryOf<T>("NR"), doc, [](XmlSolver<T>& s) {
        ASSERT_TRUE(s.ok) << s.errors();
        EXPECT_EQ(s->solve(), S::OK);
        EXPECT_NEAR(std::real(s.value("x")), 3, 1e-12);
    });
}

TEST(XmlReadOneWay, AnAttributeGivenTwiceIsRefusedAtItsLineAndColumn)
{
    expectTwiceRefused<double>();
    expectTwiceRefused<Z>();
}

// An eps of 1 or more is often met by the start values, and one of 0 or
// less by no residual: each is warned with model text's key. x^2 = 2 from
// 1 then ends at once with OK (residual 1), as its model text does.
template <typename T>
void expectPrecisionWarned()
{
    const std::string body = R"(<Vars><Var name="x" val="1"/></Vars><NLEqs><Eq fx="x^2 = 2"/></NLEqs>)";
    const std::string domain = domainOf<T>();
    const struct
    {
        const char* type;
        const char* eps;
        const char* warning; // null for none
        double x;
    } cases[] = {
        {"NR", "2", "@ML.EpsMetAtStart", 1},
        // A residual of 1 is not below 1: one step to 1.5.
        {"NR", "1", "@ML.EpsMetAtStart", 1.5},
        {"NR", "0", "@ML.NegativeEpsUseDefault", std::sqrt(2.0)},
        {"NR", "0.5", nullptr, 1.5},
        {"NR", "", nullptr, std::sqrt(2.0)},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.eps);
        for (Road road : {Road::File, Road::Text})
        {
            CollectingLog log;
            XmlSolver<T> s(factoryOf<T>(c.type),
                           xmlModel(std::string("type=\"NR\" domain=\"") + domain + "\" eps=\"" + c.eps + "\"", body),
                           road, &log);
            ASSERT_TRUE(s.ok) << s.errors();
            ASSERT_EQ(log.entries.size(), c.warning ? 1u : 0u);
            if (c.warning)
            {
                EXPECT_EQ(log.entries[0].text, c.warning);
                EXPECT_EQ(log.entries[0].type, sc::ILog::Type::Warning);
            }
            EXPECT_EQ(s->solve(), S::OK);
            EXPECT_NEAR(std::real(s.value("x")), c.x, 1e-6);
        }
    }
    // An explicit integrator reads no eps.
    CollectingLog log;
    XmlSolver<T> ode(factoryOf<T>("ODE"),
                     xmlModel("type=\"ODE\" domain=\"" + domain + "\" eps=\"2\"",
                              R"(<Vars><Var name="x"/></Vars><ODEqs><Eq fx="x' = 1"/></ODEqs>)"),
                     Road::Text, &log);
    EXPECT_TRUE(ode.ok) << ode.errors();
    EXPECT_TRUE(log.entries.empty());
}

TEST(XmlReadOneWay, APrecisionOfOneOrMoreIsWarnedAsInModelText)
{
    expectPrecisionWarned<double>();
    expectPrecisionWarned<Z>();
}
} // namespace
} // namespace test
