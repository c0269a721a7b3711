// A model's type is one of its words, whole, and a solver reads the
// documents of its own type and domain only. A type read by its first
// letters once loaded NLWLS, NLE, ODEX or DAEs as a model of another kind;
// an ODE document read by a DAE solver would be stepped by the trapezoid.
// Each refused form stands beside the nearest valid one, which loads and
// gives the number worked out by hand.
#include <LoaderSupport.h>
#include <TwoRoads.h>
#include <XmlModelSupport.h>

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <string>

namespace test
{
namespace
{
using Z = std::complex<double>;

// x = 1 and the group of a model of the type, whose solve (or ten steps of
// 0.1) gives x: 2; 3, the mean of two measurements; 0.905^10 by Heun's step
// of x' = -x; (19/21)^10 by the trapezoid, (1 - h/2)/(1 + h/2) a step.
struct Kind
{
    const char* textWord;
    const char* xmlWord;
    const char* textGroup;
    const char* xmlSections;
    double x;
};

const Kind s_kinds[] = {
    {"NL", "NR", "NLEs\n  x = 2\n", R"(<NLEqs><Eq fx="x = 2"/></NLEqs>)", 2},
    {"WLS", "WLS", "WLSEs\n  x = 2 [w = 1]\n  x = 4 [w = 1]\n",
     R"(<MeasEqs><Eq fx="x = 2" w="1"/><Eq fx="x = 4" w="1"/></MeasEqs>)", 3},
    {"ODE", "ODE", "ODEs\n  x' = -x\n", R"(<ODEqs><Eq fx="x' = -x"/></ODEqs>)", std::pow(0.905, 10)},
    {"DAE", "DAE", "ODEs\n  x' = -x\n", R"(<ODEqs><Eq fx="x' = -x"/></ODEqs>)", std::pow(19.0 / 21.0, 10)},
};

std::string textOf(const std::string& type, const Kind& k)
{
    return "Header:\n  dTime = 0.1\nend\nModel [type = " + type + "]\nVars\n  x = 1\n" + k.textGroup + "end\n";
}

std::string xmlOf(const std::string& type, const std::string& domain, const Kind& k)
{
    return xmlModel("type=\"" + type + "\" domain=\"" + domain + "\"",
                    std::string(R"(<Vars><Var name="x" val="1"/></Vars><Params dT="0.1"/>)") + k.xmlSections);
}

template <typename T>
RoadSettings settingsOf(const Kind& k)
{
    return {k.xmlWord, !std::is_same_v<T, double>, 0, 0.1, false};
}

template <typename T>
double xOf(const RoadOutcome<T>& outcome)
{
    for (const auto& [name, value] : outcome.values)
        if (name == "x")
            return std::real(value);
    return std::nan("");
}

// A word that begins as a type's word, with the type it once read as.
struct LongerWord
{
    const char* word;
    unsigned kind; // of s_kinds
};

const LongerWord s_longer[] = {{"NLWLS", 0}, {"NLE", 0},  {"NLS", 0},  {"nl", 0},
                               {"WLSX", 1},  {"ODEX", 2}, {"DAEs", 3}, {"DAEODE", 3}};

TEST(ModelTypes, AModelLineTakesATypeWordWholeAndNothingElse)
{
    for (const LongerWord& w : s_longer)
    {
        SCOPED_TRACE(w.word);
        const Kind& k = s_kinds[w.kind];
        Load refused;
        refused.fromString(textOf(w.word, k));
        EXPECT_FALSE(refused.ok);
        ASSERT_FALSE(refused.log.entries.empty());
        // "Model [type = " ends at column 14 of the text's fourth line.
        EXPECT_EQ(refused.log.entries[0].text, "@ML.WrongModelType");
        EXPECT_EQ(refused.log.entries[0].line, 4u);
        EXPECT_EQ(refused.log.entries[0].column, 15u);
        // The word itself.
        const RoadOutcome<double> valid = byModelText<double>(textOf(k.textWord, k), settingsOf<double>(k));
        ASSERT_TRUE(valid.loaded) << valid.errors;
        EXPECT_EQ(valid.status, sc::Solution::OK);
        EXPECT_NEAR(xOf(valid), k.x, 1e-12);
    }
}

// The sub-model finds u with u^2 = 9 and hands it to the main model's x:
// Newton from 1 stops at its fifth iterate, 3 + 1.4e-9 (each step leaves
// (u - 3)^2 / 2u of the error).
std::string withSubModel(const std::string& type)
{
    return "Header:\nend\nModel [type = NL]\nVars\n  x = 0\nParams\n  p = 0\n  SubModel [type = " + type +
           "]\n  Vars\n    u = 1\n  NLEs\n    u^2 = 9\n  PostProc\n    @main.p = u\n  end\nNLEs\n  x = p\nend\n";
}

TEST(ModelTypes, ASubModelLineTakesATypeWordWholeAndNothingElse)
{
    for (const char* word : {"NLWLS", "NLE", "NLS", "nl"})
    {
        SCOPED_TRACE(word);
        Load refused;
        refused.fromString(withSubModel(word));
        EXPECT_FALSE(refused.ok);
        ASSERT_FALSE(refused.log.entries.empty());
        EXPECT_EQ(refused.log.entries[0].text, "@ML.WrongModelType");
        // "  SubModel [type = " ends at column 19 of the text's eighth line.
        EXPECT_EQ(refused.log.entries[0].line, 8u);
        EXPECT_EQ(refused.log.entries[0].column, 20u);
    }
    const RoadOutcome<double> valid = byModelText<double>(withSubModel("NL"), {"NR", false, 0, 0, false});
    ASSERT_TRUE(valid.loaded) << valid.errors;
    EXPECT_EQ(valid.status, sc::Solution::OK);
    EXPECT_NEAR(xOf(valid), 3, 2e-9);
}

template <typename T>
void expectXmlTypeWordsWhole()
{
    const std::string domain = domainOf<T>();
    for (const LongerWord& w : s_longer)
    {
        SCOPED_TRACE(w.word);
        const Kind& k = s_kinds[w.kind];
        const std::string errors = loadErrors(factoryOf<T>(k.xmlWord), xmlOf(w.word, domain, k));
        EXPECT_EQ(errors.rfind(std::string("(0,Other):Model type is not ") + k.xmlWord +
                                   ": the type of a model is NR, WLS, ODE or DAE, not " + w.word +
                                   " [@ML.WrongModelType]\n",
                               0),
                  0u)
            << errors;
        const RoadOutcome<T> valid = byXml<T>(xmlOf(k.xmlWord, domain, k), settingsOf<T>(k));
        ASSERT_TRUE(valid.loaded) << valid.errors;
        EXPECT_EQ(valid.status, sc::Solution::OK);
        EXPECT_NEAR(xOf(valid), k.x, 1e-12);
    }
    // A child's type, which may also be model text's NL.
    const auto withChild = [&domain](const std::string& type) {
        return xmlModel("type=\"NR\" domain=\"" + domain + "\"",
                        R"(<Vars><Var name="x"/></Vars><Params><Param name="p"/></Params><NLEqs><Eq fx="x = p"/></NLEqs>
                           <Init><Model name="c" type=")" +
                            type + "\" domain=\"" + domain + R"(">
                             <Vars><Var name="u" val="1"/></Vars><NLEqs><Eq fx="u^2 = 9"/></NLEqs>
                             <PostProc><Eq fx="base.p = u"/></PostProc></Model></Init>)");
    };
    for (const char* word : {"NLWLS", "NLE", "NRS", "nr"})
        EXPECT_EQ(loadErrors(factoryOf<T>("NR"), withChild(word)),
                  "(0,Init):Cannot create solver of type='" + std::string(word) +
                      "' for model name= 'c': the type of a model is NR (or NL), WLS, ODE or DAE "
                      "[@ML.WrongModelType]\n(0,Init):Eq#: 0\n(0,ReadModel):Cannot read the data..");
    for (const char* word : {"NR", "NL"})
        onBothRoads(factoryOf<T>("NR"), withChild(word), [](XmlSolver<T>& s) {
            ASSERT_TRUE(s.ok) << s.errors();
            EXPECT_EQ(s->solve(), sc::Solution::OK);
            EXPECT_NEAR(std::real(s.value("x")), 3, 2e-9);
        });
}

TEST(ModelTypes, AnXmlModelTakesATypeWordWholeAndNothingElse)
{
    expectXmlTypeWordsWhole<double>();
    expectXmlTypeWordsWhole<Z>();
}

// Every document of a type and domain into every solver: its own loads and
// gives x; any other is refused, naming the document's kind and the
// factory of the solver that reads it.
template <typename T>
void expectOnlyItsOwnKindRead(const Kind& solverKind)
{
    const bool complexSolver = !std::is_same_v<T, double>;
    for (const Kind& k : s_kinds)
        for (const bool complex : {false, true})
        {
            const std::string domain = complex ? "cmplx" : "real";
            SCOPED_TRACE(domain + " " + k.xmlWord + " document read by a " + (complexSolver ? "complex " : "real ") +
                         solverKind.xmlWord + " solver");
            const std::string doc = xmlOf(k.xmlWord, domain, k);
            if (&k == &solverKind && complex == complexSolver)
            {
                const RoadOutcome<T> read = byXml<T>(doc, settingsOf<T>(k));
                ASSERT_TRUE(read.loaded) << read.errors;
                EXPECT_EQ(read.status, sc::Solution::OK);
                EXPECT_NEAR(xOf(read), k.x, 1e-12);
                continue;
            }
            const std::string refusal = &k != &solverKind ? std::string("Model type is not ") + solverKind.xmlWord
                                        : complexSolver   ? "Numeric type is not 'cmplx'"
                                                          : "Numeric type is not 'real'";
            const std::string factory = std::string("sc::create") + (complex ? "Cmplx" : "Dbl") + k.xmlWord + "Solver";
            const std::string errors = loadErrors(factoryOf<T>(solverKind.xmlWord), doc);
            EXPECT_EQ(errors.rfind("(0,Other):" + refusal + ". The document is a " + (complex ? "complex " : "real ") +
                                       k.xmlWord + " model: read it with a solver made by " + factory +
                                       " [MS.OtherModelKind]\n",
                                   0),
                      0u)
                << errors;
        }
}

TEST(ModelTypes, EachSolverReadsTheDocumentsOfItsKindOnly)
{
    for (const Kind& solverKind : s_kinds)
    {
        expectOnlyItsOwnKindRead<double>(solverKind);
        expectOnlyItsOwnKindRead<Z>(solverKind);
    }
}
} // namespace
} // namespace test
