#pragma once
// The model types (as the model information holds them) and the words that
// name them: on a Model or SubModel line, and at the root of an XML model,
// which names a non-linear model NR. Shared by the model text's loader, the
// model objects, the solvers and the XML model reader, so that every road
// takes a type's word whole and nothing else, and names a model of another
// kind alike.
#include <cstdint>
#include <string>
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

// A model's kind as a refusal names it, "real ODE" or "complex NL", in the
// type words of the road that read it.
inline std::string modelKindOf(int type, bool complex, const std::string_view (&words)[4] = textModelTypes)
{
    return std::string(complex ? "complex " : "real ") + std::string(words[type]);
}

// The factory of the solver that reads a model of a type and domain.
constexpr const char* solverFactoryOf(int type, bool complex)
{
    constexpr const char* factories[2][4] = {
        {"sc::createDblNRSolver", "sc::createDblWLSSolver", "sc::createDblODESolver", "sc::createDblDAESolver"},
        {"sc::createCmplxNRSolver", "sc::createCmplxWLSSolver", "sc::createCmplxODESolver",
         "sc::createCmplxDAESolver"}};
    return factories[complex ? 1 : 0][type];
}
} // namespace sc
