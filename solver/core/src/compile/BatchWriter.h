#pragma once
// The second stage of compiling a large model's equations on a thread of its
// own: while the batches handed over have their shared values found and
// their programs written there, the next batch's trees are built and
// differentiated on the compile's thread. Two batches may wait there, so
// that a batch slow to build and one slow to write even out instead of
// making one thread wait for the other. The batches rotate through three
// sets of tree pools, and the writer takes the memory of its programs from
// a set of the solver's own, so that the two threads never share a pool;
// the batches are written in their order, so the programs are those of a
// compile on one thread.
#include <compile/DeferredLog.h>
#include <compile/RPNDerivParser.h>
#include <expr/ExpressionPools.h>
#include <expr/SolverData.h>
#include <math/BackgroundTask.h>

#include <array>
#include <vector>

namespace SL_NS
{
struct RPNDerivParser::BatchWriter
{
    static constexpr unsigned depth = 2; // batches in the writer's hands at most

    // A batch handed over.
    struct Batch
    {
        std::vector<Pending> pending;
        ExpressionPools* pTreePools = nullptr; // those of the batch's trees
        DeferredLog log;                       // replayed into the model's log once the batch is waited for
        Position failedAt;
    };

    // The compile's data with the writer's pools, and no lexer.
    explicit BatchWriter(const SolverData& compileData)
        : data(compileData)
    {
        data.pLog = nullptr; // each batch's own while it is written
        data.pPools = compileData.pWriterPools;
        data.pLexedTokens = nullptr;
        data.pTokenColumns = nullptr;
        data.pBuildAt = nullptr;
    }

    Batch& oldest() { return batches[(posted - unsigned(task.pending())) % depth]; }

    SolverData data;                  // its log is that of the batch being written
    ExpressionPools spareTreePools;   // the third set, for trees only
    std::array<Batch, depth> batches; // batch k in batches[k % depth]
    unsigned posted = 0;
    bool failed = false;       // the thread's alone: a batch failed, the later ones are skipped
    math::BackgroundTask task; // last: it ends first
};
} // namespace SL_NS
