// Weighted least squares through the model compiler: measurement models in,
// estimates checked against hand-solved normal equations.
#include <CompiledModel.h>
#include <MeasuredGrid.h>
#include <NearlyEqual.h>
#include <gtest/gtest.h>
#include <sc/SolverFactory.h>
#include <solvers/WLSSolver.h>
#include <sparse/priv/Solvers.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdint>
#include <string>
#include <vector>

namespace test
{
namespace
{
using namespace SL_NS;
using S = sc::Solution;
using CompiledWLS = CompiledWith<WLSSolver>;

std::string model(const std::string& vars, const std::string& params, const std::string& measurements,
                  const std::string& constraints = "", const std::string& modelAttribs = "")
{
    std::string text = "Header:\nend\nModel [type = WLS" + modelAttribs + "]\nVars\n" + vars + "\n";
    if (!params.empty())
        text += "Params\n" + params + "\n";
    text += "WLSEs\n" + measurements + "\n";
    if (!constraints.empty())
        text += "ECs\n" + constraints + "\n";
    return text + "end\n";
}

const char* const lineFit = "a + b = 1.02 [w = 1]\na + 2*b = 2.97 [w = 2]\na + 3*b = 4.95 [w = 1]";

#if !SL_COMPLEX
// The normal equations [4 8; 8 18] (a, b) = (11.91, 27.75) give a = -0.9525,
// b = 1.965; with a + b = 1, a = 1 - b leaves 2 (b - 1.97)^2 + (2 b - 3.95)^2,
// least at b = 5.92 / 3. The model is linear: the second step is 0.
TEST(WLSSolver, LineFitWithAndWithoutAConstraint)
{
    struct Case
    {
        const char* constraints;
        double a, b;
    };
    const Case cases[] = {{"", -0.9525, 1.965}, {"a + b = 1", 1 - 5.92 / 3, 5.92 / 3}};
    for (const Case& k : cases)
    {
        CompiledWLS c(model("a = 0\nb = 0", "", lineFit, k.constraints));
        ASSERT_TRUE(c.ok) << c.load.log << c.log;
        EXPECT_EQ(c.solver.solve(), S::OK) << c.log;
        EXPECT_NEAR(c.value("a"), k.a, 1e-12) << k.constraints;
        EXPECT_NEAR(c.value("b"), k.b, 1e-12) << k.constraints;
        EXPECT_EQ(c.solver.getIterationsNo(), 2) << k.constraints;
        EXPECT_EQ(c.solver.getType(), sc::SolverType::WLS);
        // One sparse solver, its pattern analysed at init: every step a
        // Cholesky refactorisation.
        EXPECT_EQ(c.solver.solve(), S::OK);
        const auto* pSparse = dynamic_cast<sparse::priv::CholmodSolver<double>*>(c.solver.getSparseSolver());
        ASSERT_NE(pSparse, nullptr);
        EXPECT_EQ(pSparse->getStatistics().analyses, 1u);
        EXPECT_EQ(pSparse->getStatistics().factorisations, 3u);
        EXPECT_EQ(pSparse->getStatistics().fallbacks, 0u);
    }
}

// x measured three times: the estimate is the weighted mean sum w_i z_i / sum w_i;
// the weights are divided by the mean of the smallest and the largest.
TEST(WLSSolver, WeightsFromNumbersTruthValuesAndSymbols)
{
    struct Case
    {
        const char* w[3];
        double normalised[3];
        double x;
    };
    const Case cases[] = {
        {{"1", "2", "3"}, {0.5, 1, 1.5}, 14.0 / 6},
        // p = -4 and v = -3 weigh by their magnitude; true 1, false 0.
        {{"p", "true", "false"}, {2, 0.5, 0}, 6.0 / 5},
        {{"v", "", "0.5"}, {3 / 1.75, 1 / 1.75, 0.5 / 1.75}, (3 + 2 + 1.5) / 4.5},
    };
    for (const Case& k : cases)
    {
        std::string lines;
        for (int i = 0; i < 3; ++i)
        {
            lines += "x = " + std::to_string(i + 1);
            if (*k.w[i])
                lines += std::string(" [w = ") + k.w[i] + "]";
            lines += "\n";
        }
        CompiledWLS c(model("x = 0\nv = -3", "p = -4", lines + "v = -3"));
        ASSERT_TRUE(c.ok) << lines << c.load.log << c.log;
        for (int i = 0; i < 3; ++i)
            EXPECT_NEAR(c.solver.getWeights().getValue(i), k.normalised[i], 1e-15) << lines;
        EXPECT_EQ(c.solver.solve(), S::OK);
        EXPECT_NEAR(c.value("x"), k.x, 1e-12) << lines;
    }
}

// (x^2 - 4)^2 + (x - 2.1)^2 is least where 2 x^3 - 7 x - 2.1 = 0.
TEST(WLSSolver, NonLinearMeasurementsMeetAtTheLeastMisfit)
{
    CompiledWLS c(model("x = 2", "", "x^2 = 4\nx = 2.1", "", ", eps = 1e-12"));
    ASSERT_TRUE(c.ok) << c.log;
    EXPECT_EQ(c.solver.solve(), S::OK);
    const double x = c.value("x");
    EXPECT_NEAR(x, 2.0058581, 1e-7);
    EXPECT_NEAR(2 * x * x * x - 7 * x - 2.1, 0, 1e-12);
}

TEST(WLSSolver, Failures)
{
    struct Case
    {
        const char* name;
        std::string text;
        S status;
        const char* key;
    };
    const Case cases[] = {
        // a + b is measured twice, a - b never: H*WH is singular.
        {"rank deficient", model("a = 0\nb = 0", "", "a + b = 1\n2*a + 2*b = 2.2"), S::SolutionError,
         "@CE.WLSEErrorSolve"},
        {"iteration limit", model("x = 10", "", "x^3 = 2", "", ", maxIter = 2"), S::MaximumIteration,
         "@SC.MaxIterLimit"},
        // The constraint's step is 2e-9 (x flips between -1e-9 and 1e-9)
        // while the constraint stays at 2e-3: the iteration limit ends it.
        {"constraint never met", model("x = 1", "", "x = 0", "1e6*(abs(x) + 1e-9) = 0", ", maxIter = 20"),
         S::MaximumIteration, "@SC.MaxIterLimit"},
        // Newton on x^2 = -1: x := (x^2 - 1) / (2 x), steps of at least 1
        // that keep growing past five times their least.
        {"oscillation", model("x = 0.5", "", "x^2 = -1", "", ", maxIter = 20000"), S::Oscillation, "@SC.Oscillation"},
        // The same map with a constraint: from x = y the constrained step
        // keeps x = y, so x y = -1 is again x^2 = -1.
        {"oscillation with a constraint", model("x = 0.5\ny = 0.5", "", "x*y = -1", "x - y = 0", ", maxIter = 20000"),
         S::Oscillation, "@SC.Oscillation"},
        // From x = 1 the first step is -(0.5*0 + 1*6) / (0.25 + 1) = -4.8:
        // sqrt(-3.8) is NaN, and the measurement is named.
        {"NaN after a step", model("x = 1", "", "sqrt(x) = 1\nx = -5"), S::SolutionError,
         "@SC.ResidualNotFiniteAfterStep"},
        {"NaN after a step with a constraint", model("x = 1\ny = 1", "", "sqrt(x) = 1\nx = -5", "x - y = 0"),
         S::SolutionError, "@SC.ResidualNotFiniteAfterStep"},
    };
    for (const Case& k : cases)
    {
        CompiledWLS c(k.text);
        ASSERT_TRUE(c.ok) << k.name << c.log;
        EXPECT_EQ(c.solver.solve(), k.status) << k.name;
        EXPECT_TRUE(c.logged(k.key)) << k.name << c.log;
    }
}
TEST(WLSSolver, AsSubModel)
{
    // The sub-model estimates u, the mean of 1 and 3, and hands it over.
    Compiled c("Header:\nend\nModel [type = NL]\nVars\n  x = 0\nParams\n  p = 0\nSubModel [type = WLS]\n  Vars\n"
               "    u = 0\n  WLSEs\n    u = 1\n    u = 3\n  PostProc\n    @main.p = u\nend\nNLEs\n  x = p + 1\nend\n");
    ASSERT_TRUE(c.ok) << c.load.log << c.log;
    ASSERT_EQ(c.solver._subModels.size(), 1u);
    EXPECT_EQ(c.solver._subModels[0]->getType(), sc::SolverType::WLS);
    EXPECT_EQ(c.solver.solve(), S::OK);
    EXPECT_NEAR(c.value("x"), 3, 1e-12);
}

#else
// z measured as 1 + i and 3 + 3i: the mean, with and without conjugates.
TEST(WLSSolver, ComplexMeanWithAndWithoutConjugates)
{
    for (const char* vars : {"Vars\n", "Vars [conj = false]\n"})
    {
        std::string text = std::string("Header:\nend\nModel [type = WLS, domain = cmplx]\n") + vars +
                           "z = 0\nWLSEs\nz = 1+1i\nz = 3+3i\nend\n";
        CompiledWLS c(text);
        ASSERT_TRUE(c.ok) << vars << c.load.log << c.log;
        EXPECT_EQ(c.solver.solve(), S::OK) << vars;
        EXPECT_NEAR(std::abs(c.value("z") - Value(2, 2)), 0, 1e-12) << vars;
    }
}

// |z|^2 = 25 and z - conj(z) = 6i hold at 4 + 3i: the misfit is 0 there.
TEST(WLSSolver, ConjugateMeasurements)
{
    CompiledWLS c(model("z = 3 + 2i", "", "z*conj(z) = 25\nz - conj(z) = 6i", "", ", domain = cmplx"));
    ASSERT_TRUE(c.ok) << c.load.log << c.log;
    EXPECT_EQ(c.solver.solve(), S::OK);
    EXPECT_NEAR(std::abs(c.value("z") - Value(4, 3)), 0, 1e-9);
    EXPECT_NEAR(std::abs(c.value("#z") - Value(4, -3)), 0, 1e-9);
}

// z measured as 3.1 + 4.2i under each constraint a user can write on z and
// conj(z): a complex one fixes z, a real one (Re z, Im z, |z|, the same
// times i) fixes one real part and the measurement the other.
TEST(WLSSolver, ConstraintsOnAVariableAndItsConjugate)
{
    const double shrink = 5 / std::hypot(3.1, 4.2); // onto the circle |z| = 5
    const std::pair<const char*, Value> cases[] = {
        {"z = 3 + 4i", Value(3, 4)},
        {"z + conj(z) = 6", Value(3, 4.2)},
        {"(z - conj(z))/2i = 4", Value(3.1, 4)},
        {"z*conj(z) = 25", Value(3.1 * shrink, 4.2 * shrink)},
        {"1i*(z + conj(z)) = 6i", Value(3, 4.2)},
        {"z + conj(z) = 6\n(z - conj(z))/2i = 4", Value(3, 4)},
    };
    for (const auto& [constraints, expected] : cases)
    {
        CompiledWLS c(model("z = 1 + 1i", "", "z = 3.1 + 4.2i", constraints, ", domain = cmplx, eps = 1e-12"));
        ASSERT_TRUE(c.ok) << constraints << c.load.log << c.log;
        EXPECT_EQ(c.solver.solve(), S::OK) << constraints << c.log;
        EXPECT_NEAR(std::abs(c.value("z") - expected), 0, 1e-9) << constraints << ": " << c.value("z");
        EXPECT_EQ(c.value("#z"), std::conj(c.value("z"))) << constraints;
    }
}

// A state estimation that fixes only the reference angle: the power flows
// and magnitudes of a line are the same for the voltages turned by any
// angle, and Im V1 = 0 picks the estimate V1 = 1.02, V2 = 0.98 - 0.05i that
// the measurements were computed from.
TEST(WLSSolver, ReferenceAngleAsAConstraint)
{
    const Value v1(1.02, 0), v2(0.98, -0.05), y = 1.0 / Value(0.01, 0.1);
    auto text = [](const Value& v) {
        char s[80];
        std::snprintf(s, sizeof s, "(%.17g%+.17gi)", v.real(), v.imag());
        return std::string(s);
    };
    const std::string measurements = "V1*conj(y*(V1 - V2)) = " + text(v1 * std::conj(y * (v1 - v2))) +
                                     "\nV2*conj(y*(V2 - V1)) = " + text(v2 * std::conj(y * (v2 - v1))) +
                                     "\nV1*conj(V1) = " + text(std::norm(v1)) +
                                     "\nV2*conj(V2) = " + text(std::norm(v2));
    CompiledWLS c(model("V1 = 1\nV2 = 1", "y = " + text(y), measurements, "(V1 - conj(V1))/2i = 0",
                        ", domain = cmplx, eps = 1e-12"));
    ASSERT_TRUE(c.ok) << c.load.log << c.log;
    EXPECT_EQ(c.solver.solve(), S::OK) << c.log;
    EXPECT_NEAR(std::abs(c.value("V1") - v1), 0, 1e-9) << c.value("V1");
    EXPECT_NEAR(std::abs(c.value("V2") - v2), 0, 1e-9) << c.value("V2");
}
#endif

// The entry of a key, or null.
const CollectingLog::Entry* entryOf(const CompiledWLS& c, const std::string& key)
{
    for (const auto& e : c.log.entries)
        if (e.text == key)
            return &e;
    return nullptr;
}

// One combination c x + y measured three times leaves x and y undetermined
// for every c: none of 40 values from 0.05 to 2 comes back solved, and each
// refusal names x or y; so with a constraint on that combination again.
TEST(WLSSolver, UnobservableMeasurementsAreRefusedNamingAVariable)
{
    const std::string measurements = "c*x + y = 1\n2*c*x + 2*y = 2.1\nc*(x + 1) + y = 1.05 + c";
    for (const char* constraint : {"", "c*x + y = 1.02"})
        for (int k = 1; k <= 40; ++k)
        {
            const std::string c = std::to_string(0.05 * k);
            SCOPED_TRACE(std::string(constraint) + ", c = " + c);
            CompiledWLS s(model("x = 0\ny = 0", "c = " + c, measurements, constraint, buildDomain + ", eps = 1e-10"));
            ASSERT_TRUE(s.ok) << s.load.log << s.log;
            EXPECT_EQ(s.solver.solve(), S::SolutionError);
            EXPECT_TRUE(s.logged("@CE.WLSEErrorSolve")) << s.log;
            const CollectingLog::Entry* pNamed = entryOf(s, "@CE.WLSEUndetermined");
            ASSERT_NE(pNamed, nullptr) << s.log;
            const std::vector<std::string> x = {"x"}, y = {"y"};
            EXPECT_TRUE(pNamed->arguments == x || pNamed->arguments == y) << s.log;
        }
}

// The same three measurements and x measured (or constrained) alone: u = c x
// + y meets (u - 1)^2 + 4 (u - 1.05)^2 + (u - 1.05)^2 least at u = 6.25 / 6,
// and x = 0.5, so y = 25/24 - c/2; nearly collinear rows for a large c.
TEST(WLSSolver, NearlyCollinearMeasurementsMeetTheirLeastSquares)
{
    const std::string measurements = "c*x + y = 1\n2*c*x + 2*y = 2.1\nc*(x + 1) + y = 1.05 + c";
    for (const bool constrained : {false, true})
        for (const double c : {0.05, 1.0, 20.0, 1e3})
        {
            SCOPED_TRACE(std::to_string(c) + (constrained ? ", x constrained" : ", x measured"));
            CompiledWLS s(model("x = 0\ny = 0", "c = " + std::to_string(c),
                                measurements + (constrained ? "" : "\nx = 0.5"), constrained ? "x = 0.5" : "",
                                buildDomain + ", eps = 1e-10"));
            ASSERT_TRUE(s.ok) << s.load.log << s.log;
            EXPECT_EQ(s.solver.solve(), S::OK) << s.log;
            EXPECT_NEAR(std::abs(s.value("x") - Value(0.5)), 0, 1e-9);
            EXPECT_NEAR(std::abs(s.value("y") - Value(25.0 / 24 - c / 2)), 0, 1e-9);
        }
}

// Differences measured with one weight and anchors with another, as model
// text, with the value each variable has exactly.
struct Measured
{
    std::string vars, measurements, constraints;
    std::vector<std::pair<std::string, double>> exact;

    Measured& operator+=(const Measured& m)
    {
        vars += m.vars;
        measurements += m.measurements;
        exact.insert(exact.end(), m.exact.begin(), m.exact.end());
        return *this;
    }
};

std::string weighted(const std::string& equation, double w)
{
    char attribute[40];
    std::snprintf(attribute, sizeof attribute, " [w = %.17g]\n", w);
    return equation + attribute;
}

// A chain x(i+1) - x(i) = 1 (weight `differences`) from x0 = 0.01 (weight
// `anchor`, none for 0): x(i) = i + 0.01.
Measured chain(const std::string& x, int n, double differences, double anchor)
{
    Measured m;
    for (int i = 0; i < n; ++i)
    {
        const std::string name = x + std::to_string(i);
        m.vars += name + " = 0\n";
        m.exact.emplace_back(name, i + 0.01);
        if (i > 0)
            m.measurements += weighted(name + " - " + x + std::to_string(i - 1) + " = 1", differences);
    }
    if (anchor > 0)
        m.measurements += weighted(x + "0 = 0.01", anchor);
    return m;
}

// A square mesh x(i+1, j) - x(i, j) = 1, x(i, j+1) - x(i, j) = 2 from
// x(0, 0) = 0.01: x = i + 2 j + 0.01.
Measured mesh(int side, double differences, double anchor)
{
    const auto name = [](int i, int j) { return "x" + std::to_string(i) + "_" + std::to_string(j); };
    Measured m;
    m.measurements = weighted(name(0, 0) + " = 0.01", anchor);
    for (int i = 0; i < side; ++i)
        for (int j = 0; j < side; ++j)
        {
            m.vars += name(i, j) + " = 0\n";
            m.exact.emplace_back(name(i, j), i + 2 * j + 0.01);
            if (i + 1 < side)
                m.measurements += weighted(name(i + 1, j) + " - " + name(i, j) + " = 1", differences);
            if (j + 1 < side)
                m.measurements += weighted(name(i, j + 1) + " - " + name(i, j) + " = 2", differences);
        }
    return m;
}

CompiledWLS compiled(const Measured& m)
{
    return CompiledWLS(model(m.vars, "", m.measurements, m.constraints, buildDomain + ", eps = 1e-10"));
}

// Every variable of these is determined whatever the weights. With weights
// 1e12 apart, the normal equations' smallest pivot is about 1e-12 of its
// scale, as small as a pivot that rounding leaves of a direction left free
// in a system of a few hundred unknowns: the rank test alone would refuse.
TEST(WLSSolver, ObservableModelsSolveWhateverTheirWeights)
{
    Measured constrained = chain("x", 3000, 1e12, 1);
    constrained.constraints = "x2999 - x2998 = 1";
    const std::pair<const char*, Measured> cases[] = {
        {"chain of 300, weights 1e12 apart", chain("x", 300, 1e12, 1)},
        // the nearest to the weights refused below: a measurement adds 5e-16 of the heaviest one's share
        {"chain of 300, weights 1e15 apart", chain("x", 300, 1e15, 1)},
        {"chain of 3,000, weights 6e10 apart", chain("x", 3000, 6e10, 1)},
        {"chain of 20,000, weights 1e12 apart", chain("x", 20000, 1e12, 1)},
        {"chain of 3,000, the anchor the heavier", chain("x", 3000, 1, 1e12)},
        {"chain of 3,000 and a constraint", constrained},
        {"mesh of 60 x 60, weights 1e12 apart", mesh(60, 1e12, 1)},
        {"mesh of 141 x 141, weights 1e10 apart", mesh(141, 1e10, 1)},
    };
    for (const auto& [name, measured] : cases)
    {
        SCOPED_TRACE(name);
        CompiledWLS s = compiled(measured);
        ASSERT_TRUE(s.ok) << s.load.log << s.log;
        ASSERT_EQ(s.solver.solve(), S::OK) << s.log;
        double worst = 0;
        for (const auto& [variable, exact] : measured.exact)
            worst = std::max(worst, std::abs(s.value(variable.c_str()) - Value(exact)));
        EXPECT_LT(worst, 1e-9);
    }
}

// Refused whatever the weights, naming a variable: an anchored chain beside
// an island of differences alone, differences alone with a constraint that
// is one more difference, one combination measured three times with weights
// far apart. Weights that the normal equations' rounding cannot hold apart
// (a measurement that adds less than eps of the heaviest one's share) are
// named as such.
TEST(WLSSolver, UnobservableModelsAreRefusedWhateverTheirWeights)
{
    struct Case
    {
        const char* name;
        Measured measured;
        const char* key;
        char named; // the first letter of the variable named
    };
    Measured island = chain("x", 3000, 1e12, 1);
    island += chain("y", 100, 1e12, 0);
    island.measurements += "y99 - y0 = 99\n"; // as many measurements as variables
    Measured free = chain("x", 300, 1e12, 0);
    free.constraints = "x1 - x0 = 1";
    Measured combination;
    combination.vars = "x = 0\ny = 0\n";
    combination.measurements = "x + y = 1 [w = 1e12]\n2*x + 2*y = 2.1\nx + y = 1.05 [w = 1e-6]\n";
    const Case cases[] = {
        {"an island", island, "@CE.WLSEUndetermined", 'y'},
        {"a constraint that leaves a direction free", free, "@CE.WLSEUndetermined", 'x'},
        {"one combination", combination, "@CE.WLSEUndetermined", 0},
        {"weights 1e20 apart", chain("x", 300, 1e20, 1), "@CE.WLSEWeightsApart", 'x'},
        {"weights 1e300 apart", mesh(30, 1, 1e-300), "@CE.WLSEWeightsApart", 'x'},
    };
    for (const Case& k : cases)
    {
        SCOPED_TRACE(k.name);
        CompiledWLS s = compiled(k.measured);
        ASSERT_TRUE(s.ok) << s.load.log << s.log;
        EXPECT_EQ(s.solver.solve(), S::SolutionError);
        EXPECT_TRUE(s.logged("@CE.WLSEErrorSolve")) << s.log;
        const CollectingLog::Entry* pNamed = entryOf(s, k.key);
        ASSERT_NE(pNamed, nullptr) << s.log;
        ASSERT_EQ(pNamed->arguments.size(), 1u);
        if (k.named)
            EXPECT_EQ(pNamed->arguments[0][0], k.named) << pNamed->arguments[0];
        else
            EXPECT_TRUE(pNamed->arguments[0] == "x" || pNamed->arguments[0] == "y") << pNamed->arguments[0];
    }
}

// Constraints that repeat or contradict each other make the bordered system
// singular whatever the measurements: the constraint the factorisation finds
// dependent on the others is named at its line (of three that depend on each
// other, any).
TEST(WLSSolver, DependentOrContradictoryConstraintsAreNamed)
{
    const std::pair<const char*, std::uint32_t> cases[] = {
        {"a = 1\n2*a = 2", 2},
        {"a = 1\na = 2", 2},
        {"0.1*a = 0.1\n0.3*a = 0.3", 2},
        {"a + b = 3\na - b = 1\n2*a = 4", 0},
    };
    for (const auto& [constraints, number] : cases)
    {
        SCOPED_TRACE(constraints);
        CompiledWLS s(model("a = 0\nb = 0", "", "a = 1.1\nb = 2", constraints, buildDomain));
        ASSERT_TRUE(s.ok) << s.load.log << s.log;
        EXPECT_EQ(s.solver.solve(), S::SolutionError);
        EXPECT_FALSE(s.logged("@CE.WLSEErrorSolve")) << s.log;
        const CollectingLog::Entry* pNamed = entryOf(s, "@CE.WLSECDependent");
        ASSERT_NE(pNamed, nullptr) << s.log;
        ASSERT_EQ(pNamed->arguments.size(), 2u);
        EXPECT_EQ(pNamed->arguments[0], "constraint");
        const std::uint32_t named = number ? number : std::uint32_t(std::stoul(pNamed->arguments[1]));
        EXPECT_EQ(pNamed->arguments[1], std::to_string(named));
        EXPECT_EQ(pNamed->line, 10 + named); // the constraints begin on line 11
    }
}

// Grids as state estimation meets them (MeasuredGrid.h): weights 1e12
// apart, one constraint or none, and with six decades unknowns whose units
// lie 1e12 apart, which the normal equations hold (their Cholesky does not
// see the units) but a judgement of the rows in the unknowns' own units did
// not. Each solves to its true angles; with all angles floating together it
// is refused, naming one of them (each is in that direction).
TEST(WLSSolver, GridsSolveWhateverTheUnitsOfTheirUnknowns)
{
    for (const bool anywhere : {false, true})
        for (const bool constrained : {false, true})
            for (const double decades : {0.0, 6.0})
                for (const bool floating : {false, true})
                {
                    MeasuredGridShape shape;
                    shape.nodes = anywhere ? 400 : 1600;
                    shape.anywhere = anywhere;
                    shape.constrained = constrained;
                    shape.decades = decades;
                    shape.floating = floating;
                    shape.complexDomain = isComplexBuild;
                    SCOPED_TRACE(std::string(anywhere ? "chords anywhere" : "lattice") +
                                 (constrained ? ", a constraint" : "") + ", decades " + std::to_string(decades) +
                                 (floating ? ", floating" : ""));
                    const MeasuredGrid g = measuredGrid(shape);
                    CompiledWLS s(g.text);
                    ASSERT_TRUE(s.ok) << s.load.log << s.log;
                    if (floating)
                    {
                        EXPECT_EQ(s.solver.solve(), S::SolutionError);
                        const CollectingLog::Entry* pNamed = entryOf(s, "@CE.WLSEUndetermined");
                        ASSERT_NE(pNamed, nullptr) << s.log;
                        EXPECT_EQ(pNamed->arguments.at(0)[0], 'x');
                        continue;
                    }
                    ASSERT_EQ(s.solver.solve(), S::OK) << s.log;
                    double worst = 0;
                    for (std::size_t i = 0; i < g.names.size(); ++i)
                        worst = std::max(worst, g.scale[i] * std::abs(s.value(g.names[i].c_str()) - Value(g.exact[i])));
                    EXPECT_LT(worst, 1e-7) << "the largest error of an angle";
                }
}

// x + y and x + (1 + d) y fix x and y for every d but 0, through rows whose
// smallest singular value at unit norm is d / (2 sqrt 2): the normal
// equations, which square it, hold it while that square stays above their
// rank test's 10 n eps of 2.2e-14, to d = 4.2e-7 (x = y = 1); below it the
// refusal gives the condition's decade, above 2.8 / d. With d = 0 the
// direction x = -y is free.
TEST(WLSSolver, ConditionsBeyondTheNormalEquationsAreNamedAsSuch)
{
    struct Case
    {
        const char* d;
        const char* key;   // null: solved
        const char* above; // the condition's decade
    };
    const Case cases[] = {
        {"1e-6", nullptr, nullptr},
        {"4.3e-7", nullptr, nullptr},
        {"4.1e-7", "@CE.WLSEIllConditioned", "1e6"},
        {"1e-8", "@CE.WLSEIllConditioned", "1e8"},
        {"1e-9", "@CE.WLSEIllConditioned", "1e9"},
        {"1e-11", "@CE.WLSEIllConditioned", "1e11"},
        {"0", "@CE.WLSEUndetermined", nullptr},
    };
    for (const Case& k : cases)
    {
        SCOPED_TRACE(k.d);
        const std::string attributes = isComplexBuild ? ", domain = cmplx, eps = 1e-10" : ", eps = 1e-10";
        CompiledWLS s(
            model("x = 0\ny = 0", std::string("d = ") + k.d, "x + y = 2\nx + (1 + d)*y = 2 + d", "", attributes));
        ASSERT_TRUE(s.ok) << s.load.log << s.log;
        if (!k.key)
        {
            ASSERT_EQ(s.solver.solve(), S::OK) << s.log;
            EXPECT_NEAR(std::abs(s.value("x") - Value(1)), 0, 1e-8);
            EXPECT_NEAR(std::abs(s.value("y") - Value(1)), 0, 1e-8);
            continue;
        }
        EXPECT_EQ(s.solver.solve(), S::SolutionError);
        const CollectingLog::Entry* pNamed = entryOf(s, k.key);
        ASSERT_NE(pNamed, nullptr) << s.log;
        ASSERT_FALSE(pNamed->arguments.empty());
        EXPECT_TRUE(pNamed->arguments[0] == "x" || pNamed->arguments[0] == "y") << pNamed->arguments[0];
        if (k.above)
        {
            EXPECT_EQ(pNamed->arguments, (std::vector<std::string> {pNamed->arguments[0], k.above}));
        }
    }
}

TEST(WLSSolver, ModelErrors)
{
    const std::pair<std::string, const char*> cases[] = {
        {model("a\nb\nc", "", "a + b = 1", "c = 2", buildDomain), "@SC.WLSNotEnoughEQs"},
        {"Header:\nend\nModel [type = WLS" + buildDomain + "]\nVars\nx\nend\n", "@SC.WLSNoWLSEs"},
        {model("x", "", "x = 1 [w = -2]", "", buildDomain), "@CS.WLSEsError"},
        // min has no derivative.
        {model("x", "", "x = 1", "min(x, 1) = 0", buildDomain), "@CS.WLSECError"},
    };
    for (const auto& [text, key] : cases)
    {
        CompiledWLS c(text);
        EXPECT_FALSE(c.ok) << text;
        EXPECT_TRUE(c.logged(key)) << text << c.log;
    }
    // The count names both sides: a measurement and a constraint for 3
    // variables.
    CompiledWLS few(model("a\nb\nc", "", "a + b = 1", "c = 2", buildDomain));
    const CollectingLog::Entry* pCount = entryOf(few, "@SC.WLSNotEnoughEQs");
    ASSERT_NE(pCount, nullptr) << few.log;
    EXPECT_EQ(pCount->arguments, (std::vector<std::string> {"2", "3"}));
    // 3 variables, 2 measurements and a constraint: enough.
    CompiledWLS c(model("a\nb\nc", "", "a + b = 1\nb + c = 2", "a - c = 0", buildDomain));
    EXPECT_TRUE(c.ok) << c.log;
}

TEST(WLSSolver, Factory)
{
    CollectingLog log;
#if SL_COMPLEX
    auto* pSolver = sc::createCmplxWLSSolver(&log, 20);
#else
    auto* pSolver = sc::createDblWLSSolver(&log, 20);
#endif
    ASSERT_NE(pSolver, nullptr);
    EXPECT_EQ(pSolver->getType(), sc::SolverType::WLS);
    EXPECT_EQ(pSolver->getMaxIterations(), 20);
    EXPECT_TRUE(log.entries.empty());
    pSolver->release();
}

TEST(WLSSolver, SolveWithoutAModel)
{
    CollectingLog log;
    WLSSolver solver(&log, 100, 1e-6);
    EXPECT_EQ(solver.solve(), S::SolutionError);
    EXPECT_FALSE(log.entries.empty());
}
} // namespace
} // namespace test
