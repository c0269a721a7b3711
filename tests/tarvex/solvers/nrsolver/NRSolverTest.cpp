// Newton-Raphson through the model compiler: model text in, solutions
// checked against closed forms.
#include <CompiledModel.h>
#include <solvers/NRSolver.h>
#include <NearlyEqual.h>
#include <gtest/gtest.h>
#include <sc/SolverFactory.h>
#include <sparse/ISolver.h>

#include <cmath>
#include <memory>
#include <numbers>
#include <string>
#include <vector>

namespace test
{
namespace
{
using namespace SL_NS;
using S = sc::Solution;

std::string model(const std::string& vars, const std::string& params, const std::string& equations,
                  const std::string& modelAttribs = "")
{
    std::string text = "Header:\nend\nModel [type = NL" + modelAttribs + "]\nVars\n" + vars + "\n";
    if (!params.empty())
        text += "Params\n" + params + "\n";
    return text + "NLEs\n" + equations + "\nend\n";
}

#if !SL_COMPLEX
TEST(NRSolver, CircleAndLine)
{
    Compiled c(model("x = 1\ny = 2", "r = 5", "x^2 + y^2 = r^2\nx - y = 1"));
    ASSERT_TRUE(c.ok) << c.load.log << c.log;
    EXPECT_EQ(c.solver.solve(), S::OK);
    EXPECT_NEAR(c.value("x"), 4, 1e-9);
    EXPECT_NEAR(c.value("y"), 3, 1e-9);
    // Again from there with another radius: x - y = 1 and x^2 + y^2 = 841.
    EXPECT_TRUE(c.solver.setParamValue("r", 29));
    EXPECT_EQ(c.solver.solve(), S::OK);
    // The step stops once the residual is below 1e-6: x is then within 1e-7.
    EXPECT_NEAR(c.value("x"), 21, 1e-7);
    EXPECT_NEAR(c.value("y"), 20, 1e-7);
    EXPECT_STREQ(c.solver.getSolutionStatusStr(), "OK");
}

TEST(NRSolver, SquareRootOfTwoInFourSteps)
{
    // Newton from 1: 1.5, 1.41667, 1.4142157, 1.41421356237; |x^2 - 2| falls
    // below 1e-6 at the fourth step (6.0e-6 after the third).
    Compiled c(model("x = 1", "", "x^2 - 2 = 0"));
    ASSERT_TRUE(c.ok) << c.log;
    EXPECT_EQ(c.solver.solve(), S::OK);
    EXPECT_NEAR(c.value("x"), 1.41421356237469, 1e-14); // the fourth iterate
    EXPECT_EQ(c.solver.getIterationsNo(), 4);
    EXPECT_LT(c.solver.getSolvedPrecision(), 1e-6);
}

TEST(NRSolver, StartingAtTheSolutionTakesNoStep)
{
    Compiled c(model("x = 2", "", "x^2 - 4 = 0"));
    ASSERT_TRUE(c.ok);
    EXPECT_EQ(c.solver.solve(), S::OK);
    EXPECT_EQ(c.solver.getIterationsNo(), 0);
}

TEST(NRSolver, Failures)
{
    {
        // Only parameters in the equation: no Jacobian entry at all.
        Compiled c(model("x = 1", "p = 2", "p = 2"));
        ASSERT_TRUE(c.ok) << c.log;
        EXPECT_EQ(c.solver.solve(), S::SolutionError);
        EXPECT_EQ(c.solver.getSolutionStatus(), S::EmptyMatrix);
        EXPECT_TRUE(c.logged("@SC.EmptyJacobian"));
    }
    {
        Compiled c(model("x = 1\ny = 1", "", "x + y = 1\n2*x + 2*y = 2"));
        ASSERT_TRUE(c.ok);
        EXPECT_EQ(c.solver.solve(), S::FactorizationError);
        EXPECT_STREQ(c.solver.getSolutionStatusStr(), "FactorizationError");
        EXPECT_TRUE(c.logged("@SC.ErrFactorize"));
    }
    {
        // 2x is singular at 0; from 1 the same model solves, factorised
        // afresh on the analysis made when it was read.
        Compiled c(model("x = 0", "", "x^2 - 4 = 0"));
        ASSERT_TRUE(c.ok);
        EXPECT_EQ(c.solver.solve(), S::FactorizationError);
        c.solver.getVariablesPtr()[0] = 1;
        EXPECT_EQ(c.solver.solve(), S::OK);
        EXPECT_NEAR(c.value("x"), 2, 1e-6);
        EXPECT_EQ(c.solver.getSparseSolver()->getNoOfAnalyses(), 1u);
    }
    {
        Compiled c(model("x = 10", "", "x^3 - 2 = 0", ", maxIter = 1"));
        ASSERT_TRUE(c.ok);
        EXPECT_EQ(c.solver.solve(), S::MaximumIteration);
        EXPECT_STREQ(c.solver.getSolutionStatusStr(), "MaxIters");
        EXPECT_TRUE(c.logged("@SC.MaxIterLimit"));
    }
    {
        // Newton on the cube root doubles x and flips its sign: the residual
        // grows from 1e5 by 2^(1/3) a step and has risen twice at the third.
        Compiled c(model("x = 1e15", "", "sign(x)*abs(x)^(1/3) = 0"));
        ASSERT_TRUE(c.ok) << c.log;
        EXPECT_EQ(c.solver.solve(), S::NoImprovement);
        EXPECT_EQ(c.solver.getIterationsNo(), 3);
        EXPECT_NEAR(c.value("x"), -8e15, 1e3);
        EXPECT_STREQ(c.solver.getSolutionStatusStr(), "NoImprovement");
        EXPECT_TRUE(c.logged("@SC.NoImprovement"));
    }
    {
        // A NaN residual is never a solution.
        Compiled c(model("x = -1", "", "sqrt(x) - 2 = 0"));
        ASSERT_TRUE(c.ok);
        const S s = c.solver.solve();
        EXPECT_NE(s, S::OK);
        EXPECT_NE(s, S::BaseOK);
    }
}

TEST(NRSolver, ModelErrors)
{
    const std::pair<std::string, const char*> cases[] = {
        {model("x\ny", "", "x = 1"), "@CS.#Vars!=#Eqs"},
        {model("x", "", "if x > 1\nx = 2\nx = 3\nelse\nx = 1\nend"), "@SC.IfBranchTwoExprs"},
        {model("x", "", "if x > 1\nx = 2\nend"), "@SC.IncompleteIfElse"},
    };
    for (const auto& [text, key] : cases)
    {
        Compiled c(text);
        EXPECT_FALSE(c.ok) << text;
        EXPECT_TRUE(c.logged(key)) << text << c.log;
    }
    // The counts go with the key: one equation for two variables.
    Compiled c(model("x\ny", "", "x = 1"));
    ASSERT_FALSE(c.log.entries.empty());
    EXPECT_EQ(c.log.entries[0].text, "@CS.#Vars!=#Eqs");
    EXPECT_EQ(c.log.entries[0].arguments, (std::vector<std::string> {"1", "2"}));
}

TEST(NRSolver, SolveWithoutAModel)
{
    CollectingLog log;
    NRSolver solver(&log);
    EXPECT_EQ(solver.solve(), S::SolutionError);
    EXPECT_FALSE(log.entries.empty());
}

TEST(NRSolver, InitialValuesInTheOrderTheirReadsNeed)
{
    struct Case
    {
        const char* params;
        double b, c;
    };
    const Case cases[] = {
        {"a = 2\nb = a*3\nc = 0", 6, 0},
        {"b = c*3\nc = 2\na = 0", 6, 2},
        {"b = c*3\nc = a+1\na = 2", 9, 3}, // c is computed before b, which reads it
    };
    for (const Case& k : cases)
    {
        Compiled c(model("x = 1", k.params, "x - a - b - c = 0"));
        ASSERT_TRUE(c.ok) << k.params << c.log;
        Value b, cv;
        c.solver.getParamValue("b", b);
        c.solver.getParamValue("c", cv);
        EXPECT_EQ(b, Value(k.b)) << k.params;
        EXPECT_EQ(cv, Value(k.c)) << k.params;
    }
}

TEST(NRSolver, ConditionalEquation)
{
    // x = 2 where the branch holds, else x = 5: from 3 the then-branch.
    Compiled c(model("x = 3", "", "if x > 1\nx - 2 = 0\nelse\nx - 5 = 0\nend"));
    ASSERT_TRUE(c.ok) << c.log;
    EXPECT_EQ(c.solver.solve(), S::OK);
    EXPECT_NEAR(c.value("x"), 2, 1e-12);
}

TEST(NRSolver, BranchEntriesChangeTheirPlacesBetweenIterations)
{
    // Row 0 is x - z = 0 below x = 2 and x - 3 y = 0 above: the Jacobian's
    // places differ between the branches. From 0 the first step lands at
    // (4, 2, 4) (then-branch); there the else-branch, linear too, gives
    // x = 3 y = 6. Again with p = 5: y = 1, x = 3, all in the else-branch.
    Compiled c(model("x = 0\ny = 0\nz = 0", "p = 4", "if x < 2\nx - z = 0\nelse\nx - 3*y = 0\nend\ny + z = 6\nz = p"));
    ASSERT_TRUE(c.ok) << c.log;
    ASSERT_NE(c.solver.getSparseSolver(), nullptr);
    EXPECT_EQ(c.solver.getSparseSolver()->getNoOfAnalyses(), 1u) << "analysed when read";
    EXPECT_EQ(c.solver.solve(), S::OK);
    EXPECT_EQ(c.solver.getIterationsNo(), 2);
    EXPECT_NEAR(c.value("x"), 6, 1e-12);
    EXPECT_NEAR(c.value("y"), 2, 1e-12);
    EXPECT_NEAR(c.value("z"), 4, 1e-12);
    EXPECT_TRUE(c.solver.setParamValue("p", 5));
    EXPECT_EQ(c.solver.solve(), S::OK);
    EXPECT_NEAR(c.value("x"), 3, 1e-12);
    EXPECT_NEAR(c.value("y"), 1, 1e-12);
    EXPECT_EQ(c.solver.getSparseSolver()->getNoOfAnalyses(), 1u) << "no solve analyses again";
}

TEST(NRSolver, PivotsChosenAtTheStartValuesGiveWayToTheSolvesValues)
{
    // p x + y = 1, x + p y = 2: x = (p - 2) / (p^2 - 1), y = (2p - 1) / (p^2 - 1).
    // The factorisation made when read uses the start values. With p = 1
    // there it is singular; with p = 2 its diagonal pivots do not suit
    // p = 1e-18.
    for (const double atRead : {1.0, 2.0})
    {
        for (const double atSolve : {2.0, 1e-18})
        {
            Compiled c(model("x = 0\ny = 0", "p = " + std::to_string(atRead), "p*x + y = 1\nx + p*y = 2"));
            ASSERT_TRUE(c.ok) << c.log;
            EXPECT_TRUE(c.solver.setParamValue("p", atSolve));
            EXPECT_EQ(c.solver.solve(), S::OK) << atRead << " " << atSolve;
            const double d = atSolve * atSolve - 1;
            EXPECT_NEAR(c.value("x"), (atSolve - 2) / d, 1e-12) << atRead << " " << atSolve;
            EXPECT_NEAR(c.value("y"), (2 * atSolve - 1) / d, 1e-12) << atRead << " " << atSolve;
        }
    }
}

TEST(NRSolver, LimitedExpressions)
{
    // Inside its bounds lim(y) is y: x = y = 2; clamped at 1: x = 1, y = 3.
    const std::pair<const char*, double> cases[] = {{"5", 2}, {"1", 1}};
    for (const auto& [upper, x] : cases)
    {
        Compiled c(model("x = 0\ny = 0.5", "", std::string("x - lim(y, 0, ") + upper + ") = 0\ny + x = 4"));
        ASSERT_TRUE(c.ok) << c.log;
        EXPECT_EQ(c.solver.solve(), S::OK) << upper;
        EXPECT_NEAR(c.value("x"), x, 1e-9) << upper;
        EXPECT_NEAR(c.value("y"), 4 - x, 1e-9) << upper;
    }
}

TEST(NRSolver, LoadsAgainOnOneObject)
{
    Compiled c(model("x = 1", "", "x - 3 = 0"));
    ASSERT_TRUE(c.ok);
    EXPECT_EQ(c.solver.solve(), S::OK);
    Load second;
    second.fromString(model("u = 1\nv = 1", "", "u + v = 3\nu - v = 1"));
    ASSERT_TRUE(c.solver.init(&second.naming, second.model.get(), true));
    EXPECT_EQ(c.solver.getNumberVariables(), 2);
    EXPECT_EQ(c.solver.solve(), S::OK);
    EXPECT_NEAR(c.value("u"), 2, 1e-12);
    EXPECT_EQ(c.solver.getVariableIndex("x"), -1);
    char text[64];
    c.solver.getDerDescription(text, sizeof(text), 3, 1);
    EXPECT_STREQ(text, "d(Eq3)/d(v)=");
}
#else
TEST(NRSolver, ComplexRoot)
{
    Compiled c("Header:\nend\nModel [type = NL, domain = cmplx]\nVars [conj = false]\nz = 1 + 1i\nNLEs\n"
               "z*z + 4 = 0\nend\n");
    ASSERT_TRUE(c.ok) << c.load.log << c.log;
    EXPECT_EQ(c.solver.getNumberVariables(), 1);
    EXPECT_EQ(c.solver.solve(), S::OK);
    EXPECT_NEAR(c.value("z").real(), 0, 1e-9);
    EXPECT_NEAR(c.value("z").imag(), 2, 1e-9);
}

// asin(z) = asin(2) from z = 3: Newton walks along the cut, where each step
// needs the derivative of the side its value is on (the values' side is
// that of the +0 imaginary part, asin(2) = pi/2 + 1.3169578969248166i).
TEST(NRSolver, AlongABranchCut)
{
    for (const char* start : {"3", "3 + 0.01i"})
    {
        Compiled c(
            std::string("Header:\nend\nModel [type = NL, domain = cmplx, eps = 1e-12]\nVars [conj = false]\nz = ") +
            start + "\nNLEs\nasin(z) = 1.5707963267948966 + 1.3169578969248166i\nend\n");
        ASSERT_TRUE(c.ok) << c.load.log << c.log;
        EXPECT_EQ(c.solver.solve(), S::OK) << start;
        EXPECT_NEAR(c.value("z").real(), 2, 1e-9) << start;
        EXPECT_NEAR(c.value("z").imag(), 0, 1e-9) << start;
    }
}

// a = 2 + i without its conjugate equation leaves #a free: a is solved, and
// a warning names it; with the conjugate equation nothing is said.
TEST(NRSolver, AConjugateTheEquationsLeaveFreeIsNamed)
{
    const std::pair<const char*, bool> cases[] = {{"a = 2 + 1i\na*conj(a) = 5", true},
                                                  {"a = 2 + 1i\nconj(a) = 2 - 1i", false}};
    for (const auto& [equations, warned] : cases)
    {
        Compiled c(model("a = 1", "", equations, ", domain = cmplx"));
        ASSERT_TRUE(c.ok) << equations << c.load.log << c.log;
        EXPECT_EQ(c.solver.solve(), S::OK) << equations;
        EXPECT_NEAR(std::abs(c.value("a") - Value(2, 1)), 0, 1e-9) << equations;
        std::vector<std::string> named;
        for (const auto& e : c.log.entries)
            if (e.text == "@SC.ConjugateNotMatched" && e.type == sc::ILog::Type::Warning && !e.arguments.empty())
                named.push_back(e.arguments[0]);
        EXPECT_EQ(named.size(), warned ? 1u : 0u) << equations;
        EXPECT_EQ(named, std::vector<std::string>(named.size(), "a")) << equations;
    }
}

TEST(NRSolver, ConjugateVariablesAreUnknownsToo)
{
    // z conj(z) = 25 and z - conj(z) = 6i: |z| = 5, Im z = 3; from 3 + 2i, 4 + 3i.
    Compiled c(model("z = 3 + 2i", "", "z*conj(z) = 25\nz - conj(z) = 6i", ", domain = cmplx"));
    ASSERT_TRUE(c.ok) << c.load.log << c.log;
    EXPECT_EQ(c.solver.getNumberVariables(), 2);
    EXPECT_EQ(c.solver.solve(), S::OK);
    const Value z = c.value("z");
    EXPECT_NEAR(z.real(), 4, 1e-9);
    EXPECT_NEAR(z.imag(), 3, 1e-9);
    EXPECT_NEAR(c.value("#z").imag(), -3, 1e-9);
    // Again from 1 + 3i, on the line z - conj(z) = 6i with Re z > 0, where
    // Newton stays: the pattern analysed when read serves.
    c.solver.getVariablesPtr()[0] = Value(1, 3);
    c.solver.getVariablesPtr()[1] = Value(1, -3);
    EXPECT_EQ(c.solver.solve(), S::OK);
    EXPECT_NEAR(c.value("z").real(), 4, 1e-6); // the residual stops below 1e-6
    EXPECT_EQ(c.solver.getSparseSolver()->getNoOfAnalyses(), 1u);
}
#endif

// The variable an outer limit reaches only through an inner one: 2 x y = 6
// with y = 1.5 gives x = 2 however the limits nest.
TEST(NRSolver, LimitsInsideLimits)
{
    for (const char* equation : {"lim(lim(x*y, 0, 10)*2, 0, 20) = 6", "lim(x*lim(y, 0, 10), 0, 20)*2 = 6",
                                 "lim(2*lim(lim(x, -5, 5)*y, 0, 10), 0, 20) = 6"})
    {
        Compiled c(std::string("Header:\nend\nModel [type = NL") +
                   (isComplexBuild ? ", domain = cmplx]\nVars [conj = false]\n" : "]\nVars\n") +
                   "x = 1\nParams\ny = 1.5\nNLEs\n" + equation + "\nend\n");
        ASSERT_TRUE(c.ok) << equation << c.load.log << c.log;
        EXPECT_EQ(c.solver.solve(), S::OK) << equation << c.log;
        EXPECT_NEAR(std::real(c.value("x")), 2, 1e-9) << equation;
    }
}

// A limit clamps the real part of y (3 + 1i in a complex model) between
// real bounds: a parameter bound is read by its real part (hi = 2 + 5i
// bounds at 2), and a number with an imaginary part is refused at its
// column instead of losing that part (2i would bound at 0).
TEST(NRSolver, LimitBoundsAreRealNumbers)
{
    struct Case
    {
        const char* lower;
        const char* upper;
        double x;            // clamp(3, lower, upper); NaN: refused
        unsigned column = 0; // of the refused bound
    };
    [[maybe_unused]] const double refused = std::nan("");
    const std::vector<Case> cases = {
        {"lo", "hi", 2},
        {"-1", "1e300", 3},
        {"pi", "1e300", std::numbers::pi},
        {"4", "1e300", 4},
        {"-1e300", "-2", -2},
        {"-1", "e", std::numbers::e},
#if SL_COMPLEX
        {"0i", "2.5", 2.5},
        {"-0i", "hi", 2},
        {"2i", "3", refused, 14},
        {"0", "1e300i", refused, 17},
        {"-2i", "3", refused, 14},
        {"lo", "-3i", refused, 18},
        {"1e-300i", "3", refused, 14},
#endif
    };
    const std::string domain = isComplexBuild ? ", domain = cmplx]\nVars [conj = false]\n" : "]\nVars\n";
    const std::string hi = isComplexBuild ? "2 + 5i" : "2";
    const std::string y = isComplexBuild ? "3 + 1i" : "3";
    for (const Case& k : cases)
    {
        const std::string equation = std::string("  x = lim(y, ") + k.lower + ", " + k.upper + ")";
        SCOPED_TRACE(equation);
        Compiled c("Header:\nend\nModel [type = NL" + domain + "  x = 0\n  y = 0\nParams\n  lo = -1\n  hi = " + hi +
                   "\nNLEs\n  y = " + y + "\n" + equation + "\nend\n");
        if (std::isnan(k.x))
        {
            EXPECT_FALSE(c.ok);
            ASSERT_FALSE(c.log.entries.empty());
            EXPECT_EQ(c.log.entries[0].text, "@ET.MFnArgImaginary");
            EXPECT_EQ(c.log.entries[0].arguments, std::vector<std::string> {"lim"});
            EXPECT_EQ(c.log.entries[0].line, 12u);
            EXPECT_EQ(c.log.entries[0].column, k.column);
            continue;
        }
        ASSERT_TRUE(c.ok) << c.load.log << c.log;
        EXPECT_EQ(c.solver.solve(), S::OK) << c.log;
        EXPECT_NEAR(std::real(c.value("x")), k.x, 1e-12);
        EXPECT_EQ(std::imag(c.value("x")), 0);
    }
}

TEST(SolverFactories, EveryKind)
{
    CollectingLog log;
#if SL_COMPLEX
    sc::ISolver<Value>* solvers[] = {sc::createCmplxNRSolver(&log, 20), sc::createCmplxWLSSolver(&log, 20),
                                     sc::createCmplxDAESolver(&log, 20), sc::createCmplxODESolver(&log)};
#else
    sc::ISolver<Value>* solvers[] = {sc::createDblNRSolver(&log, 20), sc::createDblWLSSolver(&log, 20),
                                     sc::createDblDAESolver(&log, 20), sc::createDblODESolver(&log)};
#endif
    const sc::SolverType types[] = {sc::SolverType::NR, sc::SolverType::WLS, sc::SolverType::DAE, sc::SolverType::ODE};
    const int limits[] = {20, 20, 20, 0}; // the explicit integrator has none
    for (int k = 0; k < 4; ++k)
    {
        ASSERT_NE(solvers[k], nullptr);
        EXPECT_EQ(solvers[k]->getType(), types[k]);
        EXPECT_EQ(solvers[k]->getMaxIterations(), limits[k]);
        solvers[k]->release();
    }
    EXPECT_TRUE(log.entries.empty());
}

// A solver keeps its iteration limit in 16 bits: a value outside 0 to 65535
// is refused with the key that model text logs for it, and the limit stays
// (100 when a factory is given it); 0 gives 100. 100000 became 34464 and -1
// became 65535, in silence.
TEST(SolverFactories, AnIterationLimitBeyondSixteenBitsIsRefused)
{
    struct Case
    {
        int value;
        int fromFactory;
        int afterTwenty; // set on a solver whose limit is 20
        const char* key;
    };
    const Case cases[] = {{1, 1, 1, nullptr},
                          {65535, 65535, 65535, nullptr},
                          {0, 100, 100, nullptr},
                          {65536, 100, 20, "MS.MaxIterTooLarge"},
                          {100000, 100, 20, "MS.MaxIterTooLarge"},
                          {-1, 100, 20, "@ML.MaxIterNegative"}};
#if SL_COMPLEX
    sc::ISolver<Value>* (*factories[])(sc::ILog*, int) = {sc::createCmplxNRSolver, sc::createCmplxWLSSolver,
                                                          sc::createCmplxDAESolver};
#else
    sc::ISolver<Value>* (*factories[])(sc::ILog*, int) = {sc::createDblNRSolver, sc::createDblWLSSolver,
                                                          sc::createDblDAESolver};
#endif
    for (const Case& c : cases)
        for (auto* factory : factories)
        {
            const std::vector<std::string> keys =
                c.key ? std::vector<std::string> {c.key} : std::vector<std::string> {};
            CollectingLog log;
            sc::ISolver<Value>* pSolver = factory(&log, c.value);
            EXPECT_EQ(pSolver->getMaxIterations(), c.fromFactory) << c.value;
            EXPECT_EQ(log.texts(sc::ILog::Type::Error), keys) << c.value;
            pSolver->release();

            CollectingLog setterLog;
            pSolver = factory(&setterLog, 20);
            pSolver->setMaxIterations(c.value);
            EXPECT_EQ(pSolver->getMaxIterations(), c.afterTwenty) << c.value;
            EXPECT_EQ(setterLog.texts(sc::ILog::Type::Error), keys) << c.value;
            pSolver->release();
        }
}

#if !SL_COMPLEX
// The limit a solve runs to: x^2 = 2 from 1 never meets eps = 1e-300 (next
// to the root the residual stays about 4e-16). A limit of 0 ran one
// iteration.
TEST(SolverFactories, ASolveRunsToTheLimitSet)
{
    Compiled c(model("x = 1", "", "x^2 = 2", ", eps = 1e-300"));
    ASSERT_TRUE(c.ok) << c.log;
    const std::pair<int, int> limits[] = {{7, 7}, {0, 100}, {100000, 100}};
    for (const auto& [value, iterations] : limits)
    {
        c.solver.getVariablesPtr()[0] = 1;
        c.solver.setMaxIterations(value);
        EXPECT_EQ(c.solver.solve(), S::MaximumIteration) << value;
        EXPECT_EQ(c.solver.getIterationsNo(), iterations) << value;
    }
}
#endif
} // namespace
} // namespace test
