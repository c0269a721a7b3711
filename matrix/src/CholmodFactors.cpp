#include <algorithm>
#include <cmath>
#include <complex>
#include <sparse/priv/BorderedFactors.h>
#include <sparse/priv/CholmodFactors.h>
#include <sparse/priv/RankTolerance.h>
#include <sparse/priv/Values.h>

extern "C" int omp_get_max_active_levels() __attribute__((weak));
extern "C" void omp_set_max_active_levels(int) __attribute__((weak));

namespace sparse::priv
{
namespace
{
template <typename T>
constexpr int xtypeOf()
{
    return std::is_same_v<T, double> ? CHOLMOD_REAL : CHOLMOD_COMPLEX;
}

// CHOLMOD spreads its copying into large supernodes over OpenMP threads of
// its own; a solve starts none. A parallel region deeper than the calling
// thread's max-active-levels (a setting of that thread's own) runs on it
// alone: at 0, every region does, for the length of a call. The setting is
// the OpenMP runtime's that CHOLMOD brought into the process, if any
// (hence weak: without one there is nothing to hold). Only supernodal
// calls open regions, so a simplicial factor's calls leave it alone.
class OnTheCallingThread
{
public:
    explicit OnTheCallingThread(bool supernodal)
    {
        if (supernodal && omp_get_max_active_levels && omp_set_max_active_levels)
        {
            _levels = omp_get_max_active_levels();
            omp_set_max_active_levels(0);
        }
    }
    OnTheCallingThread(const OnTheCallingThread&) = delete;
    OnTheCallingThread& operator=(const OnTheCallingThread&) = delete;
    ~OnTheCallingThread()
    {
        if (_levels >= 0)
            omp_set_max_active_levels(_levels);
    }

private:
    int _levels = -1;
};

double imaginaryPart(double) { return 0.0; }
double imaginaryPart(const std::complex<double>& v) { return v.imag(); }

// The lower triangle of the compressed full pattern: CHOLMOD reads the
// entries on and below the diagonal and ignores the rest.
template <typename T>
cholmod_sparse lowerView(int n, CompressedPattern& csc, T* values)
{
    cholmod_sparse a {};
    a.nrow = a.ncol = size_t(n);
    a.nzmax = size_t(csc.nonZeros());
    a.p = csc.starts();
    a.i = csc.indices();
    a.x = values;
    a.stype = -1;
    a.itype = CHOLMOD_INT;
    a.xtype = values ? xtypeOf<T>() : CHOLMOD_PATTERN;
    a.dtype = CHOLMOD_DOUBLE;
    a.sorted = 1;
    a.packed = 1;
    return a;
}
} // namespace

template <typename T>
CholmodFactors<T>::CholmodFactors(Symmetry symmetry, SolverType type, Pivoting pivoting, Ordering ordering)
    : _isIndefinite(symmetry != Symmetry::SymmetricPositiveDefinite)
    , _lu(Symmetry::General, type, pivoting, ordering, true)
{
    cholmod_start(&_common);
    _common.print = 0;
    // Supernodes pay where the factor is dense (CHOLMOD's rule: many flops
    // per entry of L); they give L L* only, which the indefinite kind has not.
    _common.supernodal = _isIndefinite ? CHOLMOD_SIMPLICIAL : CHOLMOD_AUTO;
    // A simplicial L D L* for both kinds: the test reads every pivot, a
    // negative one too.
    _common.final_ll = 0;
    _common.nmethods = 1;
}

template <typename T>
CholmodFactors<T>::~CholmodFactors()
{
    clear();
    cholmod_finish(&_common);
}

template <typename T>
void CholmodFactors<T>::clear()
{
    cholmod_free_factor(&_pL, &_common);
    cholmod_free_dense(&_pSolveWork, &_common);
    _pBordered.reset();
    _lu.clear();
    _isLUAnalysed = false;
    _usesLU = false;
}

template <typename T>
bool CholmodFactors<T>::analyse(int n, CompressedPattern& csc)
{
    clear();
    _n = n;
    ++_stats.analyses;
    findTransposes(csc);
    if (!order(csc))
        return false;
    _tolerance = rankTolerance(n);
    if (_isIndefinite && takeBordered(csc))
        return true;
    gatherPermutedUpper(csc);
    _pivots.assign(size_t(n), 0.0);
    _negative.assign(size_t(n), 0.0);
    // The matrix comes permuted: CHOLMOD keeps its natural order.
    cholmod_sparse a = permutedUpper(false);
    _common.method[0].ordering = CHOLMOD_NATURAL;
    _common.postorder = 0;
    _pL = cholmod_analyze(&a, &_common);
    _factorEntries = _common.lnz;
    _permuted.resize(size_t(n));
    if (_pL && _pL->is_super)
    {
        const size_t rows = std::max<size_t>(_pL->maxesize, 1);
        _pSolveWork = cholmod_allocate_dense(rows, 1, rows, xtypeOf<T>(), &_common);
        return _pSolveWork != nullptr;
    }
    return _pL != nullptr;
}

// After the order: CHOLMOD's figures are those of the bordered factor.
template <typename T>
bool CholmodFactors<T>::takeBordered(CompressedPattern& csc)
{
    const int multipliers = int(std::count(_diagonalOf.begin(), _diagonalOf.end(), -1));
    if (!BorderedFactors<T>::pays(_common.fl, _common.lnz, multipliers, _common.supernodal_switch))
        return false;
    _pBordered = std::make_unique<BorderedFactors<T>>();
    _pBordered->relaxRankTest(_relaxed);
    if (!_pBordered->analyse(_n, csc, _diagonalOf, _common.lnz))
        _pBordered.reset();
    return _pBordered != nullptr;
}

template <typename T>
void CholmodFactors<T>::relaxRankTest(bool relaxed)
{
    _relaxed = relaxed;
    _lu.relaxRankTest(relaxed);
    if (_pBordered)
        _pBordered->relaxRankTest(relaxed);
}

template <typename T>
bool CholmodFactors<T>::order(CompressedPattern& csc)
{
    cholmod_sparse a = lowerView<T>(_n, csc, nullptr);
    _common.postorder = 1;
    cholmod_factor* pOrder = nullptr;
    if (_isIndefinite)
    {
        std::vector<int> minimumDegree(static_cast<size_t>(_n));
        if (!cholmod_amd(&a, nullptr, 0, minimumDegree.data(), &_common))
            return false;
        orderSaddlePoint(csc, minimumDegree.data());
        _common.method[0].ordering = CHOLMOD_GIVEN;
        pOrder = cholmod_analyze_p(&a, _perm.data(), nullptr, 0, &_common);
    }
    else
    {
        _common.method[0].ordering = CHOLMOD_AMD;
        pOrder = cholmod_analyze(&a, &_common);
    }
    if (!pOrder)
        return false;
    const int* perm = static_cast<const int*>(pOrder->Perm);
    _perm.assign(perm, perm + _n);
    cholmod_free_factor(&pOrder, &_common);
    return true;
}

// The upper triangle of P A P*: its entry (i, j), i <= j, is A(perm[i],
// perm[j]), taken from that very place of the full pattern.
template <typename T>
void CholmodFactors<T>::gatherPermutedUpper(CompressedPattern& csc)
{
    const int* starts = csc.starts();
    const int* rows = csc.indices();
    std::vector<int> newPlace(static_cast<size_t>(_n));
    for (int k = 0; k < _n; ++k)
        newPlace[size_t(_perm[size_t(k)])] = k;
    _upperStarts.assign(size_t(_n) + 1, 0);
    for (int c = 0; c < _n; ++c)
        for (int p = starts[c]; p < starts[c + 1]; ++p)
            if (newPlace[size_t(rows[p])] <= newPlace[size_t(c)])
                ++_upperStarts[size_t(newPlace[size_t(c)]) + 1];
    for (int j = 0; j < _n; ++j)
        _upperStarts[size_t(j) + 1] += _upperStarts[size_t(j)];
    const size_t nUpper = size_t(_upperStarts[size_t(_n)]);
    _upperRows.resize(nUpper);
    _gather.resize(nUpper);
    _upperValues.resize(nUpper);
    std::vector<std::pair<int, int>> column; // (new row, place in the full pattern)
    for (int j = 0; j < _n; ++j)
    {
        const int c = _perm[size_t(j)];
        column.clear();
        for (int p = starts[c]; p < starts[c + 1]; ++p)
            if (newPlace[size_t(rows[p])] <= j)
                column.emplace_back(newPlace[size_t(rows[p])], p);
        std::sort(column.begin(), column.end());
        for (size_t k = 0; k < column.size(); ++k)
        {
            const size_t q = size_t(_upperStarts[size_t(j)]) + k;
            _upperRows[q] = column[k].first;
            _gather[q] = column[k].second;
        }
    }
}

template <typename T>
cholmod_sparse CholmodFactors<T>::permutedUpper(bool withValues)
{
    cholmod_sparse a {};
    a.nrow = a.ncol = size_t(_n);
    a.nzmax = _upperRows.size();
    a.p = _upperStarts.data();
    a.i = _upperRows.data();
    a.x = withValues ? _upperValues.data() : nullptr;
    a.stype = 1;
    a.itype = CHOLMOD_INT;
    a.xtype = withValues ? xtypeOf<T>() : CHOLMOD_PATTERN;
    a.dtype = CHOLMOD_DOUBLE;
    a.sorted = 1;
    a.packed = 1;
    return a;
}

// Every place above the diagonal with the place of its mirror below, and
// the places of either side whose mirror is absent.
template <typename T>
void CholmodFactors<T>::findTransposes(CompressedPattern& csc)
{
    _upper.clear();
    _lower.clear();
    _unpaired.clear();
    _diagonal.clear();
    _diagonalOf.assign(size_t(_n), -1);
    const int* starts = csc.starts();
    const int* rows = csc.indices();
    std::vector<int> next(starts, starts + _n); // next unmatched place of each column
    for (int j = 0; j < _n; ++j)
        for (int p = starts[j]; p < starts[j + 1]; ++p)
        {
            const int i = rows[p];
            if (i == j)
            {
                _diagonal.push_back(p);
                _diagonalOf[size_t(j)] = p;
            }
            if (i >= j)
                continue;
            // Columns are visited in order, so the rows of column i meet
            // the mirrors (j, i) in ascending j: a merge, no search.
            int& q = next[size_t(i)];
            while (q < starts[i + 1] && rows[q] < j)
            {
                if (rows[q] > i)
                    _unpaired.push_back(q);
                ++q;
            }
            if (q < starts[i + 1] && rows[q] == j)
            {
                _upper.push_back(p);
                _lower.push_back(q++);
            }
            else
                _unpaired.push_back(p);
        }
    for (int i = 0; i < _n; ++i)
        for (int q = next[size_t(i)]; q < starts[i + 1]; ++q)
            if (rows[q] > i)
                _unpaired.push_back(q);
}

// A minimum degree order in which each node without a diagonal entry is
// moved to just after the last of its neighbours. Every leading block of
// the permuted matrix is then [G C*; C 0] with G a leading block of the
// positive definite part and C constraint rows whole within it, which is
// regular when those rows are independent: L D L* exists without pivoting.
template <typename T>
void CholmodFactors<T>::orderSaddlePoint(CompressedPattern& csc, const int* minimumDegree)
{
    const int* starts = csc.starts();
    const int* rows = csc.indices();
    std::vector<char> isMultiplier(size_t(_n), 1);
    for (int p : _diagonal)
        isMultiplier[size_t(rows[p])] = 0;
    std::vector<int> waiting(size_t(_n), 0); // neighbours of a multiplier not yet placed
    for (int j = 0; j < _n; ++j)
        if (isMultiplier[size_t(j)])
            for (int p = starts[j]; p < starts[j + 1]; ++p)
                waiting[size_t(j)] += !isMultiplier[size_t(rows[p])];
    std::vector<char> placed(size_t(_n), 0);
    _perm.clear();
    const auto place = [&](int v) {
        placed[size_t(v)] = 1;
        _perm.push_back(v);
    };
    for (int k = 0; k < _n; ++k)
    {
        const int v = minimumDegree[k];
        if (isMultiplier[size_t(v)])
            continue;
        place(v);
        for (int p = starts[v]; p < starts[v + 1]; ++p)
        {
            const int u = rows[p];
            if (isMultiplier[size_t(u)] && !placed[size_t(u)] && --waiting[size_t(u)] == 0)
                place(u);
        }
    }
    for (int v = 0; v < _n; ++v)
        if (!placed[size_t(v)])
            place(v);
}

template <typename T>
bool CholmodFactors<T>::isHermitian(const T* values) const
{
    bool hermitian = true;
    for (size_t k = 0; k < _upper.size(); ++k)
        hermitian &= values[_upper[k]] == conjugate(values[_lower[k]]);
    for (int p : _unpaired)
        hermitian &= values[p] == T();
    for (int p : _diagonal)
        hermitian &= imaginaryPart(values[p]) == 0.0;
    return hermitian;
}

template <typename T>
bool CholmodFactors<T>::factorise(CompressedPattern& csc, T* values)
{
    _usesLU = false;
    _singularColumn = -1;
    if (isHermitian(values))
        switch (factoriseCholesky(values))
        {
        case Pivots::Regular:
            ++_stats.factorisations;
            _stats.supernodal += _pBordered || _pL->is_super ? 1 : 0;
            _stats.bordered += _pBordered ? 1 : 0;
            return true;
        case Pivots::Singular: return false;
        case Pivots::Stopped:
            if (!_fallsBackToLU)
                return false;
            break;
        case Pivots::Unusable: break;
        }
    _singularColumn = -1;
    return factoriseLU(csc, values);
}

template <typename T>
Pivots CholmodFactors<T>::factoriseCholesky(T* values)
{
    if (_pBordered)
        return factoriseBordered(values);
    if (!_pL)
        return Pivots::Unusable;
    for (size_t q = 0; q < _gather.size(); ++q)
        _upperValues[q] = values[_gather[q]];
    cholmod_sparse a = permutedUpper(true);
    const OnTheCallingThread oneThread(_pL->is_super);
    // A pivot of exactly 0 (L D L*), or one not positive (L L*), stops the
    // factors at L->minor: the test meets it there.
    if (!cholmod_factorize(&a, _pL, &_common) || (_common.status != CHOLMOD_OK && _common.status != CHOLMOD_NOT_POSDEF))
        return Pivots::Unusable;
    readPivots(values);
    return testPivots(values);
}

template <typename T>
Pivots CholmodFactors<T>::factoriseBordered(T* values)
{
    const Pivots pivots = _pBordered->factorise(values, _relaxed ? relaxedRankTolerance : _tolerance);
    _singularColumn = _pBordered->singularColumn();
    _smallestPivot = _pBordered->smallestPivot();
    return pivots;
}

// The pivots up to the one that stopped the factors, if any: D of L D L*,
// the squares of L's diagonal of a supernodal L L*. The latter stops at
// the first pivot that is not positive, which it does not keep.
template <typename T>
void CholmodFactors<T>::readPivots(const T* values)
{
    const T* l = static_cast<const T*>(_pL->x);
    const int minor = int(_pL->minor);
    if (!_pL->is_super)
    {
        const int* starts = static_cast<const int*>(_pL->p);
        for (int k = 0; k < std::min(minor + 1, _n); ++k)
            _pivots[size_t(k)] = std::real(l[starts[k]]);
        return;
    }
    const int* super = static_cast<const int*>(_pL->super);
    const int* pi = static_cast<const int*>(_pL->pi);
    const int* px = static_cast<const int*>(_pL->px);
    for (size_t s = 0; s < _pL->nsuper; ++s)
    {
        const int rows = pi[s + 1] - pi[s];
        for (int k = super[s]; k < std::min(super[s + 1], minor); ++k)
            _pivots[size_t(k)] = std::norm(l[px[s] + (k - super[s]) * (rows + 1)]);
    }
    if (minor < _n)
        _pivots[size_t(minor)] = failedPivot(values, minor);
}

// a_mm less |L_mj|^2 over the columns j < m, which are valid when the
// factors stopped at m: one pass over the supernodes up to m, on the
// failure's road only.
template <typename T>
double CholmodFactors<T>::failedPivot(const T* values, int m) const
{
    const int* super = static_cast<const int*>(_pL->super);
    const int* pi = static_cast<const int*>(_pL->pi);
    const int* px = static_cast<const int*>(_pL->px);
    const int* rowsOf = static_cast<const int*>(_pL->s);
    const T* l = static_cast<const T*>(_pL->x);
    const int place = _diagonalOf[size_t(_perm[size_t(m)])];
    double d = place >= 0 ? std::real(values[place]) : 0.0;
    for (size_t s = 0; s < _pL->nsuper && super[s] < m; ++s)
    {
        const int* first = rowsOf + pi[s];
        const int* last = rowsOf + pi[s + 1];
        const int* row = std::lower_bound(first, last, m);
        if (row == last || *row != m)
            continue;
        const int rows = int(last - first);
        for (int k = super[s]; k < std::min(super[s + 1], m); ++k)
            d -= std::norm(l[px[s] + (k - super[s]) * rows + int(row - first)]);
    }
    return d;
}

// Pivot d_k is made of A_kk less the terms |L_kj|^2 d_j (j < k); rounding
// leaves it at a tolerance of their size s_k = |A_kk| + sum |L_kj|^2 |d_j|,
// which, with N_k the part of the sum over negative d_j, is
// |A_kk| + |A_kk - d_k + N_k| + N_k: one pass over the few columns of
// negative pivots (the multipliers). The positive definite kind has none
// before its first negative pivot, which ends the test.
template <typename T>
Pivots CholmodFactors<T>::testPivots(const T* values)
{
    const int end = _pL->minor < _pL->n ? int(_pL->minor) + 1 : _n;
    const double tolerance = _relaxed ? relaxedRankTolerance : _tolerance;
    if (_isIndefinite) // always simplicial
    {
        const int* starts = static_cast<const int*>(_pL->p);
        const int* counts = static_cast<const int*>(_pL->nz);
        const int* rows = static_cast<const int*>(_pL->i);
        const T* l = static_cast<const T*>(_pL->x);
        std::fill(_negative.begin(), _negative.end(), 0.0);
        for (int j = 0; j < end; ++j)
        {
            const double d = _pivots[size_t(j)];
            if (d < 0)
                for (int p = starts[j] + 1; p < starts[j] + counts[j]; ++p)
                    _negative[size_t(rows[p])] -= std::norm(l[p]) * d;
        }
    }
    _smallestPivot = 1;
    for (int k = 0; k < end; ++k)
    {
        const double d = _pivots[size_t(k)];
        const int place = _diagonalOf[size_t(_perm[size_t(k)])];
        const double a = place >= 0 ? std::real(values[place]) : 0.0;
        const double negative = _negative[size_t(k)];
        const double scale = std::abs(a) + std::abs(a - d + negative) + negative;
        // A zero diagonal that no elimination has reached (a multiplier
        // whose corner entry holds 0, ordered before its neighbours) is the
        // order's doing, not a small pivot: the LU takes such a fill.
        if (!std::isfinite(d) || !std::isfinite(scale) || (_isIndefinite && scale == 0))
            return Pivots::Unusable;
        const bool small = !(std::abs(d) > tolerance * scale);
        if (small || (d < 0 && !_isIndefinite)) // the second: not positive definite
        {
            _singularColumn = _perm[size_t(k)];
            return small && !_isIndefinite ? Pivots::Singular : Pivots::Stopped;
        }
        _smallestPivot = std::min(_smallestPivot, std::abs(d) / scale);
    }
    return Pivots::Regular;
}

template <typename T>
bool CholmodFactors<T>::factoriseLU(CompressedPattern& csc, T* values)
{
    ++_stats.fallbacks;
    if (!_isLUAnalysed)
    {
        if (!_lu.analyse(_n, csc))
            return false;
        _isLUAnalysed = true;
    }
    _usesLU = _lu.factorise(csc, scaleSymmetrically(csc, values));
    if (!_usesLU)
        _singularColumn = _lu.singularColumn();
    return _usesLU;
}

// S A S with s_i = |a_ii|^-1/2, and for a node without a diagonal (a
// multiplier) the inverse of its row's largest entry after the others are
// scaled. The LU scales rows only, where the units of the unknowns scale a
// symmetric system's rows and columns alike: scaled so, its pivots and
// their test no longer see those units.
template <typename T>
T* CholmodFactors<T>::scaleSymmetrically(CompressedPattern& csc, const T* values)
{
    const int* starts = csc.starts();
    const int* rows = csc.indices();
    _luScale.assign(size_t(_n), 0.0);
    for (int j = 0; j < _n; ++j)
    {
        const int place = _diagonalOf[size_t(j)];
        const double a = place >= 0 ? std::abs(values[place]) : 0.0;
        if (a > 0 && std::isfinite(a))
            _luScale[size_t(j)] = 1 / std::sqrt(a);
    }
    for (int j = 0; j < _n; ++j)
    {
        if (_luScale[size_t(j)] > 0)
            continue;
        double largest = 0;
        for (int p = starts[j]; p < starts[j + 1]; ++p)
            largest = std::max(largest, std::abs(values[p]) * _luScale[size_t(rows[p])]);
        _luScale[size_t(j)] = largest > 0 && std::isfinite(largest) ? 1 / largest : 1.0;
    }
    _luValues.resize(size_t(csc.nonZeros()));
    for (int j = 0; j < _n; ++j)
        for (int p = starts[j]; p < starts[j + 1]; ++p)
            _luValues[size_t(p)] = values[p] * (_luScale[size_t(rows[p])] * _luScale[size_t(j)]);
    return _luValues.data();
}

// The two triangular solves on L, in the permuted order: CHOLMOD's own on
// a supernodal factor, else here on the simplicial one as CHOLMOD keeps it
// (by columns, the diagonal place first; for L D L* the diagonal place
// holds D and L's own diagonal is 1).
template <typename T>
bool CholmodFactors<T>::solve(T* x)
{
    if (_usesLU)
    {
        // A^-1 = S (S A S)^-1 S
        for (int i = 0; i < _n; ++i)
            x[i] *= _luScale[size_t(i)];
        if (!_lu.solve(x))
            return false;
        for (int i = 0; i < _n; ++i)
            x[i] *= _luScale[size_t(i)];
        return true;
    }
    if (_pBordered)
        return _pBordered->solve(x);
    T* y = _permuted.data();
    for (int k = 0; k < _n; ++k)
        y[k] = x[_perm[size_t(k)]];
    if (_pL->is_super)
    {
        if (!solveSupernodal(y))
            return false;
    }
    else
        solveSimplicial(y);
    for (int k = 0; k < _n; ++k)
        x[_perm[size_t(k)]] = y[k];
    return true;
}

template <typename T>
bool CholmodFactors<T>::solveSupernodal(T* y)
{
    cholmod_dense b {};
    b.nrow = b.nzmax = b.d = size_t(_n);
    b.ncol = 1;
    b.x = y;
    b.xtype = xtypeOf<T>();
    b.dtype = CHOLMOD_DOUBLE;
    const OnTheCallingThread oneThread(true);
    return cholmod_super_lsolve(_pL, &b, _pSolveWork, &_common) &&
           cholmod_super_ltsolve(_pL, &b, _pSolveWork, &_common);
}

template <typename T>
void CholmodFactors<T>::solveSimplicial(T* y)
{
    const int* starts = static_cast<const int*>(_pL->p);
    const int* counts = static_cast<const int*>(_pL->nz);
    const int* rows = static_cast<const int*>(_pL->i);
    const T* l = static_cast<const T*>(_pL->x);
    const bool isLL = _pL->is_ll;
    for (int j = 0; j < _n; ++j)
    {
        const int first = starts[j];
        if (isLL)
            y[j] /= l[first];
        for (int p = first + 1; p < first + counts[j]; ++p)
            y[rows[p]] -= l[p] * y[j];
        if (!isLL)
            y[j] /= l[first];
    }
    for (int j = _n - 1; j >= 0; --j)
    {
        const int first = starts[j];
        T sum = y[j];
        for (int p = first + 1; p < first + counts[j]; ++p)
            sum -= conjugate(l[p]) * y[rows[p]];
        y[j] = isLL ? sum / l[first] : sum;
    }
}

template class CholmodFactors<double>;
template class CholmodFactors<std::complex<double>>;
} // namespace sparse::priv
