// Construction, binding, node utilities, counts and used variables.
#include <expr/ExpressionPools.h>
#include <expr/ExpressionTree.h>
#include <expr/FnLimits.h>
#include <expr/OpTable.h>
#include <expr/SolverData.h>
#include <mu/Assert.h>
#include <sc/ILog.h>

#include <cmath>

namespace SL_NS
{
using T = Token::Type;

// Binds no pools: init must run before any node or token is made, since createNode and createToken
// assert that pools are bound.
ExpressionTree::ExpressionTree(bool simplify)
    : _simplify(simplify)
{
}

// The assertion in bindPools needs a solver data with pools, so pSolverData may not be null even
// though the call guards it.
ExpressionTree::ExpressionTree(SolverData* pSolverData, FnLimits* pFnLimits, int nVars, bool simplify)
    : _simplify(simplify)
{
    bindPools(pSolverData, pFnLimits, nVars, pSolverData ? pSolverData->pPools : nullptr);
}

// An inner tree shares pOther's pools, data, limits and variable count, and sits one level deeper,
// so _nesting can be checked against maxNesting.
ExpressionTree::ExpressionTree(ExpressionTree* pOther)
{
    bindPools(pOther->_pSolverData, pOther->_pFnLimits, pOther->_nVars, pOther->_pPools);
    _simplify = pOther->_simplify;
    _nesting = std::uint16_t(pOther->_nesting + 1);
}

void ExpressionTree::init(SolverData& solverData, int nVars) { init(solverData, nVars, *solverData.pPools); }

void ExpressionTree::init(SolverData& solverData, int nVars, ExpressionPools& treePools)
{
    bindPools(&solverData, solverData.pFnLimits, nVars, &treePools);
}

// Both node stacks draw their entries from the same pool (nodeStackEntries), and the function
// stack from fnEntries; the counts restart at zero for the new binding.
void ExpressionTree::bindPools(SolverData* pSolverData, FnLimits* pFnLimits, int nVars, ExpressionPools* pTreePools)
{
    MU_ASSERT_MSG(pSolverData && pSolverData->pPools && pTreePools, "_pMemMgr");
    _pSolverData = pSolverData;
    _pPools = pTreePools;
    _pFnLimits = pFnLimits;
    _nVars = nVars;
    _opStack.setPool(&_pPools->nodeStackEntries);
    _operandStack.setPool(&_pPools->nodeStackEntries);
    _multiParamFnStack.setPool(&_pPools->fnEntries);
    resetCounts();
}

void ExpressionTree::resetCounts() { _noOfConsts = _noOfVars = _noOfParams = _noOfTokens = 0; }

ExpTreeNode* ExpressionTree::getRoot() const { return _operandStack.isEmpty() ? nullptr : _operandStack.top(); }

// Each step reads memory that an earlier step brought in: step 0 the tree's stack object, 1 the
// entry holding the root, 2 the root node, and any later step the root's token and operands.
void ExpressionTree::prefetch(unsigned step) const
{
    if (step == 0)
        __builtin_prefetch(&_operandStack);
    else if (_operandStack.isEmpty())
        return;
    else if (step == 1)
        __builtin_prefetch(&_operandStack.top());
    else if (const ExpTreeNode* pRoot = getRoot(); step == 2)
        prefetchNode(pRoot);
    else
        prefetchOperand(pRoot);
}

// Example with apart 4 and 4 steps, at i = 10: trees 26, 22, 18 and 14 get steps 0 to 3, so a tree
// starts 16 ahead and goes one read deeper every 4 trees; trees past n or null are skipped.
void ExpressionTree::prefetchAhead(ExpressionTree* const* pTrees, std::size_t n, std::size_t i)
{
    constexpr std::size_t apart = 4;
    for (unsigned step = 0; step < prefetchSteps; ++step)
        if (const std::size_t k = i + (prefetchSteps - step) * apart; k < n && pTrees[k])
            pTrees[k]->prefetch(step);
}

void ExpressionTree::setTreeNode(ExpTreeNode* pRoot) { _operandStack.push(pRoot); }

void ExpressionTree::bindLike(const ExpressionTree& other)
{
    bindPools(other._pSolverData, other._pFnLimits, other._nVars, other._pPools);
}

ExpressionPools& ExpressionTree::programPools() const { return *_pSolverData->pPools; }

// The token is reset because its chunk may still hold a token left over from before recycleTrees.
Token* ExpressionTree::createToken() const
{
    MU_ASSERT_MSG(_pPools, "_pMemMgr");
    Token* pToken = _pPools->tokens.allocate();
    *pToken = Token();
    return pToken;
}

ExpTreeNode* ExpressionTree::createNode() const
{
    MU_ASSERT_MSG(_pPools, "_pMemMgr");
    ExpTreeNode* pNode = _pPools->nodes.allocate();
    // Counts nodes since the last recycleTrees.
    ++_pPools->nodesTaken;
    *pNode = ExpTreeNode();
    // Every node gets a token of its own, so editing one node's token never touches another node.
    pNode->pToken = createToken();
    return pNode;
}

ExpTreeNode* ExpressionTree::createNode(Token::Type type, int index) const
{
    ExpTreeNode* pNode = createNode();
    pNode->pToken->type = type;
    pNode->pToken->index = index;
    return pNode;
}

ExpTreeNode* ExpressionTree::createNode(double value) const { return createNode(Value(value), T::REAL); }

ExpTreeNode* ExpressionTree::createNode(const Value& value, Token::Type type) const
{
    ExpTreeNode* pNode = createNode(type, 0);
    pNode->pToken->value = value;
    return pNode;
}

// Only the token and the counts are copied: the copy's children stay null, and cloneTree links
// them.
ExpTreeNode* ExpressionTree::cloneNode(const ExpTreeNode* pNode) const
{
    ExpTreeNode* pCopy = createNode();
    *pCopy->pToken = *pNode->pToken;
    pCopy->leftCount = pNode->leftCount;
    pCopy->rightCount = pNode->rightCount;
    return pCopy;
}

// The walk uses an explicit stack, so tree depth never reaches the call stack. Right is pushed
// before left, so the left subtree is copied first.
ExpTreeNode* ExpressionTree::cloneTree(const ExpTreeNode* pNode) const
{
    // Each copy is linked under its parent's copy as the walk reaches it.
    struct Pending
    {
        const ExpTreeNode* pSource;
        ExpTreeNode** pLink;
    };
    ExpTreeNode* pCopy = nullptr;
    WalkStack<Pending> stack;
    stack.push({pNode, &pCopy});
    while (!stack.empty())
    {
        const Pending p = stack.pop();
        ExpTreeNode* pNew = cloneNode(p.pSource);
        *p.pLink = pNew;
        if (p.pSource->pRightNode)
            stack.push({p.pSource->pRightNode, &pNew->pRightNode});
        if (p.pSource->pLeftNode)
            stack.push({p.pSource->pLeftNode, &pNew->pLeftNode});
    }
    return pCopy;
}

// Marks the node in place without copying it, so every tree that holds it sees the mark.
ExpTreeNode* ExpressionTree::share(ExpTreeNode* pNode)
{
    pNode->shared = 1;
    return pNode;
}

ExpTreeNode* ExpressionTree::createFunctionTree(Token::Type function, ExpTreeNode* pNode, bool clone) const
{
    // The function's kind is stored in the token's index. With clone set, the operand is borrowed
    // and marked shared instead of copied.
    ExpTreeNode* pFn = createNode(T::FUNCTION, int(function));
    pFn->pLeftNode = clone ? share(pNode) : pNode;
    pFn->leftCount = pFn->pLeftNode->height();
    return pFn;
}

// A symbol counts as a variable only if it comes from this model with index below _nVars;
// parent-model symbols and higher indices count as parameters. A function that pushes its own
// value adds one token and one constant.
void ExpressionTree::countNode(const ExpTreeNode* pNode)
{
    const Token& t = *pNode->pToken;
    ++_noOfTokens;
    if (t.type == T::SHARED_VALUE)
        ++_noOfParams; // its slot travels in the parameter-index list
    else if (t.type == T::SYMBOL)
    {
        const bool variable = t.symbolOrigin == sc::SymbolOrigin::ThisModel && t.index < _nVars;
        ++(variable ? _noOfVars : _noOfParams);
    }
    else if (t.isNumeric())
        ++_noOfConsts;
    else if (t.type == T::FUNCTION && opInfo(t.function()).pushesOwnValue)
    {
        // The token's own value is pushed before its instruction.
        ++_noOfTokens;
        ++_noOfConsts;
    }
}

// The counts of a program, and the heights that order its writing: what the
// tree algebra or the dependency flags left in the counts is not trusted.
// Leaves (with the further leaf arguments of a function) are counted by
// their parent. False past the longest program allowed, where the walk stops.
bool ExpressionTree::calcNoOfTokensAndData(ExpTreeNode* pRoot)
{
    // Leaf arguments of a function follow each other through pRightNode, so this counts the whole
    // chain and zeroes the counts of each leaf.
    auto countLeaves = [this](ExpTreeNode* p) {
        for (; p; p = p->pRightNode)
        {
            countNode(p);
            p->leftCount = p->rightCount = 0;
        }
    };
    // An empty tree or a single-leaf root needs no walk.
    if (!pRoot || pRoot->isLeaf())
    {
        countLeaves(pRoot);
        return true;
    }
    struct Frame
    {
        ExpTreeNode* p;
        bool expanded;
    };
    WalkStack<Frame> stack;
    stack.push({pRoot, false});
    while (!stack.empty())
    {
        // Each frame is visited twice: first its non-leaf children are pushed, then, once they are
        // done, it is counted (post-order). As a result, the heights of the children are known
        // before the parent needs them.
        Frame& f = stack.top();
        ExpTreeNode* p = f.p;
        if (!f.expanded)
        {
            f.expanded = true;
            if (p->pRightNode)
                prefetchOperand(p->pRightNode);
            prefetchOperand(p->pLeftNode);
            if (p->pRightNode && !p->pRightNode->isLeaf())
                stack.push({p->pRightNode, false});
            if (!p->pLeftNode->isLeaf())
                stack.push({p->pLeftNode, false});
            continue;
        }
        stack.pop();
        countNode(p);
        if (p->pLeftNode->isLeaf())
            countLeaves(p->pLeftNode);
        if (p->pRightNode && p->pRightNode->isLeaf())
            countLeaves(p->pRightNode);
        // The children's counts were already set above, so their heights are final here.
        p->leftCount = p->pLeftNode->height();
        p->rightCount = p->pRightNode ? p->pRightNode->height() : 0;
        // Checked after each node, so the total can go past the limit by one node and its leaves
        // before the walk stops.
        if (_noOfTokens > maxProgramTokens)
            return false;
    }
    return true;
}

void ExpressionTree::calcNoOfTokensAndData()
{
    resetCounts();
    calcNoOfTokensAndData(getRoot());
}

// The node changes in place, so every tree that reaches it now reads the slot.
void ExpressionTree::replaceBySharedValue(ExpTreeNode* pNode, Token* pSlotToken)
{
    pNode->pToken = pSlotToken;
    pNode->pLeftNode = pNode->pRightNode = nullptr;
    pNode->leftCount = pNode->rightCount = 0;
}

// Both operands are leaves, so each side's count is 1.
void ExpressionTree::replaceByNegation(ExpTreeNode* pNode, Token* pMinus, ExpTreeNode* pZero, ExpTreeNode* pRead)
{
    pNode->pToken = pMinus;
    pNode->pLeftNode = pZero;
    pNode->pRightNode = pRead;
    pNode->leftCount = pNode->rightCount = 1;
}

void ExpressionTree::populateUsedVars(cnt::FixNumSet<int>& set) const
{
    if (const ExpTreeNode* pRoot = getRoot())
        populateUsedVars(pRoot, set);
}

// A limit leaf adds the variables of its derivative list, and then returns because it is not a
// symbol.
void ExpressionTree::populateUsedVars(const ExpTreeNode* pNode, cnt::FixNumSet<int>& set) const
{
    forEachNode(pNode, [this, &set](const ExpTreeNode* p) {
        const Token& t = *p->pToken;
        // A limit reads what its expression reads: its derivative list
        // already holds the variables of the limits inside it.
        if (t.isFunctionOf(T::LIMIT) && p->isLeaf())
            for (const FnLimit::Derivative& d : (*_pFnLimits)[LimitArg::of(t).limitID]._derivEvaluators)
                set.insert(d.var);
        if (t.type != T::SYMBOL || t.symbolOrigin != sc::SymbolOrigin::ThisModel || t.index < 0 || t.index >= _nVars)
            return;
        set.insert(t.index);
#if SL_COMPLEX
        // Below a conj the expression depends on the partner.
        if (_pSolverData->conjVars)
            set.insert(conjugatePartner(t.index));
#endif
    });
}

// A list with no identifier, symbol or parameter is constant; an empty list counts as constant
// too.
bool ExpressionTree::isConstant(const TokenList& tokens)
{
    for (const Token& t : tokens)
        if (t.type == T::IDENTIFIER || t.type == T::SYMBOL || t.type == T::PARAMETER)
            return false;
    return true;
}

// The error code is kept even when no logger is set; line and column come from the solver data.
void ExpressionTree::logError(const char* key, std::uint8_t code, const char* argument, const char* second)
{
    _errorCode = code;
    sc::ILog* pLog = _pSolverData->getLogger();
    if (!pLog)
        return;
    const std::uint32_t line = _pSolverData->logLine, column = _pSolverData->buildColumn();
    if (argument)
        pLog->translateAndAdd(key, line, column, sc::ILog::Type::Error, argument, second, nullptr);
    else
        pLog->translateAndAdd(key, line, column, sc::ILog::Type::Error);
}
} // namespace SL_NS
