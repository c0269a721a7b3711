#pragma once
// When a pivot counts as 0. A column that depends on the columns before it
// leaves a pivot of rounding noise, not 0: about eps times the column's
// scale for every unknown the dependence reaches, so up to about n eps
// (measured on a grid of 18,000 unknowns whose angles all float together:
// 0.75 n eps). A pivot within ten times that of its column's scale, and
// never less than 100 eps, carries no information; one of a regular system
// lies far above (1e-6 of its scale on the same grid with its reference
// angle fixed).
#include <algorithm>
#include <limits>

namespace sparse::priv
{
inline double rankTolerance(int n) { return 10.0 * std::max(n, 10) * std::numeric_limits<double>::epsilon(); }
// Below the rounding of one operation a pivot holds no digit of its
// column, whatever the system: the test of a system known regular.
inline constexpr double relaxedRankTolerance = std::numeric_limits<double>::epsilon();
} // namespace sparse::priv
