#pragma once
// The entries of a Jacobian as it is filled, for the checks that read its
// rows themselves rather than a system made of them.
#include <expr/Build.h>
#include <sparse/IMatrix.h>

#include <vector>

namespace SL_NS
{
struct MatrixEntry
{
    int row;
    int col;
    Value value;
};

// Collects the entries put into it, in order; builds no system.
class EntryRecorder final : public sparse::IMatrix<int, Value>
{
public:
    explicit EntryRecorder(std::vector<MatrixEntry>& entries)
        : _entries(entries)
    {
    }
    void put(int row, int col, Value value) override { _entries.push_back({row, col, value}); }
    void reset() override { _entries.clear(); }
    void addNormalEquations(const dense::DiagMatrix<double>&, dense::Matrix<Value>&,
                            sparse::ISolver<Value, int>*) override
    {
    }
    void addConstraintBlock(int, dense::Matrix<Value>&, sparse::ISolver<Value, int>*) override {}
    void release() override {}

private:
    std::vector<MatrixEntry>& _entries;
};
} // namespace SL_NS
