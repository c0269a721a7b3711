// A sub-model reads and sets the main model's symbols with @main. in its
// expressions and assignments; its declaration lines name symbols of its
// own. Every text is loaded in a child process, so that a load that stops
// the process shows as a failed row instead of ending the test program.
#include <ModelSupport.h>
#include <TestEnvironment.h>
#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <string>

namespace test
{
namespace
{
// The main model's x and its parameters a, p, q; the sub-model finds
// u = sqrt(13) and hands it to p, so that x = p. The sub-model's declaration
// lines given stand from line 13 on.
std::string withSubModel(const std::string& subDeclarations, const std::string& subEquation = "u^2 = 13")
{
    return "Header:\nend\nModel [type = NL]\nVars\n  x = 0\nParams\n  a = 2\n  p = 0\n  q = 3\n"
           "SubModel [type = NL]\n  Vars\n    u = 1\n" +
           subDeclarations + "\n  NLEs\n    " + subEquation +
           "\n  PostProc\n    @main.p = u\nend\nNLEs\n  x = p\nend\n";
}

// The outcome of a load in a child process: whether it loaded, the first
// error as key and position, and x after a solve.
std::string loadInChild(const std::string& text)
{
    const ChildResult child = runInChild([&text] {
        CollectingLog log;
        auto model = realModel(&log);
        std::ostringstream out;
        const bool loaded = model->initFromString(td::String(text.c_str(), text.size()));
        out << (loaded ? "loads" : "refused");
        for (const CollectingLog::Entry& e : log.entries)
            if (e.type == sc::ILog::Type::Error)
            {
                out << " " << e.text << " " << e.line << ":" << e.column;
                break;
            }
        if (loaded && model->getSolverInterface()->solve() == sc::Solution::OK)
        {
            sc::IRealStaticModel::Values x;
            model->getVariableValues(x);
            out << " x = " << x[0];
        }
        return out.str();
    });
    return child.exitCode == 0 ? child.output : "stopped the process: " + child.output;
}

TEST(MainModelReferences, ADeclarationLineNamesASymbolOfItsOwnModel)
{
    struct Case
    {
        const char* name;
        std::string declarations;
        unsigned line, column;
    };
    const Case cases[] = {
        {"a main variable as a sub-model variable", "    @main.x = -5", 13, 5},
        {"a main parameter among the variables", "    @main.q", 13, 5},
        {"after a declaration on its line", "    w = 1; @main.q = 1", 13, 12},
        {"a main parameter as a sub-model parameter", "  Params\n    c = 4\n    @main.a = 16", 15, 5},
        // the main model's numbers 1 and 2 lie past the sub-model's one parameter
        {"past the sub-model's parameters", "  Params\n    c = 4\n    @main.p = 1", 15, 5},
        {"without a value", "  Params\n    c = 4\n    @main.q", 15, 5},
        {"after its attributes", "  Params\n    c = 4\n    [out = true] @main.q = 1", 15, 18},
        {"a random generator", "  Distribs\n    @main.q [type = Gauss, mean = 0, dev = 1]", 14, 5},
        {"a statistic", "  Stats\n    @main.q", 14, 5},
    };
    for (const Case& c : cases)
    {
        const std::string expected =
            "refused @ML.MainRefInDeclaration " + std::to_string(c.line) + ":" + std::to_string(c.column);
        EXPECT_EQ(loadInChild(withSubModel(c.declarations)), expected) << c.name;
    }
}

// The refusal is the name's alone: a declaration's value may read the main
// model. c = q + 1 = 4 gives u = sqrt(4 + 9).
TEST(MainModelReferences, ADeclarationsValueMayReadTheMainModel)
{
    const std::string text = withSubModel("  Params\n    c = @main.q + 1", "u^2 = c + 9");
    std::ostringstream expected;
    expected << "loads x = " << std::sqrt(13.0);
    EXPECT_EQ(loadInChild(text), expected.str());
}

// A complex main model keeps variable k at 2k when it keeps conjugates,
// whatever its sub-model keeps: @main.x3 is read at the main model's place
// of x3, which starts at 3 (the sub-model is solved first).
TEST(MainModelReferences, AComplexMainVariableIsReadWhereTheMainModelKeepsIt)
{
    for (const bool mainConj : {true, false})
        for (const bool subConj : {true, false})
        {
            std::string mainEquations = "  x1 = 1\n  x2 = 2\n  x3 = 3\n";
            if (mainConj)
                mainEquations += "  conj(x1) = 1\n  conj(x2) = 2\n  conj(x3) = 3\n";
            const std::string subEquations = subConj ? "    u = @main.x3\n    conj(u) = 3\n" : "    u = @main.x3\n";
            const std::string text =
                "Header:\nend\nModel [type = NL, domain = cmplx]\nVars [conj = " +
                std::string(mainConj ? "true" : "false") +
                "]\n  x1 = 1\n  x2 = 2\n  x3 = 3\nParams\n  p = 0\nSubModel [type = NL, domain = cmplx]\n"
                "  Vars [conj = " +
                (subConj ? "true" : "false") + "]\n    u = 1\n  NLEs\n" + subEquations +
                "  PostProc\n    @main.p = u\nend\nNLEs\n" + mainEquations + "end\n";
            CollectingLog log;
            auto model = cmplxModel(&log);
            ASSERT_TRUE(model->initFromString(td::String(text.c_str(), text.size()))) << log;
            ASSERT_EQ(model->getSolverInterface()->solve(), sc::Solution::OK) << log;
            sc::ICmplxStaticModel::Values values;
            ASSERT_TRUE(model->getParameterValues(vec<unsigned>({unsigned(model->getParameterIndex("p"))}), values));
            EXPECT_NEAR(std::abs(values[0] - 3.0), 0, 1e-9)
                << "main conj " << mainConj << ", sub-model conj " << subConj;
        }
}
} // namespace
} // namespace test
