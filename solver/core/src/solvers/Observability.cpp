#include <solvers/Observability.h>

#include <sparse/WeakestDirection.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstddef>
#include <limits>

namespace SL_NS
{
namespace
{
const double eps = std::numeric_limits<double>::epsilon();

// Sorted by row and column, the entries at one place summed (a Jacobian
// may put several) and those outside the matrix dropped.
void compress(StackedRows& rows)
{
    auto& e = rows.entries;
    const auto outside = [&rows](const MatrixEntry& m) {
        return unsigned(m.row) >= unsigned(rows.rows) || unsigned(m.col) >= unsigned(rows.columns);
    };
    e.erase(std::remove_if(e.begin(), e.end(), outside), e.end());
    std::sort(e.begin(), e.end(), [](const MatrixEntry& a, const MatrixEntry& b) {
        return a.row < b.row || (a.row == b.row && a.col < b.col);
    });
    std::size_t kept = 0;
    for (const MatrixEntry& m : e)
        if (kept > 0 && e[kept - 1].row == m.row && e[kept - 1].col == m.col)
            e[kept - 1].value += m.value;
        else
            e[kept++] = m;
    e.resize(kept);
}

// The rows that count: finite, not all zero, and for a measurement of a
// weight above 0.
std::vector<char> countedRows(const StackedRows& rows, const dense::DiagMatrix<double>& weights)
{
    std::vector<char> counted(std::size_t(rows.rows), 0), finite(std::size_t(rows.rows), 1);
    for (const MatrixEntry& e : rows.entries)
    {
        finite[std::size_t(e.row)] &= isFinite(e.value);
        counted[std::size_t(e.row)] |= e.value != Value {};
    }
    for (int k = 0; k < rows.rows; ++k)
        counted[std::size_t(k)] &= finite[std::size_t(k)] && (k >= rows.measurementRows || weights.getValue(k) > 0);
    return counted;
}

// Scales of the columns which, with scales of the rows, bring every
// counted row and column near unit norm, so that neither the units of the
// unknowns nor the scale an equation is written in plays a part: the
// columns' own norms first, which take out the units whatever the rows,
// then a few sweeps of Sinkhorn and Knopp's balancing (each row, then each
// column, to unit norm), which take out what an equation's scale put into
// the norms of its columns.
std::vector<double> columnScales(const StackedRows& rows, const std::vector<char>& counted)
{
    std::vector<double> rowSquares(std::size_t(rows.rows), 1.0), scale(std::size_t(rows.columns), 1.0);
    std::vector<double> columnSquares(scale.size());
    const auto square = [&](const MatrixEntry& e) { return std::norm(e.value * scale[std::size_t(e.col)]); };
    for (int sweep = 0; sweep <= 4; ++sweep)
    {
        if (sweep > 0)
        {
            std::fill(rowSquares.begin(), rowSquares.end(), 0.0);
            for (const MatrixEntry& e : rows.entries)
                if (counted[std::size_t(e.row)])
                    rowSquares[std::size_t(e.row)] += square(e);
        }
        std::fill(columnSquares.begin(), columnSquares.end(), 0.0);
        for (const MatrixEntry& e : rows.entries)
            if (counted[std::size_t(e.row)])
                columnSquares[std::size_t(e.col)] += square(e) / rowSquares[std::size_t(e.row)];
        for (std::size_t j = 0; j < scale.size(); ++j)
            if (columnSquares[j] > 0)
                scale[j] /= std::sqrt(columnSquares[j]);
    }
    return scale;
}

// A measurement whose share w |h_j|^2 of each diagonal entry of the
// weighted normal equations that it reaches is below the rounding of that
// entry (eps of it): the normal equations keep nothing of it.
std::vector<char> lostRows(const StackedRows& rows, const dense::DiagMatrix<double>& weights,
                           const std::vector<char>& counted)
{
    std::vector<double> diagonal(std::size_t(rows.columns), 0.0);
    for (const MatrixEntry& e : rows.entries)
        if (e.row < rows.measurementRows && counted[std::size_t(e.row)])
            diagonal[std::size_t(e.col)] += weights.getValue(e.row) * std::norm(e.value);
    std::vector<char> lost(counted.begin(), counted.end());
    for (const MatrixEntry& e : rows.entries)
        if (e.row >= rows.measurementRows ||
            weights.getValue(e.row) * std::norm(e.value) >= eps * diagonal[std::size_t(e.col)])
            lost[std::size_t(e.row)] = 0;
    return lost;
}

// What rounding leaves of a direction the rows leave free, the rows and the
// direction at unit norm (measured: 1e-16 to 1e-15 on grids of 20,000
// unknowns): a residual above it is the rows' own, however small.
double freeResidual(int n) { return 10 * std::sqrt(double(std::max(n, 10))) * eps; }

// The direction the counted rows, scaled to unit norm, fix the least.
RowVerdict weakestOf(const StackedRows& rows, const std::vector<char>& counted, const std::vector<double>& scale)
{
    std::vector<double> rowScale(std::size_t(rows.rows), 0.0);
    for (const MatrixEntry& e : rows.entries)
        rowScale[std::size_t(e.row)] += std::norm(e.value * scale[std::size_t(e.col)]);
    std::vector<int> r, c;
    std::vector<Value> v;
    for (const MatrixEntry& e : rows.entries)
        if (counted[std::size_t(e.row)])
        {
            r.push_back(e.row);
            c.push_back(e.col);
            v.push_back(e.value * (scale[std::size_t(e.col)] / std::sqrt(rowScale[std::size_t(e.row)])));
        }
    std::vector<Value> x(std::size_t(rows.columns));
    const std::optional<double> residual =
        sparse::weakestDirection(rows.rows, rows.columns, r.data(), c.data(), v.data(), v.size(), x.data());
    // no verdict without a factorisation: a refusal naming nothing
    if (!residual)
        return {RowVerdict::Undetermined, -1, 0};
    const auto largest =
        std::max_element(x.begin(), x.end(), [](const Value& a, const Value& b) { return std::abs(a) < std::abs(b); });
    const int column = largest == x.end() ? -1 : int(largest - x.begin());
    if (!(*residual > freeResidual(rows.columns)))
        return {RowVerdict::Undetermined, column, *residual};
    // The weighted normal equations' pivot of this direction is about the
    // square of the residual: one their rank test counts as 0 (10 n eps of
    // its scale) holds no digit to refine from, whatever the weights.
    if (*residual * *residual <= 10 * std::max(rows.columns, 10) * eps)
        return {RowVerdict::IllConditioned, column, *residual};
    return {RowVerdict::Determined, column, *residual};
}
} // namespace

RowVerdict examineRows(StackedRows rows, const dense::DiagMatrix<double>& weights)
{
    compress(rows);
    std::vector<char> counted = countedRows(rows, weights);
    const std::vector<double> scale = columnScales(rows, counted);
    const RowVerdict all = weakestOf(rows, counted, scale);
    if (all.kind != RowVerdict::Determined)
        return all;
    const std::vector<char> lost = lostRows(rows, weights, counted);
    if (std::find(lost.begin(), lost.end(), 1) == lost.end())
        return all;
    for (std::size_t k = 0; k < counted.size(); ++k)
        counted[k] &= !lost[k];
    RowVerdict kept = weakestOf(rows, counted, scale);
    if (kept.kind == RowVerdict::Determined)
        return all;
    kept.kind = RowVerdict::WeightsApart;
    return kept;
}
} // namespace SL_NS
