/*
 * Orders start values so that each comes after the values it reads, by Kahn's topological sort
 * over flat arrays. add appends each value's symbol and its reads, with _firstRead marking where
 * each value's reads begin. sort maps symbols to values, counts for each value the reads still
 * waiting, builds the reverse lists of readers, and frees values through a min-heap of their add
 * positions. When values are left over, findCycle follows reads among the waiting ones until it
 * closes one cycle.
 */
#include <compile/StartValueOrder.h>

#include <algorithm>
#include <functional>
#include <queue>

namespace SL_NS
{
void StartValueOrder::add(int symbol, std::span<const int> reads)
{
    _symbols.push_back(symbol);
    // The offset is taken before the insert, so value k's reads run from _firstRead[k] up to
    // endOfReads(k); a value with no reads gets an empty range.
    _firstRead.push_back(std::uint32_t(_reads.size()));
    _reads.insert(_reads.end(), reads.begin(), reads.end());
}

std::vector<std::ptrdiff_t> StartValueOrder::valueOfSymbols() const
{
    // The table is sized by the largest symbol, not by the count: symbols 3 and 7 give a table of
    // 8, with -1 everywhere but 3 and 7. A symbol added twice maps to its later position.
    const int largest = _symbols.empty() ? -1 : *std::max_element(_symbols.begin(), _symbols.end());
    std::vector<std::ptrdiff_t> valueOf(std::size_t(largest + 1), -1);
    for (std::size_t k = 0; k < _symbols.size(); ++k)
        valueOf[std::size_t(_symbols[k])] = std::ptrdiff_t(k);
    return valueOf;
}

// Kahn's algorithm: a value goes once the values it reads have gone, the
// earliest added of those free first.
bool StartValueOrder::sort(std::vector<std::size_t>& order, std::vector<std::size_t>& cycle) const
{
    const std::size_t n = _symbols.size();
    const std::vector<std::ptrdiff_t> valueOf = valueOfSymbols();
    // Per read, the value it reads (-1: a symbol without one); per value,
    // the reads of values not yet in order, and the values that read it
    // (readers[firstReader[v]] on, to the next value's first).
    std::vector<std::ptrdiff_t> readValues(_reads.size(), -1);
    std::vector<std::uint32_t> waiting(n, 0), firstReader(n + 1, 0);
    for (std::size_t k = 0; k < n; ++k)
        for (std::size_t r = _firstRead[k]; r < endOfReads(k); ++r)
        {
            const int symbol = _reads[r];
            // Negative symbols, symbols past the table and symbols without a value are no
            // dependency: they leave readValues at -1 and add nothing to waiting.
            if (symbol < 0 || std::size_t(symbol) >= valueOf.size() || valueOf[std::size_t(symbol)] < 0)
                continue;
            readValues[r] = valueOf[std::size_t(symbol)];
            // A repeated read counts twice here and is listed twice among the readers, so each
            // copy is undone once. A self-read (a = a + 1) makes the value wait on itself, so it
            // is never freed.
            ++waiting[k];
            // The count goes at index v + 1 so that the prefix sum below turns counts into start
            // offsets: counts 2, 0, 1 give firstReader 0, 2, 2, 3.
            ++firstReader[std::size_t(readValues[r]) + 1];
        }
    for (std::size_t v = 0; v < n; ++v)
        firstReader[v + 1] += firstReader[v];
    std::vector<std::uint32_t> readers(firstReader[n]);
    // One write cursor per value, starting at its first slot and advanced as its readers are
    // stored.
    std::vector<std::uint32_t> filled(firstReader.begin(), firstReader.end() - 1);
    for (std::size_t k = 0; k < n; ++k)
        for (std::size_t r = _firstRead[k]; r < endOfReads(k); ++r)
            if (readValues[r] >= 0)
                readers[filled[std::size_t(readValues[r])]++] = std::uint32_t(k);

    // A min-heap of add positions: among the free values the earliest added goes first, which
    // keeps declaration order wherever the reads allow.
    std::priority_queue<std::size_t, std::vector<std::size_t>, std::greater<>> free;
    for (std::size_t k = 0; k < n; ++k)
        if (!waiting[k])
            free.push(k);
    order.clear();
    order.reserve(n);
    while (!free.empty())
    {
        const std::size_t k = free.top();
        free.pop();
        order.push_back(k);
        for (std::uint32_t r = firstReader[k]; r < firstReader[k + 1]; ++r)
            if (--waiting[readers[r]] == 0)
                free.push(readers[r]);
    }
    if (order.size() == n)
        return true;
    // Values still waiting are exactly those left out of order, which is what findCycle walks.
    findCycle(readValues, waiting, cycle);
    return false;
}

void StartValueOrder::findCycle(const std::vector<std::ptrdiff_t>& readValues,
                                const std::vector<std::uint32_t>& waiting, std::vector<std::size_t>& cycle) const
{
    constexpr std::size_t unmet = ~std::size_t(0);
    std::vector<std::size_t> metAt(_symbols.size(), unmet);
    std::vector<std::size_t> path;
    // The first value still waiting; one exists because order fell short of n.
    std::size_t k = std::size_t(std::find_if(waiting.begin(), waiting.end(), [](std::uint32_t w) { return w > 0; }) -
                                waiting.begin());
    while (metAt[k] == unmet)
    {
        metAt[k] = path.size();
        path.push_back(k);
        // A read of a value that is still waiting.
        std::size_t r = _firstRead[k];
        // A waiting value still reads some waiting value, so this scan stops within its own reads.
        while (readValues[r] < 0 || !waiting[std::size_t(readValues[r])])
            ++r;
        k = std::size_t(readValues[r]);
    }
    // A walk in a finite set must meet a value again; the path from that first meeting is the
    // cycle. Path 4, 1, 2 stepping back to 1 gives the cycle 1, 2.
    cycle.assign(path.begin() + std::ptrdiff_t(metAt[k]), path.end());
    // Rotating puts the earliest added value first and keeps each value reading the next.
    std::rotate(cycle.begin(), std::min_element(cycle.begin(), cycle.end()), cycle.end());
}

std::size_t StartValueOrder::endOfReads(std::size_t value) const
{
    return value + 1 < _firstRead.size() ? _firstRead[value + 1] : _reads.size();
}
} // namespace SL_NS
