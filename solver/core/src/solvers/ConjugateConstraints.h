#pragma once
// The constraint rows of a complex measurement model with conjugate
// variables. A constraint c = 0 stands for the two real equations
// Re c = 0 and Im c = 0, entered as the row of c and the row of conj(c),
// the conjugate of the first with each variable's column exchanged with its
// partner's. A constraint that is real by its form (z + conj(z) = 6,
// z*conj(z) = 25, the reference angle (z - conj(z))/2i = 0) is one real
// equation only: its two rows are one row up to a factor, and the bordered
// system with both is singular. Such a constraint keeps its first row; the
// second puts zeros, and a 1 on the diagonal of the corner block holds its
// multiplier at 0. A row of zeros is dropped the same way.
#include <expr/Build.h>

#if SL_COMPLEX
#include <solvers/EntryRecorder.h>
#include <sparse/IMatrix.h>

#include <cstdint>
#include <vector>

namespace SL_NS
{
class EvaluatorSparseMatrix;

class ConjugateConstraints
{
public:
    // Puts the two rows of each of the n constraints (row k of jacobian
    // becomes rows 2k and 2k + 1) into pC with the values of a fill; c holds
    // the residuals of the rows (c and conj(c) for each constraint), and
    // those of the rows dropped become 0. Without c: the pattern (zeros,
    // nothing dropped), running no program.
    void fill(const EvaluatorSparseMatrix& jacobian, int n, sparse::IMatrix<int, Value>* pC, Value* c);
    // The diagonal of the corner block after offset: 1 for a row dropped by
    // the last fill, else 0 (the same places every fill).
    void putCorner(int offset, sparse::ISolver<Value, int>* pSolver) const;

private:
    // Marks the rows of the constraint whose entries are [first, last) to drop.
    void judge(std::size_t first, std::size_t last);

    std::vector<MatrixEntry> _entries;  // one fill's, by row and column; kept for the next
    std::vector<std::uint8_t> _dropped; // per row of pC
};
} // namespace SL_NS
#endif
