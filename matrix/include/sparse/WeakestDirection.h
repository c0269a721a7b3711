#pragma once
// The direction that the rows of a sparse matrix fix the least, found from
// its QR factorisation (SuiteSparseQR), which works with the condition of
// the matrix where its normal equations square it: a direction the rows
// leave free shows a residual at rounding level however ill-conditioned
// the rows that fix the others.
#include <complex>
#include <cstddef>
#include <optional>

namespace sparse
{
// For the entries (rows[k], cols[k], values[k]), k < count, of an m x n
// matrix A (entries at one place are summed): writes into x (n values, of
// unit norm) the direction A fixes the least and returns |A x|. For a
// column that the factorisation finds dependent on those before it, x is
// the null direction they make together; else the right singular vector of
// the smallest singular value, by inverse iteration on R, and |A x| that
// value. Nothing when the factorisation fails or n is 0.
std::optional<double> weakestDirection(int m, int n, const int* rows, const int* cols, const double* values,
                                       std::size_t count, double* x);
std::optional<double> weakestDirection(int m, int n, const int* rows, const int* cols,
                                       const std::complex<double>* values, std::size_t count, std::complex<double>* x);
} // namespace sparse
