#pragma once
// The choices of a random model generator: from a seed (a test's run of
// many models) or from bytes (a fuzzer's input, one byte a choice while
// they last, then a stream seeded by them). The same seed or bytes give the
// same choices on every platform.
#include <cstddef>
#include <cstdint>

namespace test
{
class Choices
{
public:
    explicit Choices(std::uint64_t seed)
        : _state(seed)
    {
    }

    Choices(const std::uint8_t* data, std::size_t size)
        : _data(data)
        , _size(size)
        , _state(size)
    {
        for (std::size_t i = 0; i < size; ++i)
            _state = _state * 0x100000001B3ull ^ data[i];
    }

    // A number from 0 to n - 1 (0 for n of 0 or 1).
    unsigned below(unsigned n)
    {
        if (n <= 1)
            return 0;
        const std::uint64_t r = _at < _size ? _data[_at++] : next();
        return unsigned(r % n);
    }

    // from to to, both included.
    unsigned between(unsigned from, unsigned to) { return from + below(to - from + 1); }

    bool percent(unsigned p) { return below(100) < p; }

    template <typename T, std::size_t N>
    const T& oneOf(const T (&items)[N])
    {
        return items[below(unsigned(N))];
    }

private:
    // splitmix64: well mixed, and defined the same everywhere.
    std::uint64_t next()
    {
        std::uint64_t z = (_state += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }

    const std::uint8_t* _data = nullptr;
    std::size_t _size = 0;
    std::size_t _at = 0;
    std::uint64_t _state;
};
} // namespace test
