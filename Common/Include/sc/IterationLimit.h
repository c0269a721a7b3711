#pragma once
// The bounds of an iteration limit, shared by the model text's loader, the
// solvers and the model objects.

namespace sc
{
// A solver keeps its iteration limit in 16 bits.
constexpr unsigned maxIterationLimit = 0xFFFF;

// The key that refuses an iteration limit a solver cannot hold (below 0, or
// above maxIterationLimit: either would wrap to another limit unseen, 65537
// to 1); null for one it holds.
constexpr const char* iterationLimitFault(double limit)
{
    if (limit < 0)
        return "@ML.MaxIterNegative";
    return limit > maxIterationLimit ? "MS.MaxIterTooLarge" : nullptr;
}
} // namespace sc
