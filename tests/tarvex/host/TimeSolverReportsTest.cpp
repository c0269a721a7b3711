// A host of the exported integrators that uses only the public headers:
// the points a consumer receives with the out filter on. The implicit
// integrator reports its initial problem (the sub-models) at the start, the
// explicit one the point each step starts from; a range run reports its own
// points whatever the filter says.
#include <LoaderSupport.h>
#include <sc/ISolutionBuffer.h>
#include <sc/ISolver.h>
#include <sc/SolverFactory.h>
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace
{
using S = sc::Solution;

struct Point
{
    double t, x, k;
};

// Keeps t, x and k of every point the solver hands it.
struct Points : sc::ISolutionBuffer
{
    explicit Points(sc::ISolver<double>* p)
        : pSolver(p)
    {
    }

    void put() override
    {
        Point p {};
        pSolver->getParamValue("t", p.t);
        pSolver->getVariableValue("x", p.x);
        pSolver->getParamValue("k", p.k);
        points.push_back(p);
    }
    void end(int) override {}

    sc::ISolver<double>* pSolver;
    std::vector<Point> points;
};

// A model text read by a solver from the exported factories.
class Host
{
public:
    Host(sc::ISolver<double>* pSolver, const std::string& text)
        : p(pSolver)
    {
        _load.fromString(text);
        ok = _load.ok && p->init(&_load.naming, _load.model.get(), true);
    }
    ~Host() { p->release(); }
    Host(const Host&) = delete;
    Host& operator=(const Host&) = delete;

    sc::ISolver<double>* p;
    bool ok = false;

private:
    test::Load _load;
};

// x' = -k x, where the sub-model's initial problem sets k = 2 (z^2 = 4 from 1).
const std::string withSubModel = "Header:\nend\nModel [type = DAE]\nVars\nx = 1\nParams\nk = 0\n"
                                 "SubModel [type = NL]\nVars\nz = 1\nNLEs\nz^2 = 4\nPostProc\n@main.k = z\nend\n"
                                 "ODEs\nx' = -k*x\nend\n";
const std::string heun = "Header:\nend\nModel [type = ODE]\nVars\nx = 1\nParams\nk = 1\nODEs\nx' = -k*x\nend\n";

// The one point reported: the start values at t0, with the k of the sub-model
// (to its precision, 1e-6).
void expectInitialProblemAt(const Points& consumer, double t0)
{
    ASSERT_EQ(consumer.points.size(), 1u);
    EXPECT_EQ(consumer.points[0].t, t0);
    EXPECT_EQ(consumer.points[0].x, 1.0);
    EXPECT_NEAR(consumer.points[0].k, 2.0, 1e-6);
}

TEST(TimeSolverReports, TheImplicitIntegratorReportsItsInitialProblem)
{
    Host h(sc::createDblDAESolver(nullptr, 100), withSubModel);
    ASSERT_TRUE(h.ok);
    Points consumer(h.p);
    h.p->setConsumer(&consumer);
    ASSERT_TRUE(h.p->setIntegrationStepSize(0.1));
    ASSERT_TRUE(h.p->reset(0));
    EXPECT_TRUE(consumer.points.empty()) << "the filter is off";

    h.p->setOutFilter(sc::OutFilter::On);
    ASSERT_TRUE(h.p->reset(1));
    ASSERT_EQ(h.p->step(3), S::OK);
    expectInitialProblemAt(consumer, 1.0);
}

TEST(TimeSolverReports, AFirstStepWithoutAResetReportsTheStartItSolvedTheInitialProblemFor)
{
    Host h(sc::createDblDAESolver(nullptr, 100), withSubModel);
    ASSERT_TRUE(h.ok);
    Points consumer(h.p);
    h.p->setConsumer(&consumer);
    h.p->setOutFilter(sc::OutFilter::On);
    ASSERT_TRUE(h.p->setIntegrationStepSize(0.1));
    ASSERT_EQ(h.p->step(2), S::OK);
    expectInitialProblemAt(consumer, 0.0);
    double t = 0;
    h.p->getParamValue("t", t);
    EXPECT_NEAR(t, 0.2, 1e-15);
}

TEST(TimeSolverReports, TheExplicitIntegratorReportsThePointEachStepStartsFrom)
{
    Host h(sc::createDblODESolver(nullptr), heun);
    ASSERT_TRUE(h.ok);
    Points consumer(h.p);
    h.p->setConsumer(&consumer);
    ASSERT_TRUE(h.p->setIntegrationStepSize(0.1));
    ASSERT_TRUE(h.p->reset(0));
    ASSERT_EQ(h.p->step(2), S::OK);
    EXPECT_TRUE(consumer.points.empty()) << "the filter is off";

    h.p->setOutFilter(sc::OutFilter::On);
    ASSERT_TRUE(h.p->reset(0));
    h.p->setVariableValue("x", 1.0);
    ASSERT_EQ(h.p->step(3), S::OK);
    // Heun's step of x' = -x by 0.1 multiplies by 1 - 0.1 + 0.01/2.
    ASSERT_EQ(consumer.points.size(), 3u);
    for (unsigned k = 0; k < 3; ++k)
    {
        EXPECT_NEAR(consumer.points[k].t, 0.1 * k, 1e-15);
        EXPECT_NEAR(consumer.points[k].x, std::pow(0.905, k), 1e-15);
    }
}

TEST(TimeSolverReports, ARangeRunReportsItsOwnPointsWhateverTheFilter)
{
    for (bool dae : {false, true})
    {
        Host h(dae ? sc::createDblDAESolver(nullptr, 100) : sc::createDblODESolver(nullptr), dae ? withSubModel : heun);
        ASSERT_TRUE(h.ok);
        std::vector<double> times[2];
        for (sc::OutFilter filter : {sc::OutFilter::Off, sc::OutFilter::On})
        {
            h.p->setOutFilter(filter);
            Points consumer(h.p);
            ASSERT_TRUE(h.p->solve(0, 0.25, 1, &consumer, 1));
            for (const Point& p : consumer.points)
                times[int(filter)].push_back(p.t);
        }
        EXPECT_EQ(times[0], times[1]) << (dae ? "DAE" : "ODE");
        // From 0 by 0.25: the implicit integrator ends at 1, the explicit
        // one a step beyond.
        EXPECT_EQ(times[1].size(), dae ? 5u : 6u);
    }
}
} // namespace
