#include <math/WorkerPool.h>
#include <mu/Assert.h>
#include <plat/SpinPause.h>

#include <algorithm>
#include <sched.h>
#include <system_error>

namespace math
{
namespace
{
// How long an idle worker spins before it sleeps: longer than the gaps
// between the passes of one Newton iteration (shared values, residuals,
// Jacobian), shorter than the refactorisation between iterations. Spinning
// through that too (a few milliseconds on a large grid) was faster on idle
// cores but twice as slow on cores shared with other processes: the
// spinning workers took turns from the thread that factorises.
constexpr auto spinTime = std::chrono::microseconds(200);
// How often the pool looks at the cores: several of the system's time
// slices, so that a window shows who shares them, and short beside a solve
// that other work has slowed.
constexpr auto window = std::chrono::milliseconds(50);

std::uint32_t generationOf(std::uint64_t ticket) { return std::uint32_t(ticket >> 32); }
unsigned partsOf(std::uint64_t ticket) { return unsigned(ticket >> 16) & WorkerPool::maxParts; }
unsigned nextOf(std::uint64_t ticket) { return unsigned(ticket) & WorkerPool::maxParts; }

// Spins until done() or for spinTime; false when the time ran out.
template <typename Done>
bool spinUntil(Done done)
{
    const auto until = std::chrono::steady_clock::now() + spinTime;
    for (unsigned spins = 0; !done(); ++spins)
    {
        plat::spinPause();
        if (spins % 256 == 255 && std::chrono::steady_clock::now() > until)
            return false;
    }
    return true;
}
} // namespace

struct WorkerPool::Worker
{
    // Rung (changed) to wake the worker once it has said it sleeps.
    alignas(64) std::atomic<std::uint32_t> bell {0};
    std::atomic<bool> asleep {false};
    std::thread thread;
};

WorkerPool::WorkerPool(unsigned nThreads)
    : _workers(std::make_unique<Worker[]>(std::max(nThreads, 1u) - 1))
    , _load(std::max(nThreads, 1u))
    , _windowEnd(std::chrono::steady_clock::now() + window)
{
    // A process at its limit of threads gets a smaller pool.
    try
    {
        for (; _size < nThreads; ++_size)
            _workers[_size - 1].thread = std::thread([this, w = _size - 1] { work(w); });
    }
    catch (const std::system_error&)
    {
    }
    _active = ActiveThreads(_size, unsigned(std::chrono::steady_clock::now().time_since_epoch().count()));
}

WorkerPool::~WorkerPool()
{
    _stopping.store(true);
    _ticket.store(std::uint64_t(generationOf(_ticket.load()) + 1) << 32);
    for (unsigned w = 0; w + 1 < _size; ++w)
    {
        _workers[w].bell.fetch_add(1);
        _workers[w].bell.notify_one();
    }
    for (unsigned w = 0; w + 1 < _size; ++w)
        _workers[w].thread.join();
}

unsigned WorkerPool::availableCores()
{
    // The cores this process may run on: under taskset or a container's
    // CPU set, fewer than the machine has, and more threads than cores
    // only take turns.
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof set, &set) == 0)
        return std::max(unsigned(CPU_COUNT(&set)), 1u);
    return std::max(std::thread::hardware_concurrency(), 1u);
}

unsigned WorkerPool::defaultSize() { return std::min(availableCores(), 4u); }

void WorkerPool::run(Task task, void* context, unsigned nParts)
{
    MU_ASSERT_MSG(nParts <= maxParts, "nParts <= maxParts");
    const unsigned active = _active.count();
    if (active == 1)
    {
        for (unsigned p = 0; p < nParts; ++p)
            task(context, p);
        return;
    }
    _task = task;
    _context = context;
    _finished.store(0, std::memory_order_relaxed);
    _taking.store(active, std::memory_order_relaxed);
    const std::uint32_t g = generationOf(_ticket.load(std::memory_order_relaxed)) + 1;
    // Sequentially consistent with a worker's word that it sleeps: either
    // it sees the new ticket before it sleeps, or its bell is rung.
    _ticket.store(std::uint64_t(g) << 32 | std::uint64_t(nParts) << 16);
    for (unsigned w = 0; w + 1 < active; ++w)
        if (_workers[w].asleep.load())
        {
            _workers[w].bell.fetch_add(1);
            _workers[w].bell.notify_one();
        }
    takeParts(g);
    awaitParts(nParts);
}

void WorkerPool::takeParts(std::uint32_t g)
{
    std::uint64_t t = _ticket.load(std::memory_order_acquire);
    while (generationOf(t) == g && nextOf(t) < partsOf(t))
    {
        if (!_ticket.compare_exchange_weak(t, t + 1, std::memory_order_acq_rel))
            continue;
        _task(_context, nextOf(t));
        // Sequentially consistent with the caller's word that it sleeps.
        if (_finished.fetch_add(1) + 1 == partsOf(t) && _callerAsleep.load())
            _finished.notify_one();
        t = _ticket.load(std::memory_order_acquire);
    }
}

void WorkerPool::awaitParts(unsigned nParts)
{
    if (spinUntil([&] { return _finished.load(std::memory_order_acquire) == nParts; }))
        return;
    _callerAsleep.store(true);
    for (unsigned f = _finished.load(); f != nParts; f = _finished.load())
        _finished.wait(f);
    _callerAsleep.store(false, std::memory_order_relaxed);
}

bool WorkerPool::hasTask(unsigned index, std::uint32_t seen) const
{
    return _stopping.load(std::memory_order_relaxed) ||
           (generationOf(_ticket.load()) != seen && index + 1 < _taking.load(std::memory_order_relaxed));
}

bool WorkerPool::awaitTask(unsigned index, std::uint32_t& seen)
{
    Worker& self = _workers[index];
    if (!spinUntil([&] { return hasTask(index, seen); }))
        for (;;)
        {
            const std::uint32_t bell = self.bell.load();
            self.asleep.store(true);
            const bool woken = hasTask(index, seen);
            if (!woken)
                self.bell.wait(bell);
            self.asleep.store(false, std::memory_order_relaxed);
            if (woken || hasTask(index, seen))
                break;
        }
    seen = generationOf(_ticket.load(std::memory_order_acquire));
    return !_stopping.load(std::memory_order_relaxed);
}

void WorkerPool::work(unsigned index)
{
    _load.watchThisThread(index + 1);
    std::uint32_t seen = 0;
    while (awaitTask(index, seen))
        takeParts(seen);
}

bool WorkerPool::sharing()
{
    if (_size == 1)
        return false;
    if (const auto now = std::chrono::steady_clock::now(); now >= _windowEnd)
    {
        _windowEnd = now + window;
        _active.update(_load.read(_active.count()));
    }
    return _active.count() > 1;
}
} // namespace math
