// The hand-over of full batches to the writer thread and the wait for them.
#include <compile/BatchWriter.h>

#include <algorithm>
#include <iterator>
#include <system_error>

namespace SL_NS
{
RPNDerivParser::BatchWriter* RPNDerivParser::writer()
{
    if (_pWriter)
        return _pWriter.get();
    try
    {
        _pWriter = std::make_unique<BatchWriter>(*_pSolverData);
    }
    catch (const std::system_error&)
    {
        // No thread to be had (a process at its limit): the compile goes on here.
        _writeOnThread = false;
    }
    return _pWriter.get();
}

bool RPNDerivParser::handOverBatch()
{
    // The oldest batch's tree pools are the ones the next batch is built in.
    if (_pWriter && _pWriter->task.pending() == BatchWriter::depth && !finishOldest())
        return false;
    if (!writer())
        return writePendingEquations();
    BatchWriter& w = *_pWriter;
    BatchWriter::Batch& b = w.batches[w.posted++ % BatchWriter::depth];
    b.pending.swap(_pending);
    for (const Pending& p : b.pending)
        p.pTree->reportTo(w.data);
    b.pTreePools = _pTreePools;
    // The next batch goes to the set after this one's: the set the batch two
    // before used, which is written and recycled.
    ExpressionPools* const rotation[] = {_pSolverData->pPools, _pSolverData->pWriterPools, &w.spareTreePools};
    const auto at = std::find(std::begin(rotation), std::end(rotation), _pTreePools) - std::begin(rotation);
    _pTreePools = rotation[(at + 1) % 3];
    w.task.post([this, &w, &b] {
        // A compile that failed at an earlier batch reports nothing more.
        if (w.failed)
            return true;
        w.data.pLog = &b.log;
        w.failed = !writeBatch(b.pending, *b.pTreePools, b.failedAt);
        return !w.failed;
    });
    return true;
}

bool RPNDerivParser::finishOldest()
{
    BatchWriter::Batch& b = _pWriter->oldest();
    const bool written = _pWriter->task.wait();
    b.log.replayInto(_pSolverData->getLogger());
    if (!written)
        logAt("@SC.SymbolicJacobian", b.failedAt);
    return written;
}

bool RPNDerivParser::finishWriting()
{
    while (_pWriter && _pWriter->task.pending())
        if (!finishOldest())
            return false;
    return true;
}
} // namespace SL_NS
