// What both integrators refuse (a step or a time that cannot be taken, a
// step after a reset that failed) and what a step that fails leaves: the
// last point reached, from which the model steps on as if the failed step
// had not been tried. One rule each, for the explicit integrator and for
// the implicit one with every method.
#include <DynamicModel.h>
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

namespace test
{
namespace
{
using namespace SL_NS;
using S = sc::Solution;

const char* const methods[] = {"Euler", "Trapez", "RK4", "RK6"};

// check(compiled, name) on the model compiled for the ODE integrator and
// for the DAE integrator with each method.
template <class Check>
void forEachIntegrator(const Groups& groups, Check check)
{
    ODE ode(dynamicModel("ODE", "", groups));
    ASSERT_TRUE(ode.ok) << ode.log;
    check(ode, "ODE");
    for (const char* method : methods)
    {
        DAE dae(dynamicModel("DAE", std::string(", method = ") + method, groups));
        ASSERT_TRUE(dae.ok) << method << dae.log;
        check(dae, method);
    }
}

// One step of x' = -x by 0.1 with each integrator: Heun, and the stability
// functions of the implicit methods at z = -0.1.
double oneStep(const std::string& name)
{
    const double z = -0.1;
    if (name == "ODE")
        return 1 + z + z * z / 2;
    if (name == "Euler")
        return 1 / (1 - z);
    if (name == "Trapez")
        return (1 + z / 2) / (1 - z / 2);
    if (name == "RK4")
        return (1 + z / 2 + z * z / 12) / (1 - z / 2 + z * z / 12);
    return (1 + z / 2 + z * z / 10 + z * z * z / 120) / (1 - z / 2 + z * z / 10 - z * z * z / 120);
}

constexpr double nan = std::numeric_limits<double>::quiet_NaN();
constexpr double inf = std::numeric_limits<double>::infinity();

TEST(SteppingRules, AStepOrATimeThatCannotBeTakenIsRefused)
{
    forEachIntegrator({"x = 1", "", "x' = -x"}, [](auto& c, const std::string& name) {
        // No step from the model, the header or a call: none made up either.
        EXPECT_EQ(c.solver.getIntegrationStepSize(), 0.0) << name;
        EXPECT_FALSE(c.solver.reset(0)) << name;
        EXPECT_TRUE(c.logged("@SC.ZeroOrNegDeltaT")) << name;
        for (double refused : {0.0, -0.1, nan, inf})
        {
            c.log.entries.clear();
            EXPECT_FALSE(c.solver.setIntegrationStepSize(refused)) << name << " " << refused;
            EXPECT_TRUE(c.logged("@SC.ZeroOrNegDeltaT")) << name;
            EXPECT_EQ(c.solver.getIntegrationStepSize(), 0.0) << name;
        }
        EXPECT_EQ(c.solver.step(2), S::SolutionError) << name;
        EXPECT_EQ(re(c.value("x")), 1.0) << name;
        EXPECT_EQ(re(c.value("t")), 0.0) << name;

        EXPECT_TRUE(c.solver.setIntegrationStepSize(0.1)) << name;
        for (double t0 : {nan, inf, -inf})
        {
            c.log.entries.clear();
            EXPECT_FALSE(c.solver.reset(t0)) << name;
            EXPECT_TRUE(c.logged("@SC.TimeNotFinite")) << name;
            // Steps wait for a reset that succeeds.
            EXPECT_EQ(c.solver.step(2), S::SolutionError) << name;
            EXPECT_TRUE(c.logged("@SC.StepAfterFailedReset")) << name;
            EXPECT_EQ(re(c.value("x")), 1.0) << name;
            EXPECT_EQ(re(c.value("t")), 0.0) << name;
        }
        ASSERT_TRUE(c.solver.reset(0)) << name;
        EXPECT_EQ(c.solver.step(1), S::OK) << name;
        EXPECT_NEAR(re(c.value("x")), oneStep(name), 1e-13) << name;

        // A range run towards an end that is not finite would never end.
        Recorder r(&c.solver);
        c.log.entries.clear();
        EXPECT_FALSE(c.solver.solve(0, inf, 1, &r, 1)) << name;
        EXPECT_TRUE(c.logged(name == "ODE" ? "@SC.WrongDTForODE" : "@SC.WrongDTForDAE")) << name;
        for (auto [t0, t1] : {std::pair {0.0, inf}, {nan, 1.0}, {0.0, nan}})
        {
            c.log.entries.clear();
            EXPECT_FALSE(c.solver.solve(t0, 0.1, t1, &r, 1)) << name;
            EXPECT_TRUE(c.logged("@SC.TimeNotFinite")) << name;
        }
        EXPECT_TRUE(r.times.empty() && r.ends.empty()) << name;
    });
}

TEST(SteppingRules, AFailedStepLeavesTheLastPointReached)
{
    // a = 0 makes the slope infinite. For the implicit methods, b = 1 leaves
    // y^2 + b = 0 without a real root too: Newton does not converge.
    Groups groups {"x = 1", "a = 1", "x' = -x/a"};
    forEachIntegrator(groups, [](auto& c, const std::string& name) {
        c.solver.setIntegrationStepSize(0.1);
        ASSERT_TRUE(c.solver.reset(0)) << name;
        EXPECT_EQ(c.solver.step(1), S::OK) << name;
        EXPECT_TRUE(c.solver.setParamValue("a", 0.0));
        EXPECT_EQ(c.solver.step(3), S::SolutionError) << name;
        EXPECT_NE(c.solver.solve(), S::OK) << name;
        EXPECT_NEAR(re(c.value("x")), oneStep(name), 1e-13) << name;
        EXPECT_NEAR(re(c.value("t")), 0.1, 1e-15) << name;
        // From there, as if the failed steps had not been tried.
        EXPECT_TRUE(c.solver.setParamValue("a", 1.0));
        EXPECT_EQ(c.solver.step(1), S::OK) << name;
        EXPECT_NEAR(re(c.value("x")), std::pow(oneStep(name), 2), 1e-13) << name;
        EXPECT_NEAR(re(c.value("t")), 0.2, 1e-15) << name;
    });

    for (const char* method : methods)
    {
        DAE c(dynamicModel("DAE", std::string(", method = ") + method,
                           {"x = 1\ny = 1", "b = -1", "x' = -x", "y^2 + b = 0"}));
        ASSERT_TRUE(c.ok) << c.log;
        c.solver.setIntegrationStepSize(0.1);
        ASSERT_TRUE(c.solver.reset(0));
        EXPECT_EQ(c.solver.step(1), S::OK);
        EXPECT_TRUE(c.solver.setParamValue("b", 1.0));
        EXPECT_EQ(c.solver.step(1), S::SolutionError) << method;
        EXPECT_NEAR(re(c.value("x")), oneStep(method), 1e-13) << method;
        EXPECT_EQ(re(c.value("y")), 1.0) << method;
        EXPECT_EQ(re(c.value("x@_")), re(c.value("x"))) << method;
        EXPECT_NEAR(re(c.value("t")), 0.1, 1e-15) << method;
        EXPECT_TRUE(c.solver.setParamValue("b", -1.0));
        EXPECT_EQ(c.solver.step(1), S::OK) << method;
        EXPECT_NEAR(re(c.value("x")), std::pow(oneStep(method), 2), 1e-13) << method;
    }
}

// The time and the step at once: the step taken is the dT the equations
// read. A time or a step that cannot be taken is refused and changes nothing.
TEST(SteppingRules, SetTimesMovesTheTimeAndTheStepTogether)
{
    forEachIntegrator({"x = 1", "", "x' = -x"}, [](auto& c, const std::string& name) {
        sc::ITime* pTime = c.solver.getITime();
        ASSERT_TRUE(pTime) << name;
        EXPECT_TRUE(c.solver.setIntegrationStepSize(0.1)) << name;
        ASSERT_TRUE(c.solver.reset(0)) << name;
        const std::pair<double, double> refused[] = {{0.5, 0.0}, {0.5, -0.1}, {0.5, nan},
                                                     {0.5, inf}, {nan, 0.1},  {inf, 0.1}};
        for (auto [t, dT] : refused)
        {
            c.log.entries.clear();
            EXPECT_FALSE(pTime->setTimes(t, dT)) << name << " " << t << " " << dT;
            EXPECT_TRUE(c.logged(std::isfinite(t) ? "@SC.ZeroOrNegDeltaT" : "@SC.TimeNotFinite")) << name;
            EXPECT_EQ(re(c.value("t")), 0.0) << name;
            EXPECT_EQ(re(c.value("dT")), 0.1) << name;
            EXPECT_EQ(c.solver.getIntegrationStepSize(), 0.1) << name;
        }
        EXPECT_TRUE(pTime->setTimes(2, 0.05)) << name;
        EXPECT_EQ(re(c.value("t")), 2.0) << name;
        EXPECT_EQ(re(c.value("dT")), 0.05) << name;
        EXPECT_EQ(c.solver.getIntegrationStepSize(), 0.05) << name;
        EXPECT_EQ(c.solver.step(2), S::OK) << name;
        EXPECT_NEAR(re(c.value("t")), 2.1, 1e-15) << name;
    });
}

// What a failed step's groups assigned is undone with the variables and the
// time: a = 0 from PreProc (the explicit step runs it at the time it starts
// from, the implicit one at the time it solves for), and b = 1 from a limit
// group after the first pass, which leaves y^2 + b = 0 without a root.
TEST(SteppingRules, AFailedStepUndoesWhatItsGroupsAssigned)
{
    forEachIntegrator({"x = 1", "a = 1", "x' = -x/a", "", "PreProc\nif t > 0.25\na = 0\nend"},
                      [](auto& c, const std::string& name) {
                          c.solver.setIntegrationStepSize(0.1);
                          ASSERT_TRUE(c.solver.reset(0)) << name;
                          EXPECT_EQ(c.solver.step(10), S::SolutionError) << name;
                          const int taken = name == "ODE" ? 3 : 2;
                          EXPECT_EQ(re(c.value("a")), 1.0) << name;
                          EXPECT_NEAR(re(c.value("t")), 0.1 * taken, 1e-15) << name;
                          EXPECT_NEAR(re(c.value("x")), std::pow(oneStep(name), taken), 1e-13) << name;
                      });
    for (const char* method : methods)
    {
        DAE c(dynamicModel("DAE", std::string(", method = ") + method,
                           {"x = 1\ny = 1", "b = -1", "x' = -x", "y^2 + b = 0",
                            "Limits\ngroup\nif x < 0.95 [signal = TooLow]\nb = 1\nend\nend"}));
        ASSERT_TRUE(c.ok) << c.log;
        c.solver.setIntegrationStepSize(0.1);
        ASSERT_TRUE(c.solver.reset(0));
        EXPECT_EQ(c.solver.step(1), S::SolutionError) << method;
        EXPECT_EQ(re(c.value("b")), -1.0) << method;
        EXPECT_EQ(re(c.value("x")), 1.0) << method;
        EXPECT_EQ(re(c.value("y")), 1.0) << method;
        EXPECT_EQ(re(c.value("t")), 0.0) << method;
    }
}

TEST(SteppingRules, ARangeRunThatFailsEndsAtTheLastPointReached)
{
    // From t = 0.25 on, y^2 + b = 0 has no root: the steps to 0.1 and 0.2
    // are taken, the one to 0.3 fails.
    DAE c(dynamicModel("DAE", "",
                       {"x = 1\ny = 1", "b = -1", "x' = -x", "y^2 + b = 0", "PreProc\nif t > 0.25\nb = 1\nend"}));
    ASSERT_TRUE(c.ok) << c.log;
    Recorder r(&c.solver);
    EXPECT_FALSE(c.solver.solve(0, 0.1, 1, &r, 1));
    EXPECT_EQ(r.ends, std::vector<int> {0});
    ASSERT_EQ(r.times.size(), 3u);
    EXPECT_NEAR(re(c.value("t")), 0.2, 1e-15);
    EXPECT_NEAR(re(c.value("x")), std::pow(oneStep("Trapez"), 2), 1e-13);
}
} // namespace
} // namespace test
