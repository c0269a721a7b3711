// The time after n steps from a reset is the reset's time plus n dT as
// closely as a double holds it, not a sum of n roundings: a condition
// t >= 3 fires on the 300th step of 0.01. For both integrators, real and
// complex, from model text and from XML; stepped one by one, many at once
// and over a range; a new step size or a time the host sets starts the
// count again from where the time stands.
#include <HostSolver.h>
#include <gtest/gtest.h>

#include <complex>
#include <string>

namespace test
{
namespace
{
using S = sc::Solution;
using Z = std::complex<double>;

// x' = 1 in steps of 0.01; n counts the steps that end at t >= 3.
std::string model(Form form, const std::string& type, bool complex)
{
    if (form == Form::Text)
        return "Header:\nend\nModel [type = " + type + (complex ? ", domain = cmplx" : "") +
               "]\nVars\nx = 0\nParams\nn = 0\ndT = 0.01\nODEs\nx' = 1\nPostProc\nif t >= 3\nn += 1\nend\nend\n";
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Model type=\"" + type + "\" domain=\"" +
           (complex ? "cmplx" : "real") + R"(">
  <Vars><Var name="x"/></Vars><Params dT="0.01"><Param name="n"/></Params>
  <ODEqs><Eq fx="x' = 1"/></ODEqs>
  <PostProc><Eq cond="t >= 3"><Then fx="n += 1"/></Eq></PostProc>
</Model>
)";
}

struct NoPoints : sc::ISolutionBuffer
{
    void put() override {}
    void end(int) override {}
};

template <typename T>
void checkTheTimes(MakeSolver<T> make, const std::string& type)
{
    const bool complex = !std::is_same_v<T, double>;
    for (Form form : {Form::Text, Form::Xml})
    {
        SCOPED_TRACE(type + (complex ? ", complex, " : ", real, ") + nameOf(form));
        const std::string text = model(form, type, complex);
        auto t = [](HostSolver<T>& s) { return std::real(s.value("t")); };
        auto n = [](HostSolver<T>& s) { return std::real(s.value("n")); };
        {
            HostSolver<T> s(make);
            ASSERT_TRUE(s.read(form, text)) << s.errors() << s.log;
            ASSERT_TRUE(s.p->reset(0));
            for (int k = 1; k < 300; ++k)
                ASSERT_EQ(s.p->step(1), S::OK);
            EXPECT_EQ(n(s), 0);
            ASSERT_EQ(s.p->step(1), S::OK);
            EXPECT_EQ(t(s), 3.0);
            EXPECT_EQ(n(s), 1);
            for (int k = 300; k < 10000; ++k)
                ASSERT_EQ(s.p->step(1), S::OK);
            EXPECT_EQ(t(s), 100.0);
            EXPECT_EQ(n(s), 9701);
            EXPECT_NEAR(std::real(s.value("x")), 100, 1e-9);
        }
        {
            HostSolver<T> s(make);
            ASSERT_TRUE(s.read(form, text));
            ASSERT_TRUE(s.p->reset(0));
            ASSERT_EQ(s.p->step(10000), S::OK);
            EXPECT_EQ(t(s), 100.0);
            // From a reset at 1: 1 + 200 steps of 0.01.
            ASSERT_TRUE(s.p->reset(1));
            ASSERT_EQ(s.p->step(200), S::OK);
            EXPECT_EQ(t(s), 3.0);
            // Steps of 0.1 from 3, then the time set to 5 with steps of 0.01.
            ASSERT_TRUE(s.p->setIntegrationStepSize(0.1));
            ASSERT_EQ(s.p->step(20), S::OK);
            EXPECT_EQ(t(s), 5.0);
            ASSERT_TRUE(s.p->getITime()->setTimes(7, 0.01));
            ASSERT_EQ(s.p->step(300), S::OK);
            EXPECT_EQ(t(s), 10.0);
        }
        {
            // The implicit run ends at the grid point nearest 3, the
            // explicit one a step beyond it: 301 dT, rounded once (a double
            // above the one nearest 3.01).
            HostSolver<T> s(make);
            ASSERT_TRUE(s.read(form, text));
            NoPoints consumer;
            ASSERT_TRUE(s.p->solve(0, 0.01, 3, &consumer, 1));
            EXPECT_EQ(t(s), type == "DAE" ? 3.0 : 301 * 0.01);
            EXPECT_EQ(n(s), type == "DAE" ? 1 : 2);
        }
    }
}

TEST(TimeGrid, TheTimeAfterNStepsIsNTimesTheStep)
{
    checkTheTimes<double>([](sc::ILog* p) { return sc::createDblDAESolver(p, 100); }, "DAE");
    checkTheTimes<double>(sc::createDblODESolver, "ODE");
    checkTheTimes<Z>([](sc::ILog* p) { return sc::createCmplxDAESolver(p, 100); }, "DAE");
    checkTheTimes<Z>(sc::createCmplxODESolver, "ODE");
}
} // namespace
} // namespace test
