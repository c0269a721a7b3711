// The assignment groups of a solve in dynamic models: an implicit step runs
// IterPostP and BasePostP as a solve runs them, an explicit step has no
// iterations for them and refuses them; with reInit, every repetition of a
// range run after the first starts from the run's start values and runs
// ReInit, with either integrator.
#include <DynamicModel.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace test
{
namespace
{
using namespace SL_NS;
using S = sc::Solution;

// x' = -x by implicit Euler: an affine step, solved by one Newton
// iteration. n counts IterPostP, m BasePostP; the limit group starts a
// second pass in the step that reaches t = 0.5, of one iteration too.
TEST(GroupsInSteps, AnImplicitStepRunsIterPostPAndBasePostPAsASolve)
{
    struct Case
    {
        const char* iterAttribs;
        const char* baseAttribs;
        double n, m;
    };
    // Ten steps: IterPostP in the first pass of each (one more with
    // alwaysOn), BasePostP after the steps of one pass (all with alwaysOn).
    const Case cases[] = {
        {"", "", 10, 9},
        {" [alwaysOn = true]", " [alwaysOn = true]", 11, 10},
    };
    for (const Case& k : cases)
    {
        const std::string more = std::string("IterPostP") + k.iterAttribs + "\nn += 1\nBasePostP" + k.baseAttribs +
                                 "\nm += 1\nLimits\ngroup\nif t > 0.45 && held == 0 [signal = MedLow]\nheld = 1\n"
                                 "end\nend";
        DAE c(dynamicModel("DAE", ", method = Euler", {"x = 1", "n = 0\nm = 0\nheld = 0", "x' = -x", "", more}));
        ASSERT_TRUE(c.ok) << c.load.log << c.log;
        c.solver.setIntegrationStepSize(0.1);
        ASSERT_TRUE(c.solver.reset(0));
        EXPECT_EQ(c.solver.step(10), S::OK) << c.log;
        EXPECT_EQ(re(c.value("held")), 1);
        EXPECT_EQ(re(c.value("n")), k.n) << k.iterAttribs;
        EXPECT_EQ(re(c.value("m")), k.m) << k.baseAttribs;
    }
}

TEST(GroupsInSteps, AnExplicitModelRefusesTheGroupsOfIterations)
{
    for (const char* group : {"IterPostP", "BasePostP"})
    {
        const std::string text =
            dynamicModel("ODE", "", {"x = 1", "n = 0", "x' = -x", "", std::string(group) + "\nn += 1"});
        ODE c(text);
        EXPECT_FALSE(c.ok) << group;
        const auto refused = std::find_if(c.log.entries.begin(), c.log.entries.end(),
                                          [](const auto& e) { return e.text == "@SC.GroupNotInODE"; });
        ASSERT_NE(refused, c.log.entries.end()) << group << c.log;
        EXPECT_EQ(refused->line, unsigned(1 + std::count(text.begin(), text.begin() + long(text.find(group)), '\n')));
        EXPECT_EQ(refused->column, 1u);
        EXPECT_TRUE(c.logged("@SC.ODEReadModelError")) << group;
    }
}

// x' = a from 0 over [0, 1] in steps of 0.25, repeated twice; ReInit
// doubles a. The explicit run ends one step beyond 1, at 1.25.
TEST(GroupsInSteps, ARangeRunRepeatsFromItsStartValuesWithReInit)
{
    const Groups g {"x = 0", "a = 1\nr = 0", "x' = a", "", "ReInit\na = 2*a\nRepeats\nif r < 2\nr += 1\nrepeat\nend"};
    const auto check = [&g](auto& c, double end) {
        ASSERT_TRUE(c.ok) << c.load.log << c.log;
        Recorder r(&c.solver);
        ASSERT_TRUE(c.solver.solve(0, 0.25, 1, &r, 1)) << c.log;
        EXPECT_EQ(re(c.value("r")), 2);
        // The third repetition from x = 0 with a = 4.
        EXPECT_NEAR(re(c.value("a")), 4, 1e-15);
        EXPECT_NEAR(re(c.value("x")), 4 * end, 1e-12);
        ASSERT_EQ(r.values.size(), 3 * (1 + std::size_t(end / 0.25 + 0.5)));
        EXPECT_EQ(std::count(r.values.begin(), r.values.end(), 0.0), 3);
    };
    DAE dae(dynamicModel("DAE", ", reInit = true", g));
    check(dae, 1.0);
    ODE ode(dynamicModel("ODE", ", reInit = true", g));
    check(ode, 1.25);

    // Without reInit each repetition goes on from the values reached, and
    // ReInit does not run: x = 3 a end with a = 1.
    DAE on(dynamicModel("DAE", "", g));
    Recorder r(&on.solver);
    ASSERT_TRUE(on.solver.solve(0, 0.25, 1, &r, 1)) << on.log;
    EXPECT_EQ(re(on.value("a")), 1);
    EXPECT_NEAR(re(on.value("x")), 3, 1e-12);
}
} // namespace
} // namespace test
