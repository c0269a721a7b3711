/*
 * Builds the doubled constraint rows on each fill. The Jacobian's entries are recorded into
 * _entries and sorted by row, then column, so each constraint's entries, and repeated entries of
 * one column, lie together. When residuals are given, each constraint is judged. Each entry is
 * then written twice: as itself in row 2k, and conjugated in row 2k + 1 at its partner's column.
 * putCorner reads the flags the last fill left in _dropped, so it must follow a fill.
 */
#include <solvers/ConjugateConstraints.h>

#if SL_COMPLEX
#include <expr/EvaluatorSparseMatrix.h>
#include <expr/Token.h>
#include <mu/Assert.h>
#include <sparse/ISolver.h>

#include <algorithm>
#include <cmath>

namespace SL_NS
{
void ConjugateConstraints::fill(const EvaluatorSparseMatrix& jacobian, int n, sparse::IMatrix<int, Value>* pC, Value* c)
{
    EntryRecorder recorder(_entries);
    if (c)
        jacobian.evaluateAndInsertToMatrix(&recorder);
    else
        jacobian.insertPatternToMatrix(&recorder);
    std::sort(_entries.begin(), _entries.end(), [](const MatrixEntry& a, const MatrixEntry& b) {
        return a.row < b.row || (a.row == b.row && a.col < b.col);
    });
    // Every row starts kept; a pattern fill (c null) judges nothing, so all its rows stay.
    _dropped.assign(2 * std::size_t(n), 0);
    for (std::size_t first = 0, last = 0; c && first < _entries.size(); first = last)
    {
        while (last < _entries.size() && _entries[last].row == _entries[first].row)
            ++last;
        judge(first, last);
    }
    // A dropped row still receives its entries, as zeros, so the positions written do not depend
    // on what was dropped.
    pC->reset();
    for (const MatrixEntry& e : _entries)
    {
        const std::size_t row = 2 * std::size_t(e.row);
        MU_ASSERT_MSG(row + 1 < _dropped.size(), "a constraint's row");
        pC->put(int(row), e.col, _dropped[row] ? Value {} : e.value);
        pC->put(int(row + 1), e.col >= 0 ? conjugatePartner(e.col) : e.col,
                _dropped[row + 1] ? Value {} : std::conj(e.value));
    }
    for (std::size_t row = 0; c && row < _dropped.size(); ++row)
        if (_dropped[row])
            c[row] = Value {};
}

// With r the row of c and r' that of conj(c), r'_j = conj(r_partner(j)) and
// <r', r> = sum over j of r_j r_partner(j): its modulus reaches |r|^2 only
// when r' is r times a factor of modulus 1.
void ConjugateConstraints::judge(std::size_t first, std::size_t last)
{
    double norm = 0;
    Value product {};
    int evenCol = -1;
    Value evenValue {};
    for (std::size_t i = first; i < last;)
    {
        const int col = _entries[i].col;
        Value v {};
        // Entries of one column are summed before use, so a duplicate adds into the same value.
        for (; i < last && _entries[i].col == col; ++i)
            v += _entries[i].value;
        // Entries with a negative column count toward neither the norm nor the product.
        if (col < 0)
            continue;
        norm += std::norm(v);
        if (col % 2 == 0)
        {
            evenCol = col;
            evenValue = v;
        }
        else if (evenCol == col - 1)
            product += 2.0 * evenValue * v;
    }
    const std::size_t row = 2 * std::size_t(_entries[first].row);
    MU_ASSERT_MSG(row + 1 < _dropped.size(), "a constraint's row");
    const bool zero = norm == 0;
    _dropped[row] = zero;
    // Example: 1 in column 4 and 1 in column 5 give norm 2 and product 2, so the second row is
    // dropped. 1 and i give product 2i, of modulus 2, and it is dropped too. A lone 1 gives
    // product 0, and both rows stay.
    _dropped[row + 1] = zero || std::abs(product) >= (1 - 1e-10) * norm;
}

void ConjugateConstraints::putCorner(int offset, sparse::ISolver<Value, int>* pSolver) const
{
    for (std::size_t row = 0; row < _dropped.size(); ++row)
        pSolver->put(offset + int(row), offset + int(row), Value(_dropped[row] ? 1.0 : 0.0));
}
} // namespace SL_NS
#endif
