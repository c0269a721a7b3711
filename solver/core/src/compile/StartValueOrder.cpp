#include <compile/StartValueOrder.h>

#include <algorithm>
#include <functional>
#include <queue>

namespace SL_NS
{
void StartValueOrder::add(int symbol, std::span<const int> reads)
{
    _symbols.push_back(symbol);
    _firstRead.push_back(std::uint32_t(_reads.size()));
    _reads.insert(_reads.end(), reads.begin(), reads.end());
}

std::vector<std::ptrdiff_t> StartValueOrder::valueOfSymbols() const
{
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
    std::vector<std::vector<std::size_t>> reads(n), readers(n);
    std::vector<std::size_t> waiting(n, 0); // reads of values not yet in order
    for (std::size_t k = 0; k < n; ++k)
    {
        const std::size_t end = k + 1 < n ? _firstRead[k + 1] : _reads.size();
        for (std::size_t r = _firstRead[k]; r < end; ++r)
        {
            const int symbol = _reads[r];
            if (symbol < 0 || std::size_t(symbol) >= valueOf.size() || valueOf[std::size_t(symbol)] < 0)
                continue;
            const auto read = std::size_t(valueOf[std::size_t(symbol)]);
            reads[k].push_back(read);
            readers[read].push_back(k);
            ++waiting[k];
        }
    }
    std::priority_queue<std::size_t, std::vector<std::size_t>, std::greater<>> free;
    for (std::size_t k = 0; k < n; ++k)
        if (!waiting[k])
            free.push(k);
    order.clear();
    std::vector<bool> ordered(n, false);
    while (!free.empty())
    {
        const std::size_t k = free.top();
        free.pop();
        order.push_back(k);
        ordered[k] = true;
        for (std::size_t reader : readers[k])
            if (--waiting[reader] == 0)
                free.push(reader);
    }
    if (order.size() == n)
        return true;
    findCycle(reads, ordered, cycle);
    return false;
}

void StartValueOrder::findCycle(const std::vector<std::vector<std::size_t>>& reads, const std::vector<bool>& ordered,
                                std::vector<std::size_t>& cycle) const
{
    constexpr std::size_t unmet = ~std::size_t(0);
    std::vector<std::size_t> metAt(reads.size(), unmet);
    std::vector<std::size_t> path;
    std::size_t k = std::size_t(std::find(ordered.begin(), ordered.end(), false) - ordered.begin());
    while (metAt[k] == unmet)
    {
        metAt[k] = path.size();
        path.push_back(k);
        k = *std::find_if(reads[k].begin(), reads[k].end(), [&ordered](std::size_t read) { return !ordered[read]; });
    }
    cycle.assign(path.begin() + std::ptrdiff_t(metAt[k]), path.end());
    std::rotate(cycle.begin(), std::min_element(cycle.begin(), cycle.end()), cycle.end());
}
} // namespace SL_NS
