#pragma once
// The sparse objects of a measurement solve, of the build's value type.
#include <expr/Build.h>
#include <sparse/Factory.h>

namespace SL_NS
{
// A solver of normal equations, positive definite, or bordered by
// constraints, indefinite.
inline sparse::ISolver<Value, int>* createSparseSolver(int n, int capacity, bool bordered)
{
    const sparse::Symmetry symmetry =
        bordered ? sparse::Symmetry::SymmetricIndefinite : sparse::Symmetry::SymmetricPositiveDefinite;
#if SL_COMPLEX
    return sparse::createCmplxSolver(n, capacity, symmetry, sparse::SolverType::LURefined, sparse::Pivoting::Relaxed,
                                     sparse::Ordering::AMD);
#else
    return sparse::createDblSolver(n, capacity, symmetry, sparse::SolverType::LURefined, sparse::Pivoting::Relaxed,
                                   sparse::Ordering::AMD);
#endif
}

inline sparse::IMatrix<int, Value>* createMatrix(int rows, int cols, int capacity)
{
#if SL_COMPLEX
    return sparse::createCmplxMatrix(rows, cols, capacity, sparse::Symmetry::General);
#else
    return sparse::createDblMatrix(rows, cols, capacity, sparse::Symmetry::General);
#endif
}
} // namespace SL_NS
