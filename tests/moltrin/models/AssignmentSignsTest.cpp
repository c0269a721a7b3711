// An assignment sign where an expression stands is refused where it
// stands: a second '=' (or +=, ...) in a start value, an equation, an
// assignment or a statistic's feed, and any in a condition. Each of these
// texts once loaded and solved: p = 5 = 3 gave p = 2, x = p += 3 gave x = 8,
// if x += 1 took its branch always.
#include <ModelSupport.h>
#include <gtest/gtest.h>

#include <string>

namespace test
{
namespace
{
// The declarations of Vars stand at line 5, of Params at 7; the assignment
// of PostProc at 11, the equations from 13.
std::string model(const std::string& vars, const std::string& params, const std::string& postProc,
                  const std::string& nles)
{
    return "Header:\nend\nModel [type = NL]\nVars\n" + vars + "\nParams\n" + params + "\nStats\n  st\nPostProc\n" +
           postProc + "\nNLEs\n" + nles + "\nend\n";
}

const std::string x = "  x = 1";
const std::string p = "  p = 1";
const std::string feed = "  st << x";
const std::string equation = "  x = p";

struct Case
{
    const char* what;
    std::string text;
    const char* key;
    unsigned line, column;
};

TEST(AssignmentSigns, ASignWhereAnExpressionStandsIsRefusedAtIt)
{
    const Case cases[] = {
        {"second '=' in a parameter's value", model(x, "  p = 5 = 3", feed, equation), "@SC.=InStartValue", 7, 9},
        {"second '=' in a variable's value", model("  x = 1 = 2", p, feed, equation), "@SC.=InStartValue", 5, 9},
        {"'=' in brackets in a value", model(x, "  p = (5 = 3)", feed, equation), "@SC.=InStartValue", 7, 10},
        {"'+=' in a value", model(x, "  p = 5 += 3", feed, equation), "@SC.=InStartValue", 7, 9},
        {"'+=' after an equation's '='", model(x, p, feed, "  x = p += 3"), "@SC.Double=", 13, 9},
        {"'+=' as an equation's sign", model(x, p, feed, "  x += p"), "@SC.UnexpectedToken", 13, 5},
        {"'+=' in a condition", model(x, p, feed, "  if x += 1\n    x = 5\n  else\n    x = 7\n  end"), "@ML.=InCond",
         13, 8},
        {"'=' after a statistic's feed", model(x, p, "  st << x = 1", equation), "@SC.TwoAssignmentOperators", 11, 11},
    };
    for (const Case& c : cases)
    {
        CollectingLog log;
        EXPECT_FALSE(realModel(&log)->initFromString(text(c.text))) << c.what;
        const auto at = std::ranges::find_if(log.entries, [&](const auto& e) { return e.text == c.key; });
        ASSERT_NE(at, log.entries.end()) << c.what << "\n" << log;
        EXPECT_EQ(at->line, c.line) << c.what;
        EXPECT_EQ(at->column, c.column) << c.what;
    }
}

TEST(AssignmentSigns, ComparisonsAndTwoSignsInARowAreNoSecondSign)
{
    // '==', '<=' and '>=' compare; p = = 3 is refused as an expression that
    // lacks an operand, not as a second '='.
    CollectingLog log;
    auto m = realModel(&log);
    ASSERT_TRUE(m->initFromString(text(model(x, "  p = (5 == 5) + (2 <= 3) + (1 >= 2)", feed, equation)))) << log;
    EXPECT_EQ(m->getSolverInterface()->solve(), sc::Solution::OK);
    cnt::SafeFullVector<double> values;
    m->getVariableValues(values);
    EXPECT_EQ(items(values), std::vector<double> {2}); // 1 + 1 + 0

    CollectingLog refused;
    EXPECT_FALSE(realModel(&refused)->initFromString(text(model(x, "  p = = 3", feed, equation))));
    EXPECT_TRUE(std::ranges::none_of(refused.entries, [](const auto& e) { return e.text == "@SC.=InStartValue"; }))
        << refused;
}
} // namespace
} // namespace test
