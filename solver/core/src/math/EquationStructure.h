#pragma once
// Which unknowns a system of equations can determine, from which unknowns
// each equation reads, whatever their values: a maximum matching of
// equations to unknowns (Hopcroft-Karp) and, from it, the parts of the
// system with too few and too many equations (the coarse Dulmage-Mendelsohn
// decomposition). An unknown that no matching reaches, or an equation that
// none needs, lies in one of them; every other part is square.
#include <cstdint>
#include <vector>

namespace math
{
// The unknowns each equation reads, equation by equation.
class Incidence
{
public:
    explicit Incidence(std::uint32_t nUnknowns)
        : _nUnknowns(nUnknowns)
    {
    }
    // The next equation; the reads that follow are its own.
    void beginEquation() { _first.push_back(std::uint32_t(_reads.size())); }
    // Requires an equation begun and unknown < the count given; a second
    // read of one unknown by one equation changes nothing.
    void read(std::uint32_t unknown) { _reads.push_back(unknown); }

    std::uint32_t unknowns() const { return _nUnknowns; }
    std::uint32_t equations() const { return std::uint32_t(_first.size()); }
    // The reads of an equation, as given.
    const std::uint32_t* begin(std::uint32_t equation) const { return _reads.data() + _first[equation]; }
    const std::uint32_t* end(std::uint32_t equation) const
    {
        return _reads.data() + (equation + 1 < _first.size() ? _first[equation + 1] : _reads.size());
    }

private:
    std::uint32_t _nUnknowns;
    std::vector<std::uint32_t> _first; // of each equation's reads
    std::vector<std::uint32_t> _reads;
};

// What keeps the system from determining each unknown by one equation;
// indices ascending. An empty report: a matching pairs every equation
// with an unknown of its own and every unknown with an equation.
struct StructureReport
{
    // Unknowns that no equation reads, and equations that read none.
    std::vector<std::uint32_t> unread;
    std::vector<std::uint32_t> empty;
    // The rest of the part with too few equations: unknowns that only
    // fewer equations than they are read (these equations).
    std::vector<std::uint32_t> shortUnknowns;
    std::vector<std::uint32_t> shortEquations;
    // The rest of the part with too many: equations that read only fewer
    // unknowns than they are (these unknowns).
    std::vector<std::uint32_t> surplusEquations;
    std::vector<std::uint32_t> surplusUnknowns;

    bool isSquare() const
    {
        return unread.empty() && empty.empty() && shortUnknowns.empty() && surplusEquations.empty();
    }
};

// Time O(reads x sqrt(equations + unknowns)), memory O(reads); no
// recursion.
StructureReport analyseStructure(const Incidence& incidence);
} // namespace math
