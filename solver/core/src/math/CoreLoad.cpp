#include <math/CoreLoad.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sched.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace math
{
namespace
{
long threadId() { return long(::syscall(SYS_gettid)); }

// The whole of a /proc file, NUL-terminated, in text (grown as needed);
// opened for each reading, so that a model holds no file open.
bool readAll(const char* path, std::vector<char>& text)
{
    const int fd = ::open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    std::size_t length = 0;
    ssize_t got = 0;
    do
    {
        length += std::size_t(got);
        if (length + 1 >= text.size())
            text.resize(std::max<std::size_t>(2 * text.size(), 4096));
        got = ::read(fd, text.data() + length, text.size() - 1 - length);
    } while (got > 0);
    ::close(fd);
    text[length] = '\0';
    return got == 0;
}

// A thread's schedstat: its time on a core and its time waiting for one, in ns.
bool readThread(long tid, std::uint64_t& ran, std::uint64_t& waited)
{
    char path[64];
    std::snprintf(path, sizeof path, "/proc/self/task/%ld/schedstat", tid);
    const int fd = ::open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    char text[96];
    const ssize_t got = ::read(fd, text, sizeof text - 1);
    ::close(fd);
    if (got <= 0)
        return false;
    text[got] = '\0';
    char* end = nullptr;
    ran = std::strtoull(text, &end, 10);
    waited = std::strtoull(end, &end, 10);
    return true;
}
} // namespace

CoreLoad::CoreLoad(unsigned nThreads)
    : _threads(std::max(nThreads, 1u))
{
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof set, &set) == 0)
        for (unsigned cpu = 0; cpu < CPU_SETSIZE; ++cpu)
            if (CPU_ISSET(cpu, &set))
                _cores.push_back(cpu);
    _times.resize(_cores.size());
    readIdleCores();
    watchThisThread(0);
}

void CoreLoad::watchThisThread(unsigned slot)
{
    // The first reading is where the thread's counts start.
    Watched& t = _threads[slot];
    const long tid = threadId();
    t.read = readThread(tid, t.ran, t.waited);
    t.tid.store(tid, std::memory_order_release);
}

CoreLoad::Window CoreLoad::read(unsigned nThreads)
{
    if (threadId() != _threads[0].tid.load(std::memory_order_relaxed))
        watchThisThread(0);
    Window w;
    const auto now = std::chrono::steady_clock::now();
    w.lengthNs = std::uint64_t(std::chrono::duration_cast<std::chrono::nanoseconds>(now - _lastRead).count());
    _lastRead = now;
    for (unsigned s = 0; s < _threads.size(); ++s)
    {
        Watched& t = _threads[s];
        std::uint64_t ran = 0, waited = 0;
        const long tid = t.tid.load(std::memory_order_acquire);
        if (tid == 0 || !readThread(tid, ran, waited))
            continue;
        if (s < nThreads && t.read)
        {
            w.ranNs += ran - t.ran;
            w.waitedNs += waited - t.waited;
        }
        t.read = true;
        t.ran = ran;
        t.waited = waited;
    }
    w.idleCores = readIdleCores();
    return w;
}

// /proc/stat: per core "cpuN user nice system idle iowait irq softirq steal ...",
// in ticks; the cores in ascending order.
double CoreLoad::readIdleCores()
{
    if (!readAll("/proc/stat", _text))
        return 0;
    double idle = 0;
    std::size_t at = 0; // in _cores
    for (char* line = _text.data(); *line;)
    {
        char* next = std::strchr(line, '\n');
        if (std::strncmp(line, "cpu", 3) == 0 && std::isdigit(static_cast<unsigned char>(line[3])))
        {
            char* p = nullptr;
            const unsigned long cpu = std::strtoul(line + 3, &p, 10);
            while (at < _cores.size() && _cores[at] < cpu)
                ++at;
            if (at < _cores.size() && _cores[at] == cpu)
            {
                std::uint64_t field[8] = {};
                for (std::uint64_t& f : field)
                    f = std::strtoull(p, &p, 10);
                std::uint64_t total = 0;
                for (std::uint64_t f : field)
                    total += f;
                const std::uint64_t idleNow = field[3] + field[4];
                CoreTimes& before = _times[at];
                // The first reading only sets the start; iowait may step back.
                if (before.total != 0 && total > before.total)
                    idle += std::clamp(double(std::int64_t(idleNow - before.idle)) / double(total - before.total), 0.0,
                                       1.0);
                before = {total, idleNow};
            }
        }
        if (!next)
            break;
        line = next + 1;
    }
    return idle;
}
} // namespace math
