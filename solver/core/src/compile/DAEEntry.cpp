// The implicit integrator's entry: every differential equation becomes the
// residuals of one step of the model's method, over the history parameters
// (the values at the previous time point) and, for the Runge-Kutta
// methods, the stage variables; with the NLEs lines they form one square
// system that Newton solves once per step.
#include <expr/ExpressionPools.h>
#include <compile/RPNDerivParser.h>
#include <compile/CompileTarget.h>
#include <expr/SolverData.h>
#include <mu/Assert.h>
#include <sc/ISolver.h>

#include <string>

namespace SL_NS
{
int RPNDerivParser::stagesOfMethod() const
{
    switch (math::IntMethod(_pSolverData->intMethod))
    {
    case math::IntMethod::GaussLegendre2: return 2;
    case math::IntMethod::GaussLegendre3: return 3;
    default: return 0;
    }
}

void RPNDerivParser::sizeForTimeDiscretisation()
{
    _nStages = 0;
    if (_pSolverData->modelKind != 2)
        return;
    _nStages = stagesOfMethod();
    const int nStates = int(_diffVars.size());
    _nVars += nStates * _nStages;
    _nParams += nStates;
    sizeForTransferFunctions();
}

void RPNDerivParser::addStageVariableNames(sc::StringPool& pool, const char* name, int first) const
{
    for (int k = 1; k <= _nStages; ++k)
        pool.addString((std::string(name) + "#k" + std::to_string(k)).c_str(), first + k - 1);
}

void RPNDerivParser::addHistoryParamName(sc::StringPool& pool, const char* name, int index)
{
    pool.addString((std::string(name) + "@_").c_str(), index);
}

void RPNDerivParser::nameStageVariables(sc::StringPool& pool) const
{
    int index = _nDeclaredVars;
    for (int var : _diffVars)
    {
        addStageVariableNames(pool, getVariableName(var).c_str(), index);
        index += _nStages;
    }
    nameTransferFunctionVariables(pool);
}

void RPNDerivParser::nameHistoryParams(sc::StringPool& pool) const
{
    if (_pSolverData->modelKind != 2)
        return;
    int index = _nVars + _nDeclaredParams;
    for (int var : _diffVars)
        addHistoryParamName(pool, getVariableName(var).c_str(), index++);
    nameTransferFunctionHistories(pool);
}

void RPNDerivParser::resetDAEVarMap()
{
    DAEVarMap& map = *_pSolverData->pDAEVarMap;
    map.reserve(std::size_t(_nVars));
    for (int i = 0; i < _nVars; ++i)
        map[std::size_t(i)] = _DAEVM {};
}

void RPNDerivParser::markStateVariable(int var, int historyParam, int firstStage)
{
    (*_pSolverData->pSymbolInfo)[std::size_t(var)].symbolType = 3;
    _DAEVM& entry = (*_pSolverData->pDAEVarMap)[std::size_t(var)];
    entry.historyParam = historyParam;
    if (_nStages > 0)
        entry.iKPos = firstStage;
}

void RPNDerivParser::markStateVariables()
{
    if (_pSolverData->modelKind != 2)
        return;
    resetDAEVarMap();
    int stage = _nDeclaredVars;
    int history = _nDeclaredParams;
    for (int var : _diffVars)
    {
        markStateVariable(var, history++, stage);
        stage += _nStages;
    }
    markTransferFunctionStates(stage, history);
    MU_ASSERT_MSG(stage == _nVars && history == _nParams, "DAE symbol counts");
}

// Builds the residual's tree and compiles it into the given Jacobian and Fx row. `_lastUsed` is
// emptied first; otherwise columns collected for an earlier row would be added to this row's
// sparsity pattern. The `count` out value is not used here.
bool RPNDerivParser::compileDiscretisedRow(ExpTreeNode* pRoot, unsigned row)
{
    ExpressionTree* pTree = newTree();
    pTree->setTreeNode(pRoot);
    // The Jacobian row spans exactly the variables this residual reads.
    _lastUsed.clean();
    pTree->populateUsedVars(_lastUsed);
    unsigned count = 0;
    return createNLJacAndFx(*pTree, row, count, 'F');
}

// Parameters are numbered after all variables in the symbol space, so the time step and the time
// symbols are their parameter indices offset by `_nVars`.
_timeVars RPNDerivParser::stepVars() const
{
    _timeVars tv;
    tv.stepSymbol = _nVars + _pSolverData->indexOfDeltaTParam;
    tv.timeSymbol = _nVars + _pSolverData->indexOfTParam;
    return tv;
}

// Euler is tested first because its `_nStages` is also 0. Euler and Trapezoid fill only `rows[0]`.
// A Gauss-Legendre method fills one row per stage plus one more, from the Butcher tableau.
void RPNDerivParser::expandForMethod(const Discretisation& d, const ExpTreeNode* pRoot, const ExpTreeNode* pIntNode,
                                     const matrix::Butcher<3>& tableau, ExpTreeNode** rows) const
{
    if (math::IntMethod(_pSolverData->intMethod) == math::IntMethod::Euler)
        rows[0] = d.expandDAEForEuler(pRoot, pIntNode);
    else if (_nStages == 0)
        rows[0] = d.expandDAEForTrapezoid(pRoot, pIntNode);
    else
        d.expandDAEForImplicitRK2(pRoot, pIntNode, tableau, rows);
}

// `rows` has four slots, enough for `GaussLegendre3`'s three stages plus one. Each equation takes
// `_nStages + 1` consecutive rows: one for Euler or Trapezoid, three or four for the
// Gauss-Legendre methods. A missing row or one that fails to compile stops the whole equation with
// false, leaving `row` advanced past the rows already compiled.
bool RPNDerivParser::discretiseEquation(ExpressionTree& tree, ExpTreeNode* pIntNode, int var,
                                        const matrix::Butcher<3>& tableau, unsigned& row)
{
    _timeVars tv = stepVars();
    tv.varIndex = var;
    const Discretisation d(tree, *_pSolverData->pDAEVarMap, *_pSolverData->pSymbolInfo, _nVars, tv);
    ExpTreeNode* rows[4] = {};
    expandForMethod(d, tree.getRoot(), pIntNode, tableau, rows);
    for (int k = 0; k <= _nStages; ++k)
        if (!rows[k] || !compileDiscretisedRow(rows[k], row++))
            return false;
    return true;
}

// The tableau is filled only for the Runge-Kutta methods; Euler and Trapezoid never read it. ODE
// lines are numbered from 1 for `beginRowsOf`. `removeInt` is false, so the `int` node is kept for
// the expansion. The error key says whether the expansion had stages or not.
bool RPNDerivParser::discretiseEquations(sc::ModelLevel level, unsigned& row)
{
    matrix::Butcher<3> tableau;
    if (_nStages > 0)
        initButcher(tableau);
    unsigned number = 1;
    for (ModelIterator it = _pModel->getGroupIterator(sc::Group::ODEs, level); it.isValid(); ++it, ++number)
    {
        beginRowsOf(sc::Group::ODEs, number, enterLine(it).line);
        ExpressionTree& tree = *newTree();
        ExpTreeNode* pIntNode = nullptr;
        const int var = parseDifferentialEquation(it, tree, pIntNode, false);
        if (var < 0)
        {
            logAt("@SC.DAEEqError", it);
            return false;
        }
        if (!discretiseEquation(tree, pIntNode, var, tableau, row))
        {
            logAt(_nStages > 0 ? "@SC.DAEEqExpDiffError" : "@SC.DAEEqExp0DiffError", it);
            return false;
        }
        if (!writeFullBatch())
            return false;
    }
    return true;
}

// Compiles the implicit entry in a fixed order. It counts lines and checks them against the
// declared variables; it then collects the states, generators, variables and parameters. Finally
// it compiles rows in this order: transfer functions, then ODEs, then NLEs, with one `row` counter
// running through all three. Example: two ODEs, one NLE and no TFs need exactly three declared
// variables. There must be at least one ODE or TF line, and NLEs alone are refused.
bool RPNDerivParser::getFxAndJacEvaluatorsForDAE(const sc::Naming* pNaming, const sc::TokenizedModel* pModel,
                                                 SolverData* pData, EvaluatorSparseMatrix* pJacobian,
                                                 sc::ModelLevel level)
{
    startDynamicEntry(pModel, pData, level, 2);
    _pJacobian = pJacobian;
    getIntegrationMethod(level);
    const unsigned nODEs = pModel->getNumberOfExpressions(sc::Group::ODEs, level);
    const unsigned nNLEs = pModel->getNumberOfExpressions(sc::Group::NLEs, level);
    const unsigned nTFs = pModel->getNumberOfExpressions(sc::Group::TFs, level);
    if (nODEs == 0 && nTFs == 0)
    {
        translateAndAddLog("@SC.NoDAEorTFEqs", 0, 0, sc::ILog::Type::Error);
        return false;
    }
    if (nODEs + nNLEs + nTFs != pNaming->getNumberOfVars(level))
    {
        translateAndAddLog("@SC.Vars!=#Eqs", 0, 0, sc::ILog::Type::Error, std::to_string(nODEs + nNLEs + nTFs).c_str(),
                           std::to_string(pNaming->getNumberOfVars(level)).c_str());
        explainEquationCount({{sc::Group::ODEs, true}, {sc::Group::TFs, true}, {sc::Group::NLEs}}, pNaming, level,
                             false, true);
        return false;
    }
    if (!collectDifferentialVariables(level) || !loadGeneratorsAndStats(pNaming, level) ||
        !parseVarsAndParams(pNaming, level))
        return false;

    // The system is square, so there is one Fx row per variable, including stage variables. The
    // Jacobian reserve of five entries per row is only an initial capacity.
    const unsigned nRows = unsigned(_nVars);
    solver()._fx.reserve(nRows);
    solver()._fx.setSolver(&solver());
    pJacobian->reserve(std::size_t(nRows) * 5);
    pJacobian->setSolver(&solver());
    unsigned row = 0;
    // `location` names the group currently being compiled, and is set before each of the three
    // groups.
    pData->location = SolutionLocation::TFs;
    if (!compileTransferFunctions(level, row))
        return false;
    pData->location = SolutionLocation::ODEqs;
    if (!discretiseEquations(level, row))
        return false;
    pData->location = SolutionLocation::NLEqs;
    if (!parseEquations(sc::Group::NLEs, level, nNLEs, 'F', "@CS.NLEsError", row))
        return false;
    if (!writePendingEquations())
        return false;
    _nEquations = nRows;
    return parseSupplementaryGroups(pNaming, level);
}
} // namespace SL_NS
