/*
 * Builds a Jacobian from a flat entry list and fills it along one of three roads. Entries are
 * added first; setBatched then groups the programs of the column entries, and setPatternOf gives a
 * solver the full pattern, every branch's columns included, and keeps each entry's place in the
 * solver's value array. A fill either puts triplets (fill), stores each value once at its place,
 * or zeroes the array and sums, finding branch places through _branchPlaces. targetPlaces joins
 * batching and pattern, and only does so once both are set.
 */
#include <expr/CU.h>
#include <expr/Evaluator.h>
#include <expr/EvaluatorSparseMatrix.h>
#include <expr/SharedInputs.h>
#include <expr/Workspace.h>
#include <mu/Assert.h>
#include <sparse/IMatrix.h>
#include <sparse/ISolver.h>

#include <algorithm>

namespace SL_NS
{
using EType = Evaluator::Type;

EvaluatorSparseMatrix::EvaluatorSparseMatrix(int n) { reserve(std::size_t(std::max(n, 0))); }

// Places and batches are dropped even when the room stays; only a new capacity also drops the
// entries and resets _nnz.
void EvaluatorSparseMatrix::reserve(std::size_t n)
{
    // The places belong to the entries held before.
    _places.clear();
    _branchPlaces.clear();
    _writesEveryPlaceOnce = false;
    // Batch groups built over the old entries must not outlive them.
    setBatched(false);
    if (n == _entries.capacity())
        return;
    std::vector<Entry>().swap(_entries);
    _entries.reserve(n);
    _nnz = 0;
}

void EvaluatorSparseMatrix::addEvaluator(int row, int col, Evaluator* pEvaluator)
{
    MU_ASSERT_MSG(pEvaluator && col >= 0, "pEvaluator && col >= 0");
    // Such an entry is skipped without counting toward _nnz.
    if (pEvaluator->getType() == EType::Program && pEvaluator->getNoOfInstructions() == 0)
        return;
    _entries.push_back({pEvaluator, row, col});
    ++_nnz;
}

void EvaluatorSparseMatrix::addIfThenEvaluator(int row, Evaluator* pEvaluator)
{
    _entries.push_back({pEvaluator, row, -1});
    // Counts the longer branch, e.g. 3 then and 2 else evaluators add 3.
    _nnz += std::max(pEvaluator->getNoOfThenEvaluators(), pEvaluator->getNoOfElseEvaluators());
}

void EvaluatorSparseMatrix::addSwitchEvaluator(int row, Evaluator* pEvaluator)
{
    _entries.push_back({pEvaluator, row, -1});
    _nnz += pEvaluator->getNoOfNonZeros();
}

void EvaluatorSparseMatrix::setBatched(bool on)
{
    _batches.clear();
    _values.clear();
    _nBatchedEntries = 0;
    _batchesAtPlaces = false;
    if (!on)
        return;
    std::vector<Evaluator*> programs;
    std::vector<std::uint32_t> dests;
    // Only column entries are batched; dests hold the entry index k, so a batch value lands at
    // _values[k] and a branch entry's slot stays unused.
    for (std::uint32_t k = 0; k < _entries.size(); ++k)
        if (_entries[k].col >= 0)
        {
            programs.push_back(_entries[k].pEvaluator);
            dests.push_back(k);
        }
    _batches.build(programs, dests, false);
    _values.assign(_entries.size(), Value {});
    // Recording the size makes isBatched false again as soon as an entry is added afterwards.
    _nBatchedEntries = _entries.size();
    // The pattern may already have been set, so the batches can move to places now.
    targetPlaces();
}

bool EvaluatorSparseMatrix::isBatched() const { return !_batches.empty() && _nBatchedEntries == _entries.size(); }

void EvaluatorSparseMatrix::targetPlaces()
{
    // Only when every entry has a place of its own: then the batches write
    // the factorisation's values directly.
    if (!isBatched() || _batchesAtPlaces || !_writesEveryPlaceOnce || _places.size() != _entries.size())
        return;
    // Destination k (the entry index) becomes _places[k].
    std::vector<std::uint32_t> map(_places.begin(), _places.end());
    _batches.remapDestinations(map);
    _batchesAtPlaces = true;
}

template <typename TTarget>
void EvaluatorSparseMatrix::fill(TTarget* pTarget) const
{
    CU cu(_pWorkspace);
    // Groups made before the matrix grew no longer cover it; groups that
    // write the factorisation's places serve only that road.
    const bool batched = isBatched() && !_batchesAtPlaces;
    if (batched)
        _batches.evaluate(cu, _values.data());
    for (std::size_t k = 0; k < _entries.size(); ++k)
    {
        const Entry& e = _entries[k];
        // Only a branch entry has no column; a batched entry's evaluator is
        // not touched at all.
        if (e.col >= 0)
            pTarget->put(e.row, e.col, batched ? _values[k] : e.pEvaluator->evaluate(cu));
        else if (e.pEvaluator->getType() == EType::Switch)
            e.pEvaluator->addSwitchTripletsToSolver(cu, pTarget, e.row);
        else
            e.pEvaluator->addTripletsToSolver(cu, pTarget, e.row);
    }
}

void EvaluatorSparseMatrix::evaluateAndInsertToSolver(sparse::ISolver<Value, int>* pSolver) const { fill(pSolver); }

void EvaluatorSparseMatrix::evaluateAndInsertToMatrix(sparse::IMatrix<int, Value>* pJ) const
{
    pJ->reset();
    fill(pJ);
}

void EvaluatorSparseMatrix::insertPatternToMatrix(sparse::IMatrix<int, Value>* pJ) const
{
    pJ->reset();
    // Branch entries put nothing here.
    for (const Entry& e : _entries)
        if (e.col >= 0)
            pJ->put(e.row, e.col, Value {});
}

void EvaluatorSparseMatrix::collectPattern(std::vector<int>& rows, std::vector<int>& cols,
                                           std::vector<std::size_t>* pFirsts) const
{
    rows.clear();
    cols.clear();
    rows.reserve(_entries.size());
    cols.reserve(_entries.size());
    for (const Entry& e : _entries)
    {
        // Entry i's first position is recorded before its columns; the push after the loop closes
        // the last range. Example: a column entry, a branch with two columns, a column entry give
        // firsts 0, 1, 3, 4.
        if (pFirsts)
            pFirsts->push_back(cols.size());
        if (e.col >= 0)
            cols.push_back(e.col);
        else
            e.pEvaluator->collectBranchColumns(cols);
        // The new columns get this entry's row, keeping rows and cols the same length.
        rows.resize(cols.size(), e.row);
    }
    if (pFirsts)
        pFirsts->push_back(cols.size());
}

bool EvaluatorSparseMatrix::setPatternOf(sparse::ISolver<Value, int>* pSolver)
{
    // A new solver's places: the batches go back to the entries' order first.
    _places.clear();
    _branchPlaces.clear();
    _writesEveryPlaceOnce = false;
    // Remapped batches are rebuilt in entry order; targetPlaces inside returns early because
    // _places is now empty.
    if (_batchesAtPlaces)
        setBatched(true);
    std::vector<std::size_t> firsts;
    firsts.reserve(_entries.size() + 1);
    std::vector<int> rows;
    std::vector<int> cols;
    collectPattern(rows, cols, &firsts);
    // On refusal _places stays empty, so evaluateIntoValues writes nothing.
    if (!pSolver->setPattern(rows.data(), cols.data(), rows.size()))
        return false;
    // places[k] is the value-array index of pattern position k.
    const int* places = pSolver->places();
    _places.resize(_entries.size(), -1);
    for (std::size_t i = 0; i < _entries.size(); ++i)
    {
        if (_entries[i].col >= 0)
            _places[i] = places[firsts[i]];
        else
            for (std::size_t k = firsts[i]; k < firsts[i + 1]; ++k)
                _branchPlaces.add(rows[k], cols[k], places[k]);
    }
    _branchPlaces.sort();
    // The counts match only when no two positions share a place; with no branch places, every
    // place is then written exactly once.
    _writesEveryPlaceOnce = size_t(pSolver->nonZeros()) == rows.size() && _branchPlaces.empty();
    targetPlaces();
    return true;
}

void EvaluatorSparseMatrix::evaluateIntoValues(sparse::ISolver<Value, int>* pSolver) const
{
    Value* values = pSolver->values();
    // no places of this solver's pattern: nothing to write into
    if (!values || _places.size() != _entries.size())
        return;
    CU cu(_pWorkspace);
    // Plain stores, nothing zeroed first: a sum would wait for the value
    // held at its place, and places (by columns) lie far apart in the
    // entries' order (by rows).
    if (_batchesAtPlaces)
        return _batches.evaluate(cu, values);
    if (_writesEveryPlaceOnce)
    {
        // Every place is covered exactly once, so stores need no zeroing.
        for (std::size_t k = 0; k < _entries.size(); ++k)
            values[_places[k]] = _entries[k].pEvaluator->evaluate(cu);
        return;
    }
    const bool batched = isBatched();
    if (batched)
        _batches.evaluate(cu, _values.data());
    // Zeroed because entries may share a place and places of branches not taken must read zero.
    std::fill(values, values + pSolver->nonZeros(), Value {});
    BranchPlaces::Writer branches {_branchPlaces, values};
    for (std::size_t k = 0; k < _entries.size(); ++k)
    {
        const Entry& e = _entries[k];
        if (e.col >= 0)
            values[_places[k]] += batched ? _values[k] : e.pEvaluator->evaluate(cu);
        else if (e.pEvaluator->getType() == EType::Switch)
            e.pEvaluator->addSwitchTripletsToSolver(cu, &branches, e.row);
        else
            e.pEvaluator->addTripletsToSolver(cu, &branches, e.row);
    }
}

bool EvaluatorSparseMatrix::isConstant() const
{
    // True for an empty matrix.
    return std::all_of(_entries.begin(), _entries.end(), [](const Entry& e) { return e.pEvaluator->isConstant(); });
}

bool EvaluatorSparseMatrix::readsVariables(const SharedInputs& inputs) const
{
    return std::any_of(_entries.begin(), _entries.end(), [&](const Entry& e) { return inputs.varies(e.pEvaluator); });
}

std::vector<std::uint32_t> EvaluatorSparseMatrix::getParameters(const SharedInputs& inputs) const
{
    std::vector<std::uint32_t> indices;
    for (const Entry& e : _entries)
        inputs.appendParameters(e.pEvaluator, indices);
    // Entries can share parameters; sort and unique leave each once, ascending.
    std::sort(indices.begin(), indices.end());
    indices.erase(std::unique(indices.begin(), indices.end()), indices.end());
    return indices;
}

bool EvaluatorSparseMatrix::refreshValues(std::vector<Value>& values) const
{
    // A size change counts as a change; new slots start value-initialised.
    bool changed = values.size() != _entries.size();
    values.resize(_entries.size());
    CU cu(_pWorkspace);
    for (std::size_t k = 0; k < _entries.size(); ++k)
    {
        const Value v = _entries[k].pEvaluator->evaluate(cu);
        // Written as a negated equality so a NaN, never equal to itself, always counts as changed.
        changed |= !(v == values[k]);
        values[k] = v;
    }
    return changed;
}
} // namespace SL_NS
