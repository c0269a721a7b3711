// The ODEs lines of a dynamic model: their two forms, x' = f and
// x = E(int(f)), the integration method of the model line, and the entry
// of the explicit integrator, which compiles one right-hand side per state.
#include <expr/Discretisation.h>
#include <expr/ExpressionPools.h>
#include <compile/RPNDerivParser.h>
#include <compile/CompileTarget.h>
#include <expr/SolverData.h>
#include <mu/Assert.h>
#include <sc/HeaderParam.h>
#include <sc/ISolver.h>
#include <sc/TokenizedModel.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

namespace SL_NS
{
namespace
{
using C = sc::Token;

// A call to `int` is a `Function` token whose `id` is INT's offset from the first function type.
bool isIntCall(const sc::_TokV& tok)
{
    return tok.code == C::Function && tok.id == std::uint32_t(int(Token::Type::INT) - int(Token::firstFunction));
}

} // namespace

// `kind` is 1 for the explicit ODE entry and 2 for the implicit one. Only kind 2 exposes the
// limit-expression list through `pLimitExpressions`; the other kinds get null there.
void RPNDerivParser::startDynamicEntry(const sc::TokenizedModel* pModel, SolverData* pData, sc::ModelLevel level,
                                       std::uint8_t kind)
{
    startEntry(pModel, pData, level);
    pData->modelKind = kind;
    // The implicit integrator copies an equation's limits at the points of its step.
    _limitExpressions.clear();
    pData->pLimitExpressions = kind == 2 ? &_limitExpressions : nullptr;
#if SL_COMPLEX
    // Variables are integrated as they are, without conjugate partners.
    _conjVars = false;
#endif
}

// Accepts `x = ...` (offset 2, the integral form) or `x' = ...` (offset 3, the derivative form),
// where `offset` is the first token of the expression. A line needs more than two tokens. The
// target must be a variable that is not taken from the main model. The returned value is the
// variable's index, or -1 after logging.
int RPNDerivParser::getDiffEqVariableIndex(const ModelIterator& it, unsigned& offset)
{
    if (it.getLine().nTokens <= 2)
    {
        logAt("@SC.ODEWrongFormat", it);
        return -1;
    }
    const sc::_TokV& var = it.getToken(0);
    if (var.code != C::Var || var.isFromMainModel())
    {
        logAt("@SC.ODEExpectedVariable", it, 0);
        return -1;
    }
    const sc::_TokV& second = it.getToken(1);
    if (second.code == C::Assign)
        offset = 2;
    else if (second.code == C::Apostrophe)
    {
        if (it.getToken(2).code != C::Assign)
        {
            logAt("@SC.ODEExpected=Token", it, 2);
            return -1;
        }
        offset = 3;
    }
    else
    {
        logAt("@SC.ODEExpected'or=", it, 1);
        return -1;
    }
    return variableIndexOf(int(var.id));
}

// Validates a line before building its tree, and reports at most one error per line. A second `=`
// is reported first, then an `int` in a derivative form, then a missing `int` in an integral form,
// then more than one `int`. Example: for `x = int(a) + int(b)`, `nInts` reaches 2, `at` ends on
// the second `int` and the key is `ODEHasMultInts`. The derivative form returns the variable once
// the tree is built. The integral form must also pass `readIntegralForm`.
int RPNDerivParser::parseDifferentialEquation(const ModelIterator& it, ExpressionTree& tree, ExpTreeNode*& pIntNode,
                                              bool removeInt)
{
    _lastUsed.clean();
    _collecting = true;
    pIntNode = nullptr;
    unsigned offset = 0;
    const int var = getDiffEqVariableIndex(it, offset);
    if (var < 0)
        return -1;
    const bool integral = offset == 2;
    // The token at fault: the int that must not be there (or the second
    // one), the second '=' (the lexer would read x' = a = b as x' = a - b).
    unsigned nInts = 0, at = 0, secondEquals = 0;
    // `at` keeps moving only up to the limit: the first `int` in a derivative form, or the second
    // in an integral form. That is the token to report. Only the first extra `=` after the offset
    // is kept.
    for (unsigned k = offset; k < it.getLine().nTokens; ++k)
    {
        if (isIntCall(it.getToken(k)) && ++nInts <= (integral ? 2u : 1u))
            at = k;
        if (it.getToken(k).code == sc::Token::Assign && !secondEquals)
            secondEquals = k;
    }
    const char* key = nullptr;
    if (secondEquals)
    {
        key = "@SC.WrongODEExp";
        at = secondEquals;
    }
    else if (!integral && nInts > 0)
        key = "@SC.ODEWithDiffAndInt";
    else if (integral && nInts == 0)
        key = "@SC.ODEMissInt";
    else if (nInts > 1)
        key = "@SC.ODEHasMultInts";
    if (key)
    {
        logAt(key, it, at);
        return -1;
    }
    sc::ExpressionType type;
    unsigned faultAt = 0;
    if (!lexLine(it, offset, type) || type != sc::ExpressionType::Plain)
        key = "@SC.WrongODEExp";
    else if (Discretisation::hasEmptyCall(getTokenList(), Token::Type::INT))
    {
        key = "@SC.ODEEmptyInt";
        faultAt = at;
    }
    else if (!tree.makeExpressionTree(&getTokenList(), type))
        key = "@SC.CannotCrODEExpTree";
    if (key)
    {
        logAt(key, it, faultAt);
        return -1;
    }
    if (!integral)
        return var;
    switch (readIntegralForm(tree, pIntNode, removeInt))
    {
    case IntegralForm::Valid: return var;
    case IntegralForm::NotAFactor: key = "@SC.ODEIntWrongOperators"; break;
    case IntegralForm::ReadsStates: key = "@SC.ODEIntWithSS"; break;
    }
    logAt(key, it);
    return -1;
}

// The `int` node must be a factor that `getIntNode` can find from the root; otherwise the form is
// `NotAFactor`. The rest of the expression must pass `isVariableIndependent` with bounds `_nVars`
// and the time parameter's symbol. With `removeInt`, as in the explicit entry, the root becomes
// the expression without the integration, and `pIntNode` is cleared.
RPNDerivParser::IntegralForm RPNDerivParser::readIntegralForm(ExpressionTree& tree, ExpTreeNode*& pIntNode,
                                                              bool removeInt) const
{
    ExpTreeNode* pRoot = tree.getRoot();
    pIntNode = Discretisation::getIntNode(pRoot);
    if (!pIntNode)
        return IntegralForm::NotAFactor;
    if (!Discretisation::isVariableIndependent(pRoot, pIntNode, _nVars, _nVars + _pSolverData->indexOfTParam))
        return IntegralForm::ReadsStates;
    if (removeInt)
    {
        tree.setTreeNode(Discretisation::removeIntegration(pRoot, pIntNode));
        pIntNode = nullptr;
    }
    return IntegralForm::Valid;
}

// "Euler" selects Euler. Any name starting with "Trapez", or "RK2", selects Trapezoid. "RK4"
// selects two-stage and "RK6" selects three-stage Gauss-Legendre. Names are compared
// case-sensitively. Any other name returns false and leaves `intMethod` unchanged.
bool RPNDerivParser::setIntegrationMethod(const char* name)
{
    using M = math::IntMethod;
    M method;
    if (std::strcmp(name, "Euler") == 0)
        method = M::Euler;
    else if (std::strncmp(name, "Trapez", 6) == 0 || std::strcmp(name, "RK2") == 0)
        method = M::Trapezoid;
    else if (std::strcmp(name, "RK4") == 0)
        method = M::GaussLegendre2;
    else if (std::strcmp(name, "RK6") == 0)
        method = M::GaussLegendre3;
    else
        return false;
    _pSolverData->intMethod = std::uint8_t(method);
    return true;
}

// If the model states no method, or names a known one, nothing is logged. An unknown name only
// warns, and the method already in `SolverData` stays.
void RPNDerivParser::getIntegrationMethod(sc::ModelLevel level)
{
    const td::StringExt* pName = _pModel->getModelInfo(level).method;
    if (!pName || setIntegrationMethod(pName->c_str()))
        return;
    const bool main = level == sc::ModelLevel::Main;
    // at the method's value on the model line
    const sc::Group group = main ? sc::Group::Model : sc::Group::SubModel;
    ModelIterator it = _pModel->getGroupIterator(group, level);
    // The iterator is narrowed to the heading line alone, clamped to the line count, so
    // `findAttrib` searches only that line. Without the attribute the column is 1; with no valid
    // line the line is 0.
    it._current = _pModel->getGroupCounts(group, level).headingLine;
    it._end = std::min(it._current + 1, std::uint32_t(_pModel->getLines(level).size()));
    const sc::_TokV* pValue = it.findAttrib(sc::AttribID::method);
    const std::uint32_t line = it.isValid() ? it.getLine().line : 0;
    translateAndAddLog(main ? "@SC.WrongDAEMethod" : "@SC.WrongDAEMethodSM", line, pValue ? pValue->column : 1,
                       sc::ILog::Type::Warning);
}

// In each tableau every `c(i)` equals the sum of row i of `a`. For two stages, r ≈ 0.288675, so
// `c(0)` = 0.25 + (0.25 - r) ≈ 0.211325. The weights sum to 1 in both tableaus: 5/18 + 4/9 + 5/18
// = 1. Any method other than the two Gauss-Legendre ones fails the assertion.
void RPNDerivParser::initButcher(matrix::Butcher<3>& tableau) const
{
    if (_pSolverData->intMethod == std::uint8_t(math::IntMethod::GaussLegendre2))
    {
        // Two-stage Gauss-Legendre, order 4.
        const double r = std::sqrt(3.0) / 6;
        tableau.setNoOfStages(2);
        tableau.c(0) = 0.5 - r;
        tableau.c(1) = 0.5 + r;
        tableau.b(0) = tableau.b(1) = 0.5;
        tableau.a(0, 0) = tableau.a(1, 1) = 0.25;
        tableau.a(0, 1) = 0.25 - r;
        tableau.a(1, 0) = 0.25 + r;
        return;
    }
    MU_ASSERT_MSG(_pSolverData->intMethod == std::uint8_t(math::IntMethod::GaussLegendre3), "Runge-Kutta method");
    // Three-stage Gauss-Legendre, order 6.
    const double r = std::sqrt(15.0);
    tableau.setNoOfStages(3);
    tableau.c(0) = 0.5 - r / 10;
    tableau.c(1) = 0.5;
    tableau.c(2) = 0.5 + r / 10;
    tableau.b(0) = tableau.b(2) = 5.0 / 18;
    tableau.b(1) = 4.0 / 9;
    const double rows[3][3] = {{5.0 / 36, 2.0 / 9 - r / 15, 5.0 / 36 - r / 30},
                               {5.0 / 36 + r / 24, 2.0 / 9, 5.0 / 36 - r / 24},
                               {5.0 / 36 + r / 30, 2.0 / 9 + r / 15, 5.0 / 36}};
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            tableau.a(i, j) = rows[i][j];
}

// Every ODE line must name a differential variable, in either form, and no variable may appear
// twice. The list is then sorted by variable index, so stage and history symbols are laid out in
// index order, not line order. With `modelKind` 1 a bad line logs `DAEEqError`; otherwise it logs
// `ODENotOK`.
bool RPNDerivParser::collectDifferentialVariables(sc::ModelLevel level)
{
    _diffVars.clear();
    for (ModelIterator it = _pModel->getGroupIterator(sc::Group::ODEs, level); it.isValid(); ++it)
    {
        unsigned offset = 0;
        const int var = getDiffEqVariableIndex(it, offset);
        if (var < 0)
        {
            logAt(_pSolverData->modelKind == 1 ? "@SC.DAEEqError" : "@SC.ODENotOK", it);
            return false;
        }
        // A second equation for a state would leave another without one.
        if (std::find(_diffVars.begin(), _diffVars.end(), var) != _diffVars.end())
        {
            logAt("@SC.DAEEqError", it);
            return false;
        }
        _diffVars.push_back(var);
    }
    std::sort(_diffVars.begin(), _diffVars.end());
    return true;
}

// Static models (kind 0) need no time parameters. On a sub-model the indices are searched by the
// exact names "t" and "dT"; a later match overwrites an earlier one. Both must be found, or the
// entry fails.
bool RPNDerivParser::readTimeParams(const sc::Naming* pNaming, sc::ModelLevel level)
{
    if (_pSolverData->modelKind == 0)
        return true;
    int t = _pModel->getIndexOfTimeParam(level);
    int dT = _pModel->getIndexOfDeltaTimeParam(level);
    if (level == sc::ModelLevel::SubModel)
    {
        // The loader adds them to the main model only: a sub-model reads
        // its own, declared or copied from the main model.
        t = dT = -1;
        for (unsigned j = 0; j < pNaming->getNumberOfParams(level); ++j)
        {
            const td::StringExt* pName = pNaming->getParamName(j, level);
            if (pName && std::strcmp(pName->c_str(), "t") == 0)
                t = int(j);
            else if (pName && std::strcmp(pName->c_str(), "dT") == 0)
                dT = int(j);
        }
    }
    if (t < 0 || dT < 0)
    {
        translateAndAddLog("@SC.NoTimeParams", 0, 0, sc::ILog::Type::Error);
        return false;
    }
    _pSolverData->indexOfTParam = t;
    _pSolverData->indexOfDeltaTParam = dT;
    return true;
}

// The header's `dTime` is used only on the main level of a dynamic model, and only when it is
// stated, read successfully, positive and finite. It is written into the solver's `_x` at the `dT`
// parameter's symbol, that is, after all variables.
void RPNDerivParser::takeHeaderStep(sc::ModelLevel level)
{
    double step = 0;
    if (_pSolverData->modelKind == 0 || level != sc::ModelLevel::Main ||
        !_pModel->isHeaderParamStated(sc::HeaderParam::dTime) ||
        _pModel->getHeaderParamValue(sc::HeaderParam::dTime, step) <= 0 || !(step > 0 && std::isfinite(step)))
        return;
    solver()._x[std::size_t(_nVars + _pSolverData->indexOfDeltaTParam)] = step;
}

// The explicit entry drops the `int` node (`removeInt` true), so an integral-form line compiles to
// its integrand as the right-hand side. `eq` counts lines from 0 and maps each line to its state.
bool RPNDerivParser::compileRightHandSides(sc::ModelLevel level)
{
    reserveRightHandSides();
    unsigned eq = 0;
    for (ModelIterator it = _pModel->getGroupIterator(sc::Group::ODEs, level); it.isValid(); ++it, ++eq)
    {
        enterLine(it);
        ExpressionTree& tree = *newTree();
        ExpTreeNode* pIntNode = nullptr;
        const int var = parseDifferentialEquation(it, tree, pIntNode, true);
        if (var < 0 || !addRightHandSide(tree, eq, var))
        {
            logAt("@SC.DAEEqError", it);
            return false;
        }
    }
    _pSolverData->logLine = 0;
    return true;
}

void RPNDerivParser::reserveRightHandSides()
{
    _pSolverData->pODEVarMap->reserve(std::size_t(_nVars));
    EvaluatorVect& fx = solver()._fx;
    fx.reserve(std::size_t(_nVars));
    fx.setSolver(&solver());
}

bool RPNDerivParser::addRightHandSide(ExpressionTree& tree, unsigned eq, int var)
{
    Evaluator* pEvaluator = _pSolverData->pPools->evaluators.getEntry();
    if (!tree.createPostFix(pEvaluator))
        return false;
    (*_pSolverData->pODEVarMap)[eq] = var;
    solver()._fx.addEvaluator(pEvaluator);
    return true;
}

// Builds the explicit entry. The ODE line count is checked against `_nVars` only after variables
// are parsed; every variable must be a state with exactly one equation. No NLEs or TFs are
// compiled here.
bool RPNDerivParser::getFxEvaluatorsForODE(const sc::Naming* pNaming, const sc::TokenizedModel* pModel,
                                           SolverData* pData, sc::ModelLevel level)
{
    startDynamicEntry(pModel, pData, level, 1);
    const unsigned nEquations = pModel->getNumberOfExpressions(sc::Group::ODEs, level);
    if (nEquations == 0)
    {
        translateAndAddLog("@SC.NoODEEqs", 0, 0, sc::ILog::Type::Error);
        return false;
    }
    if (!loadGeneratorsAndStats(pNaming, level) || !parseVarsAndParams(pNaming, level))
        return false;
    if (unsigned(_nVars) != nEquations)
    {
        translateAndAddLog("@SC.#Vars!=#ODEs", 0, 0, sc::ILog::Type::Error, std::to_string(nEquations).c_str(),
                           std::to_string(_nVars).c_str());
        explainEquationCount({{sc::Group::ODEs, true}}, pNaming, level, false, true);
        return false;
    }
    if (!collectDifferentialVariables(level) || !compileRightHandSides(level))
        return false;
    pData->location = SolutionLocation::Other;
    return parseSupplementaryGroups(pNaming, level);
}
} // namespace SL_NS
