// Model objects and solvers in several threads at once: the first models of
// a process, with hosts filling the vocabulary beside them, and loads, solves
// and steps of model text and XML, one model per thread, each value checked
// against its closed form.
#include <ModelSupport.h>
#include <gtest/gtest.h>
#include <sc/Naming.h>
#include <sc/SCLib.h>
#include <sc/SolverFactory.h>
#include <sc/TokenizedModel.h>

#include <cmath>
#include <complex>
#include <cstdio>
#include <cstdlib>
#include <latch>
#include <mutex>
#include <sstream>
#include <thread>
#include <vector>

namespace test
{
namespace
{
using Cmplx = std::complex<double>;

// What the threads found wrong; the first few are kept for the report.
class Findings
{
public:
    void add(const std::string& what)
    {
        const std::lock_guard<std::mutex> lock(_mutex);
        if (++_count <= 5)
            _first.push_back(what);
    }

    void expectValue(double got, double want, double tolerance, const std::string& what)
    {
        if (!(std::abs(got - want) <= tolerance))
        {
            std::ostringstream os;
            os.precision(17);
            os << what << ": " << got << " instead of " << want;
            add(os.str());
        }
    }

    bool empty() const { return _count == 0; }

    friend std::ostream& operator<<(std::ostream& os, const Findings& f)
    {
        os << f._count << " findings";
        for (const std::string& s : f._first)
            os << "\n  " << s;
        return os;
    }

private:
    std::mutex _mutex;
    unsigned _count = 0;
    std::vector<std::string> _first;
};

// x^2 + y^2 = r^2 and x - y = 1: x = (1 + sqrt(2 r^2 - 1)) / 2, y = x - 1.
double circleX(double r) { return (1 + std::sqrt(2 * r * r - 1)) / 2; }

const char* const circleXml = R"(<?xml version="1.0" encoding="UTF-8"?>
<Model type="NR" domain="real" eps="1e-12">
  <Vars><Var name="x" val="1"/><Var name="y" val="2"/></Vars>
  <Params><Param name="r" val="5"/></Params>
  <NLEqs><Eq fx="x^2 + y^2 = r^2"/><Eq fx="x - y = 1"/></NLEqs>
</Model>
)";

const char* const circleText = R"(Header:
end
Model [type = NL, eps = 1e-12]
Vars
  x = 1
  y = 2
Params
  r = 5
NLEs
  x^2 + y^2 = r^2
  x - y = 1
end
)";

// z^2 + c = 0 from 1 + i: z = i sqrt(c).
const char* const rootText = R"(Header:
end
Model [type = NL, domain = cmplx, eps = 1e-12]
Vars [conj = false]
  z = 1 + 1i
Params
  c = 4
NLEs
  z^2 + c = 0
end
)";

// Two measurements of x with weights 1 and 3: x = (p + 3 q) / 4.
const char* const meanText = R"(Header:
end
Model [type = WLS, eps = 1e-12]
Vars
  x = 0
Params
  p = 1
  q = 2
WLSEs
  x = p [w = 1]
  x = q [w = 3]
end
)";

// A draw of a generator of the model's own, doubled, and a statistic of it.
const char* const drawText = R"(Header:
end
Model [type = NL, eps = 1e-12]
Vars
  x = 0
Params
  load = 0
  average = 0
Distribs
  u [type = Uniform, min = 2, max = 4]
Stats
  doubled
PreProc
  load = rnd(u)
NLEs
  x = 2*load
PostProc
  doubled << x
  average = avg(doubled)
end
)";

// x' = -a x by the trapezoid, from 1: each step multiplies x by
// (1 - a dT/2) / (1 + a dT/2).
const char* const decayText = R"(Header:
  dTime = 0.01
end
Model [type = DAE, method = Trapez, eps = 1e-12]
Vars
  x = 1
Params
  a = 1
ODEs
  x' = -a*x
end
)";

const char* const decayXml = R"(<?xml version="1.0" encoding="UTF-8"?>
<Model type="DAE" domain="real" method="Trapez" eps="1e-12">
  <Vars><Var name="x" val="1"/></Vars>
  <Params dT="0.01"><Param name="a" val="1"/></Params>
  <ODEqs><Eq fx="x' = -a*x"/></ODEqs>
</Model>
)";

constexpr int decaySteps = 10;

double trapezoidDecay(double a, double dT, int n) { return std::pow((1 - a * dT / 2) / (1 + a * dT / 2), n); }

cnt::SafeFullVector<unsigned> index0() { return vec<unsigned>({0}); }

// False, after noting why, when the model object did not read the text.
template <typename M>
bool loaded(M* pModel, const char* modelText, Findings& findings, const char* what)
{
    CollectingLog log;
    pModel->setLogger(&log);
    const bool ok = pModel->initFromString(td::String(modelText));
    pModel->setLogger(nullptr);
    if (!ok)
        findings.add(std::string(what) + ": not loaded" + (log.entries.empty() ? "" : ": " + log.entries[0].text));
    return ok;
}

// The circle through a model object, solved with radius r.
void circleByModel(double r, Findings& findings)
{
    Owned<sc::IRealStaticModel> m(sc::createRealStaticModel(sc::IStatic::Problem::NLE, nullptr, 100));
    if (!loaded(m.get(), circleText, findings, "circle text"))
        return;
    m->setParameterValues(index0(), vec({r}));
    if (m->getSolverInterface()->solve() != sc::Solution::OK)
        return findings.add("circle text: not solved");
    cnt::SafeFullVector<double> xy;
    m->getVariableValues(xy);
    findings.expectValue(xy[0], circleX(r), 1e-9, "circle text x");
    findings.expectValue(xy[1], circleX(r) - 1, 1e-9, "circle text y");
}

void rootByModel(double c, Findings& findings)
{
    Owned<sc::ICmplxStaticModel> m(sc::createCmplxStaticModel(sc::IStatic::Problem::NLE, nullptr, 100));
    if (!loaded(m.get(), rootText, findings, "root text"))
        return;
    m->setParameterValues(index0(), vec({Cmplx(c, 0)}));
    if (m->getSolverInterface()->solve() != sc::Solution::OK)
        return findings.add("root text: not solved");
    cnt::SafeFullVector<Cmplx> z;
    m->getVariableValues(z);
    findings.expectValue(z[0].real(), 0, 1e-9, "root text re z");
    findings.expectValue(z[0].imag(), std::sqrt(c), 1e-9, "root text im z");
}

void meanByModel(double p, double q, Findings& findings)
{
    Owned<sc::IRealStaticModel> m(sc::createRealStaticModel(sc::IStatic::Problem::WLS, nullptr, 100));
    if (!loaded(m.get(), meanText, findings, "measurements text"))
        return;
    m->setParameterValues(vec<unsigned>({0, 1}), vec({p, q}));
    if (m->getSolverInterface()->solve() != sc::Solution::OK)
        return findings.add("measurements text: not solved");
    cnt::SafeFullVector<double> x;
    m->getVariableValues(x);
    findings.expectValue(x[0], (p + 3 * q) / 4, 1e-9, "measurements text x");
}

void drawByModel(Findings& findings)
{
    Owned<sc::IRealStaticModel> m(sc::createRealStaticModel(sc::IStatic::Problem::NLE, nullptr, 100));
    if (!loaded(m.get(), drawText, findings, "draw text"))
        return;
    if (m->getSolverInterface()->solve() != sc::Solution::OK)
        return findings.add("draw text: not solved");
    cnt::SafeFullVector<double> x, params;
    m->getVariableValues(x);
    m->getParameterValues(params);
    const double load = params[0];
    if (!(load >= 2 && load < 4))
        findings.expectValue(load, 3, 1, "draw text load");
    findings.expectValue(x[0], 2 * load, 1e-12, "draw text x");
    findings.expectValue(params[1], 2 * load, 1e-12, "draw text mean");
}

void decayByModel(double a, Findings& findings)
{
    Owned<sc::IRealDynamicModel> m(sc::createRealDynamicModel(sc::IDynamic::Problem::DAE, nullptr, 100));
    if (!loaded(m.get(), decayText, findings, "decay text"))
        return;
    m->setParameterValues(index0(), vec({a}));
    sc::IDynamic* pDyn = m->getSolverInterface();
    if (!pDyn->reset(0) || pDyn->step(decaySteps) != sc::Solution::OK)
        return findings.add("decay text: not stepped");
    cnt::SafeFullVector<double> x;
    m->getVariableValues(x);
    findings.expectValue(x[0], trapezoidDecay(a, 0.01, decaySteps), 1e-12, "decay text x");
}

// The solver library's own roads: XML read by a solver.
template <typename Run>
void withXmlSolver(sc::ISolver<double>* pSolver, const char* xml, Findings& findings, const char* what, Run run)
{
    if (pSolver->init(td::String(xml), sc::SourceType::Memory))
        run(*pSolver);
    else
        findings.add(std::string(what) + ": not read");
    pSolver->release();
}

void circleByXml(double r, Findings& findings)
{
    withXmlSolver(sc::createDblNRSolver(nullptr, 100), circleXml, findings, "circle XML", [&](sc::ISolver<double>& s) {
        double x = 0, y = 0;
        if (!s.setParamValue("r", r) || s.solve() != sc::Solution::OK)
            return findings.add("circle XML: not solved");
        s.getVariableValue("x", x);
        s.getVariableValue("y", y);
        findings.expectValue(x, circleX(r), 1e-9, "circle XML x");
        findings.expectValue(y, circleX(r) - 1, 1e-9, "circle XML y");
    });
}

void decayByXml(double a, Findings& findings)
{
    withXmlSolver(sc::createDblDAESolver(nullptr, 100), decayXml, findings, "decay XML", [&](sc::ISolver<double>& s) {
        double x = 0;
        if (!s.setParamValue("a", a) || !s.reset(0) || s.step(decaySteps) != sc::Solution::OK)
            return findings.add("decay XML: not stepped");
        s.getVariableValue("x", x);
        findings.expectValue(x, trapezoidDecay(a, 0.01, decaySteps), 1e-12, "decay XML x");
    });
}

// The vocabulary fill of a C++ host of the solver library.
bool hostFilled(Findings& findings)
{
    sc::reserveNamings(1);
    sc::setDefaultDataForAllNamings();
    if (sc::setDefaultDataForNaming(0))
        return true;
    findings.add("host fill refused");
    return false;
}

// Model text read as a C++ host of the solver library reads it, after
// filling the vocabulary itself.
void circleByHost(double r, Findings& findings)
{
    if (!hostFilled(findings))
        return;
    sc::Naming naming;
    cnt::SafeFullVector<td::Variant> header;
    sc::TokenizedModel model(nullptr, header, nullptr, naming, 0);
    sc::ISolver<double>* pSolver = sc::createDblNRSolver(nullptr, 100);
    double x = 0;
    if (!model.loadFromString(td::String(circleText)) || !pSolver->init(&naming, &model, true) ||
        !pSolver->setParamValue("r", r) || pSolver->solve() != sc::Solution::OK || !pSolver->getVariableValue("x", x))
        findings.add("circle by the host: not solved");
    else
        findings.expectValue(x, circleX(r), 1e-9, "circle by the host x");
    pSolver->release();
}

// Runs each of nThreads threads' work(thread) at once: they start together.
template <typename Work>
void atOnce(unsigned nThreads, Work work)
{
    std::latch start(nThreads);
    std::vector<std::thread> threads;
    for (unsigned t = 0; t < nThreads; ++t)
        threads.emplace_back([&, t] {
            start.arrive_and_wait();
            work(t);
        });
    for (std::thread& th : threads)
        th.join();
}

// Each case runs in a child process of its own, which starts with the
// vocabulary empty; it ends with 0 when every check held.
void inFreshProcess(void (*run)(Findings&))
{
    Findings findings;
    run(findings);
    if (!findings.empty())
    {
        std::ostringstream os;
        os << findings << "\n";
        std::fputs(os.str().c_str(), stderr);
    }
    std::exit(findings.empty() ? 0 : 1);
}

void hostFillsFirst(Findings& findings)
{
    // Twice, and the naming before the common tables: refused, then filled.
    sc::reserveNamings(1);
    if (sc::setDefaultDataForNaming(0))
        findings.add("a naming filled before the common tables");
    for (int i = 0; i < 2; ++i)
    {
        sc::reserveNamings(1);
        sc::setDefaultDataForAllNamings();
        if (!sc::setDefaultDataForNaming(0))
            findings.add("host fill refused");
    }
    circleByHost(5, findings);
    circleByModel(13, findings);
    circleByHost(25, findings);
}

void modelObjectFirst(Findings& findings)
{
    circleByModel(5, findings);
    circleByHost(13, findings);
    circleByModel(25, findings);
    rootByModel(9, findings);
}

// A host's own vocabulary with the plot words: the first model object keeps it.
void hostVocabularyKept(Findings& findings)
{
    sc::reserveNamings(1);
    sc::setDefaultDataForAllNamings();
    sc::setCommonGroupNames(0, sc::Group::Model, sc::Group(sc::NumberOfGroups));
    sc::setCommonReservedNames(0, sc::ReservedID::Main, sc::ReservedID(sc::NumberOfReservedWords));
    circleByModel(5, findings);
    if (sc::s_commonGroupMaps[0].size() != sc::NumberOfGroups ||
        sc::s_commonReservedMaps[0].size() != sc::NumberOfReservedWords)
        findings.add("the host's vocabulary was not kept");
}

TEST(VocabularyFill, HostsAndModelObjectsInEitherOrder)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(inFreshProcess(hostFillsFirst), ::testing::ExitedWithCode(0), "");
    EXPECT_EXIT(inFreshProcess(modelObjectFirst), ::testing::ExitedWithCode(0), "");
    EXPECT_EXIT(inFreshProcess(hostVocabularyKept), ::testing::ExitedWithCode(0), "");
}

constexpr unsigned nThreads = 8;

// The first model objects of a process, made in eight threads at once, two
// of them by hosts that fill the vocabulary themselves.
void firstModelsAtOnce(Findings& findings)
{
    atOnce(nThreads, [&](unsigned t) {
        const double r = 5 + t;
        switch (t % 4)
        {
        case 0: circleByModel(r, findings); break;
        case 1: rootByModel(r, findings); break;
        case 2: decayByModel(r, findings); break;
        default: circleByHost(r, findings); break;
        }
    });
}

TEST(ModelsInThreads, FirstModelObjectsAtOnce)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    for (int round = 0; round < 3; ++round)
        EXPECT_EXIT(inFreshProcess(firstModelsAtOnce), ::testing::ExitedWithCode(0), "") << round;
}

// XML loads in two threads beside eight that fill the vocabulary, hosts and
// first model objects, at the start of a process: a load of XML reads no
// table that a fill writes (the thread sanitizer build sees every read).
void xmlLoadsBesideFills(Findings& findings)
{
    atOnce(nThreads + 2, [&](unsigned t) {
        if (t >= nThreads)
            for (unsigned k = 0; k < 10; ++k)
            {
                circleByXml(5 + k, findings);
                decayByXml(1 + k, findings);
            }
        else if (t % 2 == 0)
            hostFilled(findings);
        else
            circleByModel(5 + t, findings);
    });
}

TEST(ModelsInThreads, XmlLoadsBesideEightFillingThreads)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    for (int round = 0; round < 3; ++round)
        EXPECT_EXIT(inFreshProcess(xmlLoadsBesideFills), ::testing::ExitedWithCode(0), "") << round;
}

TEST(ModelsInThreads, EveryThreadLoadsSolvesAndStepsItsOwnModels)
{
    // The thread sanitizer sees a race in any round, and its build runs
    // each round many times slower: it takes a quarter of them.
#if defined(__SANITIZE_THREAD__)
    constexpr unsigned nRounds = 50;
#else
    constexpr unsigned nRounds = 200;
#endif
    Findings findings;
    // One model first: the test above makes the first ones at once.
    circleByModel(5, findings);
    atOnce(nThreads, [&](unsigned t) {
        for (unsigned k = 0; k < nRounds; ++k)
        {
            // other values in every thread and round
            const double v = 1 + (t * nRounds + k) % 97 / 8.0;
            circleByModel(1 + v, findings);
            rootByModel(v, findings);
            meanByModel(v, -v / 3, findings);
            drawByModel(findings);
            decayByModel(v, findings);
            circleByXml(2 + v, findings);
            decayByXml(v / 2, findings);
        }
    });
    EXPECT_TRUE(findings.empty()) << findings;
}
} // namespace
} // namespace test
