#pragma once
// The order in which the start values that read other symbols are computed:
// each after the values it reads, whatever the order of the declarations,
// so that b = c + 1 declared before c = 3 reads 3. Among the values that are
// free to go next, the one added first goes first: declarations that read
// only earlier ones keep their order, and with it the order of their draws.
// Values that read one another in a cycle (a = a + 1 included) have no such
// order; the cycle is found instead. Both roads into the compiler order
// their start values here.
#include <expr/Build.h>

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace SL_NS
{
class StartValueOrder
{
public:
    // The start value of symbol, which reads the symbols of reads (in any
    // order, repeated or not; symbols without a value here are passed over).
    void add(int symbol, std::span<const int> reads);
    std::size_t size() const { return _symbols.size(); }
    int symbolOf(std::size_t value) const { return _symbols[value]; }

    // The values (by the order of add) in an order in which each comes after
    // the values it reads: true. False when some read one another in a
    // cycle: cycle then holds one, beginning with its value added first,
    // each value reading the next and the last the first.
    bool sort(std::vector<std::size_t>& order, std::vector<std::size_t>& cycle) const;

private:
    // The value of each symbol that has one: its position, or -1.
    std::vector<std::ptrdiff_t> valueOfSymbols() const;
    // A cycle among the values left out of order (waiting for a value):
    // each of them reads one at least, and following such reads must come
    // back to a value already met. readValues: the value of each read, or -1.
    void findCycle(const std::vector<std::ptrdiff_t>& readValues, const std::vector<std::uint32_t>& waiting,
                   std::vector<std::size_t>& cycle) const;
    std::size_t endOfReads(std::size_t value) const;

    std::vector<int> _symbols;
    // The symbols each value reads: _reads[_firstRead[k]] on, to the next value's first.
    std::vector<int> _reads;
    std::vector<std::uint32_t> _firstRead;
};
} // namespace SL_NS
