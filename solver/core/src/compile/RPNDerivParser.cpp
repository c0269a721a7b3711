// The model compiler's frame: the entries and the order of their sections.
#include <compile/CompileTarget.h>
#include <compile/RPNDerivParser.h>
#include <expr/SolverData.h>
#include <mu/Assert.h>
#include <sc/ILog.h>

#include <string>

namespace SL_NS
{
void RPNDerivParser::releaseRes()
{
    // Before any model is bound there is nothing to release.
    if (!_pSolverData)
        return;
    // The writer thread is awaited first, so that no thread is still using the pools that are
    // released next.
    finishWriting();
    clearTokenList();
    _pSolverData->pPools->releaseTrees();
    if (_pSolverData->pWriterPools)
        _pSolverData->pWriterPools->releaseTrees();
}

bool RPNDerivParser::addLastUsedVar(int v)
{
    // Only the model's own variables, 0 to _nVars - 1, are recorded; any other index returns false
    // and leaves the set unchanged.
    if (v < 0 || v >= _nVars)
        return false;
    _lastUsed.insert(v);
#if SL_COMPLEX
    if (_conjVars)
        _lastUsed.insert(conjugatePartner(v));
#endif
    return true;
}

RPNDerivParser::Position RPNDerivParser::positionOf(const ModelIterator& it, unsigned token)
{
    const sc::_tl& record = it.getLine();
    // A token index past the end of the line falls back to the first token; a line with no tokens
    // gives column 0, which is then reported as column 1, so a line with no tokens gives {line,
    // 1}.
    if (token >= record.nTokens)
        token = 0;
    const std::uint16_t column = record.nTokens ? it.getToken(token).column : 0;
    return {record.line, column ? column : 1u};
}

RPNDerivParser::Position RPNDerivParser::enterLine(const ModelIterator& it)
{
    const Position at = positionOf(it);
    // lineNo keeps only the low 16 bits of the line number, while logLine keeps all of it.
    _pSolverData->lineNo = std::uint16_t(at.line);
    _pSolverData->logLine = at.line;
    _pSolverData->logColumn = at.column;
    return at;
}

void RPNDerivParser::logAt(const char* key, const Position& at)
{
    translateAndAddLog(key, at.line, at.column, sc::ILog::Type::Error);
}

bool RPNDerivParser::acceptsSigns(const ModelIterator& it, unsigned first, sc::ExpressionRole role)
{
    // Each token's code is fed in order to the rules of role; the first fault is logged at that
    // token's position with the fault's argument.
    sc::SignRules signs(role);
    for (unsigned k = first; k < it.getLine().nTokens; ++k)
        if (const sc::ExpressionFault* fault = signs.next(it.getToken(k).code))
        {
            const Position at = positionOf(it, k);
            translateAndAddLog(fault->key, at.line, at.column, sc::ILog::Type::Error, fault->argument);
            return false;
        }
    return true;
}

void RPNDerivParser::bindModel(const sc::TokenizedModel* pModel, SolverData* pData)
{
    _pModel = pModel;
    initSolverData(pData);
    // The trees start out over the solver's own pools.
    _pTreePools = pData->pPools;
}

bool RPNDerivParser::startEntry(const sc::TokenizedModel* pModel, SolverData* pData, sc::ModelLevel level)
{
    bindModel(pModel, pData);
    pData->pLastUsedVars = &_lastUsed;
    pData->modelLevel = std::uint16_t(level);
    // A sub-model needs its parent solver: the parent's variable count becomes the offset of the
    // parent's symbols.
    if (level == sc::ModelLevel::SubModel)
    {
        MU_ASSERT_MSG(solver()._parentSolver, "parentSolver");
        _parentNVars = solver()._parentSolver->_nVars;
        _parentOffset = _parentNVars;
        _parentConjVars = solver()._parentSolver->_conjVars;
    }
    return true;
}

bool RPNDerivParser::getFxAndJacEvaluators(const sc::Naming* pNaming, const sc::TokenizedModel* pModel,
                                           SolverData* pData, EvaluatorSparseMatrix* pJacobian, sc::ModelLevel level)
{
    startEntry(pModel, pData, level);
    _pJacobian = pJacobian;
    // The generators and statistics are loaded before the variables and parameters, because start
    // values may draw or read them.
    if (!loadGeneratorsAndStats(pNaming, level) || !parseVarsAndParams(pNaming, level))
        return false;
    if (_nVars == 0)
    {
        translateAndAddLog("@CS.NoVarsInModel", 0, 0, sc::ILog::Type::Error);
        return false;
    }
    const unsigned nEquations = pModel->getNumberOfExpressions(sc::Group::NLEs, level);
    // The system must be square unless the solver is in its derivative-test mode; a mismatch is
    // explained by solver variable, surplus equations included.
    if (!solver().isDerivTestMode() && nEquations != unsigned(_nVars))
    {
        translateAndAddLog("@CS.#Vars!=#Eqs", 0, 0, sc::ILog::Type::Error, std::to_string(nEquations).c_str(),
                           std::to_string(_nVars).c_str());
        explainEquationCount({{sc::Group::NLEs}}, pNaming, level, true, true);
        return false;
    }
    EvaluatorVect& fx = solver()._fx;
    fx.reserve(nEquations);
    fx.setSolver(&solver());
    // Five Jacobian entries per row are reserved, a starting estimate that the sparse matrix can
    // grow past.
    pJacobian->reserve(std::size_t(nEquations) * 5);
    pJacobian->setSolver(&solver());
    pData->location = SolutionLocation::NLEqs;
    beginEquations();
    if (!parseEquations(sc::Group::NLEs, level, nEquations, 'F', "@CS.NLEsError") || !endEquations())
        return false;
    // The sharing tables are let go only after endEquations has written every program.
    endSharing();
    pData->logLine = 0;
    _nEquations = nEquations;
    return parseSupplementaryGroups(pNaming, level);
}

bool RPNDerivParser::parseSupplementaryGroups(const sc::Naming* pNaming, sc::ModelLevel level)
{
    using G = sc::SupplementaryGroup;
    // The groups are compiled in this fixed order, and the first failure logs its key and stops
    // the entry.
    const std::pair<G, const char*> groups[] = {
        {G::ReInit, "@SC.ErrInReInit"},          {G::PreProc, "@SC.ErrInPreProc"},
        {G::IterPostP, "@SC.ErrInIterPostProc"}, {G::BasePostP, "@SC.ErrInBasePostProc"},
        {G::PostProc, "@SC.ErrInPostProc"},      {G::Limits, "@SC.ErrInLimits"},
        {G::Repeats, "@SC.ErrorInRepeat"}};
    for (const auto& [group, key] : groups)
    {
        const bool ok = group == G::Limits ? parseLimits(level) : parseSupplementaryGroup(group, level);
        if (!ok)
        {
            translateAndAddLog(key, 0, 0, sc::ILog::Type::Error);
            return false;
        }
    }
    // Only the main model goes on to compile its sub-model.
    return level != sc::ModelLevel::Main || parseSubModel(pNaming);
}
} // namespace SL_NS
