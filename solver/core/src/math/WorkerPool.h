#pragma once
// Threads that share the parts of one task: the calling thread and the
// pool's workers take parts one by one until none is left, so a worker
// that is slow to start leaves its parts to the others. Between tasks a
// worker spins for a bounded time on the task counter, so that the passes
// of one solve (a few hundred microseconds apart) start without waking a
// sleeping thread; after that it sleeps, and costs nothing while no solve
// runs. The calling thread, waiting for the last parts, spins as long and
// then sleeps too.
// Threads that meet at the end of every task pay only where they have
// cores to themselves. Where other work holds the cores (other processes,
// other copies of the engine), the system puts a thread aside in the middle
// of its part and every other thread waits for it at the next meeting, so
// that a task on one thread is faster. So the pool watches the cores once
// per window of its tasks (CoreLoad) and takes as many threads as it finds
// free (ActiveThreads): all of them on a quiet machine, the calling thread
// alone while the pool's threads wait for cores, more again as cores fall
// idle. The parts, and so the results, are the same whatever the number of
// threads taking part.
#include <math/ActiveThreads.h>
#include <math/CoreLoad.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <sparse/IParallel.h>
#include <thread>

namespace math
{
// Lent to the sparse factorisation as its threads too.
class WorkerPool final : public sparse::IParallel
{
public:
    static constexpr unsigned maxParts = 0xFFFF;

    // nThreads >= 1 (1: no workers, every task runs on the calling thread);
    // fewer where the system starts no more threads.
    explicit WorkerPool(unsigned nThreads);
    WorkerPool(const WorkerPool&) = delete;
    WorkerPool& operator=(const WorkerPool&) = delete;
    ~WorkerPool();

    unsigned size() const override { return _size; }
    // Looks at the cores once per window of tasks.
    bool sharing() override;
    // Runs every part and returns when all have finished. One caller at a
    // time; allocates nothing. nParts <= maxParts.
    // task(context, part) for part 0 .. nParts - 1, each once.
    void run(Task task, void* context, unsigned nParts) override;
    // The threads that take part in the next task, the caller's included.
    unsigned active() const { return _active.count(); }

    // The threads a pool gets unless told otherwise: the cores this process
    // may run on, at most 4.
    static unsigned defaultSize();
    static unsigned availableCores();

private:
    struct Worker;

    void work(unsigned index);
    // Waits for a task that worker `index` takes part in, other than the
    // one of generation seen; false when the pool stops.
    bool awaitTask(unsigned index, std::uint32_t& seen);
    bool hasTask(unsigned index, std::uint32_t seen) const;
    // Takes and runs parts of the task of generation g while any is left.
    void takeParts(std::uint32_t g);
    void awaitParts(unsigned nParts);

    unsigned _size = 1;
    std::unique_ptr<Worker[]> _workers; // _size - 1 started
    // Written before a task's ticket, read by a thread once it holds a part
    // of that task: stable until every part has finished.
    Task _task = nullptr;
    void* _context = nullptr;
    std::atomic<bool> _stopping {false};
    // The task's generation (high 32 bits), its parts (16) and the next
    // part to take (16): a thread takes a part of the task it woke for or
    // none.
    alignas(64) std::atomic<std::uint64_t> _ticket {0};
    // Written before a task's ticket: workers 0 .. _taking - 2 take part.
    std::atomic<unsigned> _taking {1};
    alignas(64) std::atomic<unsigned> _finished {0};
    std::atomic<bool> _callerAsleep {false};
    // The caller's alone.
    CoreLoad _load;
    ActiveThreads _active {1, 0};
    std::chrono::steady_clock::time_point _windowEnd;
};
} // namespace math
