#pragma once
// How much other work holds the cores that a pool of threads runs on, as
// the system's scheduler tells it: how long the pool's threads waited for a
// core while they had work, and how much of the cores this process may run
// on stood idle. Linux keeps both in /proc (each thread's schedstat, and
// /proc/stat per core); where a file cannot be read, that figure is
// unknown and reads as none waited and no core idle.
#include <atomic>
#include <chrono>
#include <cstdint>
#include <vector>

namespace math
{
class CoreLoad
{
public:
    // Since the last reading.
    struct Window
    {
        std::uint64_t lengthNs = 0;
        std::uint64_t ranNs = 0;    // the watched threads on a core
        std::uint64_t waitedNs = 0; // the watched threads ready to run, their core held by others
        double idleCores = 0;       // idle time over the window's length, summed over the cores
    };

    // Slot 0 is the thread that hands the pool its tasks (at first the one
    // that makes the pool), slots 1 .. nThreads - 1 the workers.
    explicit CoreLoad(unsigned nThreads);
    CoreLoad(const CoreLoad&) = delete;
    CoreLoad& operator=(const CoreLoad&) = delete;

    // A worker watches itself from its start.
    void watchThisThread(unsigned slot);
    // On the thread that hands out the tasks (slot 0, which follows that
    // thread if another takes over): the threads of slots 0 .. nThreads - 1.
    Window read(unsigned nThreads);

private:
    // The thread's first reading, written before its id is published, then
    // the caller's alone.
    struct Watched
    {
        std::atomic<long> tid {0};
        bool read = false; // ran and waited hold a reading
        std::uint64_t ran = 0, waited = 0;
    };
    struct CoreTimes
    {
        std::uint64_t total = 0, idle = 0;
    };

    double readIdleCores();

    std::vector<Watched> _threads;
    std::chrono::steady_clock::time_point _lastRead = std::chrono::steady_clock::now();
    std::vector<char> _text;       // /proc/stat as last read
    std::vector<unsigned> _cores;  // those this process may run on, ascending
    std::vector<CoreTimes> _times; // per core of _cores, at the last reading
};
} // namespace math
