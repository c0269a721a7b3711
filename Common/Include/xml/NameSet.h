#pragma once
// The interned names met so far in one element (its attributes), to find one
// given twice. An open-addressed table of entry pointers, at most half full;
// the slots used are listed, so that clearing it for the next element costs
// what that element used, whatever size an earlier one grew the table to.
#include <cstddef>
#include <cstdint>
#include <vector>

namespace xml
{
template <typename ENTRY>
class NameSet
{
public:
    void clear()
    {
        for (std::size_t slot : _used)
            _slots[slot] = nullptr;
        _used.clear();
    }

    // False when the entry is in the set already.
    bool insert(const ENTRY* pEntry)
    {
        if (2 * (_used.size() + 1) > _slots.size())
            grow();
        const std::size_t mask = _slots.size() - 1;
        for (std::size_t slot = first(pEntry);; slot = (slot + 1) & mask)
        {
            if (_slots[slot] == pEntry)
                return false;
            if (!_slots[slot])
            {
                _slots[slot] = pEntry;
                _used.push_back(slot);
                return true;
            }
        }
    }

private:
    // By the entry's address, not its name's hash: a document could give
    // many names one hash. Fibonacci hashing takes the product's top bits.
    std::size_t first(const ENTRY* pEntry) const
    {
        const auto address = static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(pEntry));
        return static_cast<std::size_t>((address * 11400714819323198485ull) >> _shift);
    }

    void grow()
    {
        std::vector<const ENTRY*> entries;
        entries.reserve(_used.size());
        for (std::size_t slot : _used)
            entries.push_back(_slots[slot]);
        _slots.assign(_slots.empty() ? 16 : 2 * _slots.size(), nullptr);
        _shift = _slots.size() == 16 ? 60 : _shift - 1;
        _used.clear();
        for (const ENTRY* pEntry : entries)
            insert(pEntry);
    }

    std::vector<const ENTRY*> _slots; // a power of two of them
    std::vector<std::size_t> _used;
    unsigned _shift = 64; // 64 less the bits of a slot's index
};
} // namespace xml
