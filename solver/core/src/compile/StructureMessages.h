#pragma once
// The messages about equations that cannot determine the variables one by
// one, told after their counts differ: which variables no equation
// determines, and which equations add no variable (math/EquationStructure).
// Model text logs each message's key; a model written as XML writes its
// English text into the error text.
#include <expr/Build.h>
#include <math/EquationStructure.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace SL_NS
{
struct StructureMessage
{
    const char* key;
    // Its "@"s take first, second (when the key takes two texts) and the key.
    const char* xmlText;
    std::string first;
    std::string second;
};

using TextOf = std::function<std::string(std::uint32_t)>;

// What each unknown and equation is called: an unknown's name, an equation
// as a message lists it (its line, its section and number). conjugateOf(u)
// is the unknown z of which u is the conjugate #z, or -1. withSurplus: a
// model whose equations may outnumber its unknowns (measurements) leaves
// the equations too many unsaid.
struct StructureNames
{
    TextOf unknown;
    TextOf equation;
    // Before a list of one equation and of several ("line ", "lines ").
    const char* oneEquation = "";
    const char* equations = "";
    std::function<int(std::uint32_t)> conjugateOf;
    bool withSurplus = true;
};

std::vector<StructureMessage> describeStructure(const math::StructureReport& report, const StructureNames& names);
} // namespace SL_NS
