// The sub-model of a dynamic model, with either integrator: solved as the
// initial problem at a reset, at the start of a range run and before the
// first step when no reset came first; one whose SubModel line says
// alwaysOn again before every step. A sub-model that fails fails the reset
// or the step, and the step changes nothing.
#include <DynamicModel.h>
#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace test
{
namespace
{
using namespace SL_NS;
using S = sc::Solution;

// x' = k, where the sub-model sets k = z with z^2 = c + t, from z = 1 (in
// the complex build without a conjugate of z).
std::string withSubModel(const std::string& type, const std::string& subAttribs = "")
{
    return "Header:\nend\nModel [type = " + type + buildDomain +
           "]\nVars\nx = 0\nParams\nk = 0\nc = 4\nSubModel [type = NL, eps = 1e-12" + subAttribs + "]\n" +
           (isComplexBuild ? "Vars [conj = false]" : "Vars") +
           "\nz = 1\nNLEs\nz^2 = @main.c + @main.t\nPostProc\n@main.k = z\nend\nODEs\nx' = k\nend\n";
}

template <class Check>
void forBothIntegrators(const std::string& subAttribs, Check check)
{
    ODE ode(withSubModel("ODE", subAttribs));
    ASSERT_TRUE(ode.ok) << ode.load.log << ode.log;
    ode.solver.setIntegrationStepSize(0.1);
    check(ode, true);
    DAE dae(withSubModel("DAE", subAttribs));
    ASSERT_TRUE(dae.ok) << dae.load.log << dae.log;
    dae.solver.setIntegrationStepSize(0.1);
    check(dae, false);
}

TEST(SubModelsInSteps, TheInitialProblemIsSolvedBeforeTheFirstStep)
{
    // k = sqrt(4) at t = 0 and holds: x = 2t, which both integrators step
    // exactly; with a reset, and without one after the model was read
    // again (its initial problem solved before).
    for (bool withReset : {true, false})
        forBothIntegrators("", [withReset](auto& c, bool explicitSteps) {
            const char* name = explicitSteps ? "ODE" : "DAE";
            ASSERT_TRUE(c.solver.reset(0)) << name;
            ASSERT_TRUE(withReset || (c.reload(withSubModel(name)) && c.solver.setIntegrationStepSize(0.1))) << name;
            EXPECT_EQ(c.solver.step(10), S::OK) << name << c.log;
            EXPECT_NEAR(re(c.value("k")), 2, 1e-12) << name;
            EXPECT_NEAR(re(c.value("x")), 2, 1e-12) << name;
        });
}

TEST(SubModelsInSteps, AnAlwaysOnSubModelIsSolvedBeforeEveryStep)
{
    // The explicit step solves it at the time it starts from, t_n (where its
    // PreProc runs); the implicit one at the time it solves for, t_n+1.
    // The slope k is a parameter, so each step adds h k exactly.
    forBothIntegrators(", alwaysOn = true", [](auto& c, bool explicitSteps) {
        const char* name = explicitSteps ? "ODE" : "DAE";
        ASSERT_TRUE(c.solver.reset(0));
        EXPECT_EQ(c.solver.step(10), S::OK) << name << c.log;
        double x = 0;
        for (int n = 0; n < 10; ++n)
            x += 0.1 * std::sqrt(4 + 0.1 * (explicitSteps ? n : n + 1));
        EXPECT_NEAR(re(c.value("x")), x, 1e-12) << name;
        EXPECT_NEAR(re(c.value("k")), std::sqrt(explicitSteps ? 4.9 : 5.0), 1e-12) << name;
    });
}

TEST(SubModelsInSteps, ARangeRunSolvesTheInitialProblemAtItsStart)
{
    forBothIntegrators("", [](auto& c, bool explicitSteps) {
        const char* name = explicitSteps ? "ODE" : "DAE";
        ASSERT_TRUE(c.solver.reset(0));
        EXPECT_NEAR(re(c.value("k")), 2, 1e-12) << name;
        // After the reset, c changes: the run starts with k = sqrt(9).
        EXPECT_TRUE(c.solver.setParamValue("c", 9.0));
        Recorder r(&c.solver);
        ASSERT_TRUE(c.solver.solve(0, 0.1, 1, &r, 1)) << name << c.log;
        EXPECT_NEAR(re(c.value("k")), 3, 1e-12) << name;
        // The explicit run takes a step beyond 1.
        EXPECT_NEAR(re(c.value("x")), explicitSteps ? 3.3 : 3.0, 1e-12) << name;
        ASSERT_FALSE(r.values.empty());
        EXPECT_EQ(r.values.front(), 0.0) << name;
    });
}

TEST(SubModelsInSteps, ASubModelThatFailsFailsTheResetOrTheStep)
{
    // z^2 = -5 + t has no root for t < 5, none that Newton finds from 1 on
    // the real line in the complex build either.
    forBothIntegrators(", alwaysOn = true", [](auto& c, bool explicitSteps) {
        const char* name = explicitSteps ? "ODE" : "DAE";
        EXPECT_TRUE(c.solver.setParamValue("c", -5.0));
        EXPECT_FALSE(c.solver.reset(0)) << name;
        EXPECT_EQ(c.solver.getSolutionStatus(), S::SubmodelFailed) << name;
        EXPECT_TRUE(c.logged("@SC.CannotSolveSubModel")) << name;
        EXPECT_EQ(c.solver.step(1), S::SolutionError) << name;
        EXPECT_TRUE(c.logged("@SC.StepAfterFailedReset")) << name;

        EXPECT_TRUE(c.solver.setParamValue("c", 4.0));
        ASSERT_TRUE(c.solver.reset(0)) << name;
        EXPECT_EQ(c.solver.getSolutionStatus(), S::OK) << name;
        EXPECT_EQ(c.solver.step(2), S::OK) << name;
        const Value x = c.value("x"), k = c.value("k");
        EXPECT_TRUE(c.solver.setParamValue("c", -5.0));
        EXPECT_EQ(c.solver.step(1), S::SolutionError) << name;
        EXPECT_EQ(c.solver.getSolutionStatus(), S::SubmodelFailed) << name;
        EXPECT_EQ(c.value("x"), x) << name;
        EXPECT_EQ(c.value("k"), k) << name;
        EXPECT_NEAR(re(c.value("t")), 0.2, 1e-15) << name;
    });
}
} // namespace
} // namespace test
