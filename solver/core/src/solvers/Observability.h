#pragma once
// What the rows of a measurement model tell of its unknowns, when the
// normal equations of an iteration have no solution: its measurements and
// its constraints (which count as measurements here) are judged whatever
// the units of the unknowns and the scale each row is written in, and the
// weights count only where the normal equations' rounding loses a row.
#include <dense/DiagMatrix.h>
#include <solvers/EntryRecorder.h>

#include <vector>

namespace SL_NS
{
// The rows of H and then those of C, as the Jacobians are filled.
struct StackedRows
{
    int columns = 0;         // the unknowns
    int measurementRows = 0; // rows 0 .. measurementRows - 1; the constraints' follow
    int rows = 0;
    std::vector<MatrixEntry> entries;
};

struct RowVerdict
{
    enum Kind
    {
        Determined,     // every unknown, through a condition the normal equations hold
        Undetermined,   // the rows leave a direction free
        IllConditioned, // every unknown, but through a condition whose square the normal equations' rank test counts as 0
        WeightsApart    // some unknown only by rows whose weights the normal equations' rounding loses
    };
    Kind kind = Determined;
    // The largest component of the direction the rows fix the least (left
    // free when Undetermined), and the residual of the rows on it, the rows
    // at unit norm and the direction at unit norm in the unknowns' scales:
    // the smallest singular value, whose inverse bounds the condition.
    int column = -1;
    double residual = 0;
};

// weights: one per measurement row.
RowVerdict examineRows(StackedRows rows, const dense::DiagMatrix<double>& weights);
} // namespace SL_NS
