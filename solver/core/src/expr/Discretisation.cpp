// Every residual is built from copies: the differentiation and the sharing
// of repeated calls rewrite the nodes of the tree they work on, so no node
// may stand in two residuals. The walks keep their own stacks, whatever
// the depth of the equation.
#include <expr/Discretisation.h>
#include <expr/ExpressionTree.h>
#include <expr/SolverData.h>
#include <mu/Assert.h>

#include <map>
#include <set>

namespace SL_NS
{
namespace
{
using T = Token::Type;
using Op = ExpressionTree::BasicOperation;

// True only for a symbol of this model whose index lies in [0, nVars); parameters and other
// symbols share the SYMBOL type but fall outside that range.
bool isOwnVariable(const Token& t, int nVars)
{
    return t.type == T::SYMBOL && t.symbolOrigin == sc::SymbolOrigin::ThisModel && t.index >= 0 && t.index < nVars;
}

// A copy of pRoot in which a node for which substitute gives a subtree is
// replaced by that subtree; the heights of the copy are recomputed, since
// a substitute may be deeper than the node it replaces.
template <typename Substitute>
ExpTreeNode* copyTree(const ExpressionTree& nodes, const ExpTreeNode* pRoot, Substitute substitute)
{
    // A source node still to be copied, and the link in the copy (a parent's child pointer, or
    // pCopyRoot) that must receive its copy.
    struct Pending
    {
        const ExpTreeNode* pSource;
        ExpTreeNode** pLink;
    };
    ExpTreeNode* pCopyRoot = nullptr;
    std::vector<Pending> pending {{pRoot, &pCopyRoot}};
    std::vector<ExpTreeNode*> copies; // in pre-order
    while (!pending.empty())
    {
        const Pending p = pending.back();
        pending.pop_back();
        // A substitute is linked in as it is: its children are not walked or copied. If the root
        // itself is substituted, the substitute is returned and no heights are recomputed.
        if (ExpTreeNode* pSubstitute = substitute(p.pSource))
        {
            *p.pLink = pSubstitute;
            continue;
        }
        // The clone's child links are overwritten below by the copies of the source's children, so
        // the clone never keeps a link into the source tree.
        ExpTreeNode* pCopy = nodes.cloneNode(p.pSource);
        *p.pLink = pCopy;
        copies.push_back(pCopy);
        // The right child is pushed first, so the left one is popped first and copies holds a
        // pre-order.
        if (p.pSource->pRightNode)
            pending.push_back({p.pSource->pRightNode, &pCopy->pRightNode});
        if (p.pSource->pLeftNode)
            pending.push_back({p.pSource->pLeftNode, &pCopy->pLeftNode});
    }
    // In reverse pre-order every node comes after its children.
    for (auto it = copies.rbegin(); it != copies.rend(); ++it)
    {
        // A child's height() is read only after its own counts have been set. A substitute keeps
        // the counts it already has.
        ExpTreeNode* pNode = *it;
        pNode->leftCount = pNode->pLeftNode ? pNode->pLeftNode->height() : 0;
        pNode->rightCount = pNode->pRightNode ? pNode->pRightNode->height() : 0;
    }
    return pCopyRoot;
}

// Visits every node of pRoot but the subtree pSkip; stops when visit says so.
template <typename Visit>
bool allNodes(const ExpTreeNode* pRoot, const ExpTreeNode* pSkip, Visit visit)
{
    // Null children are pushed as well and dropped when popped, so a leaf needs no test before its
    // children are pushed.
    std::vector<const ExpTreeNode*> stack {pRoot};
    while (!stack.empty())
    {
        const ExpTreeNode* pNode = stack.back();
        stack.pop_back();
        // The skipped subtree is left out as a whole, so nothing below pSkip is visited.
        if (!pNode || pNode == pSkip)
            continue;
        if (!visit(*pNode))
            return false;
        stack.push_back(pNode->pRightNode);
        stack.push_back(pNode->pLeftNode);
    }
    return true;
}
} // namespace

Discretisation::Discretisation(const ExpressionTree& nodes, const DAEVarMap& map,
                               const cnt::SafeFullVector<sc::_SI>& info, int nVars, const _timeVars& tv)
    : _nodes(nodes)
    , _map(map)
    , _info(info)
    , _nVars(nVars)
    , _tv(tv)
{
}

ExpTreeNode* Discretisation::getIntNode(ExpTreeNode* pRoot)
{
    // A product searches both factors, a quotient its numerator only; the
    // depth of such a chain is bounded by the equation's own size.
    std::vector<ExpTreeNode*> stack {pRoot};
    while (!stack.empty())
    {
        ExpTreeNode* pNode = stack.back();
        stack.pop_back();
        if (!pNode)
            continue;
        // Only the first int met is returned, left side first: for a*int(x)/b the walk goes DIV,
        // then MULT, then a, then int(x), and returns that node.
        if (pNode->isFunction(T::INT))
            return pNode;
        if (pNode->isOperator(T::MULT))
            stack.push_back(pNode->pRightNode);
        // Any other operator or function ends the search on its branch, so an int inside, say, a
        // sum or below a denominator is not found.
        if (pNode->isOperator(T::MULT) || pNode->isOperator(T::DIV))
            stack.push_back(pNode->pLeftNode);
    }
    return nullptr;
}

bool Discretisation::variesInTime(const Token& t, int nVars, int timeSymbol)
{
    const bool time = t.type == T::SYMBOL && t.symbolOrigin == sc::SymbolOrigin::ThisModel && t.index == timeSymbol;
    return time || isOwnVariable(t, nVars);
}

bool Discretisation::isVariableIndependent(const ExpTreeNode* pRoot, const ExpTreeNode* pIntNode, int nVars,
                                           int timeSymbol)
{
    if (!pRoot)
        return true;
    return allNodes(pRoot, pIntNode, [&](const ExpTreeNode& n) { return !variesInTime(*n.pToken, nVars, timeSymbol); });
}

ExpTreeNode* Discretisation::removeIntegration(ExpTreeNode* pRoot, const ExpTreeNode* pIntNode)
{
    MU_ASSERT_MSG(pIntNode && pIntNode->pLeftNode, "intNode");
    // A bare int(f) is replaced by f itself. In every other case the tree is relinked in place and
    // the same root is returned.
    if (pRoot == pIntNode)
        return pIntNode->pLeftNode;
    // The int node is a factor: its parent is a product or a quotient on the
    // path that getIntNode walked.
    std::vector<ExpTreeNode*> stack {pRoot};
    while (!stack.empty())
    {
        ExpTreeNode* pNode = stack.back();
        stack.pop_back();
        if (!pNode)
            continue;
        // The int node's parent takes its argument directly. The int node stays as it was but is
        // no longer reachable from pRoot.
        for (ExpTreeNode** pLink : {&pNode->pLeftNode, &pNode->pRightNode})
            if (*pLink == pIntNode)
            {
                *pLink = pIntNode->pLeftNode;
                return pRoot;
            }
        stack.push_back(pNode->pLeftNode);
        stack.push_back(pNode->pRightNode);
    }
    MU_ASSERT_MSG(false, "intNode in tree");
    return pRoot;
}

unsigned Discretisation::countFunctions(const TokenList& tokens, Token::Type function)
{
    unsigned n = 0;
    for (const Token& t : tokens)
        n += t.isFunctionOf(function);
    return n;
}

// True for a call written with nothing between its parentheses, as in the tokens int ( ).
bool Discretisation::hasEmptyCall(const TokenList& tokens, Token::Type function)
{
    // The two tokens before the current one.
    const Token* pCall = nullptr;
    const Token* pOpen = nullptr;
    for (const Token& t : tokens)
    {
        if (t.type == T::CLOSE_PARENTHESIS && pOpen && pOpen->type == T::OPEN_PARENTHESIS && pCall &&
            pCall->isFunctionOf(function))
            return true;
        // pCall and pOpen slide along one token at a time: when ')' is reached they hold the two
        // tokens just before it.
        pCall = pOpen;
        pOpen = &t;
    }
    return false;
}

ExpTreeNode* Discretisation::symbol(int index) const { return _nodes.createNode(T::SYMBOL, index); }

bool Discretisation::isState(const Token& t) const
{
    // The index is checked by isOwnVariable before it is used to read _info.
    return isOwnVariable(t, _nVars) && _info[std::size_t(t.index)].symbolType >= 3;
}

int Discretisation::historySymbol(int var) const
{
    const int history = _map[std::size_t(var)].historyParam;
    MU_ASSERT_MSG(history >= 0, "history >= 0");
    // The history parameters are numbered after the nVars variables: with 10 variables and
    // historyParam 3, the symbol is 13.
    return _nVars + history;
}

ExpTreeNode* Discretisation::cloneAtPoint(const ExpTreeNode* pF, double lag, int stage) const
{
    // A limit whose expression reads what the point changes is read there
    // through a limit of its own, over a copy of its expression at the
    // point (one per point, whichever row reads it): limits inside it
    // first, which have the smaller numbers.
    std::map<unsigned, unsigned>& copies = _limitCopies[stage];
    // Set by substitute whenever it replaces a node, so it shows whether a limit's expression
    // reads anything that changes at this point.
    bool changed = false;
    auto substitute = [&](const ExpTreeNode* pNode) -> ExpTreeNode* {
        ExpTreeNode* pAtPoint = atPoint(*pNode, lag, stage, copies);
        changed |= pAtPoint != nullptr;
        return pAtPoint;
    };
    // Limits come in ascending order, so an inner limit has been mapped in copies before the
    // expression of a limit that reads it is copied.
    for (const unsigned limit : limitsIn(pF))
    {
        // Copies made for a stage are kept across calls, so each limit is copied at most once per
        // stage, whichever row asks for it.
        if (copies.contains(limit))
            continue;
        changed = false;
        ExpTreeNode* pExpression = copyTree(_nodes, limitExpression(limit), substitute);
        // A limit whose expression reads nothing that changes at the point is mapped to itself.
        // atPoint then leaves its leaves untouched.
        const unsigned copy = changed ? _nodes.copyLimit(limit, pExpression) : limit;
        // A failed limit copy makes the whole point copy fail; callers treat a null result as that
        // failure.
        if (copy == 0)
            return nullptr;
        copies[limit] = copy;
    }
    return copyTree(_nodes, pF, substitute);
}

ExpTreeNode* Discretisation::atPoint(const ExpTreeNode& node, double lag, int stage,
                                     const std::map<unsigned, unsigned>& copies) const
{
    const Token& t = *node.pToken;
    // The leaf gets a fresh LimitArg naming the copy, with derivative position 0, so the limit's
    // value itself is read.
    if (t.isFunctionOf(T::LIMIT) && node.isLeaf())
    {
        const unsigned limit = LimitArg::of(t).limitID;
        const auto it = copies.find(limit);
        // A limit without a copy, or mapped to itself, is cloned unchanged by copyTree.
        if (it == copies.end() || it->second == limit)
            return nullptr;
        ExpTreeNode* pCopy = _nodes.cloneNode(&node);
        pCopy->pToken->value = Value(LimitArg {it->second, 0}.pack());
        return pCopy;
    }
    // Time becomes t - lag*h. With lag 1 this is the previous time point; with a stage of c = 0.5
    // it is t - 0.5*h.
    if (t.type == T::SYMBOL && t.symbolOrigin == sc::SymbolOrigin::ThisModel && t.index == _tv.timeSymbol)
    {
        ExpTreeNode* pLag = _nodes.mergeUsingBasicOperation(_nodes.createConstant(Value(lag)), symbol(_tv.stepSymbol),
                                                            false, false, Op::Multiply);
        return _nodes.mergeUsingBasicOperation(symbol(_tv.timeSymbol), pLag, false, false, Op::Subtract);
    }
    // Only states are moved to the point. Algebraic variables, parameters and constants are read
    // as they stand.
    if (!isState(t))
        return nullptr;
    // A negative stage means the start of the step, where a state reads its stored history value.
    if (stage < 0)
        return symbol(historySymbol(t.index));
    // The stage symbols of a state are consecutive from iKPos: with iKPos 40, stage 2 reads symbol
    // 42.
    const int first = _map[std::size_t(t.index)].iKPos;
    MU_ASSERT_MSG(first > 0, "iKPos > 0");
    return symbol(first + stage);
}

// Every limit that pF reads, directly or inside another limit, ascending.
std::vector<unsigned> Discretisation::limitsIn(const ExpTreeNode* pF) const
{
    std::set<unsigned> found;
    std::vector<const ExpTreeNode*> pending {pF};
    while (!pending.empty())
    {
        const ExpTreeNode* pRoot = pending.back();
        pending.pop_back();
        forEachNode(pRoot, [&](const ExpTreeNode* p) {
            if (!p->pToken->isFunctionOf(T::LIMIT) || !p->isLeaf())
                return;
            const unsigned limit = LimitArg::of(*p->pToken).limitID;
            // Each limit is inserted once, so its expression is queued once. A limit that two
            // others read, or that is reached again through its own chain, adds no second walk.
            if (found.insert(limit).second)
                pending.push_back(limitExpression(limit));
        });
    }
    // std::set keeps its elements sorted, which gives the ascending order that cloneAtPoint relies
    // on.
    return {found.begin(), found.end()};
}

const ExpTreeNode* Discretisation::limitExpression(unsigned limit) const
{
    const std::vector<const ExpTreeNode*>* pExpressions = _nodes.reportsTo()->pLimitExpressions;
    // Limit numbers start at 1 and index the vector from 0.
    MU_ASSERT_MSG(pExpressions && limit > 0 && limit <= pExpressions->size() && (*pExpressions)[limit - 1],
                  "a limit of the equation");
    return (*pExpressions)[limit - 1];
}

ExpTreeNode* Discretisation::cloneTreeForFirstIntegrationPoint(const ExpTreeNode* pF) const
{
    // The start of the step: states at their history values, time at t - h.
    return cloneAtPoint(pF, 1.0, -1);
}

ExpTreeNode* Discretisation::cloneTreeForMidIntegrationPoint2(const ExpTreeNode* pF, const matrix::Butcher<3>& tableau,
                                                              int stage) const
{
    // Stage j of the tableau lies at t_old + c_j*h, which is t - (1 - c_j)*h when t is the new
    // time.
    return cloneAtPoint(pF, 1.0 - tableau.c(stage), stage);
}

ExpTreeNode* Discretisation::cloneAndReplaceIntNode(const ExpTreeNode* pRoot, const ExpTreeNode* pIntNode,
                                                    ExpTreeNode* pReplacement) const
{
    // Without an int node the whole equation is the change, so the replacement stands alone.
    if (!pIntNode)
        return pReplacement;
    return copyTree(_nodes, pRoot,
                    [&](const ExpTreeNode* pNode) { return pNode == pIntNode ? pReplacement : nullptr; });
}

ExpTreeNode* Discretisation::residual(const ExpTreeNode* pRoot, const ExpTreeNode* pIntNode, ExpTreeNode* pIncrement,
                                      int targetSymbol) const
{
    // The replacement is not copied. Each call needs an increment of its own, and every caller
    // builds a fresh one.
    ExpTreeNode* pStep =
        _nodes.mergeUsingBasicOperation(symbol(_tv.stepSymbol), pIncrement, false, false, Op::Multiply);
    ExpTreeNode* pChange = cloneAndReplaceIntNode(pRoot, pIntNode, pStep);
    ExpTreeNode* pNew =
        _nodes.mergeUsingBasicOperation(symbol(historySymbol(_tv.varIndex)), pChange, false, false, Op::Add);
    // history(x) + root[int -> h*increment] - target. For x = int(f) under Euler this is x_old +
    // h*f - x; for x = k*int(f) it is x_old + k*h*f - x.
    return _nodes.mergeUsingBasicOperation(pNew, symbol(targetSymbol), false, false, Op::Subtract);
}

ExpTreeNode* Discretisation::expandDAEForEuler(const ExpTreeNode* pRoot, const ExpTreeNode* pIntNode) const
{
    const ExpTreeNode* pF = pIntNode ? pIntNode->pLeftNode : pRoot;
    // A plain copy of f reads the variables' current values, so the slope is taken at the end of
    // the step.
    return residual(pRoot, pIntNode, copyTree(_nodes, pF, [](const ExpTreeNode*) { return nullptr; }), _tv.varIndex);
}

ExpTreeNode* Discretisation::expandDAEForTrapezoid(const ExpTreeNode* pRoot, const ExpTreeNode* pIntNode) const
{
    const ExpTreeNode* pF = pIntNode ? pIntNode->pLeftNode : pRoot;
    // Null when a limit copy fails; no residual is built then.
    ExpTreeNode* pOld = cloneTreeForFirstIntegrationPoint(pF);
    if (!pOld)
        return nullptr;
    ExpTreeNode* pNow = copyTree(_nodes, pF, [](const ExpTreeNode*) { return nullptr; });
    // The trapezoid slope (f_old + f_now)/2, from two separate copies of f.
    ExpTreeNode* pSum = _nodes.mergeUsingBasicOperation(pOld, pNow, false, false, Op::Add);
    ExpTreeNode* pMean =
        _nodes.mergeUsingBasicOperation(pSum, _nodes.createConstant(Value(2)), false, false, Op::Divide);
    return residual(pRoot, pIntNode, pMean, _tv.varIndex);
}

ExpTreeNode* Discretisation::updateFromStages(const matrix::Butcher<3>& tableau, int firstStage) const
{
    matrix::SmallStackMax<double, 3> d;
    // The weights d_j write the new value through the stage values. A method for which they do not
    // exist is not supported here.
    const bool invertible = tableau.getStageValueWeights(d);
    MU_ASSERT_MSG(invertible, "collocation method");
    // x_old (1 - sum d_j) + sum d_j X_j - x: the stages' own slopes, read
    // through their values, instead of f evaluated once more.
    double rest = 1;
    ExpTreeNode* pSum = nullptr;
    for (int j = 0; j < d.size(); ++j)
    {
        rest -= d[j];
        ExpTreeNode* pTerm = _nodes.mergeUsingBasicOperation(_nodes.createConstant(Value(d[j])), symbol(firstStage + j),
                                                             false, false, Op::Multiply);
        pSum = pSum ? _nodes.mergeUsingBasicOperation(pSum, pTerm, false, false, Op::Add) : pTerm;
    }
    // The old value is added only when the weights do not sum to 1. With d = {0, 1}, rest is 0 and
    // the row is 0*X_1 + 1*X_2 - x.
    if (rest != 0)
    {
        ExpTreeNode* pOld = _nodes.mergeUsingBasicOperation(
            _nodes.createConstant(Value(rest)), symbol(historySymbol(_tv.varIndex)), false, false, Op::Multiply);
        pSum = _nodes.mergeUsingBasicOperation(pSum, pOld, false, false, Op::Add);
    }
    return _nodes.mergeUsingBasicOperation(pSum, symbol(_tv.varIndex), false, false, Op::Subtract);
}

void Discretisation::expandDAEForImplicitRK2(const ExpTreeNode* pRoot, const ExpTreeNode* pIntNode,
                                             const matrix::Butcher<3>& tableau, ExpTreeNode** out) const
{
    const ExpTreeNode* pF = pIntNode ? pIntNode->pLeftNode : pRoot;
    const int s = tableau.getNoOfStages();
    const int firstStage = _map[std::size_t(_tv.varIndex)].iKPos;
    MU_ASSERT_MSG(firstStage > 0, "iKPos > 0");
    // sum over j of w_j f_j, each f_j a copy of its own; a zero weight adds
    // nothing. Null when an f_j cannot be copied.
    auto weighted = [&](auto weight) -> ExpTreeNode* {
        // Each row i builds its own copies of every f_j, so no node is shared between the rows in
        // out.
        ExpTreeNode* pSum = nullptr;
        for (int j = 0; j < s; ++j)
        {
            const double w = weight(j);
            if (w == 0)
                continue;
            ExpTreeNode* pAtStage = cloneTreeForMidIntegrationPoint2(pF, tableau, j);
            if (!pAtStage)
                return nullptr;
            ExpTreeNode* pTerm =
                _nodes.mergeUsingBasicOperation(_nodes.createConstant(Value(w)), pAtStage, false, false, Op::Multiply);
            pSum = pSum ? _nodes.mergeUsingBasicOperation(pSum, pTerm, false, false, Op::Add) : pTerm;
        }
        // A row whose weights are all zero gives an increment of 0, for example a stage that
        // equals the old value: X_i = x_old.
        return pSum ? pSum : _nodes.createConstant(Value(0));
    };
    // out holds s + 1 rows: the update of x first, then one residual per stage.
    out[0] = updateFromStages(tableau, firstStage);
    for (int i = 0; i < s; ++i)
    {
        ExpTreeNode* pIncrement = weighted([&](int j) { return tableau.a(i, j); });
        // Row i + 1 makes stage symbol firstStage + i equal x_old + h times the sum of a(i,
        // j)*f_j. It is null when a copy of f fails.
        out[i + 1] = pIncrement ? residual(pRoot, pIntNode, pIncrement, firstStage + i) : nullptr;
    }
}
} // namespace SL_NS
