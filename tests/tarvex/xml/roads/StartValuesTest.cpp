// Start values that read a random draw, a statistic or the time step, on
// both roads and in every model kind. Model text computed them before the
// generators and statistics were made (a draw stopped the process at an
// assertion) and before the dT parameter had the header's step (10*dT gave
// 0), while XML read them after its RndGens, Stats and Params dT.
#include <TwoRoads.h>
#include <XmlModelSupport.h>

#include <gtest/gtest.h>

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
} // namespace
} // namespace test
