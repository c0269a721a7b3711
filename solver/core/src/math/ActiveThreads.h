#pragma once
// How many of a pool's threads take part in its tasks, window after window
// of watching the cores (CoreLoad): all while they get cores when they want
// them; the calling thread alone once they wait too long for cores (other
// work holds them, and each meeting of the threads waits for the one put
// aside); more again, one for each core that stood idle while they worked
// (for half the window or more: cores idle while the pool stands unused
// tell nothing of how they fare when it runs). Several processes that see
// the same idle core would all grow at once and all wait again: after each
// such fall a pool holds back for a while, doubled each time and drawn at
// random, so that one of them takes the core.
#include <math/CoreLoad.h>

#include <random>

namespace math
{
class ActiveThreads
{
public:
    // Starts with all `size` threads; seed draws the holds.
    ActiveThreads(unsigned size, unsigned seed);

    unsigned count() const { return _count; }
    // After a window in which count() threads took part.
    void update(const CoreLoad::Window& w);

private:
    unsigned _size;
    unsigned _count;
    unsigned _backoff = 1; // the longest hold, in windows
    unsigned _hold = 0;    // windows left before growing again
    std::minstd_rand _random;
};
} // namespace math
