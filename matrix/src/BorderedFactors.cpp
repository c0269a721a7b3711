/*
 * Solves a saddle-point system [G B; B* 0], whose multipliers are the nodes without a diagonal
 * entry, through the positive definite K = G + B W B* and the small dense complement S = B* K^-1
 * B. analyse splits the nodes into K's unknowns and the multipliers, collects B, builds K's
 * pattern with maps from the system's places, and has K's factors analysed; it returns false when
 * the bordered form does not pay. factorise fills K from the values, factorises it, forms K^-1 B
 * column by column and then S, and factorises S by L D L*. solve reuses K^-1 B, S and the weights
 * W of that fill for every right-hand side.
 */
#include <algorithm>
#include <cmath>
#include <complex>
#include <sparse/priv/BorderedFactors.h>
#include <sparse/priv/Values.h>

namespace sparse::priv
{
template <typename T>
BorderedFactors<T>::BorderedFactors()
    : _k(Symmetry::SymmetricPositiveDefinite, SolverType::LU, Pivoting::Relaxed, Ordering::AMD)
{
    _k.fallBackToLU(false);
}

// A solve with K costs four flops per entry of its factor, so one per
// constraint stays within the factorisation's own flops while there are
// fewer constraints than a quarter of the flops per entry.
template <typename T>
bool BorderedFactors<T>::pays(double flops, double entries, int multipliers, double supernodal)
{
    // Example: 1e9 flops over 1e6 factor entries pays for up to 250 constraints (4 x 250 x 1e6 =
    // 1e9); the middle test also asks for at least supernodal flops per entry.
    return multipliers > 0 && flops >= supernodal * entries && 4.0 * multipliers * entries <= flops;
}

template <typename T>
bool BorderedFactors<T>::analyse(int n, CompressedPattern& csc, const std::vector<int>& diagonalOf, double entries)
{
    if (!findBorder(n, csc, diagonalOf))
        return false;
    // Each constraint adds the products of its entries to K.
    double products = 0;
    for (size_t c = 0; c < _multiplier.size(); ++c)
    {
        // A constraint with s entries adds s^2 products to K; when all of them together outnumber
        // the factor's entries, K is refused.
        const double size = _borderStarts[c + 1] - _borderStarts[c];
        products += size * size;
    }
    if (products > entries)
        return false;
    buildPatternOfK(csc);
    const int unknowns = int(_node.size());
    const int constraints = int(_multiplier.size());
    // K's factor, and K^-1 B beside it, in about the room of the bordered one.
    if (!_k.analyse(unknowns, _patternOfK) || !_k.isSupernodal() || _k.factorEntries() > 2 * entries ||
        double(unknowns) * constraints > _k.factorEntries())
        return false;
    // Sized once here, so factorise and solve only write into them; K^-1 B and S are dense and
    // stored by columns.
    _border.resize(_borderRows.size());
    _weight.resize(size_t(constraints));
    _valuesOfK.resize(size_t(_patternOfK.nonZeros()));
    _kInverseB.resize(size_t(unknowns) * size_t(constraints));
    _complement.resize(size_t(constraints) * size_t(constraints));
    _unknowns.resize(size_t(unknowns));
    _multipliers.resize(size_t(constraints));
    return true;
}

// The multipliers and the other nodes, K's unknowns, in their order; B
// from the multipliers' columns. Two multipliers that meet make no
// bordered system, nor do multipliers alone.
template <typename T>
bool BorderedFactors<T>::findBorder(int n, CompressedPattern& csc, const std::vector<int>& diagonalOf)
{
    const int* starts = csc.starts();
    const int* rows = csc.indices();
    _node.clear();
    _multiplier.clear();
    _diagonal.clear();
    // _unknownOf gives each node its index in K, or -1 for a multiplier; K's unknowns keep the
    // system's order.
    _unknownOf.assign(size_t(n), -1);
    for (int j = 0; j < n; ++j)
        if (diagonalOf[size_t(j)] < 0)
            _multiplier.push_back(j);
        else
        {
            _unknownOf[size_t(j)] = int(_node.size());
            _node.push_back(j);
            _diagonal.push_back(diagonalOf[size_t(j)]);
        }
    _borderStarts.assign(1, 0);
    _borderRows.clear();
    _borderPlaces.clear();
    for (const int j : _multiplier)
    {
        for (int p = starts[j]; p < starts[j + 1]; ++p)
        {
            // A row without a diagonal in a multiplier's column means two multipliers meet.
            if (diagonalOf[size_t(rows[p])] < 0)
                return false;
            _borderRows.push_back(_unknownOf[size_t(rows[p])]);
            _borderPlaces.push_back(p);
        }
        _borderStarts.push_back(int(_borderRows.size()));
    }
    // With multipliers only there is no K to factorise.
    return !_node.empty();
}

// G's places, and the products B_ac conj(B_bc) of each constraint c at
// (a, b), as pairs (column, row) of K's full pattern.
template <typename T>
void BorderedFactors<T>::buildPatternOfK(CompressedPattern& csc)
{
    const int* starts = csc.starts();
    const int* rows = csc.indices();
    std::vector<int> columns;
    std::vector<int> rowsOfK;
    _fromG.clear();
    // Only G's entries between unknowns; those joining an unknown to a multiplier are B's.
    for (size_t k = 0; k < _node.size(); ++k)
        for (int p = starts[_node[k]]; p < starts[_node[k] + 1]; ++p)
            if (_unknownOf[size_t(rows[p])] >= 0)
            {
                columns.push_back(int(k));
                rowsOfK.push_back(_unknownOf[size_t(rows[p])]);
                _fromG.push_back(p);
            }
    for (size_t c = 0; c < _multiplier.size(); ++c)
        for (int a = _borderStarts[c]; a < _borderStarts[c + 1]; ++a)
            for (int b = _borderStarts[c]; b < _borderStarts[c + 1]; ++b)
            {
                columns.push_back(_borderRows[size_t(b)]);
                rowsOfK.push_back(_borderRows[size_t(a)]);
            }
    const int unknowns = int(_node.size());
    // Pairs that meet share one place of K; places() gives each pair's place in input order, so
    // the first _fromG.size() are G's and the rest are the products, in the c, a, b order that
    // fillK walks again.
    _patternOfK.build(unknowns, unknowns, columns.data(), rowsOfK.data(), columns.size());
    const int* places = _patternOfK.places();
    _toK.assign(places, places + _fromG.size());
    _productTo.assign(places + _fromG.size(), places + columns.size());
}

template <typename T>
void BorderedFactors<T>::fillK(const T* values)
{
    for (size_t c = 0; c < _multiplier.size(); ++c)
    {
        double inUnitsOfG = 0;
        double size = 0;
        for (int p = _borderStarts[c]; p < _borderStarts[c + 1]; ++p)
        {
            const T b = values[_borderPlaces[size_t(p)]];
            // _diagonal is indexed by K's unknown and holds the place of its G_jj.
            const double g = std::real(values[_diagonal[size_t(_borderRows[size_t(p)])]]);
            _border[size_t(p)] = b;
            size += std::norm(b);
            inUnitsOfG += g > 0 ? std::norm(b) / g : 0.0;
        }
        // An unknown that only constraints reach has no G_jj to weigh by.
        _weight[c] = inUnitsOfG > 0 ? 1 / inUnitsOfG : size > 0 ? 1 / size : 1.0;
    }
    // Zeroed first, since several pairs add into one place.
    std::fill(_valuesOfK.begin(), _valuesOfK.end(), T());
    for (size_t q = 0; q < _fromG.size(); ++q)
        _valuesOfK[size_t(_toK[q])] = values[_fromG[q]];
    size_t q = 0;
    for (size_t c = 0; c < _multiplier.size(); ++c)
        for (int a = _borderStarts[c]; a < _borderStarts[c + 1]; ++a)
        {
            const T weighted = _border[size_t(a)] * _weight[c];
            for (int b = _borderStarts[c]; b < _borderStarts[c + 1]; ++b)
                _valuesOfK[size_t(_productTo[q++])] += weighted * conjugate(_border[size_t(b)]);
        }
}

// A singular K or S leaves a pivot that another order may avoid, as the
// indefinite kind's own factors do: the caller decides what follows.
template <typename T>
Pivots BorderedFactors<T>::factorise(const T* values, double tolerance)
{
    _singularColumn = -1;
    fillK(values);
    const Pivots pivots = _k.factoriseCholesky(_valuesOfK.data());
    if (pivots != Pivots::Regular)
    {
        const int column = _k.singularColumn();
        // K's column is mapped back to the system's node; a Singular K is passed on as Stopped.
        _singularColumn = column >= 0 ? _node[size_t(column)] : -1;
        return pivots == Pivots::Unusable ? Pivots::Unusable : Pivots::Stopped;
    }
    const size_t unknowns = _node.size();
    const size_t constraints = _multiplier.size();
    std::fill(_kInverseB.begin(), _kInverseB.end(), T());
    for (size_t c = 0; c < constraints; ++c)
    {
        // Column c of K^-1 B: B's column scattered into a dense vector, then solved in place.
        T* column = _kInverseB.data() + c * unknowns;
        for (int p = _borderStarts[c]; p < _borderStarts[c + 1]; ++p)
            column[_borderRows[size_t(p)]] = _border[size_t(p)];
        if (!_k.solve(column))
            return Pivots::Unusable;
    }
    // S(a, b) is stored at b * m + a; factoriseComplement reads only its lower triangle.
    for (size_t b = 0; b < constraints; ++b)
        for (size_t a = 0; a < constraints; ++a)
        {
            T s = T();
            for (int p = _borderStarts[a]; p < _borderStarts[a + 1]; ++p)
                s += conjugate(_border[size_t(p)]) * _kInverseB[b * unknowns + size_t(_borderRows[size_t(p)])];
            _complement[b * constraints + a] = s;
        }
    return factoriseComplement(tolerance);
}

// S = L D L* in place, without pivoting: S is positive definite when the
// constraints are independent. Each pivot is tested as the simplicial
// factors test theirs, on the scale |S_kk| + |S_kk - d_k|.
template <typename T>
Pivots BorderedFactors<T>::factoriseComplement(double tolerance)
{
    const size_t m = _multiplier.size();
    T* s = _complement.data();
    const auto l = [&](size_t row, size_t column) -> T& { return s[column * m + row]; };
    // One smallest relative pivot covers K's and S's together.
    _smallestPivot = _k.smallestPivot();
    for (size_t k = 0; k < m; ++k)
    {
        const double a = std::real(l(k, k));
        double d = a;
        for (size_t j = 0; j < k; ++j)
            d -= std::norm(l(k, j)) * std::real(l(j, j));
        // Every accepted d_j is positive, so a - d is the sum of the terms subtracted and the
        // scale is |a| plus their size. Example: a = 2 with d = 1e-17 gives a scale of about 4,
        // far above d / tolerance.
        const double scale = std::abs(a) + std::abs(a - d);
        if (!std::isfinite(d) || !std::isfinite(scale) || scale == 0)
            return Pivots::Unusable;
        // A d at or below tolerance times scale, a negative one too, means dependent constraints;
        // that multiplier is named the singular column.
        if (!(d > tolerance * scale))
        {
            _singularColumn = _multiplier[k];
            return Pivots::Stopped;
        }
        _smallestPivot = std::min(_smallestPivot, d / scale);
        l(k, k) = d;
        for (size_t i = k + 1; i < m; ++i)
        {
            T v = l(i, k);
            for (size_t j = 0; j < k; ++j)
                v -= l(i, j) * std::real(l(j, j)) * conjugate(l(k, j));
            // L's entries overwrite S's lower triangle in place, with D on its diagonal.
            l(i, k) = v / d;
        }
    }
    return Pivots::Regular;
}

template <typename T>
void BorderedFactors<T>::solveComplement(T* x) const
{
    const size_t m = _multiplier.size();
    const T* s = _complement.data();
    const auto l = [&](size_t row, size_t column) { return s[column * m + row]; };
    // L D L* z = w: the unit lower L, then D, then L*.
    for (size_t k = 0; k < m; ++k)
        for (size_t j = 0; j < k; ++j)
            x[k] -= l(k, j) * x[j];
    for (size_t k = 0; k < m; ++k)
        x[k] /= std::real(l(k, k));
    for (size_t k = m; k-- > 0;)
        for (size_t i = k + 1; i < m; ++i)
            x[k] -= conjugate(l(i, k)) * x[i];
}

template <typename T>
bool BorderedFactors<T>::solve(T* x)
{
    const size_t unknowns = _node.size();
    const size_t constraints = _multiplier.size();
    // K's right side is f + B W r, each multiplier's right side r weighed into its constraint's
    // unknowns.
    for (size_t k = 0; k < unknowns; ++k)
        _unknowns[k] = x[_node[k]];
    for (size_t c = 0; c < constraints; ++c)
    {
        const T right = x[_multiplier[c]];
        _multipliers[c] = right;
        for (int p = _borderStarts[c]; p < _borderStarts[c + 1]; ++p)
            _unknowns[size_t(_borderRows[size_t(p)])] += _border[size_t(p)] * (_weight[c] * right);
    }
    // y = K^-1 (f + B W r).
    if (!_k.solve(_unknowns.data()))
        return false;
    for (size_t c = 0; c < constraints; ++c)
    {
        // w = B* y - r, what the constraints miss at y.
        T w = -_multipliers[c];
        for (int p = _borderStarts[c]; p < _borderStarts[c + 1]; ++p)
            w += conjugate(_border[size_t(p)]) * _unknowns[size_t(_borderRows[size_t(p)])];
        _multipliers[c] = w;
    }
    // z = S^-1 w gives the multipliers' values.
    solveComplement(_multipliers.data());
    for (size_t c = 0; c < constraints; ++c)
    {
        // u = y - K^-1 B z: then B* u = r, so B W B* u = B W r cancels and G u + B z = f.
        const T* column = _kInverseB.data() + c * unknowns;
        for (size_t k = 0; k < unknowns; ++k)
            _unknowns[k] -= column[k] * _multipliers[c];
    }
    for (size_t k = 0; k < unknowns; ++k)
        x[_node[k]] = _unknowns[k];
    for (size_t c = 0; c < constraints; ++c)
        x[_multiplier[c]] = _multipliers[c];
    return true;
}

template class BorderedFactors<double>;
template class BorderedFactors<std::complex<double>>;
} // namespace sparse::priv
