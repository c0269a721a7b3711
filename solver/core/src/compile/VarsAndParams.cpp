// The first section of every compile: the level's variables and
// parameters, their names, symbol information and initial values. Constant
// initial values are set at once, those that read other symbols afterwards,
// each after the values it reads.
#include <compile/CompileTarget.h>
#include <compile/RPNDerivParser.h>
#include <expr/CU.h>
#include <expr/ExpressionPools.h>
#include <expr/SolverData.h>
#include <sc/SCLib.h>
#include <sc/Solution.h>

#include <cstring>

namespace SL_NS
{
namespace
{
const char* const s_resultNames[] = {"repeat#",   "succRep#", "outIter#", "baseIter#", "totIter#",
                                     "solState#", "reqEps#",  "obtEps#",  "startT#",   "endT#"};

// The heading line of a group, to read its attributes; invalid when absent.
sc::TokenizedModel::iterator headingOf(const sc::TokenizedModel* pModel, sc::Group group, sc::ModelLevel level)
{
    // The heading sits one record before the group's first line, so the iterator is stepped back
    // onto it, and its end is narrowed to hold that single line.
    sc::TokenizedModel::iterator it = pModel->getGroupIterator(group, level);
    if (it.isValid())
    {
        --it._current;
        it._end = it._current + 1;
    }
    return it;
}

// An absent attribute and a value of 0 both read as off; any other value is on. Any line's
// iterator can be passed, as parseInitialValues does for per-line out.
bool isOn(const sc::TokenizedModel::iterator& heading, sc::AttribID id)
{
    double v = 0;
    return heading.isValid() && heading.getAttribValue(id, v) && v != 0;
}

bool isSymbolReference(const sc::_TokV& tok)
{
    // A start value whose tokens include any of these codes is deferred. startValueReads records
    // only Var and Param tokens as reads, so an EmbeddedParam defers its line without adding a
    // dependency.
    return tok.code == sc::Token::Var || tok.code == sc::Token::Param || tok.code == sc::Token::EmbeddedParam;
}
} // namespace

// Variables go through variableIndexOf. Parameters sit after every variable, so with _nVars = 4
// the parameter with id 1 takes index 5.
int RPNDerivParser::symbolOf(const sc::_TokV& tok) const
{
    if (tok.code == sc::Token::Var)
        return variableIndexOf(int(tok.id));
    return _nVars + int(tok.id);
}

// Names are added in index order: declared variables, stage variables, declared parameters,
// history parameters, then the result symbols.
void RPNDerivParser::nameSymbols(const sc::Naming* pNaming, sc::ModelLevel level)
{
    sc::StringPool& pool = *_pSolverData->pStringPool;
    const unsigned nDeclared = pNaming->getNumberOfVars(level);
    for (unsigned k = 0; k < nDeclared; ++k)
    {
        const td::StringExt* pName = pNaming->getVarName(k, level);
        pool.addString(pName, variableIndexOf(int(k)));
#if SL_COMPLEX
        // With conjugates on, each declared variable also names the slot right after it, passing
        // '#' to addString.
        if (_conjVars)
            pool.addString(pName, variableIndexOf(int(k)) + 1, '#');
#endif
    }
    nameStageVariables(pool);
    for (unsigned j = 0; j < unsigned(_nDeclaredParams); ++j)
        pool.addString(pNaming->getParamName(j, level), _nVars + int(j));
    nameHistoryParams(pool);
    // The ten result names take the indices just past every parameter, so the r-th name is at
    // _nVars + _nParams + r.
    for (unsigned r = 0; r < std::size(s_resultNames); ++r)
        pool.addString(s_resultNames[r], _nVars + _nParams + int(r));
}

void RPNDerivParser::setSymbolInfo(sc::ModelLevel level)
{
    const bool varsOut = isOn(headingOf(_pModel, sc::Group::Vars, level), sc::AttribID::out);
    const bool paramsOut = isOn(headingOf(_pModel, sc::Group::Params, level), sc::AttribID::out);
    cnt::SafeFullVector<sc::_SI>& info = *_pSolverData->pSymbolInfo;
    info.reserve(std::size_t(_nVars + _nParams));
    // A Vars heading with out marks only the declared variables, those below _nDeclaredVars;
    // variables added later for time discretisation or TFs keep outType 0. A Params heading with
    // out marks every parameter, history parameters included.
    for (int i = 0; i < _nVars + _nParams; ++i)
    {
        const bool variable = i < _nVars;
        info[std::size_t(i)] = sc::_SI {std::uint8_t(variable ? 1 : 0), 2,
                                        std::uint8_t((variable ? varsOut && i < _nDeclaredVars : paramsOut) ? 2 : 0)};
    }
}

bool RPNDerivParser::parseVarsAndParams(const sc::Naming* pNaming, sc::ModelLevel level)
{
    const int nDeclared = int(pNaming->getNumberOfVars(level));
    _nParams = _nDeclaredParams = int(pNaming->getNumberOfParams(level));
    if (nDeclared == 0)
    {
        translateAndAddLog("@SC.NoVarsDeclared", 0, 0, sc::ILog::Type::Error);
        return false;
    }
#if SL_COMPLEX
    // Conjugate variables are on unless the Vars line says conj = false (a
    // dynamic model has none).
    double conj = 1;
    const sc::TokenizedModel::iterator vars = headingOf(_pModel, sc::Group::Vars, level);
    // Conjugates stay on only if they already were and the Vars heading does not set conj to 0.
    _conjVars = _conjVars && !(vars.isValid() && vars.getAttribValue(sc::AttribID::conj, conj) && conj == 0);
    _pSolverData->conjVars = _conjVars;
    solver()._conjVars = _conjVars;
    // Each declared variable takes two slots, its own and its conjugate's, so 3 declared variables
    // give _nVars = 6.
    _nVars = _conjVars ? 2 * nDeclared : nDeclared;
#else
    _nVars = nDeclared;
#endif
    // The count is kept before the time parameters and parseTFs grow the symbol set; setSymbolInfo
    // uses it to tell declared variables from added ones.
    _nDeclaredVars = _nVars;
    // Both run before sizing because they fix how many variables and parameters are added.
    // Allocation, naming and symbol info then need the final counts.
    if (!readTimeParams(pNaming, level) || !parseTFs(level))
        return false;
    sizeForTimeDiscretisation();
    CompileTarget& s = solver();
    s.allocInitialValues(_nVars, _nParams);
    nameSymbols(pNaming, level);
    setSymbolInfo(level);
    markStateVariables();
    _lastUsed.reserve(_nVars);

    s.copyParamsFromParent();
    _pSolverData->location = SolutionLocation::Vars;
    std::vector<Deferred> deferredVars, deferredParams;
    if (!parseInitialValues(sc::Group::Vars, level, deferredVars) ||
        !parseInitialValues(sc::Group::Params, level, deferredParams))
        return false;
    // The model objects give the solver the header's step once it is read:
    // a start value that reads dT reads that step already, as in XML.
    takeHeaderStep(level);
    // Of the values free to go next, the parameters' go first.
    deferredParams.insert(deferredParams.end(), deferredVars.begin(), deferredVars.end());
    // Parameters are placed ahead of variables before the dependency sort, as the comment above
    // states.
    if (!evalInitialValuesWithDependency(deferredParams, level))
        return false;
#if SL_COMPLEX
    // The conjugate slots start as the conjugates of their variables.
    if (_conjVars)
        for (int k = 0; k < _nVars; k += 2)
            s._x[k + 1] = std::conj(s._x[k]);
#endif
    return true;
}

bool RPNDerivParser::parseInitialValues(sc::Group group, sc::ModelLevel level, std::vector<Deferred>& deferred)
{
    const bool wantVariable = group == sc::Group::Vars;
    CompileTarget& s = solver();
    for (ModelIterator it = _pModel->getGroupIterator(group, level); it.isValid(); ++it)
    {
        const sc::_tl& line = it.getLine();
        // A line of two tokens is a name and '=' with no value. A single token is a bare
        // declaration and is accepted below.
        if (line.nTokens == 0 || line.nTokens == 2)
        {
            logAt(line.nTokens == 0 ? "@SC.AssignWith0Tokens" : "@SC.AssignWith2Tokens", it);
            return false;
        }
        const sc::_TokV& symbol = it.getToken(0);
        const bool isVariable = symbol.code == sc::Token::Var;
        // The leading symbol must be a variable in Vars and a parameter in Params; any other code
        // is also rejected.
        if (isVariable != wantVariable || !(isVariable || symbol.code == sc::Token::Param))
        {
            logAt("@SC.WrongType", it);
            return false;
        }
        const int index = symbolOf(symbol);
        sc::_SI& info = (*_pSolverData->pSymbolInfo)[std::size_t(index)];
        sc::NumericType numericType;
        // A type name missing from s_numericTypeMap leaves the numeric type as setSymbolInfo set
        // it.
        if (const td::StringExt* pType = it.getAttribValueStrPtr(sc::AttribID::type))
            if (sc::s_numericTypeMap.find(td::StrKey(pType->c_str(), int(pType->length())), numericType))
                info.numericType = std::uint8_t(numericType);
        if (isOn(it, sc::AttribID::out))
            info.outType = 2;
        // A bare name keeps the value that allocInitialValues gave it.
        if (line.nTokens == 1)
            continue;
        if (it.getToken(1).code != sc::Token::Assign)
        {
            logAt("@SC.Mising=InAssign", it, 1);
            return false;
        }
        // p = 5 = 3 would read as p = 5 - 3.
        if (!acceptsSigns(it, 2, sc::ExpressionRole::StartValue))
            return false;
        double number = 0;
        const sc::_TokV& third = it.getToken(2);
        // Only a lone literal that is not imaginary is stored directly, as in p = 5. A boolean
        // literal on a parameter also sets its numeric type to 0.
        if (line.nTokens == 3 && third.getValue(number) && third.code != sc::Token::Imaginary)
        {
            s._x[index] = number;
            if (!isVariable && (third.code == sc::Token::True || third.code == sc::Token::False))
                info.numericType = 0;
            warnIfNotFinite(index, positionOf(it));
            continue;
        }
        bool readsSymbols = false;
        for (std::uint32_t k = 2; k < line.nTokens; ++k)
            readsSymbols |= isSymbolReference(it.getToken(k));
        // A value such as x = p * 2 waits until every value it reads is set. A constant expression
        // such as x = 2 * 3 is evaluated now.
        if (readsSymbols)
        {
            deferred.push_back({index, it._current});
            continue;
        }
        if (!evalInitialValueExpression(s._x[index], it, 2))
        {
            logAt("@SC.InitValErr", it);
            return false;
        }
        warnIfNotFinite(index, positionOf(it));
    }
    return true;
}

void RPNDerivParser::warnIfNotFinite(int symbol, const Position& at)
{
    // A value that is not finite only warns, and the compile goes on.
    if (!isFinite(solver()._x[symbol]))
        translateAndAddLog("@SC.InitValNotFinite", at.line, at.column, sc::ILog::Type::Warning,
                           _pSolverData->getSymbolNameForLog(symbol));
}

bool RPNDerivParser::evalInitialValueExpression(Value& value, const ModelIterator& it, unsigned firstToken)
{
    enterLine(it);
    _collecting = false;
    // The token list is cleared and rebuilt from firstToken to the end of the line, so nothing
    // from a previous line carries over.
    clearTokenList();
    sc::ExpressionType type;
    if (!createTokenList(_pModel->getExpressionTokens(), it, firstToken, type, it.getLine().nTokens))
        return false;
    if (!evaluateTokenList(value))
    {
        logAt("@ET.ErrInitValueExp", it);
        return false;
    }
    return true;
}

bool RPNDerivParser::evaluateTokenList(Value& value)
{
    ExpressionTree tree;
    bindTree(tree);
    Evaluator* pEvaluator = _pSolverData->pPools->evaluators.getEntry();
    if (!tree.makeExpressionTree(&getTokenList(), sc::ExpressionType::Plain) || !tree.createPostFix(pEvaluator))
        return false;
    // The evaluator reads the solver's current values, so each symbol a start value reads must
    // already hold its own value when it is evaluated.
    CU cu(&solver());
    value = pEvaluator->evaluate(cu);
    return true;
}

bool RPNDerivParser::evalInitialValuesWithDependency(const std::vector<Deferred>& deferred, sc::ModelLevel level)
{
    const auto lineOf = [this, level](const Deferred& d) {
        // The Vars iterator is only a frame: it is moved onto the stored record, so lines from
        // Params are read the same way.
        ModelIterator it = _pModel->getGroupIterator(sc::Group::Vars, level);
        it._current = d.lineRecord;
        it._end = d.lineRecord + 1;
        return it;
    };
    StartValueOrder values;
    std::vector<int> reads;
    for (const Deferred& d : deferred)
    {
        startValueReads(lineOf(d), reads);
        values.add(d.symbol, reads);
    }
    std::vector<std::size_t> order, cycle;
    // On a cycle, the error is placed at the line of the cycle's first entry and lists the links.
    if (!values.sort(order, cycle))
    {
        const Position at = positionOf(lineOf(deferred[cycle.front()]));
        translateAndAddLog("@SC.StartValueCycle", at.line, at.column, sc::ILog::Type::Error,
                           cycleText(values, cycle).c_str());
        return false;
    }
    CompileTarget& s = solver();
    // The sorted order evaluates each value after the deferred values it reads. Reads of values
    // that were never deferred were already set by parseInitialValues.
    for (std::size_t k : order)
    {
        const ModelIterator it = lineOf(deferred[k]);
        if (it.getLine().nTokens == 0)
        {
            logAt("@SC.EmptyInitExpr", it);
            return false;
        }
        if (!evalInitialValueExpression(s._x[deferred[k].symbol], it, 2))
            return false;
        warnIfNotFinite(deferred[k].symbol, positionOf(it));
    }
    return true;
}

void RPNDerivParser::startValueReads(const ModelIterator& it, std::vector<int>& reads) const
{
    reads.clear();
    // The scan starts at token 2, after the name and '='. Main-model symbols and embedded
    // parameters are not recorded as reads.
    for (std::uint32_t k = 2; k < it.getLine().nTokens; ++k)
    {
        // A main-model symbol (@main.p) has its value from the main model's load.
        const sc::_TokV& tok = it.getToken(k);
        if ((tok.code == sc::Token::Var || tok.code == sc::Token::Param) && !tok.isFromMainModel())
            reads.push_back(symbolOf(tok));
    }
}

std::string RPNDerivParser::cycleText(const StartValueOrder& values, const std::vector<std::size_t>& cycle) const
{
    // A long cycle is named by its first links and its length.
    constexpr std::size_t shown = 8;
    const auto name = [&](std::size_t k) {
        return std::string(_pSolverData->getSymbolNameForLog(values.symbolOf(cycle[k % cycle.size()])));
    };
    std::string text;
    for (std::size_t k = 0; k < cycle.size() && k < shown; ++k)
        text += (k ? ", " : "") + name(k) + " reads " + name(k + 1);
    // More than eight entries show only the first eight links, followed by ", ... (n values)".
    if (cycle.size() > shown)
        text += ", ... (" + std::to_string(cycle.size()) + " values)";
    return text;
}
} // namespace SL_NS
