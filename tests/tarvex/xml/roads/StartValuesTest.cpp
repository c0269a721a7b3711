// Start values that read a random draw, a statistic or the time step, on
// both roads and in every model kind. Model text computed them before the
// generators and statistics were made (a draw stopped the process at an
// assertion) and before the dT parameter had the header's step (10*dT gave
// 0), while XML read them after its RndGens, Stats and Params dT.
#include <TwoRoads.h>
#include <XmlModelSupport.h>

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace test
{
namespace
{
struct Kind
{
    const char* text;    // the model's text type
    const char* xml;     // its XML type
    std::string textEqs; // the groups that fix x (and y)
    std::string xmlEqs;
    bool dynamic;
};

const Kind s_kinds[] = {
    {"NL", "NR", "NLEs\nx = p + q\n", "<NLEqs><Eq fx=\"x = p + q\"/></NLEqs>", false},
    {"WLS", "WLS", "WLSEs\nx = p + q\n", "<MeasEqs><Eq fx=\"x = p + q\"/></MeasEqs>", false},
    {"ODE", "ODE", "ODEs\nx' = k\n", "<ODEqs><Eq fx=\"x' = k\"/></ODEqs>", true},
    {"DAE", "DAE", "ODEs\nx' = k\nNLEs\ny = p + q\n",
     "<ODEqs><Eq fx=\"x' = k\"/></ODEqs><NLEqs><Eq fx=\"y = p + q\"/></NLEqs>", true},
};

template <typename T>
void expectReadAlike(const Kind& kind)
{
    const bool complex = !std::is_same_v<T, double>;
    const std::string domain = complex ? "cmplx" : "real";
    const bool dae = kind.text == std::string("DAE");
    const std::string text = std::string("Header:\n") + (kind.dynamic ? "dTime = 0.05\n" : "") +
                             "end\nModel [type = " + kind.text + ", domain = " + domain +
                             "]\nVars [conj = false]\nx\n" + (dae ? "y\n" : "") +
                             "Params\np = rnd(g)\nq = avg(st) + 1\n" + (kind.dynamic ? "k = 10*dT\n" : "") +
                             "Distribs\ng [type = Uniform, min = 2, max = 2]\nStats\nst\n" + kind.textEqs + "end\n";
    const std::string xml =
        xmlModel(std::string("type=\"") + kind.xml + "\" domain=\"" + domain + "\"",
                 std::string("<Stats name=\"st\"/><RndGens><RndGen name=\"g\" type=\"Uniform\" min=\"2\" max=\"2\"/>") +
                     "</RndGens><Vars><Var name=\"x\"/>" + (dae ? "<Var name=\"y\"/>" : "") + "</Vars><Params" +
                     (kind.dynamic ? " dT=\"0.05\"" : "") +
                     "><Param name=\"p\" val=\"rnd(g)\"/><Param name=\"q\" val=\"avg(st) + 1\"/>" +
                     (kind.dynamic ? "<Param name=\"k\" val=\"10*dT\"/>" : "") + "</Params>" + kind.xmlEqs);
    const RoadSettings settings {kind.xml, complex, 0, kind.dynamic ? 0.05 : 0, false};
    const RoadOutcome<T> fromText = byModelText<T>(text, settings);
    ASSERT_TRUE(fromText.loaded) << fromText.errors;
    EXPECT_EQ(fromText.status, sc::Solution::OK);
    EXPECT_EQ(roadDifference(fromText, byXml<T>(xml, settings), false), "");
    const auto valueOf = [&fromText](const char* name) {
        for (const auto& [n, v] : fromText.values)
            if (n == name)
                return v;
        return T(-1);
    };
    T draw = T(2);
    if constexpr (!std::is_same_v<T, double>)
        draw = T(2, 2); // a complex draw takes its imaginary part from a second draw
    EXPECT_EQ(valueOf("p"), draw);
    EXPECT_EQ(valueOf("q"), T(1)); // an empty statistic's mean is 0
    if (kind.dynamic)
    {
        EXPECT_EQ(valueOf("k"), T(10 * 0.05));
    }
}

TEST(StartValues, ReadDrawsStatisticsAndTheStepAlikeOnBothRoads)
{
    for (const Kind& kind : s_kinds)
    {
        SCOPED_TRACE(kind.text);
        expectReadAlike<double>(kind);
        expectReadAlike<std::complex<double>>(kind);
    }
}
// Declarations of a static model: each "name = value", a variable when its
// name begins with x, with the equation x = its value.
struct Declaration
{
    std::string name, value;
};

struct Forms
{
    std::string text, xml;
};

bool isVariable(const Declaration& d) { return d.name[0] == 'x'; }

Forms staticModel(const std::vector<Declaration>& declarations)
{
    std::string vars, params, eqs, xmlVars, xmlParams, xmlEqs;
    for (const Declaration& d : declarations)
    {
        (isVariable(d) ? vars : params) += d.name + " = " + d.value + "\n";
        (isVariable(d) ? xmlVars : xmlParams) +=
            "<" + std::string(isVariable(d) ? "Var" : "Param") + " name=\"" + d.name + "\" val=\"" + d.value + "\"/>";
        if (isVariable(d))
        {
            eqs += d.name + " = " + d.value + "\n";
            xmlEqs += "<Eq fx=\"" + d.name + " = " + d.value + "\"/>";
        }
    }
    return {"Header:\nend\nModel [type = NL]\nVars\n" + vars + "Params\n" + params + "NLEs\n" + eqs + "end\n",
            xmlModel("type=\"NR\"",
                     "<Vars>" + xmlVars + "</Vars><Params>" + xmlParams + "</Params><NLEqs>" + xmlEqs + "</NLEqs>")};
}

const RoadSettings s_static {"NR", false, 0, 0, false};

// What the text road gave, once it loaded and the XML road gave the same.
RoadOutcome<double> readAlike(const std::string& text, const std::string& xml, const RoadSettings& settings)
{
    RoadOutcome<double> fromText = byModelText<double>(text, settings);
    EXPECT_TRUE(fromText.loaded) << fromText.errors;
    EXPECT_EQ(fromText.status, sc::Solution::OK);
    EXPECT_EQ(roadDifference(fromText, byXml<double>(xml, settings), false), "");
    return fromText;
}

template <typename T>
T valueOf(const RoadOutcome<T>& outcome, const std::string& name)
{
    for (const auto& [n, v] : outcome.values)
        if (n == name)
            return v;
    return T(-1e300);
}

// Each value is computed after the values it reads, whatever the order of
// the declarations: model text and XML read b before c was computed (0), so
// the first row solved with x = 0.
TEST(StartValues, AreComputedInTheOrderTheirReadsNeed)
{
    struct Case
    {
        std::vector<Declaration> declarations;
        std::vector<std::pair<std::string, double>> values;
    };
    const Case cases[] = {
        {{{"x", "a"}, {"a", "b*2"}, {"b", "c + 1"}, {"c", "3"}}, {{"x", 8}, {"a", 8}, {"b", 4}, {"c", 3}}},
        // A parameter reads a variable whose value reads a later parameter.
        {{{"x", "q*2"}, {"p", "x + 1"}, {"q", "1.5"}}, {{"x", 3}, {"p", 4}, {"q", 1.5}}},
        {{{"x", "d"}, {"d", "c*c"}, {"c", "b + a"}, {"b", "a/2"}, {"a", "2^2"}},
         {{"d", 36}, {"c", 6}, {"b", 2}, {"a", 4}}},
        // The nearest forms: declared in the order of their reads.
        {{{"x", "a"}, {"c", "3"}, {"b", "c + 1"}, {"a", "b*2"}}, {{"x", 8}, {"a", 8}}},
        {{{"x", "1"}, {"a", "2"}, {"b", "a + a"}}, {{"b", 4}}},
    };
    for (const Case& c : cases)
    {
        const Forms f = staticModel(c.declarations);
        SCOPED_TRACE(f.text);
        const RoadOutcome<double> fromText = readAlike(f.text, f.xml, s_static);
        for (const auto& [name, value] : c.values)
            EXPECT_EQ(valueOf(fromText, name), value) << name;
    }
}

// What a model text's load logs, with the texts given to its keys.
std::string textErrors(const std::string& text)
{
    Load load;
    sc::ISolver<double>* pSolver = roads::solverFor<double>(s_static, &load.log);
    load.fromString(text);
    if (load.ok)
        pSolver->init(&load.naming, load.model.get(), true);
    pSolver->release();
    std::string out;
    for (const auto& e : load.log.entries)
    {
        out += e.text;
        for (const std::string& a : e.arguments)
            out += " (" + a + ")";
        out += " at " + std::to_string(e.line) + ":" + std::to_string(e.column) + "\n";
    }
    return out;
}

// Values that read one another have no order: refused, naming the cycle
// from its first declaration on (parameters before variables), where both
// roads read 0 for the value read first.
TEST(StartValues, ThatReadOneAnotherInACycleAreRefusedOnBothRoads)
{
    struct Case
    {
        std::vector<Declaration> declarations;
        const char* cycle;
        unsigned line; // of the first value of the cycle
    };
    const Case cases[] = {
        {{{"x", "1"}, {"a", "a + 1"}}, "a reads a", 7},
        {{{"x", "1"}, {"a", "b"}, {"b", "2*a"}}, "a reads b, b reads a", 7},
        {{{"x", "p"}, {"p", "q + 1"}, {"q", "x*2"}}, "p reads q, q reads x, x reads p", 7},
        // A value that reads the cycle is not part of it.
        {{{"x", "a"}, {"a", "b + 1"}, {"b", "c"}, {"c", "sin(b)"}}, "b reads c, c reads b", 8},
    };
    for (const Case& c : cases)
    {
        const Forms f = staticModel(c.declarations);
        SCOPED_TRACE(f.text);
        EXPECT_EQ(textErrors(f.text).rfind(
                      std::string("@SC.StartValueCycle (") + c.cycle + ") at " + std::to_string(c.line) + ":1\n", 0),
                  0u)
            << textErrors(f.text);
        const RoadOutcome<double> fromXml = byXml<double>(f.xml, s_static);
        EXPECT_FALSE(fromXml.loaded);
        EXPECT_NE(fromXml.errors.find(std::string("cycle (") + c.cycle + ")"), std::string::npos) << fromXml.errors;
        EXPECT_NE(fromXml.errors.find("[@SC.StartValueCycle]"), std::string::npos) << fromXml.errors;
    }
}

// A chain of values, each reading the one declared after it, as long as a
// large model's: ordered without a recursion as deep as the chain (p0 = n),
// and the same chain closed into a cycle is named by its first links.
TEST(StartValues, AChainAsLongAsTheModelIsOrderedAndACycleOfItNamed)
{
    constexpr unsigned n = 20000;
    std::vector<Declaration> chain {{"x", "p0"}};
    for (unsigned k = 0; k + 1 < n; ++k)
        chain.push_back({"p" + std::to_string(k), "p" + std::to_string(k + 1) + " + 1"});
    chain.push_back({"p" + std::to_string(n - 1), "1"});
    const Forms f = staticModel(chain);
    EXPECT_EQ(valueOf(readAlike(f.text, f.xml, s_static), "x"), double(n));

    chain.back().value = "p0 + 1";
    const Forms cycle = staticModel(chain);
    const std::string links = "p0 reads p1, p1 reads p2, p2 reads p3, p3 reads p4, p4 reads p5, p5 reads p6, p6 "
                              "reads p7, p7 reads p8, ... (20000 values)";
    EXPECT_EQ(textErrors(cycle.text).rfind("@SC.StartValueCycle (" + links + ") at 7:1\n", 0), 0u);
    EXPECT_NE(byXml<double>(cycle.xml, s_static).errors.find("cycle (" + links + ")"), std::string::npos);
}

// What a start value may read besides the model's own values, each read
// from a value declared after it: the step and the time of a dynamic model,
// a draw, a statistic; and in a sub-model the main model's values.
TEST(StartValues, ReadStepTimeDrawsStatisticsAndTheMainModelInAnyOrder)
{
    const std::string text = "Header:\n  dTime = 0.05\nend\nModel [type = DAE]\nVars\n  x = k\nParams\n  k = m*2\n"
                             "  m = 10*dT\n  u = w + 1\n  w = rnd(g)\n  v = q + avg(st)\n  q = t + 1\nDistribs\n"
                             "  g [type = Uniform, min = 2, max = 2]\nStats\n  st\nODEs\n  x' = -x\nend\n";
    const std::string xml =
        xmlModel("type=\"DAE\"",
                 "<Stats name=\"st\"/><RndGens><RndGen name=\"g\" type=\"Uniform\" min=\"2\" max=\"2\"/></RndGens>"
                 "<Vars><Var name=\"x\" val=\"k\"/></Vars><Params dT=\"0.05\"><Param name=\"k\" val=\"m*2\"/>"
                 "<Param name=\"m\" val=\"10*dT\"/><Param name=\"u\" val=\"w + 1\"/><Param name=\"w\" "
                 "val=\"rnd(g)\"/><Param name=\"v\" val=\"q + avg(st)\"/><Param name=\"q\" val=\"t + 1\"/>"
                 "</Params><ODEqs><Eq fx=\"x' = -x\"/></ODEqs>");
    const RoadSettings dae {"DAE", false, 0, 0.05, false};
    const RoadOutcome<double> fromText = readAlike(text, xml, dae);
    // The time is 0 at the load; ten trapezoid steps of x' = -x from x = 1.
    const std::pair<const char*, double> values[] = {{"m", 0.5}, {"k", 1}, {"w", 2}, {"u", 3}, {"q", 1}, {"v", 1}};
    for (const auto& [name, value] : values)
        EXPECT_EQ(valueOf(fromText, name), value) << name;
    EXPECT_NEAR(valueOf(fromText, "x"), std::pow((1 - 0.025) / (1 + 0.025), 10), 1e-12);

    // The sub-model computes its values after the main model's: q reads r,
    // declared after it, and the main model's a, which reads b after it.
    const std::string withSub = "Header:\nend\nModel [type = NL]\nVars\n  x = 0\nParams\n  a = b*2\n  b = 3\n"
                                "  res = 0\nSubModel [type = NL, name = \"sub\"]\nVars\n  z = 0\nParams\n"
                                "  q = r + @main.a\n  r = 1\nNLEs\n  z = q\nPostProc\n  @main.res = z\nend\n"
                                "NLEs\n  x = res\nend\n";
    const std::string xmlWithSub = xmlModel(
        "type=\"NR\"", "<Vars><Var name=\"x\" val=\"0\"/></Vars><Params><Param name=\"a\" val=\"b*2\"/><Param "
                       "name=\"b\" val=\"3\"/><Param name=\"res\" val=\"0\"/></Params><NLEqs><Eq fx=\"x = "
                       "res\"/></NLEqs><Init><Model name=\"sub\" type=\"NR\" domain=\"real\"><Vars><Var name=\"z\" "
                       "val=\"0\"/></Vars><Params><Param name=\"q\" val=\"r + a\"/><Param name=\"r\" "
                       "val=\"1\"/></Params><NLEqs><Eq fx=\"z = q\"/></NLEqs><PostProc><Eq fx=\"base.res = "
                       "z\"/></PostProc></Model></Init>");
    const RoadOutcome<double> sub = readAlike(withSub, xmlWithSub, s_static);
    EXPECT_EQ(valueOf(sub, "a"), 6);
    EXPECT_EQ(valueOf(sub, "x"), 7);
}
} // namespace
} // namespace test
