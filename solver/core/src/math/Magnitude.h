#pragma once
// The size of a value of either value type, as the convergence tests
// measure it: a complex value by the larger of its parts.
#include <cmath>
#include <complex>

namespace math
{
inline double magnitude(double v) { return std::fabs(v); }

// A NaN in either part is the magnitude, so that it never passes a test.
inline double magnitude(const std::complex<double>& v)
{
    const double re = std::fabs(v.real());
    const double im = std::fabs(v.imag());
    return im > re || std::isnan(im) ? im : re;
}
} // namespace math
