/*
 * Finds a unit vector x that a sparse m×n matrix, real or complex and given as triplets, nearly
 * annihilates, and returns the 2-norm of A x. Factorisation copies the triplets into a CHOLMOD
 * column matrix and factorises A E = Q R with SuiteSparseQR. It then scans R's diagonal against a
 * tolerance scaled by A's largest column. If some diagonal entry falls within the tolerance, the
 * first such column's exact dependency on the earlier ones gives the direction. Otherwise three
 * steps of inverse iteration on R* R approximate the smallest singular direction. The result is
 * normalised, scattered back through E into A's own column order, and checked against A itself.
 */
#include <sparse/WeakestDirection.h>

#include <SuiteSparseQR.hpp>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <type_traits>
#include <vector>

namespace sparse
{
namespace
{
// Overloads let solveRStar take conjugates for both element types; a real value is its own
// conjugate.
double conjugate(double v) { return v; }
std::complex<double> conjugate(const std::complex<double>& v) { return std::conj(v); }

// CHOLMOD's workspace for one factorisation, used on the calling thread.
struct Workspace
{
    // Started in the constructor and finished in the destructor, so copying is deleted: a copy
    // would finish the same common twice.
    cholmod_common common;
    Workspace()
    {
        cholmod_l_start(&common);
        // Zero turns CHOLMOD's own printing off; failures reach the caller only through the null
        // pointers and the negative rank checked below.
        common.print = 0;
    }
    Workspace(const Workspace&) = delete;
    Workspace& operator=(const Workspace&) = delete;
    ~Workspace() { cholmod_l_finish(&common); }
};

template <typename T>
class Factorisation
{
public:
    // Copies the triplets into CHOLMOD form, widening each int index to SuiteSparse_long,
    // compresses them into _pA, factorises and finds the live columns. Any failed step returns
    // early and leaves _ok false, so weakest then yields nullopt.
    Factorisation(int m, int n, const int* rows, const int* cols, const T* values, std::size_t count)
        : _n(n)
    {
        cholmod_common* c = &_w.common;
        // stype 0 marks the matrix unsymmetric; the element type picks real or complex storage.
        cholmod_triplet* pT = cholmod_l_allocate_triplet(std::size_t(m), std::size_t(n), count, 0,
                                                         std::is_same_v<T, double> ? CHOLMOD_REAL : CHOLMOD_COMPLEX, c);
        if (!pT)
            return;
        auto* ti = static_cast<SuiteSparse_long*>(pT->i);
        auto* tj = static_cast<SuiteSparse_long*>(pT->j);
        auto* tx = static_cast<T*>(pT->x);
        for (std::size_t k = 0; k < count; ++k)
        {
            ti[k] = rows[k];
            tj[k] = cols[k];
            tx[k] = values[k];
        }
        pT->nnz = count;
        _pA = cholmod_l_triplet_to_sparse(pT, count, c);
        cholmod_l_free_triplet(&pT, c);
        if (!_pA)
            return;
        // Without rank detection the fronts factorise several times faster
        // on large grids; a diagonal entry of R within the tolerance that
        // detection would use (SuiteSparseQR's default) marks the dead
        // column instead. METIS's order fills less than the default's there.
        const double tolerance = 20 * double(m + n) * DBL_EPSILON * largestColumnNorm();
        // R receives the triangular factor and _pE the column order of A E. For the tolerance
        // above, m = n = 100 with a largest column norm of 1 gives 20 · 200 · 2.2e-16 ≈ 8.9e-13;
        // doubling A doubles it.
        _rank = SuiteSparseQR<T>(SPQR_ORDERING_METIS, 0.0, 0, _pA, &_pR, &_pE, c);
        // A negative rank marks a failed factorisation; without R none of the solves can run.
        _ok = _rank >= 0 && _pR;
        if (_ok)
            findLiveColumns(tolerance);
    }
    Factorisation(const Factorisation&) = delete;
    Factorisation& operator=(const Factorisation&) = delete;
    ~Factorisation()
    {
        cholmod_common* c = &_w.common;
        cholmod_l_free_sparse(&_pA, c);
        cholmod_l_free_sparse(&_pR, c);
        if (_pE)
            cholmod_l_free(std::size_t(_n), sizeof(SuiteSparse_long), _pE, c);
    }

    // Fills x, which must hold n entries, with a unit vector in A's own column order and returns
    // ||A x||; on nullopt x is left untouched.
    std::optional<double> weakest(T* x) const
    {
        if (!_ok)
            return std::nullopt;
        // A dead column gives an exact dependency; with all n columns live, R11 is square with
        // every diagonal entry above the tolerance, so it can be inverted.
        std::vector<T> y = _live < _n ? deadDirection() : smallestSingularDirection();
        double norm = 0;
        for (const T& v : y)
            norm += std::norm(v);
        norm = std::sqrt(norm);
        // A zero, infinite or NaN vector cannot be scaled to unit length; the negated comparison
        // also catches NaN.
        if (!(norm > 0) || !std::isfinite(norm))
            return std::nullopt;
        for (int k = 0; k < _n; ++k)
            x[_pE ? _pE[k] : k] = y[std::size_t(k)] / norm;
        return residual(x);
    }

private:
    // The 2-norm of A's largest column: squared magnitudes are summed per column, and one square
    // root is taken at the end.
    double largestColumnNorm() const
    {
        const auto* p = static_cast<const SuiteSparse_long*>(_pA->p);
        const auto* a = static_cast<const T*>(_pA->x);
        double largest = 0;
        for (int j = 0; j < _n; ++j)
        {
            double sum = 0;
            for (SuiteSparse_long q = p[j]; q < p[j + 1]; ++q)
                sum += std::norm(a[q]);
            largest = std::max(largest, sum);
        }
        return std::sqrt(largest);
    }

    // The live columns (the first of A E up to one whose diagonal entry in R
    // is within the tolerance, or the factorisation's rank) make R11, upper
    // triangular with a diagonal above the tolerance; the first dead one
    // follows.
    void findLiveColumns(double tolerance)
    {
        const auto* p = static_cast<const SuiteSparse_long*>(_pR->p);
        const auto* i = static_cast<const SuiteSparse_long*>(_pR->i);
        const auto* r = static_cast<const T*>(_pR->x);
        for (_live = 0; _live < _rank; ++_live)
        {
            // A column with no stored diagonal entry keeps d at zero and so counts as dead.
            T d {};
            for (SuiteSparse_long q = p[_live]; q < p[_live + 1]; ++q)
                if (i[q] == _live)
                    d = r[q];
            // Negated so that a NaN diagonal also ends the live columns; _diagonal ends with
            // exactly _live entries, which the two solves divide by.
            if (!(std::abs(d) > tolerance))
                break;
            _diagonal.push_back(d);
        }
    }

    // z := R11^-1 z
    void solveR(std::vector<T>& z) const
    {
        const auto* p = static_cast<const SuiteSparse_long*>(_pR->p);
        const auto* i = static_cast<const SuiteSparse_long*>(_pR->i);
        const auto* r = static_cast<const T*>(_pR->x);
        // Column-oriented back substitution: once z[j] is final, column j's entries above the
        // diagonal are taken off the earlier rows. Entries on or below the diagonal are skipped,
        // and entries of z past _live stay untouched.
        for (SuiteSparse_long j = _live - 1; j >= 0; --j)
        {
            z[std::size_t(j)] /= _diagonal[std::size_t(j)];
            for (SuiteSparse_long q = p[j]; q < p[j + 1]; ++q)
                if (i[q] < j)
                    z[std::size_t(i[q])] -= r[q] * z[std::size_t(j)];
        }
    }

    // z := R11^-* z
    void solveRStar(std::vector<T>& z) const
    {
        const auto* p = static_cast<const SuiteSparse_long*>(_pR->p);
        const auto* i = static_cast<const SuiteSparse_long*>(_pR->i);
        const auto* r = static_cast<const T*>(_pR->x);
        for (SuiteSparse_long j = 0; j < _live; ++j)
        {
            // Row j of R11* is column j of R conjugated, so each step is a dot product with the
            // entries already solved above it.
            T sum = z[std::size_t(j)];
            for (SuiteSparse_long q = p[j]; q < p[j + 1]; ++q)
                if (i[q] < j)
                    sum -= conjugate(r[q]) * z[std::size_t(i[q])];
            z[std::size_t(j)] = sum / conjugate(_diagonal[std::size_t(j)]);
        }
    }

    // The first dead column d depends on the live ones: A E (-R11^-1 r, 1)
    // vanishes, r its entries in R.
    std::vector<T> deadDirection() const
    {
        const auto* p = static_cast<const SuiteSparse_long*>(_pR->p);
        const auto* i = static_cast<const SuiteSparse_long*>(_pR->i);
        const auto* r = static_cast<const T*>(_pR->x);
        // Entries past _live stay zero, so only the live columns and the first dead one take part.
        std::vector<T> y(static_cast<std::size_t>(_n), T {});
        for (SuiteSparse_long q = p[_live]; q < p[_live + 1]; ++q)
            if (i[q] < _live)
                y[std::size_t(i[q])] = r[q];
        solveR(y);
        for (SuiteSparse_long k = 0; k < _live; ++k)
            y[std::size_t(k)] = -y[std::size_t(k)];
        // With y = (-R11^-1 r, 1, 0, …), the first _live rows of R y cancel exactly, leaving only
        // the dead column's entries from its diagonal down.
        y[std::size_t(_live)] = T(1);
        return y;
    }

    // Inverse iteration on R* R = (A E)* (A E): each step divides the
    // components by the squares of their singular values, so a few steps
    // from a start with every component leave the smallest.
    std::vector<T> smallestSingularDirection() const
    {
        std::vector<T> y(static_cast<std::size_t>(_n));
        for (int k = 0; k < _n; ++k)
            y[std::size_t(k)] = T(1 + std::fmod(0.6180339887498949 * k, 1.0));
        // Each step scales a component by 1/s² for its singular value s. With s = 0.1 against a
        // next smallest of 1, three steps raise their ratio by 10^6.
        for (int step = 0; step < 3; ++step)
        {
            solveRStar(y);
            solveR(y);
            double largest = 0;
            for (const T& v : y)
                largest = std::max(largest, std::abs(v));
            if (!(largest > 0) || !std::isfinite(largest))
                break;
            // Rescaling by the largest magnitude after each step keeps repeated division by small
            // singular values from overflowing; only the direction is used.
            for (T& v : y)
                v /= largest;
        }
        return y;
    }

    // Computes A x column by column in A's original order, so the scattered x is checked against A
    // itself rather than R.
    double residual(const T* x) const
    {
        const auto* p = static_cast<const SuiteSparse_long*>(_pA->p);
        const auto* i = static_cast<const SuiteSparse_long*>(_pA->i);
        const auto* a = static_cast<const T*>(_pA->x);
        std::vector<T> ax(_pA->nrow, T {});
        for (int j = 0; j < _n; ++j)
            for (SuiteSparse_long q = p[j]; q < p[j + 1]; ++q)
                ax[std::size_t(i[q])] += a[q] * x[j];
        double sum = 0;
        for (const T& v : ax)
            sum += std::norm(v);
        return std::sqrt(sum);
    }

    Workspace _w;
    int _n;
    cholmod_sparse* _pA = nullptr;
    cholmod_sparse* _pR = nullptr;
    SuiteSparse_long* _pE = nullptr;
    // -1 until SuiteSparseQR returns; the rank it reports then bounds the live scan.
    SuiteSparse_long _rank = -1;
    // Columns of A E before the first dead one; it equals _n only when every column is live.
    SuiteSparse_long _live = 0;
    std::vector<T> _diagonal;
    bool _ok = false;
};

template <typename T>
std::optional<double> weakest(int m, int n, const int* rows, const int* cols, const T* values, std::size_t count, T* x)
{
    if (m <= 0 || n <= 0)
        return std::nullopt;
    // The factorisation lives only for this call, and its CHOLMOD memory is freed when it ends.
    return Factorisation<T>(m, n, rows, cols, values, count).weakest(x);
}
} // namespace

// Both overloads forward to the same template; the complex one factorises with complex storage and
// conjugates in the R* solve.
std::optional<double> weakestDirection(int m, int n, const int* rows, const int* cols, const double* values,
                                       std::size_t count, double* x)
{
    return weakest(m, n, rows, cols, values, count, x);
}

std::optional<double> weakestDirection(int m, int n, const int* rows, const int* cols,
                                       const std::complex<double>* values, std::size_t count, std::complex<double>* x)
{
    return weakest(m, n, rows, cols, values, count, x);
}
} // namespace sparse
