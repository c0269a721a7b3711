#pragma once
// What a model's precision (eps) may be, shared by the model text's loader
// and the XML model reader.

namespace sc
{
// The precision of a model that gives none, and of one whose eps no
// residual can fall below.
constexpr double defaultPrecision = 1e-6;

// The warning a model's eps gets, null for none: one of 0 or less gives way
// to defaultPrecision; one of 1 or more is often met by the start values
// themselves, and a solve then ends with OK before any iteration (a model
// solved by an explicit integrator reads no eps: readsEps false).
constexpr const char* precisionWarning(double eps, bool readsEps = true)
{
    if (!(eps > 0))
        return "@ML.NegativeEpsUseDefault";
    return eps >= 1 && readsEps ? "@ML.EpsMetAtStart" : nullptr;
}
} // namespace sc
