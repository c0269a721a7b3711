// The explicit integrator: Heun's step x + h/2 (f(t, x) + f(t + h, x + h f))
// worked by hand, stepping, range runs and the errors of its models.
#include <DynamicModel.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace test
{
namespace
{
using namespace SL_NS;
using S = sc::Solution;

TEST(ODESolver, HeunSteps)
{
    for (const char* form : {"x' = -x", "x = int(-x)", "x = 2*int(-x/2)"})
    {
        ODE c(dynamicModel("ODE", "", {"x = 1", "", form}));
        ASSERT_TRUE(c.ok) << form << c.load.log << c.log;
        c.solver.setIntegrationStepSize(0.1);
        ASSERT_TRUE(c.solver.reset(0));
        // f0 = -1, the predictor 0.9, f1 = -0.9: 1 + 0.05 (-1.9).
        EXPECT_EQ(c.solver.step(1), S::OK);
        EXPECT_NEAR(re(c.value("x")), 0.905, 1e-15) << form;
        EXPECT_NEAR(re(c.value("t")), 0.1, 1e-15);
        EXPECT_EQ(c.solver.step(9), S::OK);
        EXPECT_NEAR(re(c.value("x")), std::pow(0.905, 10), 1e-15) << form;
        EXPECT_NEAR(re(c.value("x")), 0.368540985, 1e-9);
        EXPECT_EQ(c.solver.getIterationsNo(), 10);
    }
}

// Each slope reads the limit at its own point: free, lim(x) is x and the
// step is Heun's 0.905; clamped at 0.5 through the step, x' = -0.5 gives 0.95.
TEST(ODESolver, LimitsAtBothSlopes)
{
    const std::pair<const char*, double> cases[] = {
        {"x' = -lim(x, -10, 10)", 0.905}, {"x = int(-lim(x, -10, 10))", 0.905}, {"x' = -lim(x, -0.5, 0.5)", 0.95}};
    for (const auto& [form, expected] : cases)
    {
        ODE c(dynamicModel("ODE", "", {"x = 1", "", form}));
        ASSERT_TRUE(c.ok) << form << c.log;
        c.solver.setIntegrationStepSize(0.1);
        ASSERT_TRUE(c.solver.reset(0));
        EXPECT_EQ(c.solver.step(1), S::OK);
        EXPECT_NEAR(re(c.value("x")), expected, 1e-15) << form;
    }
}

TEST(ODESolver, BothSlopesAtTheirOwnTimes)
{
    // f0 at t, f1 at t + h: exact for x' = t, and a system reads every
    // predictor value in its second slope.
    ODE c(dynamicModel("ODE", "", {"x = 0\ny = 0", "", "x' = t\ny' = x"}));
    ASSERT_TRUE(c.ok) << c.log;
    c.solver.setIntegrationStepSize(0.1);
    ASSERT_TRUE(c.solver.reset(0));
    EXPECT_EQ(c.solver.step(10), S::OK);
    EXPECT_NEAR(re(c.value("x")), 0.5, 1e-14);
    // y' = x with x from Heun: y_{n+1} = y_n + h/2 (x_n + x_n + h t_n).
    double x = 0, y = 0, t = 0;
    for (int k = 0; k < 10; ++k, t += 0.1)
    {
        y += 0.05 * (x + (x + 0.1 * t));
        x += 0.05 * (t + t + 0.1);
    }
    EXPECT_NEAR(re(c.value("y")), y, 1e-14);
    // reset sets the time; step(0) changes nothing.
    ASSERT_TRUE(c.solver.reset(3.0));
    EXPECT_EQ(re(c.value("t")), 3.0);
    EXPECT_EQ(c.solver.step(0), S::OK);
    EXPECT_EQ(re(c.value("t")), 3.0);
}

// sqrt(x - 5) is not a number from x = 1 (the complex build has a root).
#if !SL_COMPLEX
TEST(ODESolver, AStateThatIsNotFiniteFailsTheStep)
{
    ODE c(dynamicModel("ODE", "", {"x = 1", "", "x' = sqrt(x - 5)"}));
    ASSERT_TRUE(c.ok) << c.log;
    c.solver.setIntegrationStepSize(0.1);
    ASSERT_TRUE(c.solver.reset(0));
    EXPECT_EQ(c.solver.step(1), S::SolutionError);
    EXPECT_TRUE(c.logged("@SC.ODEStateNotFinite")) << c.log;
    EXPECT_EQ(re(c.value("x")), 1.0);
    EXPECT_EQ(re(c.value("t")), 0.0);
    EXPECT_EQ(c.solver.solve(), S::SolutionError);
}
#endif

// The groups run once after each step, at the point it reached: y is held
// at ymax from the step that passes it on (y' = 1 reaches 0.5 in the fifth
// step), and r = 0 stops x from the step after the one that passed 0.45.
// A group that is not enabled never runs.
TEST(ODESolver, LimitGroupsRunOnceAfterEachStep)
{
    ODE c(dynamicModel("ODE", "",
                       {"x = 0\ny = 0", "r = 1\nymax = 0.45\nhits = 0", "x' = r\ny' = 1", "",
                        "Limits\ngroup [name = \"rate\"]\nif x > 0.45\nr = 0\nend\nend\n"
                        "group\nif y > ymax\ny = ymax\nhits += 1\nend\nend\n"
                        "group [enabled = false]\nx = 100\nend"}));
    ASSERT_TRUE(c.ok) << c.load.log << c.log;
    c.solver.setIntegrationStepSize(0.1);
    ASSERT_TRUE(c.solver.reset(0));
    EXPECT_EQ(c.solver.step(4), S::OK);
    EXPECT_NEAR(re(c.value("x")), 0.4, 1e-15);
    EXPECT_EQ(re(c.value("hits")), 0);
    EXPECT_EQ(c.solver.step(6), S::OK);
    EXPECT_NEAR(re(c.value("x")), 0.5, 1e-15);
    EXPECT_EQ(re(c.value("r")), 0);
    EXPECT_NEAR(re(c.value("y")), 0.45, 1e-15);
    EXPECT_EQ(re(c.value("hits")), 6);
}

// A signal asks for the step to be solved again, which an explicit step
// never is: refused at its line in an ODE model, taken in a DAE model.
TEST(ODESolver, ALimitGroupRaisesNoSignal)
{
    const char* const groups[] = {
        "group\nif x > 2 [signal = TooHigh]\nx = 2\nend\nend",
        "group\nif x < 2\nx = 0\nelse [signal = TooHigh]\nx = 2\nend\nend",
        "group\nswitch\ncase x > 2 [signal = MedHigh]\nx = 2\ndefault\nx = 0\nend\nend",
    };
    for (const char* group : groups)
    {
        const Groups g {"x = 0", "", "x' = 1", "", std::string("Limits\n") + group};
        ODE c(dynamicModel("ODE", "", g));
        EXPECT_FALSE(c.ok) << group;
        const std::string text = dynamicModel("ODE", "", g);
        const auto line = 1 + std::count(text.begin(), text.begin() + long(text.find("[signal")), '\n');
        const auto refused = std::find_if(c.log.entries.begin(), c.log.entries.end(),
                                          [](const auto& e) { return e.text == "@SC.SignalInODE"; });
        ASSERT_NE(refused, c.log.entries.end()) << group << c.log;
        EXPECT_EQ(refused->line, unsigned(line)) << group;
        EXPECT_EQ(refused->column, 1u) << group;
        DAE d(dynamicModel("DAE", "", g));
        EXPECT_TRUE(d.ok) << group << d.log;
    }
}

TEST(ODESolver, RangeRunsStepWhileTheTimeIsWithinTheRange)
{
    ODE c(dynamicModel("ODE", "", {"x = 1", "", "x' = -x"}));
    ASSERT_TRUE(c.ok);
    Recorder r(&c.solver);
    ASSERT_TRUE(c.solver.solve(0, 0.25, 1, &r, 1));
    const std::vector<double> times = {0, 0.25, 0.5, 0.75, 1.0, 1.25};
    EXPECT_EQ(r.times, times);
    EXPECT_NEAR(r.values.back(), std::pow(1 - 0.25 + 0.25 * 0.25 / 2, 5), 1e-14);
    EXPECT_EQ(r.ends, std::vector<int> {3});

    Recorder stopper(&c.solver, 4);
    ASSERT_TRUE(c.solver.solve(1, 0.25, 1, &stopper, 1));
    EXPECT_EQ(stopper.times.size(), 4u);

    EXPECT_FALSE(c.solver.solve(0, -1, 1, &r, 1));
    EXPECT_TRUE(c.logged("@SC.WrongDTForODE"));
    EXPECT_FALSE(c.solver.solve(0, 0.25, 1, nullptr, 1));
    EXPECT_TRUE(c.logged("@SC.NoConsumer"));
}

TEST(ODESolver, ModelErrors)
{
    const std::vector<ModelError> cases = {
        {{"x = 1\ny = 1", "", "x' = -x"}, "@SC.#Vars!=#ODEs"},
        // Two equations for x leave y without one.
        {{"x = 1\ny = 1", "", "x' = -x\nx' = 1"}, "@SC.DAEEqError"},
        {{"x = 1", "a = 1\nb = 1", "x = int(a) + int(b)"}, "@SC.ODEHasMultInts"},
        {{"x = 1", "", "x' = int(x)"}, "@SC.ODEWithDiffAndInt"},
    };
    expectRefused<ODE>("ODE", cases, "@SC.ODEReadModelError");
}
} // namespace
} // namespace test
