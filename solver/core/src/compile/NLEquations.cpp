// One equation line into its residual evaluator and its Jacobian row: the
// residual's tree is written as a program and differentiated by every
// variable the equation uses.
#include <compile/CompileTarget.h>
#include <compile/RPNDerivParser.h>
#include <expr/ExpressionPools.h>
#include <expr/SolverData.h>

#include <new>

namespace SL_NS
{
using ET = sc::ExpressionType;

// The tree is placement-constructed in a slot taken from whichever pools _pTreePools names at this
// moment, and bindTree binds it to the solver data, the variable count and those same pools, so a
// tree's nodes always come from the pools it was bound to.
ExpressionTree* RPNDerivParser::newTree()
{
    ExpressionTree* pTree = new (_pTreePools->trees.allocate()) ExpressionTree();
    bindTree(*pTree);
    return pTree;
}

void RPNDerivParser::bindTree(ExpressionTree& tree) { tree.init(*_pSolverData, _nVars, *_pTreePools); }

// The token list is cleared first, so the lexed tokens of this line replace those of the previous
// line; offset skips leading tokens, such as everything up to a case line's arrow, and type
// receives the kind of expression the line turned out to be.
bool RPNDerivParser::lexLine(const ModelIterator& it, unsigned offset, sc::ExpressionType& type)
{
    clearTokenList();
    return createTokenList(_pModel->getExpressionTokens(), it, offset, type, it.getLine().nTokens);
}

// 'H' gives the measurements and 'E' the constraints; any other character, such as the 'F' of the
// Newton entry, falls through to the non-linear equations.
sc::Group RPNDerivParser::groupOf(char kind)
{
    return kind == 'H' ? sc::Group::WLSEs : (kind == 'E' ? sc::Group::ECs : sc::Group::NLEs);
}

// eq runs from firstRow and is the row the equation fills, while eq - firstRow + 1 is its 1-based
// number within its group; for example, with firstRow 3 the first equation fills row 3 as equation
// 1.
bool RPNDerivParser::parseEquations(sc::Group group, sc::ModelLevel level, unsigned nEquations, char kind,
                                    const char* errorKey, unsigned firstRow)
{
    unsigned count = 0;
    ModelIterator it = _pModel->getGroupIterator(group, level);
    for (unsigned eq = firstRow; eq < firstRow + nEquations && it.isValid(); ++eq, ++it)
    {
        // The line and column that every message about this equation falls back to.
        const Position at = enterLine(it);
        beginRowsOf(group, eq - firstRow + 1, at.line);
        if (!parseNLEquation(it, eq, count, kind))
        {
            // A batch before this equation failed first when the writer's did.
            if (!finishWriting())
                return false;
            // This key is logged only when the writer's batches succeeded; when they failed,
            // finishWriting has already handed on their messages and returned false above.
            logAt(errorKey, at);
            // The log line is reset so that messages logged after this point are not tied to this
            // line.
            _pSolverData->logLine = 0;
            return false;
        }
        // The check runs only between equations, so an equation and all its derivative trees
        // always land in the same batch.
        if (!writeFullBatch())
            return false;
    }
    _pSolverData->logLine = 0;
    return true;
}

bool RPNDerivParser::parseNLEquation(ModelIterator& it, unsigned eq, unsigned& count, char kind)
{
    // The set of used variables starts empty, and _collecting is what isClearLastUsed reports
    // while the tree is built; createNLJacAndFx clears it before it differentiates.
    _lastUsed.clean();
    _collecting = true;
    ExpressionTree& tree = *newTree();
    sc::ExpressionType type;
    const Position line = positionOf(it);
    if (!lexLine(it, 0, type))
        return false;
    bool built = false;
    // A plain line builds its tree at once; if and switch blocks read their following lines
    // through it; any other line type is logged and fails.
    switch (type)
    {
    case ET::Plain:
        built = tree.makeExpressionTree(&getTokenList(), type);
        if (!built)
            logAt("@SC.CannotMakeExpressionTree", line);
        break;
    // The group is passed on so that parseIfEquation can refuse an if outside the non-linear
    // equations.
    case ET::If: built = parseIfEquation(it, tree, groupOf(kind), 0); break;
    case ET::Switch: built = parseSwitch(it, tree, groupOf(kind)); break;
    default: logAt("@SC.UnexpectedExpressionType", line); break;
    }
    if (!built)
        return false;
    // The branches of an if moved the position on: the derivatives concern
    // the equation as a whole.
    _pSolverData->logLine = line.line;
    _pSolverData->logColumn = line.column;
    if (!createNLJacAndFx(tree, eq, count, kind))
    {
        logAt("@SC.SymbolicJacobian", line);
        return false;
    }
    return true;
}

bool RPNDerivParser::createNLJacAndFx(ExpressionTree& tree, unsigned eq, unsigned&, char kind)
{
    // A constraint goes to the constraints, every other kind to f(x).
    EvaluatorVect& residuals = kind == 'E' ? *_pConstraints : solver()._fx;
    std::vector<RowOrigin>& origins = kind == 'E' ? solver()._constraintOrigins : solver()._fxOrigins;
    // The origins grow to eq + 1 so that row eq can be recorded even when the rows start at
    // firstRow > 0; _origin was set by beginRowsOf for this equation.
    if (origins.size() <= eq)
        origins.resize(eq + 1);
    origins[eq] = _origin;
    EvaluatorSparseMatrix* pJacobian = kind == 'E' ? _pConstraintJacobian : _pJacobian;
    ExpressionPools& pools = *_pSolverData->pPools;
    Evaluator* pFx = pools.evaluators.getEntry();
    // From here the set of used variables is fixed, and one derivative is taken for each of its
    // members below.
    _collecting = false;
    const Position line {_pSolverData->logLine, _pSolverData->logColumn};
    // If and switch trees are written at once instead of being left pending, and their Jacobian is
    // a single evaluator for the whole row, added by row only, rather than one evaluator per
    // column.
    if (tree._kind != ExpressionTree::Kind::Plain)
    {
        // Its Jacobian entries go in after those of the batches before it.
        if (!finishWriting())
            return false;
        if (!tree.createPostFix(pFx))
            return false;
        residuals.addEvaluator(pFx);
        Evaluator* pDeriv = pools.evaluators.getEntry();
        const bool ifThen = tree._kind == ExpressionTree::Kind::IfThenElse;
        if (ifThen ? !tree.createIfThenDerivative2(pDeriv) : !tree.createSwitchDerivative2(pDeriv, pFx))
        {
            logAt(ifThen ? "@ET.ErrDifIfThen" : "@ET.ErrDiffSwitch", line);
            return false;
        }
        if (ifThen)
            pJacobian->addIfThenEvaluator(int(eq), pDeriv);
        else
            pJacobian->addSwitchEvaluator(int(eq), pDeriv);
        return true;
    }
    // The residual now, and one derivative per variable the equation uses;
    // their programs are written once every equation is built, so that the
    // calls they share are found across equations.
    residuals.addEvaluator(pFx);
    // The residual is pending with its evaluator already in residuals and column -1, so writeBatch
    // writes its program into pFx and adds no Jacobian entry for it.
    _pending.push_back({&tree, pFx, pJacobian, int(eq), -1, line});
    const ExpressionTree::VariableDigest digest(tree, _lastUsed);
    for (auto it = _lastUsed.begin(); it != _lastUsed.end(); ++it)
    {
        ExpressionTree* pDeriv = newTree();
        if (!tree.createDerivative2(*pDeriv, *it))
        {
            logAt("@ET.ErrDifEqua", line);
            return false;
        }
        // A derivative tree that comes back empty adds no entry, so that column is absent from the
        // sparse row.
        if (!pDeriv->isEmpty())
            _pending.push_back({pDeriv, nullptr, pJacobian, int(eq), *it, line});
    }
    return true;
}

void RPNDerivParser::beginEquations()
{
    // Full batches go to a thread only when writer pools exist; the counter starts again, so the
    // first batchesBeforeWriter full batches of each entry are written here.
    _writeOnThread = _pSolverData->pWriterPools != nullptr;
    _fullBatches = 0;
}

bool RPNDerivParser::endEquations()
{
    // Whatever is still pending is written here; _pTreePools is then reset to the solver's pools,
    // since a hand-over to the writer may have left it on other pools.
    const bool written = writePendingEquations();
    _writeOnThread = false;
    _pTreePools = _pSolverData->pPools;
    return written;
}

bool RPNDerivParser::writeFullBatch()
{
    // The programs are written in batches, so that the trees of a model of
    // any size take a bounded amount of memory.
    if (_pTreePools->nodesTaken < batchNodes)
        return true;
    // A batch is full at batchNodes = 16384 nodes. With a writer thread, the 1st to 4th full
    // batches raise _fullBatches to 1 through 4, which is not > 4, so they are written here; the
    // 5th raises it to 5 and is handed over.
    return _writeOnThread && ++_fullBatches > batchesBeforeWriter ? handOverBatch() : writePendingEquations();
}

bool RPNDerivParser::writePendingEquations()
{
    // The writer's batch finishes first, so its Jacobian entries go in before the ones written
    // here, keeping the entries in the order of the equations.
    if (!finishWriting())
        return false;
    Position failedAt;
    if (writeBatch(_pending, *_pTreePools, failedAt))
        return true;
    logAt("@SC.SymbolicJacobian", failedAt);
    return false;
}

bool RPNDerivParser::writeBatch(std::vector<Pending>& pending, ExpressionPools& treePools, Position& failedAt)
{
    // _trees holds the batch's trees in pending order, for the sharing pass and the prefetch.
    _trees.clear();
    for (const Pending& p : pending)
        _trees.push_back(p.pTree);
    // What a time step holds constant is computed once per step, before
    // what is shared is computed once per pass.
    if (_pSolverData->modelKind == 2)
        hoistStepConstants(pending);
    shareRepeatedSubtrees(_trees.data(), unsigned(_trees.size()));
    for (std::size_t i = 0; i < pending.size(); ++i)
    {
        ExpressionTree::prefetchAhead(_trees.data(), _trees.size(), i);
        const Pending& p = pending[i];
        // The data the tree reports to: the solver's, or the writer thread's.
        SolverData& data = *p.pTree->reportsTo();
        // A Jacobian entry's evaluator comes from the pools of the data its tree reports to, so a
        // batch written on the writer thread takes its evaluators from that thread's pools.
        Evaluator* e = p.pEvaluator ? p.pEvaluator : data.pPools->evaluators.getEntry();
        // The position is set for each entry, so a message raised by createPostFix names that
        // entry's equation.
        data.logLine = p.at.line;
        data.logColumn = p.at.column;
        if (!p.pTree->createPostFix(e))
        {
            failedAt = p.at;
            return false;
        }
        // Only derivatives carry a column; each residual was already added to its vector when it
        // was built.
        if (p.column >= 0)
            p.pJacobian->addEvaluator(p.row, p.column, e);
    }
    // The list is cleared and the tree pools recycled only after every program is written; on
    // failure the pending list is left as it is.
    pending.clear();
    treePools.recycleTrees();
    return true;
}

bool RPNDerivParser::parseIfEquation(ModelIterator& it, ExpressionTree& tree, sc::Group group, unsigned nesting)
{
    const Position line = positionOf(it);
    // A branch's if is compiled, written and differentiated within its
    // parent's: the nesting is bounded, so that no text takes the call stack
    // deeper.
    if (nesting >= sc::TokenizedModel::maxBlockNesting)
    {
        logAt("@SC.IfNestedTooDeep", line);
        return false;
    }
    ExpressionTree* pCondition = newTree();
    // The condition is built from the if line's tokens, which the caller has already lexed.
    if (!pCondition->makeExpressionTree(&getTokenList(), ET::If))
    {
        logAt("@SC.CannotMakeIFExpression", line);
        return false;
    }
    tree._kind = ExpressionTree::Kind::IfThenElse;
    tree._condET = pCondition;
    // There must be at least one more line in the group after the if.
    if (!it.isValid() || it._current + 1 >= it._end)
    {
        logAt("@SC.IncompleteIF", line);
        return false;
    }
    if (group != sc::Group::NLEs)
    {
        logAt("@SC.IfInUnsupportedGroup", line);
        return false;
    }
    bool inElse = false;
    // Each following line is lexed in turn: else switches to the else branch, end requires both
    // branches to be present, and a nested if recurses and moves it past its own end; running out
    // of lines logs at the if line.
    while (it._current + 1 < it._end)
    {
        ++it;
        const Position branchLine = positionOf(it);
        sc::ExpressionType type;
        if (!lexLine(it, 0, type))
            return false;
        // This is a reference to the branch pointer, so that the assignment at the end of the case
        // fills the then or the else branch.
        ExpressionTree*& pBranch = inElse ? tree._elseET : tree._pThenET;
        switch (type)
        {
        case ET::Else: inElse = true; continue;
        case ET::End:
            if (!inElse || !tree._pThenET || !tree._elseET)
            {
                logAt("@SC.IncompleteIfElse", branchLine);
                return false;
            }
            return true;
        case ET::Plain:
        case ET::If:
        {
            // A branch holds one expression: a second one would silently
            // replace the first.
            if (pBranch)
            {
                logAt("@SC.IfBranchTwoExprs", branchLine);
                return false;
            }
            ExpressionTree* pTree = newTree();
            const bool built = type == ET::Plain ? pTree->makeExpressionTree(&getTokenList(), type)
                                                 : parseIfEquation(it, *pTree, group, nesting + 1);
            if (!built)
            {
                // A nested if has already logged its own failure.
                if (type == ET::Plain)
                    logAt("@SC.CannotMakeExpression", branchLine);
                return false;
            }
            pBranch = pTree;
            continue;
        }
        default: logAt("@SC.UnexpectedExpressionType", branchLine); return false;
        }
    }
    logAt("@SC.IncompleteIfElse", line);
    return false;
}

bool RPNDerivParser::parseSwitch(ModelIterator& it, ExpressionTree& tree, sc::Group group)
{
    const Position line = positionOf(it);
    bool hasDefault = false;
    // The number of cases is counted, and hasDefault reports whether the block has a default.
    const unsigned nCases = _pModel->countSwitchCases(it, 0, group, hasDefault);
    if (nCases == 0)
    {
        logAt("@SC.SwitchWoCases", line);
        return false;
    }
    // A default is required for the groups from NLEs through TFs, in the order of the enum.
    if (!hasDefault && group >= sc::Group::NLEs && group <= sc::Group::TFs)
    {
        logAt("@SC.SwitchWoDef", line);
        return false;
    }
    // The cases form a chain: each case node's else points to the next case node, its then holds
    // the body, and its condition (absent for default) holds the test. For example, three cases
    // give tree, then next1, then next2, and the last has no else.
    ExpressionTree* pCase = &tree;
    tree._kind = ExpressionTree::Kind::SwitchCase;
    for (unsigned c = 0; c < nCases; ++c)
    {
        if (it._current + 1 >= it._end)
        {
            logAt("@SC.CaseExprErr", line);
            return false;
        }
        ++it;
        const Position caseLine = positionOf(it);
        const sc::_TokV& head = it.getToken(0);
        const bool isDefault = head.code == sc::Token::Reserved && head.id == std::uint32_t(sc::ReservedID::Default);
        // case cond -> expression carries its expression on its own line.
        const unsigned arrow = inlineArrow(it);
        if (!isDefault)
        {
            sc::ExpressionType type;
            ExpressionTree* pCondition = newTree();
            clearTokenList();
            // Without an arrow, the condition runs from token 1 to the end of the line.
            const bool lexed =
                createTokenList(_pModel->getExpressionTokens(), it, 1, type, arrow ? arrow : it.getLine().nTokens);
            if (!lexed || !pCondition->makeExpressionTree(&getTokenList(), ET::If))
            {
                logAt("@SC.CaseCondExpr", caseLine);
                return false;
            }
            pCase->_condET = pCondition;
        }
        // Without an arrow, the case's body is on the next line.
        if (!arrow)
            ++it;
        sc::ExpressionType type;
        ExpressionTree* pBody = newTree();
        // A body must be a plain expression.
        if (!lexLine(it, arrow ? arrow + 1 : 0, type) || type != ET::Plain ||
            !pBody->makeExpressionTree(&getTokenList(), type))
        {
            logAt("@SC.CaseExprErr", it);
            return false;
        }
        pCase->_pThenET = pBody;
        if (c + 1 < nCases)
        {
            ExpressionTree* pNext = newTree();
            pNext->_kind = ExpressionTree::Kind::SwitchCase;
            pCase->_elseET = pNext;
            pCase = pNext;
        }
    }
    // The closing end line.
    if (it._current + 1 < it._end)
        ++it;
    return true;
}
} // namespace SL_NS
