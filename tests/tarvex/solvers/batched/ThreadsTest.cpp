// Large passes split among threads: the values and the solution are the
// same to the last bit as on one thread, the pool serves solve after solve,
// and the model's threads setting decides the count. A large model's
// programs are written on a second thread while its next equations are
// built: the programs and the messages are those of one thread.
#include <BatchedVsPerToken.h>
#include <LoaderSupport.h>
#include <gtest/gtest.h>
#include <math/ActiveThreads.h>
#include <math/BackgroundTask.h>
#include <math/WorkerPool.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <functional>
#include <memory>
#include <sched.h>
#include <stdexcept>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

namespace
{
using namespace SL_NS;

// Variables x_0 .. x_(n-1), each with the equation
// x_i + 0.1 sum_j sin(x_j - x_i) = 1 over the variables j it is tied to,
// solved by x_i = 1 (every sine of zero); started off it, unevenly. The
// equation of variable at may be replaced by lines of one's own.
std::string tiedModel(int n, const std::string& header, const std::function<std::vector<int>(int)>& tiedTo, int at = -1,
                      const std::string& lines = "")
{
    std::string text = "Header:\n" + header + "\nend\nModel [type = NL, eps = 1e-12" +
                       (isComplexBuild ? ", domain = cmplx]\nVars [conj = false]\n" : "]\nVars\n");
    auto x = [](int i) { return "x" + std::to_string(i); };
    for (int i = 0; i < n; ++i)
        text += x(i) + " = " + std::to_string(0.1 * (i % 7)) + "\n";
    text += "NLEs\n";
    for (int i = 0; i < n; ++i)
    {
        if (i == at)
        {
            text += lines;
            continue;
        }
        text += x(i);
        for (int j : tiedTo(i))
            text += " + 0.1 * sin(" + x(j) + " - " + x(i) + ")";
        text += " = 1\n";
    }
    return text + "end\n";
}

// A ring: x_i tied to x_(i-1) and x_(i+1). With n above the threshold every
// pass (shared values, residuals, Jacobian) is split.
std::string ring(int n, const std::string& header, int at = -1, const std::string& lines = "")
{
    return tiedModel(
        n, header,
        [n](int i) {
            return std::vector<int> {(i + n - 1) % n, (i + 1) % n};
        },
        at, lines);
}

// `count` grids of side x side variables, each tied to its neighbours in
// its row and column, and the first variable of each grid to those of the
// grids before and after it: wide factors (a subtree per grid), as a power
// grid's, whose refactorisation the threads share.
std::string grids(int count, int side, const std::string& header)
{
    const int size = side * side;
    return tiedModel(count * size, header, [=](int i) {
        const int grid = i / size, row = i % size / side, column = i % side;
        std::vector<int> tied;
        if (column > 0)
            tied.push_back(i - 1);
        if (column + 1 < side)
            tied.push_back(i + 1);
        if (row > 0)
            tied.push_back(i - side);
        if (row + 1 < side)
            tied.push_back(i + side);
        if (i % size == 0)
            for (int next : {count - 1, 1})
                tied.push_back((grid + next) % count * size);
        return tied;
    });
}

// The line of the equation of variable at in ring's text.
unsigned ringLine(int n, int at) { return unsigned(3 + 2 + n + 1 + at + 1); }

constexpr int ringSize = int(ProgramBatches::parallelThreshold) + 100;

struct Compiled
{
    test::Load load;
    NRSolver solver {&load.log, 50, 1e-12};
    bool ok = false;

    explicit Compiled(const std::string& text)
    {
        load.fromString(text);
        ok = load.ok && solver.init(&load.naming, load.model.get(), true);
    }
};

// The cores the test may run on (fewer than the machine's under taskset).
unsigned hardwareThreads()
{
    cpu_set_t set;
    CPU_ZERO(&set);
    return sched_getaffinity(0, sizeof set, &set) == 0 ? std::max(unsigned(CPU_COUNT(&set)), 1u) : 1u;
}

bool sameBits(const std::vector<Value>& a, const std::vector<Value>& b)
{
    return a.size() == b.size() && std::memcmp(a.data(), b.data(), a.size() * sizeof(Value)) == 0;
}

// On 2, 3 and 4 threads (as many as the cores allow).
TEST(Threads, SplitPassesGiveTheValuesAndSolutionOfOneThread)
{
    for (unsigned n = 2; n <= 4; ++n)
    {
        Compiled one(ring(ringSize, "threads = 1"));
        Compiled many(ring(ringSize, "threads = " + std::to_string(n)));
        ASSERT_TRUE(one.ok && many.ok) << one.load.log << many.load.log;
        EXPECT_EQ(one.solver.getThreadCount(), 1u);
        EXPECT_EQ(one.solver._workers, nullptr);
        EXPECT_EQ(many.solver.getThreadCount(), std::min(n, hardwareThreads()));
        ASSERT_EQ(many.solver._workers != nullptr, hardwareThreads() > 1);

        // At the start and at a point moved from it (sines of non-zero angles).
        for (int point = 0; point < 2; ++point)
        {
            for (NRSolver* s : {&one.solver, &many.solver})
                for (int i = 0; i < s->_nVars && point == 1; ++i)
                    s->_x[i] += 0.01 * (i % 5);
            const test::Evaluation a = test::evaluate(one.solver);
            const test::Evaluation b = test::evaluate(many.solver);
            EXPECT_EQ(a.places, b.places);
            EXPECT_TRUE(sameBits(a.values, b.values)) << n << " threads, point " << point;
            EXPECT_TRUE(test::batchedAgrees(many.solver)) << n << " threads, point " << point;
        }

        // Solved twice: the second solve reuses the pool.
        for (int solve = 0; solve < 2; ++solve)
        {
            ASSERT_EQ(one.solver.solve(), sc::Solution::OK);
            ASSERT_EQ(many.solver.solve(), sc::Solution::OK);
            EXPECT_EQ(one.solver.getIterationsNo(), many.solver.getIterationsNo());
            const std::vector<Value> x1(one.solver._x, one.solver._x + ringSize);
            const std::vector<Value> xn(many.solver._x, many.solver._x + ringSize);
            EXPECT_TRUE(sameBits(x1, xn)) << n << " threads";
            for (const Value& v : x1)
                ASSERT_NEAR(std::abs(v - Value(1)), 0.0, 1e-10);
        }
    }
}

// The refactorisation of the Jacobian shared over the threads too.
TEST(Threads, SharedRefactorisationSolvesAsOneThread)
{
    const int count = 34, side = 12, n = count * side * side;
    Compiled one(grids(count, side, "threads = 1"));
    Compiled four(grids(count, side, "threads = 4"));
    ASSERT_TRUE(one.ok && four.ok) << one.load.log << four.load.log;
    for (int i = 0; i < n; ++i)
    {
        one.solver._x[i] += 0.2 * (i % 5);
        four.solver._x[i] += 0.2 * (i % 5);
    }
    ASSERT_EQ(one.solver.solve(), sc::Solution::OK);
    ASSERT_EQ(four.solver.solve(), sc::Solution::OK);
    EXPECT_EQ(one.solver.getIterationsNo(), four.solver.getIterationsNo());
    EXPECT_GT(one.solver.getIterationsNo(), 2u);
    const std::vector<Value> x1(one.solver._x, one.solver._x + n);
    const std::vector<Value> x4(four.solver._x, four.solver._x + n);
    EXPECT_TRUE(sameBits(x1, x4));
    for (const Value& v : x1)
        ASSERT_NEAR(std::abs(v - Value(1)), 0.0, 1e-10);
}

// The instructions of every program the model runs, in order.
std::vector<unsigned> programSizes(const NRSolver& s)
{
    std::vector<unsigned> sizes;
    for (const EvaluatorVect* list : {&s._fx, &s._shared})
        for (std::size_t i = 0; i < list->size(); ++i)
            sizes.push_back((*list)[i]->getNoOfInstructions());
    const EvaluatorSparseMatrix& j = s.getJacobian();
    for (std::size_t i = 0; i < j.size(); ++i)
        sizes.push_back(j.program(i)->getNoOfInstructions());
    return sizes;
}

// With a conditional equation amid the batches: its Jacobian entries wait
// for the batches before it.
TEST(Threads, ProgramsWrittenBesideTheBuildAreThoseOfOneThread)
{
    const int at = ringSize / 2;
    const std::string x = "x" + std::to_string(at);
    const std::string conditional = "if " + x + " > 5\n" + x + " = 5\nelse\n" + x + " + 0.1 * sin(x" +
                                    std::to_string(at - 1) + " - " + x + ") = 1.1\nend\n";
    Compiled one(ring(ringSize, "threads = 1", at, conditional));
    Compiled two(ring(ringSize, "threads = 2", at, conditional));
    ASSERT_TRUE(one.ok) << one.load.log;
    ASSERT_TRUE(two.ok) << two.load.log;
    EXPECT_EQ(programSizes(one.solver), programSizes(two.solver));
    const test::Evaluation a = test::evaluate(one.solver);
    const test::Evaluation b = test::evaluate(two.solver);
    EXPECT_EQ(a.places, b.places);
    EXPECT_TRUE(sameBits(a.values, b.values));
    ASSERT_EQ(two.solver.solve(), sc::Solution::OK);
}

// An equation late in the model that cannot be differentiated fails while
// the batches before it are written on the second thread: the load fails
// with the messages of one thread, at the equation's line.
TEST(Threads, AnEquationFailingBesideTheWritingFailsTheLoadWithTheMessagesOfOneThread)
{
    const int at = ringSize - 10;
    const std::string x = "x" + std::to_string(at);
    const std::string equation = x + " + int(" + x + ") = 0.5\n";
    Compiled one(ring(ringSize, "threads = 1", at, equation));
    Compiled two(ring(ringSize, "threads = 2", at, equation));
    EXPECT_FALSE(one.ok);
    EXPECT_FALSE(two.ok);
    const auto& entries = two.load.log.entries;
    ASSERT_FALSE(entries.empty());
    EXPECT_NE(entries.front().text.find("CantDiff"), std::string::npos) << two.load.log;
    EXPECT_EQ(entries.front().line, ringLine(ringSize, at));
    ASSERT_EQ(one.load.log.entries.size(), entries.size()) << one.load.log << two.load.log;
    for (std::size_t i = 0; i < entries.size(); ++i)
    {
        EXPECT_EQ(one.load.log.entries[i].text, entries[i].text);
        EXPECT_EQ(one.load.log.entries[i].line, entries[i].line);
        EXPECT_EQ(one.load.log.entries[i].column, entries[i].column);
    }
}

// The count follows the setting after the model is read as well; a small
// model keeps no pool whatever the count.
TEST(Threads, CountSetAfterTheReadAndSmallModels)
{
    Compiled c(ring(ringSize, "maxIter = 50"));
    ASSERT_TRUE(c.ok) << c.load.log;
    EXPECT_EQ(c.solver.getThreadCount(), Solver::defaultThreads());
    c.solver.setMaxThreads(1);
    EXPECT_EQ(c.solver._workers, nullptr);
    c.solver.setMaxThreads(1000);
    EXPECT_EQ(c.solver.getThreadCount(), hardwareThreads());
    EXPECT_EQ(c.solver._workers != nullptr, hardwareThreads() > 1);
    EXPECT_EQ(c.solver.solve(), sc::Solution::OK);

    Compiled small(ring(50, "threads = 4"));
    ASSERT_TRUE(small.ok) << small.load.log;
    EXPECT_EQ(small.solver._workers, nullptr);
    EXPECT_EQ(small.solver.solve(), sc::Solution::OK);

    // A text's setting holds for that text: the next without one has the
    // host's count again.
    NRSolver s(nullptr, 50, 1e-12);
    s.setMaxThreads(2);
    test::Load withSetting, without;
    withSetting.fromString(ring(50, "threads = 1"));
    without.fromString(ring(50, ""));
    ASSERT_TRUE(s.init(&withSetting.naming, withSetting.model.get(), true));
    EXPECT_EQ(s.getThreadCount(), 1u);
    ASSERT_TRUE(s.init(&without.naming, without.model.get(), true));
    EXPECT_EQ(s.getThreadCount(), std::min(2u, hardwareThreads()));
}

// Every part runs once per task, on any number of threads, task after task,
// and after the workers have gone to sleep.
TEST(Threads, PoolRunsEveryPartOnce)
{
    for (unsigned n : {1u, 2u, 4u})
    {
        math::WorkerPool pool(n);
        EXPECT_EQ(pool.size(), n);
        std::vector<std::atomic<int>> runs(64);
        auto task = [](void* context, unsigned part) {
            (*static_cast<std::vector<std::atomic<int>>*>(context))[part].fetch_add(1);
        };
        for (int round = 0; round < 200; ++round)
        {
            if (round == 100)
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
            pool.run(task, &runs, unsigned(1 + round % 64));
        }
        for (unsigned p = 0; p < 64; ++p)
        {
            int expected = 0;
            for (int round = 0; round < 200; ++round)
                expected += p < unsigned(1 + round % 64);
            EXPECT_EQ(runs[p].load(), expected) << n << " threads, part " << p;
        }
    }
}

constexpr std::uint64_t ms = 1'000'000; // in ns

// Window by window: the calling thread alone once the threads waited a
// quarter of their time or more for cores, otherwise one more thread for
// each core that stood idle (three quarters of the window or more) while
// they wanted cores for half the window or more, up to the pool's size; a
// window in which they hardly wanted a core tells nothing of their waits.
// After a fall from several threads to one, growth waits: up to 2 windows
// after the first fall, up to 4 after the second, up to 8 after the third.
TEST(Threads, PoolTakesAsManyThreadsAsCoresAreFree)
{
    auto window = [](std::uint64_t ran, std::uint64_t waited, double idle, std::uint64_t length = 50 * ms) {
        math::CoreLoad::Window w;
        w.lengthNs = length;
        w.ranNs = ran;
        w.waitedNs = waited;
        w.idleCores = idle;
        return w;
    };
    struct Case
    {
        math::CoreLoad::Window w;
        unsigned expected;
        const char* what;
    };
    const Case steady[] = {
        {window(100 * ms, 2 * ms, 0.0), 4, "quiet"},
        {window(100 * ms, 30 * ms, 0.0), 4, "waited less than a quarter"},
        {window(ms / 4, ms / 2, 0.0), 4, "hardly wanted a core"},
        {window(60 * ms, 40 * ms, 3.0), 1, "waited although cores stood idle"},
        {window(25 * ms, 25 * ms, 3.0), 1, "alone, sharing its core"},
        {window(50 * ms, 0, 0.7), 1, "less than three quarters of a core idle"},
        {window(50 * ms, 0, 0.7), 1, "again"},
        {window(20 * ms, 0, 3.0, 500 * ms), 1, "idle cores while the pool stood unused"},
        {window(50 * ms, 0, 0.8), 2, "a core idle"},
        {window(50 * ms, 0, 1.7), 3, "a core and a half idle"},
        {window(50 * ms, 0, 60.0), 4, "a large machine, idle"},
    };
    math::ActiveThreads threads(4, 1);
    EXPECT_EQ(threads.count(), 4u);
    for (const Case& c : steady)
    {
        threads.update(c.w);
        EXPECT_EQ(threads.count(), c.expected) << c.what;
    }
    // Falls from 4 threads, each followed by quiet windows.
    for (unsigned fall = 1; fall <= 3; ++fall)
    {
        threads.update(window(50 * ms, 50 * ms, 0.0));
        ASSERT_EQ(threads.count(), 1u) << "fall " << fall;
        unsigned held = 0;
        for (; threads.count() == 1 && held <= 8; ++held)
            threads.update(window(50 * ms, 0, 3.0));
        EXPECT_EQ(threads.count(), 4u) << "fall " << fall;
        EXPECT_GE(held, (1u << fall) / 2 + 1) << "fall " << fall;
        EXPECT_LE(held, (1u << fall) + 1) << "fall " << fall;
    }
}

// A pool whose threads all share one core sees them wait, and goes on with
// the calling thread alone; every part still runs once.
TEST(Threads, PoolOnOneCoreGoesOnAlone)
{
    if (::access("/proc/thread-self/schedstat", R_OK) != 0)
        GTEST_SKIP() << "no scheduler figures to watch";
    std::thread pinned([] {
        cpu_set_t one;
        CPU_ZERO(&one);
        CPU_SET(unsigned(sched_getcpu()), &one);
        ASSERT_EQ(sched_setaffinity(0, sizeof one, &one), 0);
        math::WorkerPool pool(4); // its workers share the core
        ASSERT_EQ(pool.active(), 4u);
        std::vector<std::atomic<int>> runs(8);
        auto task = [](void* context, unsigned part) {
            const auto until = std::chrono::steady_clock::now() + std::chrono::microseconds(100);
            while (std::chrono::steady_clock::now() < until)
            {
            }
            (*static_cast<std::vector<std::atomic<int>>*>(context))[part].fetch_add(1);
        };
        // Several windows of the pool's watch, well within the bound.
        int tasks = 0;
        const auto bound = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        for (; pool.sharing() && std::chrono::steady_clock::now() < bound; ++tasks)
            pool.run(task, &runs, 8);
        EXPECT_EQ(pool.active(), 1u);
        for (int k = 0; k < 10; ++k, ++tasks)
            pool.run(task, &runs, 8);
        for (const std::atomic<int>& r : runs)
            EXPECT_EQ(r.load(), tasks);
    });
    pinned.join();
}

// Tasks run behind their poster, one after another in the order posted,
// and hand their results (or what they threw) to the waits in that order;
// the end of the task object waits for the tasks still queued.
TEST(Threads, BackgroundTaskRunsBehindItsPoster)
{
    std::atomic<int> runs {0};
    {
        math::BackgroundTask task;
        EXPECT_TRUE(task.wait()); // nothing posted
        for (int k = 0; k < 100; k += 2)
        {
            for (int j = k; j < k + 2; ++j)
                task.post([&runs, j] { return runs++ == j && j % 3 != 0; });
            EXPECT_EQ(task.pending(), 2u);
            EXPECT_EQ(task.wait(), k % 3 != 0);
            EXPECT_EQ(task.wait(), (k + 1) % 3 != 0);
            EXPECT_EQ(task.pending(), 0u);
        }
        task.post([]() -> bool { throw std::runtime_error("no memory"); });
        task.post([] { return false; });
        EXPECT_THROW(task.wait(), std::runtime_error);
        EXPECT_FALSE(task.wait());
        EXPECT_TRUE(task.wait());
        for (int k = 0; k < 2; ++k)
            task.post([&runs] {
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
                ++runs;
                return true;
            });
    }
    EXPECT_EQ(runs.load(), 102);
}

// Both parts run once, and what the one beside throws reaches the caller,
// with or without the thread.
TEST(Threads, RunBesideRunsBothParts)
{
    for (bool useThread : {false, true})
    {
        int there = 0, here = 0;
        math::runBeside(
            useThread, [&there] { ++there; }, [&here] { ++here; });
        EXPECT_EQ(there, 1);
        EXPECT_EQ(here, 1);
        EXPECT_THROW(math::runBeside(
                         useThread, [] { throw std::runtime_error("no memory"); }, [] {}),
                     std::runtime_error);
    }
}
} // namespace
