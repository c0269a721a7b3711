#include <math/ActiveThreads.h>

#include <algorithm>
#include <cmath>

namespace math
{
namespace
{
// The share of their time that the threads may wait for a core before the
// calling thread goes on alone: on a quiet machine a window rarely shows a
// tenth, on cores shared with other work half or more. And the least time
// they must have wanted a core in a window for that share to tell anything.
constexpr double maxWaitedShare = 0.25;
constexpr std::uint64_t minWantedNs = 1'000'000;
// The idle time that counts as one more core free.
constexpr double idleForAThread = 0.75;
// The longest hold after a fall: about three seconds of 50 ms windows.
constexpr unsigned maxBackoff = 64;
} // namespace

ActiveThreads::ActiveThreads(unsigned size, unsigned seed)
    : _size(std::max(size, 1u))
    , _count(_size)
    , _random(seed)
{
}

void ActiveThreads::update(const CoreLoad::Window& w)
{
    const std::uint64_t wanted = w.ranNs + w.waitedNs;
    if (wanted >= minWantedNs && double(w.waitedNs) > maxWaitedShare * double(wanted))
    {
        // Alone already, the calling thread shares its core: growing would
        // not help, and it is no fall.
        if (_count > 1)
        {
            _backoff = std::min(2 * _backoff, maxBackoff);
            _hold = _backoff / 2 + unsigned(_random() % (_backoff / 2 + 1));
            _count = 1;
        }
        return;
    }
    if (_count > 1)
        _backoff = std::max(_backoff / 2, 1u);
    if (_hold > 0)
    {
        --_hold;
        return;
    }
    // Cores idle while the pool stood unused (its caller busy elsewhere, or
    // waiting with other processes) may not be idle when it runs.
    if (2 * wanted < w.lengthNs)
        return;
    const double more = std::floor(w.idleCores + (1 - idleForAThread));
    _count = unsigned(std::clamp(double(_count) + more, 1.0, double(_size)));
}
} // namespace math
