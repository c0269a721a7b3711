// A declared name may not have the form of a name the compiler gives the
// symbols it adds (x@_ the previous value of a state, x#k1 a stage value,
// y#div a transfer function's polynomial part): both roads refuse it with
// the key of its form, in every declaring group. Model text loaded
// Params x@_ = 5 beside the state x, and y = x@_ then read 5, not the
// previous state (which a host reads by that name); XML did the same. The
// nearest valid names load alike and leave x@_ the previous state.
#include <TwoRoads.h>
#include <XmlModelSupport.h>

#include <gtest/gtest.h>

#include <cmath>

namespace test
{
namespace
{
enum class Group
{
    Vars,
    Params,
    Distribs,
    Stats
};

struct Forms
{
    std::string text, xml;
};

// x' = -x by the two-stage Gauss-Legendre method (stage values x#k1 and
// x#k2, previous value x@_), and y = 5, read from the declared name unless
// the name holds # or @, which XML's expressions do not read.
Forms modelDeclaring(Group group, const std::string& name)
{
    const bool isVar = group == Group::Vars, isParam = group == Group::Params;
    const std::string read = name.find_first_of("#@") != std::string::npos ? "5"
                             : group == Group::Distribs                    ? "rnd(" + name + ")"
                             : group == Group::Stats                       ? "avg(" + name + ") + 5"
                                                                           : name;
    Forms f;
    f.text = "Header:\n  dTime = 0.1\nend\nModel [type = DAE, method = RK4]\nVars\n  x = 1\n  y\n" +
             (isVar ? "  " + name + "\n" : "") + "Params\n  p = 1\n" + (isParam ? "  " + name + " = 5\n" : "") +
             (group == Group::Distribs ? "Distribs\n  " + name + " [type = Uniform, min = 5, max = 5]\n" : "") +
             (group == Group::Stats ? "Stats\n  " + name + "\n" : "") + "ODEs\n  x' = -p*x\nNLEs\n  y = " + read +
             "\n" + (isVar ? "  " + name + " = 5\n" : "") + "end\n";
    f.xml = xmlModel(
        "type=\"DAE\" method=\"RK4\"",
        (group == Group::Stats ? "<Stats name=\"" + name + "\"/>" : "") +
            (group == Group::Distribs
                 ? "<RndGens><RndGen name=\"" + name + "\" type=\"Uniform\" min=\"5\" max=\"5\"/></RndGens>"
                 : "") +
            "<Vars><Var name=\"x\" val=\"1\"/><Var name=\"y\"/>" + (isVar ? "<Var name=\"" + name + "\"/>" : "") +
            "</Vars><Params dT=\"0.1\"><Param name=\"p\" val=\"1\"/>" +
            (isParam ? "<Param name=\"" + name + "\" val=\"5\"/>" : "") +
            "</Params><ODEqs><Eq fx=\"x' = -p*x\"/></ODEqs><NLEqs><Eq fx=\"y = " + read + "\"/>" +
            (isVar ? "<Eq fx=\"" + name + " = 5\"/>" : "") + "</NLEqs>");
    return f;
}

const RoadSettings s_settings {"DAE", false, 0, 0.1, true};

struct Refused
{
    Group group;
    const char* name;
    const char* key;
};

TEST(GeneratedNames, ADeclaredNameOfAGeneratedFormIsRefusedOnBothRoads)
{
    const Refused cases[] = {
        {Group::Params, "x@_", "@ML.NameIsPreviousValue"},
        {Group::Params, "q@_", "@ML.NameIsPreviousValue"}, // of no state: the form is the compiler's
        {Group::Params,
         "gr\xC3\xB6\xC3\x9F"
         "e@_",
         "@ML.NameIsPreviousValue"},
        {Group::Vars, "flow_2@_", "@ML.NameIsPreviousValue"},
        {Group::Stats, "st@_", "@ML.NameIsPreviousValue"},
        {Group::Params, "x#k1", "@ML.NameIsStageValue"},
        {Group::Vars, "x#k2", "@ML.NameIsStageValue"},
        {Group::Params, "x#k12", "@ML.NameIsStageValue"},
        {Group::Distribs, "g#k1", "@ML.NameIsStageValue"},
        {Group::Vars, "y#div", "@ML.NameIsPolynomialPart"},
        {Group::Params, "x_2#div", "@ML.NameIsPolynomialPart"},
    };
    for (const Refused& c : cases)
    {
        SCOPED_TRACE(c.name);
        const Forms f = modelDeclaring(c.group, c.name);
        const RoadOutcome<double> fromText = byModelText<double>(f.text, s_settings);
        const RoadOutcome<double> fromXml = byXml<double>(f.xml, s_settings);
        ASSERT_FALSE(fromText.loaded);
        ASSERT_FALSE(fromXml.loaded);
        // At the name, column 3 of its line.
        EXPECT_EQ(fromText.errors.rfind(std::string(c.key) + ":" + c.name + " at ", 0), 0u) << fromText.errors;
        EXPECT_NE(fromText.errors.find(":3\n"), std::string::npos) << fromText.errors;
        EXPECT_NE(fromXml.errors.find(std::string("[") + c.key + "], column 1: " + c.name), std::string::npos)
            << fromXml.errors;
    }
}

// Gauss-Legendre's two stages step x' = -x by the factor (1 - h/2 + h²/12) /
// (1 + h/2 + h²/12): after ten steps of 0.1, x@_ holds the ninth power of it.
TEST(GeneratedNames, TheNearestValidNamesLoadAndLeaveThePreviousValueToTheState)
{
    const std::pair<Group, const char*> cases[] = {
        {Group::Params, "x@_1"},
        {Group::Params, "x@"},
        {Group::Params, "x@__"},
        {Group::Params, "x#k"},
        {Group::Params, "x#K1"},
        {Group::Params, "x#k1a"},
        {Group::Params, "x#1"},
        {Group::Params, "y#dive"},
        {Group::Params, "y#Div"},
        {Group::Distribs, "g@_x"},
        {Group::Stats, "st#kx"},
        {Group::Vars, "x_"},
        {Group::Vars, "x_k1"},
        {Group::Params, "xk1"},
        {Group::Vars, "y_div"},
        {Group::Distribs, "g_k1"},
        {Group::Stats, "st_"},
        {Group::Vars, "gr\xC3\xB6\xC3\x9F"
                      "e_2"},
    };
    const double h = 0.1;
    const double factor = (1 - h / 2 + h * h / 12) / (1 + h / 2 + h * h / 12);
    const double previous = std::pow(factor, roads::steps - 1);
    for (const auto& [group, name] : cases)
    {
        SCOPED_TRACE(name);
        const Forms f = modelDeclaring(group, name);
        const RoadOutcome<double> fromText = byModelText<double>(f.text, s_settings);
        ASSERT_TRUE(fromText.loaded) << fromText.errors;
        EXPECT_EQ(fromText.status, sc::Solution::OK);
        EXPECT_EQ(roadDifference(fromText, byXml<double>(f.xml, s_settings), true), "");
        for (const auto& [symbol, value] : fromText.values)
        {
            if (symbol == "y")
            {
                EXPECT_EQ(value, 5);
            }
            if (symbol == "x@_")
            {
                EXPECT_NEAR(value, previous, 1e-12);
            }
        }
    }
}
} // namespace
} // namespace test
