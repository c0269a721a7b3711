#pragma once
// The model types (as the model information holds them) and the words that
// name them: on a Model or SubModel line, and at the root of an XML model,
// which names a non-linear model NR. Shared by the model text's loader, the
// model objects and the XML model reader, so that every road takes a type's
// word whole and nothing else.
#include <cstdint>
#include <string_view>

namespace sc
{
namespace modeltype
{
constexpr std::uint8_t NL = 0, WLS = 1, ODE = 2, DAE = 3;
// A Model line without a type.
constexpr std::uint8_t undefined = 4;
} // namespace modeltype

constexpr std::string_view textModelTypes[] = {"NL", "WLS", "ODE", "DAE"};
constexpr std::string_view xmlModelTypes[] = {"NR", "WLS", "ODE", "DAE"};

// The type a word names, matched whole: "NLWLS", "DAEs" and "nl" name none
// (-1), as a type read by its first letters would run a model of another
// kind than its author wrote.
constexpr int modelTypeOf(std::string_view word, const std::string_view (&words)[4] = textModelTypes)
{
    for (int i = 0; i < 4; ++i)
        if (word == words[i])
            return i;
    return -1;
}
} // namespace sc
