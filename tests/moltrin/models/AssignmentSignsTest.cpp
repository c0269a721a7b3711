// An assignment sign where an expression stands is refused where it
// stands: a second '=' (or +=, ...) in a start value, an equation, an
// assignment or a statistic's feed, and any in a condition. Each of these
// texts once loaded and solved: p = 5 = 3 gave p = 2, x = p += 3 gave x = 8,
// if x += 1 took its branch always.
#include <ModelSupport.h>
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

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
        {"'+=' as an equation's sign", model(x, p, feed, "  x += p"), "@SC.AssignSignInEquation", 13, 5},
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

// << and -> stand between expressions (before a statistic's feed, after a
// case's condition), >> and <- nowhere; inside an expression each read as
// '=': x = 1 -> 2 gave x = -1, the equation x << 2 solved x = 2, and
// if x -> 2 took its branch at every x but 2. Each is refused where it
// stands, in every role, on the real and the complex road.
struct Misplaced
{
    const char* what;
    std::string text;
    unsigned line, column;
    const char* op;
};

// A sub-model of u from line 8, its NLEs from line 12.
std::string subModel(const std::string& nles)
{
    return "Header:\nend\nModel [type = NL]\nVars\n  x = 1\nParams\n  q = 0\nSubModel [type = NL]\nVars\n  u = 0\n"
           "NLEs\n" +
           nles + "\nPostProc\n  @main.q = u\nend\nNLEs\n  x = q\nend\n";
}

// The text as a complex model: the same lines, with the domain and without
// conjugates.
std::string complexOf(std::string text)
{
    for (auto [from, to] : {std::pair<std::string, std::string> {"[type = NL]", "[type = NL, domain = cmplx]"},
                            {"\nVars\n", "\nVars [conj = false]\n"}})
        for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
            text.replace(at, from.size(), to);
    return text;
}

TEST(AssignmentSigns, AnOperatorBetweenExpressionsIsRefusedInsideOne)
{
    const std::string ifEquation = "  if x -> 2\n    x = 5\n  else\n    x = 7\n  end";
    const Misplaced cases[] = {
        {"'->' in a variable's start value", model("  x = 1 -> 2", p, feed, equation), 5, 9, "->"},
        {"'<<' in a parameter's start value", model(x, "  p = 1 << 2", feed, equation), 7, 9, "<<"},
        {"'>>' in a start value that reads a variable", model(x, "  p = x >> 2", feed, equation), 7, 9, ">>"},
        {"'<-' in a start value", model(x, "  p = 2 <- 1", feed, equation), 7, 9, "<-"},
        {"'->' as an equation's sign", model(x, p, feed, "  x -> p"), 13, 5, "->"},
        {"'<<' after an equation's '='", model(x, p, feed, "  x = p << 1"), 13, 9, "<<"},
        {"'<-' as an equation's sign", model(x, p, feed, "  x <- p"), 13, 5, "<-"},
        {"'->' in an assignment's value", model(x, p, "  p = x -> 2", equation), 11, 9, "->"},
        {"'<<' in an assignment's value", model(x, p, "  p = 1 << x", equation), 11, 9, "<<"},
        {"'>>' in a statistic's feed", model(x, p, "  st << x >> 2", equation), 11, 11, ">>"},
        {"'->' in the condition of an if equation", model(x, p, feed, ifEquation), 13, 8, "->"},
        {"an if and its branch on one line", model(x, p, "  if x > 0 -> p = 1\n  end", equation), 11, 12, "->"},
        {"'<<' in a case's condition",
         model(x, p, feed, "  switch\n    case x << 1 -> x = 1\n    default -> x = 2\n  end"), 14, 12, "<<"},
        {"'->' after a case's own",
         model(x, p, feed, "  switch\n    case x < 1 -> x = 1 -> 2\n    default -> x = 2\n  end"), 14, 25, "->"},
        // a case line of the sub-model is one expression: its '->' ends the
        // condition, an if's ends nothing
        {"'->' in the condition of a sub-model's if", subModel("  if u -> 2\n    u = 1\n  else\n    u = 3\n  end"), 12,
         8, "->"},
        {"'<<' in the condition of a sub-model's case",
         subModel("  switch\n    case u << 1 -> u = 1\n    default -> u = 2\n  end"), 13, 12, "<<"},
    };
    for (const Misplaced& c : cases)
        for (const bool complex : {false, true})
        {
            CollectingLog log;
            const std::string modelText = complex ? complexOf(c.text) : c.text;
            EXPECT_FALSE(complex ? cmplxModel(&log)->initFromString(text(modelText))
                                 : realModel(&log)->initFromString(text(modelText)))
                << c.what;
            ASSERT_FALSE(log.entries.empty()) << c.what;
            const auto& first = log.entries.front();
            EXPECT_EQ(first.text, "@ML.OperatorOutOfPlace") << c.what << (complex ? " (complex)" : "") << "\n" << log;
            EXPECT_EQ(first.line, c.line) << c.what;
            EXPECT_EQ(first.column, c.column) << c.what;
            EXPECT_EQ(first.arguments, std::vector<std::string> {c.op}) << c.what;
        }
}

// Beside the refused texts: '<<' before each expression of a feed, '->'
// after a case's condition in the model and in its sub-model, comparisons,
// and the backslash, which divides as '/' does.
TEST(AssignmentSigns, TheSignsBetweenExpressionsKeepTheirMeaning)
{
    const std::string source = "Header:\nend\nModel [type = NL]\nVars\n  x = 0\n  y = 0\nParams\n  p = 1 \\ 4\n"
                               "  q = 0\n  m = 0\n  c = (1 < 2) + (2 <= 2) + (3 > 4)\nStats\n  st\n"
                               "SubModel [type = NL]\nVars\n  u = 0\nNLEs\n  switch\n    case u < 0 -> u = 1\n"
                               "    default -> u = 2\n  end\nPostProc\n  @main.q = u\nend\n"
                               "NLEs\n  switch\n    case x > 10 -> y = 0\n    default -> y = 2*x\n  end\n  x = q + p\n"
                               "PostProc\n  st << x << y\n  m = avg(st)\nend\n";
    CollectingLog log;
    auto m = realModel(&log);
    ASSERT_TRUE(m->initFromString(text(source))) << log;
    EXPECT_EQ(m->getSolverInterface()->solve(), sc::Solution::OK) << log;
    cnt::SafeFullVector<double> values, params;
    m->getVariableValues(values);
    m->getParameterValues(params);
    // the sub-model's u = 2 (its default case) reaches q; x = 2 + 1/4, and
    // y = 2x below 10; the feed takes 2.25 and 4.5
    EXPECT_NEAR(values[0], 2.25, 1e-12);
    EXPECT_NEAR(values[1], 4.5, 1e-12);
    EXPECT_EQ(items(params), (std::vector<double> {0.25, 2, 3.375, 2}));
}
} // namespace
} // namespace test
