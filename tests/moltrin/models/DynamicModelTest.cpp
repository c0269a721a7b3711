// Dynamic models through the model objects: the header's time step, reset
// and step on both kinds, closed-form answers.
#include <ModelSupport.h>
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace test
{
namespace
{
using S = sc::Solution;

// Wraps the factory's model in Owned with an iteration limit of 100; the holder may be null, which
// the first test asserts before loading.
Owned<sc::IRealDynamicModel> dynamicModel(sc::IDynamic::Problem problem, sc::ILog* pLog)
{
    return Owned<sc::IRealDynamicModel>(sc::createRealDynamicModel(problem, pLog, 100));
}

// x' = -x from 1 with y = 2x, in steps of 0.1 from the header.
std::string decay(const std::string& type)
{
    // Only the DAE text declares y and adds the NLE y = 2*x, so the ODE text has the single
    // variable x.
    const bool dae = type == "DAE";
    return "Header:\ndTime = 0.1\nend\nModel [type = " + type + ", method = RK4]\nVars\nx = 1\n" + (dae ? "y\n" : "") +
           "ODEs\nx' = -x\n" + (dae ? "NLEs\ny = 2*x\n" : "") + "end\n";
}

// A name is looked up among the variables first and then among the parameters, so t, which neither
// text declares as a variable, is read from the parameters.
double valueOf(sc::IRealDynamicModel& model, const char* name)
{
    cnt::SafeFullVector<double> values;
    model.getVariableValues(values);
    const long index = model.getVariableIndex(text(name));
    // The size check keeps a variable index from reading past the values the model returned.
    if (index >= 0 && std::size_t(index) < values.size())
        return values[std::size_t(index)];
    cnt::SafeFullVector<double> params;
    model.getParameterValues(params);
    return params[std::size_t(model.getParameterIndex(text(name)))];
}

TEST(DynamicModel, ImplicitStepsFromTheHeadersStep)
{
    CollectingLog log;
    auto model = dynamicModel(sc::IDynamic::Problem::DAE, &log);
    ASSERT_TRUE(model);
    ASSERT_TRUE(model->initFromString(text(decay("DAE")))) << log;
    sc::IDynamic& dynamic = *model->getSolverInterface();
    EXPECT_EQ(dynamic.getStepSize(), 0.1);
    ASSERT_TRUE(dynamic.reset(0));
    // Ten steps of 0.1 from t = 0 end at t = 1.
    EXPECT_EQ(dynamic.step(10), S::OK);
    // Two-stage Gauss-Legendre: R(z) = (1 + z/2 + z^2/12) / (1 - z/2 + z^2/12).
    const double R = (1 - 0.05 + 0.01 / 12) / (1 + 0.05 + 0.01 / 12);
    EXPECT_NEAR(valueOf(*model, "x"), std::pow(R, 10), 1e-12);
    EXPECT_NEAR(valueOf(*model, "y"), 2 * std::pow(R, 10), 1e-12);
    EXPECT_NEAR(valueOf(*model, "t"), 1.0, 1e-12);
    dynamic.setStepSize(0.2);
    EXPECT_EQ(dynamic.getStepSize(), 0.2);
    // A negative step count fails and is reported as MS.NegativeSteps.
    EXPECT_EQ(dynamic.step(-1), S::SolutionError);
    EXPECT_EQ(log.texts(sc::ILog::Type::Error), std::vector<std::string> {"MS.NegativeSteps"});
}

TEST(DynamicModel, ExplicitStepsAndResetsItsTime)
{
    CollectingLog log;
    auto model = dynamicModel(sc::IDynamic::Problem::ODE, &log);
    ASSERT_TRUE(model->initFromString(text(decay("ODE")))) << log;
    sc::IDynamic& dynamic = *model->getSolverInterface();
    ASSERT_TRUE(dynamic.reset(5));
    EXPECT_EQ(valueOf(*model, "t"), 5);
    EXPECT_EQ(dynamic.step(10), S::OK);
    // 0.905 is 1 - h + h^2/2 at h = 0.1, the factor per step that this test expects, taken to the
    // tenth power after ten steps.
    EXPECT_NEAR(valueOf(*model, "x"), std::pow(0.905, 10), 1e-14);
    EXPECT_NEAR(valueOf(*model, "t"), 6, 1e-12);
}

// y = sqrt(0.25 - t) has no value past t = 0.25: the step to 0.3 fails where
// it starts, naming the equation's line, and leaves the point of 0.2.
TEST(DynamicModel, AStepThatStartsWhereARowIsNotFiniteChangesNothing)
{
    CollectingLog log;
    auto model = dynamicModel(sc::IDynamic::Problem::DAE, &log);
    ASSERT_TRUE(model->initFromString(text("Header:\ndTime = 0.1\nend\nModel [type = DAE]\nVars\nx = 0\ny = 0.5\n"
                                           "ODEs\nx' = 1\nNLEs\ny = sqrt(0.25 - t)\nend\n")))
        << log;
    sc::IDynamic& dynamic = *model->getSolverInterface();
    ASSERT_TRUE(dynamic.reset(0));
    // Two steps of 0.1 reach t = 0.2, where x = 0.2 and y = sqrt(0.25 - 0.2) = sqrt(0.05).
    ASSERT_EQ(dynamic.step(2), S::OK) << log;
    const double x = valueOf(*model, "x"), y = valueOf(*model, "y"), t = valueOf(*model, "t");
    EXPECT_NEAR(x, 0.2, 1e-12);
    EXPECT_NEAR(y, std::sqrt(0.05), 1e-12);
    EXPECT_EQ(dynamic.step(1), S::SolutionError);
    // Exact equality holds because the failed step leaves every value as it was.
    EXPECT_EQ(valueOf(*model, "x"), x);
    EXPECT_EQ(valueOf(*model, "y"), y);
    EXPECT_EQ(valueOf(*model, "t"), t);
    ASSERT_EQ(log.entries.size(), 1u) << log;
    EXPECT_EQ(log.entries[0].text, "@SC.ResidualNotFinite");
    EXPECT_EQ(log.entries[0].line, 11u);
    EXPECT_EQ(log.entries[0].arguments, (std::vector<std::string> {"equation", "1"}));
}
} // namespace
} // namespace test
