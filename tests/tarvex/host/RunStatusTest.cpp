// A run refused before any work says so in the solver's status as in its
// result, and the error text says why: no model read, a static model asked
// for time steps, a time step that is not positive, a step after a reset
// that failed, a range run without a consumer or one that could never end.
// Every kind of solver, real and complex, with the model read from model
// text and from XML.
#include <HostSolver.h>
#include <gtest/gtest.h>

#include <complex>
#include <functional>
#include <limits>
#include <string>
#include <vector>

namespace test
{
namespace
{
using S = sc::Solution;
using Z = std::complex<double>;

struct Kind
{
    const char* name;
    bool dynamic;
    const char* textType; // on the Model line
    const char* groups;   // after the declaration of x
    const char* xmlType;
    const char* xmlEquations;
};

// x = 2 by each kind; the dynamic ones declare no dT, so a solver from a
// factory has no step until it is given one.
const Kind kinds[] = {
    {"NR", false, "NL", "NLEs\nx = 2\n", "NR", "<NLEqs><Eq fx=\"x = 2\"/></NLEqs>"},
    {"WLS", false, "WLS", "WLSEs\nx = 2\n", "WLS", "<MeasEqs><Eq fx=\"x = 2\"/></MeasEqs>"},
    {"DAE", true, "DAE", "ODEs\nx' = 1\n", "DAE", "<ODEqs><Eq fx=\"x' = 1\"/></ODEqs>"},
    {"ODE", true, "ODE", "ODEs\nx' = 1\n", "ODE", "<ODEqs><Eq fx=\"x' = 1\"/></ODEqs>"},
};

std::string model(const Kind& kind, Form form, bool complex)
{
    if (form == Form::Text)
        return std::string("Header:\nend\nModel [type = ") + kind.textType + (complex ? ", domain = cmplx]\n" : "]\n") +
               (complex ? "Vars [conj = false]\n" : "Vars\n") + "x = 1\n" + kind.groups + "end\n";
    return std::string("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Model type=\"") + kind.xmlType + "\" domain=\"" +
           (complex ? "cmplx" : "real") + "\"><Vars><Var name=\"x\" val=\"1\"/></Vars>" + kind.xmlEquations +
           "</Model>\n";
}

template <typename T>
struct Factories
{
    MakeSolver<T> nr, wls, dae, ode;

    MakeSolver<T> of(const Kind& kind) const
    {
        const std::string name = kind.name;
        return name == "NR" ? nr : name == "WLS" ? wls : name == "DAE" ? dae : ode;
    }
};

struct NoPoints : sc::ISolutionBuffer
{
    void put() override {}
    void end(int) override {}
};

// The run returns a failure, the status is SolutionError and the error text
// holds the key.
template <typename T>
void expectRefused(HostSolver<T>& s, const std::function<bool()>& run, const char* key, const std::string& what)
{
    EXPECT_FALSE(run()) << what;
    EXPECT_EQ(s.p->getSolutionStatus(), S::SolutionError) << what;
    EXPECT_STREQ(s.p->getSolutionStatusStr(), "SolutionError") << what;
    EXPECT_NE(s.errors().find(key), std::string::npos) << what << ": " << s.errors();
}

template <typename T>
void checkRefusals(const Factories<T>& factories)
{
    const bool complex = !std::is_same_v<T, double>;
    NoPoints consumer;
    for (const Kind& kind : kinds)
    {
        const MakeSolver<T> make = factories.of(kind);
        {
            HostSolver<T> s(make);
            const std::string what = std::string(kind.name) + " without a model";
            expectRefused<T>(
                s, [&s] { return s.p->solve() == S::OK; }, "@SC.NoModelToSolve", what);
            if (kind.dynamic)
                expectRefused<T>(
                    s, [&s] { return s.p->step(1) == S::OK; }, "@SC.NoModelToSolve", what);
        }
        for (Form form : {Form::Text, Form::Xml})
        {
            const std::string what = std::string(kind.name) + (complex ? ", complex, " : ", real, ") + nameOf(form);
            HostSolver<T> s(make);
            ASSERT_TRUE(s.read(form, model(kind, form, complex))) << what << s.errors() << s.log;
            if (!kind.dynamic)
            {
                // A solve that succeeds first: the status was OK.
                ASSERT_EQ(s.p->solve(), S::OK) << what;
                expectRefused<T>(
                    s, [&s] { return s.p->step(1) == S::OK; }, "@SC.NoTimeSteps", what);
                ASSERT_EQ(s.p->solve(), S::OK) << what;
                expectRefused<T>(
                    s, [&s, &consumer] { return s.p->solve(0, 0.1, 1, &consumer, 1); }, "@SC.NoTimeSteps", what);
                continue;
            }
            expectRefused<T>(
                s, [&s] { return s.p->step(1) == S::OK; }, "@SC.ZeroOrNegDeltaT", what);
            expectRefused<T>(
                s, [&s] { return s.p->reset(0); }, "@SC.ZeroOrNegDeltaT", what);
            ASSERT_TRUE(s.p->setIntegrationStepSize(0.1)) << what;
            ASSERT_TRUE(s.p->reset(0)) << what;
            EXPECT_EQ(s.p->getSolutionStatus(), S::OK) << what;
            expectRefused<T>(
                s, [&s] { return s.p->reset(std::nan("")); }, "@SC.TimeNotFinite", what);
            expectRefused<T>(
                s, [&s] { return s.p->step(1) == S::OK; }, "@SC.StepAfterFailedReset", what);
            ASSERT_TRUE(s.p->reset(0)) << what;
            expectRefused<T>(
                s, [&s] { return s.p->solve(0, 0.1, 1, nullptr, 1); }, "@SC.NoConsumer", what);
            ASSERT_TRUE(s.p->reset(0)) << what;
            expectRefused<T>(
                s, [&s, &consumer] { return s.p->solve(0, -0.1, 1, &consumer, 1); },
                kind.name == std::string("DAE") ? "@SC.WrongDTForDAE" : "@SC.WrongDTForODE", what);
        }
    }
}

// Counts what a run hands over; stops a run without an end at its third point.
struct CountingConsumer : sc::ISolutionBuffer
{
    std::function<void()> stop;
    int points = 0;
    std::vector<int> ends;
    void put() override
    {
        if (++points == 3)
            stop();
    }
    void end(int code) override { ends.push_back(code); }
};

constexpr double nan = std::numeric_limits<double>::quiet_NaN();
constexpr double inf = std::numeric_limits<double>::infinity();

struct RangeCase
{
    double t0, dT, t1;
    const char* key; // of a dynamic model's solver
};

// Range runs that could never end or never start: each is refused before
// its first step, and the consumer hears nothing.
const RangeCase refusedRanges[] = {
    {1, 0.1, 0, "@SC.EndBeforeStart"},
    {0, 0.1, -1e-300, "@SC.EndBeforeStart"},
    {-2, 0.5, -3, "@SC.EndBeforeStart"},
    {nan, 0.1, 1, "@SC.TimeNotFinite"},
    {0, 0.1, nan, "@SC.TimeNotFinite"},
    {-inf, 0.1, 1, "@SC.TimeNotFinite"},
    {0, 0.1, inf, "@SC.TimeNotFinite"},
    {0, 0, 1, "wrong dT"},
    {0, -0.1, 1, "wrong dT"},
    {0, nan, 1, "wrong dT"},
    {0, inf, 1, "wrong dT"},
    // 2^53 steps and more: the grid's double no longer counts them one by one.
    {0, 1, 0x1p53 + 2, "@SC.TooManyTimeSteps"},
    {0, 1e-320, 1, "@SC.TooManyTimeSteps"},
    {-1e308, 1, 1e308, "@SC.TooManyTimeSteps"},
};

template <typename T>
void checkRanges(const Factories<T>& factories)
{
    const bool complex = !std::is_same_v<T, double>;
    for (const Kind& kind : kinds)
    {
        const std::string what = std::string(kind.name) + (complex ? ", complex" : ", real");
        HostSolver<T> s(factories.of(kind));
        ASSERT_TRUE(s.read(Form::Text, model(kind, Form::Text, complex))) << what << s.errors() << s.log;
        CountingConsumer consumer;
        consumer.stop = [&s] { s.p->stop(); };
        for (const RangeCase& c : refusedRanges)
        {
            const std::string key = !kind.dynamic                      ? "@SC.NoTimeSteps"
                                    : std::string(c.key) != "wrong dT" ? c.key
                                    : kind.name == std::string("DAE")  ? "@SC.WrongDTForDAE"
                                                                       : "@SC.WrongDTForODE";
            const std::string row =
                what + " from " + std::to_string(c.t0) + " by " + std::to_string(c.dT) + " to " + std::to_string(c.t1);
            expectRefused<T>(
                s, [&] { return s.p->solve(c.t0, c.dT, c.t1, &consumer, 1); }, key.c_str(), row);
            EXPECT_EQ(consumer.points, 0) << row;
            EXPECT_TRUE(consumer.ends.empty()) << row;
        }
        if (!kind.dynamic)
            continue;
        // The nearest runs that start: an end at the start runs until the
        // consumer stops it; 2^53 steps start, here with a first step that
        // fails on a start value that is not a number.
        EXPECT_TRUE(s.p->solve(1, 0.5, 1, &consumer, 1)) << what << s.errors();
        EXPECT_EQ(consumer.points, 3) << what;
        EXPECT_EQ(consumer.ends, std::vector<int> {sc::ISolutionBuffer::Finished}) << what;
        EXPECT_EQ(std::real(s.value("t")), 2.0) << what;
        consumer.ends.clear();
        ASSERT_TRUE(s.p->setVariableValue("x", T(nan))) << what;
        EXPECT_FALSE(s.p->solve(0, 1, 0x1p53, &consumer, 1)) << what;
        EXPECT_EQ(consumer.ends, std::vector<int> {sc::ISolutionBuffer::Failed}) << what;
        EXPECT_EQ(s.errors().find("@SC.TooManyTimeSteps"), std::string::npos) << what << s.errors();
    }
}

const Factories<double> realSolvers {[](sc::ILog* p) { return sc::createDblNRSolver(p, 100); },
                                     [](sc::ILog* p) { return sc::createDblWLSSolver(p, 100); },
                                     [](sc::ILog* p) { return sc::createDblDAESolver(p, 100); },
                                     sc::createDblODESolver};
const Factories<Z> complexSolvers {[](sc::ILog* p) { return sc::createCmplxNRSolver(p, 100); },
                                   [](sc::ILog* p) { return sc::createCmplxWLSSolver(p, 100); },
                                   [](sc::ILog* p) { return sc::createCmplxDAESolver(p, 100); },
                                   sc::createCmplxODESolver};

TEST(RunStatus, ARangeRunThatCouldNeverEndIsRefusedBeforeItsFirstStep)
{
    checkRanges(realSolvers);
    checkRanges(complexSolvers);
}

TEST(RunStatus, ARefusedRunSaysSoInTheStatus)
{
    checkRefusals(realSolvers);
    checkRefusals(complexSolvers);
}
} // namespace
} // namespace test
