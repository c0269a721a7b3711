// Vars and Params of an XML model: the symbols with their names, symbol
// information and initial values. A value that reads other symbols is
// evaluated after all plain ones, each after the values it reads, as for
// model text.
#include <compile/CompileTarget.h>
#include <expr/SolverData.h>
#include <mu/NumberParser.h>
#include <sc/NameRule.h>
#include <sc/StringPool.h>
#include <xml/XmlModelReader.h>
#include <xml/XmlText.h>

#include <cmath>
#include <cstring>

namespace SL_NS
{
namespace
{
// Names longer than this are refused for variables and parameters, so a 33-character name fails
// while a 32-character one is accepted.
constexpr std::size_t maxNameLength = 32;

// The ten names are registered after every variable and parameter, at symbols _nVars + _nParams
// through _nVars + _nParams + 9, in this order.
const char* const s_resultNames[] = {"repeat#",   "succRep#", "outIter#", "baseIter#", "totIter#",
                                     "solState#", "reqEps#",  "obtEps#",  "startT#",   "endT#"};
} // namespace

// Zero for a top-level model; a child model counts the parent's shared parameters, which take the
// first parameter slots of this model.
int XmlModelReader::parentParamCount() const { return solver()._parentSolver ? int(solver().sharedParentParams()) : 0; }

// Sizes, names and fills every variable and parameter slot, in steps that depend on one another:
// the layout fixes the counts, the counts size the stores, names must exist before any value
// expression can be parsed, and deferred values run only once every plain value is in place.
template <typename TNode>
bool XmlModelReader::parseVarsAndParams(const TNode& vars, const TNode& params)
{
    if (vars.isEnd())
        return fail("Missing declation of variables!");
    bool varsOut = false;
    // A real model reads no conj, but its value is one a flag may have.
    [[maybe_unused]] bool conj = false;
    // Both flags are read in every build, so a malformed conj value fails even where it has no
    // effect.
    if (!readFlag(vars, "out", varsOut) || !readFlag(vars, "conj", conj))
        return false;
    // Any nonzero modelKind counts as dynamic and brings the time parameters t and dT; kind 2 is
    // the DAE form.
    const bool dynamic = _pSolverData->modelKind != 0;
#if SL_COMPLEX
    // Dynamic models integrate their variables as they are, without conjugates.
    _conjVars = !dynamic && conj;
    _pSolverData->conjVars = _conjVars;
    solver()._conjVars = _conjVars;
#endif
    const TNode var = vars.getChildNode("Var");
    if (var.isEnd())
        return fail("There is no any variable declared!");
    const TNode param = params.getChildNode("Param");
    const int nParentParams = parentParamCount();
    // With two shared parent parameters and three declared Params, nDeclared is 5; parameter
    // indices 0 to 4 are the declared ones.
    const int nDeclared = nParentParams + int(param.getCounter());
    _nParams = nDeclared;
    _pSolverData->indexOfDeltaTParam = -1;
    // Runs while _nParams still equals nDeclared, so a dT or t it has to add takes index nDeclared
    // and then nDeclared + 1.
    if (dynamic && !findTimeParams(param))
        return false;
    // Sets _nVars and _diffVars, which every later count and index depends on.
    layOutVariables(var);
    if (_pSolverData->modelKind == 2 && _diffVars.empty() && _tfs.empty())
        return fail("DAE Solver requires either one ODE or TF!");
    // A child model shares the parameters before the history values.
    _nDeclaredParams = _nParams;
    // One history parameter per state follows the declared and added parameters.
    _nParams += int(_diffVars.size());
    // The states of the transfer functions follow the declared variables.
    const int firstTFState = _nVars;
    sizeForTransferFunctions();

    CompileTarget& s = solver();
    s.allocInitialValues(_nVars, _nParams);
    cnt::SafeFullVector<sc::_SI>& info = *_pSolverData->pSymbolInfo;
    info.reserve(std::size_t(_nVars + _nParams));
    // Every symbol starts with the same info except the first field, 1 for variables and 0 for
    // parameters; later steps overwrite outType and numericType per symbol.
    for (int i = 0; i < _nVars + _nParams; ++i)
        info[std::size_t(i)] = sc::_SI {std::uint8_t(i < _nVars ? 1 : 0), 2, 0};
    _lastUsed.reserve(_nVars);
    _collecting = true;

    // Variables are named first, so the duplicate check in nameParameters also refuses a parameter
    // that reuses a variable's name.
    if (!nameVariables(var) || !resolveTransferFunctionSymbols(params))
        return false;
    nameTransferFunctionVariables(*_pSolverData->pStringPool);
    if (!nameParameters(param, nParentParams))
        return false;
    // Follows the declared names, so dT and t are named here only when findTimeParams appended
    // them.
    nameAddedParams(nDeclared);
    for (unsigned r = 0; r < std::size(s_resultNames); ++r)
        _pSolverData->pStringPool->addString(s_resultNames[r], _nVars + _nParams + int(r));
    if (!checkStatsNames() || !checkGeneratorNames())
        return false;

    // The shared parent values fill the first parameter slots before the declared values are
    // written behind them at _nVars + nParentParams.
    s.copyParamsFromParent();
    std::vector<VarAndExpression> deferredVars, deferredParams;
    // Variables go to their laid-out symbols, parameters from _nVars + nParentParams on; varsOut
    // marks every variable as an output, while parameters never take that shortcut.
    if (!readInitialValues(var, SolutionLocation::Vars, 0, varsOut, deferredVars) ||
        !readInitialValues(param, SolutionLocation::Params, _nVars + nParentParams, false, deferredParams))
        return false;
    // Runs after the declared values are read, so the Params dT attribute overrides a declared
    // dT's val.
    if (dynamic && !setTimeValues(params, nDeclared))
        return false;
    // Of the values free to go next, the parameters' go first.
    deferredParams.insert(deferredParams.end(), deferredVars.begin(), deferredVars.end());
    if (!evaluateDeferred(deferredParams))
        return false;
    // Runs after every value, deferred ones included, so each stage slot copies its state's final
    // start value.
    copyStateValues(firstTFState);
    _pSolverData->location = SolutionLocation::Other;
#if SL_COMPLEX
    // The conjugate slots start as the conjugates of their variables.
    if (_conjVars)
        for (int k = 0; k < _nVars; k += 2)
            s._x[k + 1] = std::conj(s._x[k]);
#endif
    return true;
}

// Records the first Param named dT and the first named t, by position among the declared Params. A
// missing one is appended: dT first, then t. With nDeclared 3 and neither declared, dT becomes 3,
// t becomes 4 and _nParams becomes 5.
template <typename TNode>
bool XmlModelReader::findTimeParams(TNode param)
{
    _pSolverData->location = SolutionLocation::Params;
    int t = -1, dT = -1;
    for (int k = 0; !param.isEnd(); ++param, ++k)
    {
        const td::StringExt* pName = param.getAttribValueStrPtr("name");
        // A nameless Param is reported here, before nameParameters would see it.
        if (!pName)
            return failItem(unsigned(k), "Empty name");
        if (dT < 0 && isText(pName, "dT"))
            dT = k;
        else if (t < 0 && isText(pName, "t"))
            t = k;
    }
    _pSolverData->indexOfDeltaTParam = dT >= 0 ? dT : _nParams++;
    _pSolverData->indexOfTParam = t >= 0 ? t : _nParams++;
    _pSolverData->location = SolutionLocation::Other;
    return true;
}

// Gives each declared variable its symbol. Every name that an ODEqs equation assigns is a state
// and is followed by _nStages stage slots, which pushes every later variable that many slots
// further.
template <typename TNode>
void XmlModelReader::layOutVariables(TNode var)
{
    _varSymbols.clear();
    _diffVars.clear();
    int stages = 0;
    for (int k = 0; !var.isEnd(); ++var, ++k)
    {
        const int symbol = variableIndexOf(k) + stages;
        _varSymbols.push_back(symbol);
        const td::StringExt* pName = var.getAttribValueStrPtr("name");
        // A nameless variable is simply laid out here; nameVariables reports it.
        if (pName && isStateName(std::string_view(pName->c_str(), pName->length())))
        {
            _diffVars.push_back(symbol);
            stages += _nStages;
        }
    }
    // The count after the last variable, plus all stage slots, gives the total number of variable
    // symbols.
    _nVars = variableIndexOf(int(_varSymbols.size())) + stages;
}

// Checks each variable name in turn: present, not naming the parent, declarable, not a time name
// in a dynamic model, new, not hiding a shared parameter and not too long. Only then is it added
// at its laid-out symbol.
template <typename TNode>
bool XmlModelReader::nameVariables(TNode var)
{
    _pSolverData->location = SolutionLocation::Vars;
    sc::StringPool& pool = *_pSolverData->pStringPool;
    auto state = _diffVars.begin();
    for (int k = 0; !var.isEnd(); ++var, ++k)
    {
        const td::StringExt* pName = var.getAttribValueStrPtr("name");
        const int index = _varSymbols[std::size_t(k)];
        if (!pName || pName->length() == 0)
            return failItem(unsigned(k), "Empty variable name!");
        if (!ownSymbolName(*pName, unsigned(k), "Variable"))
            return false;
        if (!declarableName(*pName))
            return failedItem(unsigned(k));
        if (_pSolverData->modelKind != 0 && sc::isTimeName(std::string_view(pName->c_str(), pName->length())))
            return failItem(unsigned(k),
                            "The name @ belongs to the DAE or ODE model itself: t is its time and dT its time step, "
                            "parameters that the solver sets [@ML.TimeNameInVars]",
                            *pName);
        // The pool already holds the earlier variables, so a repeated Var name is found here.
        if (findSymbol(pName->c_str()) >= 0)
            return failItem(unsigned(k), "Variable declared twice: @", *pName);
        if (isSharedParam(pName->c_str()))
            return failItem(unsigned(k),
                            "Variable @ has the name of a parameter that the parent model shares with "
                            "this model, which it would hide",
                            *pName);
        if (pName->length() > maxNameLength)
            return failItem(unsigned(k),
                            "Variable name is too long! Maximum allowed variable name length is @ chars! Var name=@",
                            unsigned(maxNameLength), *pName);
        pool.addString(pName, index);
#if SL_COMPLEX
        if (_conjVars)
            pool.addString(pName, index + 1, '#');
#endif
        // _diffVars and the Vars walk in the same declaration order, so one iterator suffices; a
        // state's stage names start at the slot after it.
        if (state != _diffVars.end() && *state == index)
        {
            addStageVariableNames(pool, pName->c_str(), index + 1);
            ++state;
        }
    }
    return true;
}

// Names only what findTimeParams appended, plus one history name per state, counted from _nVars +
// _nDeclaredParams in _diffVars order, which matches the history slots sized in
// parseVarsAndParams. Transfer-function histories follow.
void XmlModelReader::nameAddedParams(int nDeclared)
{
    if (_pSolverData->modelKind == 0)
        return;
    sc::StringPool& pool = *_pSolverData->pStringPool;
    if (_pSolverData->indexOfDeltaTParam >= nDeclared)
        pool.addString("dT", _nVars + _pSolverData->indexOfDeltaTParam);
    if (_pSolverData->indexOfTParam >= nDeclared)
        pool.addString("t", _nVars + _pSolverData->indexOfTParam);
    int history = _nVars + _nDeclaredParams;
    for (int var : _diffVars)
        addHistoryParamName(pool, getVariableName(var).c_str(), history++);
    nameTransferFunctionHistories(pool);
}

template <typename TNode>
bool XmlModelReader::setTimeValues(const TNode& params, int nDeclared)
{
    // Indexed by parameter position, not by symbol.
    Value* values = solver()._pParams;
    // The model's step stands for a declared dT too; without one the solver
    // gives the parameter its own step.
    const td::StringExt* pStep = params.getAttribValueStrPtr("dT");
    double step = 0;
    if (!numberOf(pStep, step))
    {
        _pSolverData->location = SolutionLocation::Params;
        return fail("The dT of Params is not a number: @", *pStep);
    }
    // A zero, negative or non-finite step leaves the parameter's current value.
    if (step > 0 && std::isfinite(step))
        values[_pSolverData->indexOfDeltaTParam] = step;
    // An appended t starts at 0; a declared t keeps its val.
    if (_pSolverData->indexOfTParam >= nDeclared)
        values[_pSolverData->indexOfTParam] = 0.0;
    return true;
}

// DAE models only. History parameter numbering starts at _nDeclaredParams, as in nameAddedParams.
// Each stage slot starts equal to its state: with _nStages 3, x[v+1] through x[v+3] all take x[v].
// Transfer-function states continue the same history count.
void XmlModelReader::copyStateValues(int firstTFState)
{
    if (_pSolverData->modelKind != 2)
        return;
    resetDAEVarMap();
    Value* x = solver()._x;
    int history = _nDeclaredParams;
    for (int var : _diffVars)
    {
        markStateVariable(var, history++, var + 1);
        for (int k = 1; k <= _nStages; ++k)
            x[var + k] = x[var];
    }
    markTransferFunctionStates(firstTFState, history);
}

// A parent name counts as shared only when its parent index lies in the first parentParamCount
// parameter slots: with parent _nVars 4 and two shared, that means indices 4 and 5.
bool XmlModelReader::isSharedParam(const char* name) const
{
    const Workspace* pParent = solver()._parentSolver;
    if (!pParent)
        return false;
    const std::uint32_t index = pParent->_stringPool->getIndex(name);
    return index != sc::HashMap::NotFound && int(index) >= pParent->_nVars &&
           int(index) < pParent->_nVars + parentParamCount();
}

// Only child models are restricted; a top-level model accepts any name here.
bool XmlModelReader::ownSymbolName(const td::StringExt& name, unsigned item, const char* kind)
{
    // A child's assignment to base.x writes the parent's x, and no
    // expression reads such a name.
    if (!solver()._parentSolver || !namesParent(std::string_view(name.c_str(), name.length())))
        return true;
    return failItem(item,
                    "@ name @ begins with base., which names a symbol of the parent model: a declaration names "
                    "a symbol of its own model",
                    kind, name);
}

// Names the shared parent parameters first at _nVars + k, then each declared Param at _nVars +
// nParentParams + k, checking the same rules as variables plus the grouped-name form.
template <typename TNode>
bool XmlModelReader::nameParameters(TNode param, int nParentParams)
{
    _pSolverData->location = SolutionLocation::Params;
    sc::StringPool& pool = *_pSolverData->pStringPool;
    // A child model first shares its parent's parameters, by their names.
    const Workspace* pParent = solver()._parentSolver;
    for (int k = 0; k < nParentParams; ++k)
    {
        const char* name = pParent->symbolName(pParent->_nVars + k);
        // A parent slot without a name is registered under an empty name so the indices stay
        // aligned.
        pool.addString(name ? name : "", _nVars + k);
    }
    for (int k = 0; !param.isEnd(); ++param, ++k)
    {
        const td::StringExt* pName = param.getAttribValueStrPtr("name");
        const unsigned item = unsigned(k);
        if (!pName || pName->length() == 0)
            return failItem(item, "Empty parameter name!");
        if (!ownSymbolName(*pName, item, "Parameter"))
            return false;
        // A grouped name (base{a,b}) would stand for symbols that no count
        // or value holds.
        if (pName->length() > 1 && std::strchr(pName->c_str() + 1, '{'))
            return failItem(item, "Parameter name is not formatted properly! Par name=@", *pName);
        if (!declarableName(*pName))
            return failedItem(item);
        // This catches variables, shared parent names and earlier Params alike.
        if (findSymbol(pName->c_str()) >= 0)
            return failItem(item, "Parameter declared twice: @", *pName);
        if (pName->length() > maxNameLength)
            return failItem(item,
                            "Parameter name is too long! Maximum allowed parameter name length is @ chars! Par name=@",
                            unsigned(maxNameLength), *pName);
        pool.addString(pName, _nVars + nParentParams + k);
    }
    return true;
}

// A missing val gives 0, a plain number is stored at once, and anything else goes through
// parseInitialValueExpression, which may defer it.
template <typename TNode>
bool XmlModelReader::readInitialValues(TNode it, SolutionLocation location, int firstSymbol, bool allOut,
                                       std::vector<VarAndExpression>& deferred)
{
    _pSolverData->location = location;
    const bool variables = location == SolutionLocation::Vars;
    Value* values = solver()._x;
    cnt::SafeFullVector<sc::_SI>& info = *_pSolverData->pSymbolInfo;
    for (int k = 0; !it.isEnd(); ++it, ++k)
    {
        const int symbol = variables ? _varSymbols[std::size_t(k)] : firstSymbol + k;
        const unsigned item = unsigned(k);
        const td::StringExt* pValue = it.getAttribValueStrPtr("val");
        if (!pValue)
            values[symbol] = 0.0;
        else if (isNumber(std::string_view(pValue->c_str(), pValue->length())))
            values[symbol] = mu::toDouble(pValue->c_str());
        else if (!parseInitialValueExpression(symbol, *pValue, deferred))
        {
            // Records which item failed so the error can name it.
            _pSolverData->setEqErrorNo(item);
            return false;
        }
        warnIfNotFinite(symbol, {});
        bool out = false;
        if (!readFlag(it, "out", out))
            return failedItem(item);
        // Parameters are outputs of dynamic models only.
        if ((variables || _pSolverData->modelKind != 0) && (allOut || out))
            info[std::size_t(symbol)].outType = 2;
    }
    return true;
}

// Any symbol token defers the value, but only symbols of this model are recorded as dependencies,
// so reads of parent symbols impose no order. A constant expression is evaluated at once.
bool XmlModelReader::parseInitialValueExpression(int symbol, const td::StringExt& text,
                                                 std::vector<VarAndExpression>& deferred)
{
    _collecting = false;
    if (!expressionOf(text, sc::ExpressionRole::StartValue))
        return false;
    if (parse(text.c_str()) != int(Token::Type::END_OF_LINE))
        return fail("Error in initial value expression: @", text);
    bool readsSymbols = false;
    bool boolean = false;
    unsigned n = 0;
    std::vector<int> reads;
    for (const Token& token : getTokenList())
    {
        readsSymbols |= token.type == Token::Type::SYMBOL;
        if (token.type == Token::Type::SYMBOL && token.symbolOrigin == sc::SymbolOrigin::ThisModel)
            reads.push_back(token.index);
        // Holds for the last token only; together with n == 1 it means the whole value is a single
        // true or false literal.
        boolean = token.type == Token::Type::BOOL_TRUE || token.type == Token::Type::BOOL_FALSE;
        ++n;
    }
    if (readsSymbols)
    {
        deferred.push_back({td::String(text.c_str(), text.length()), symbol, std::move(reads)});
        return true;
    }
    if (n == 1 && boolean)
        (*_pSolverData->pSymbolInfo)[std::size_t(symbol)].numericType = 0;
    if (!evaluateTokenList(solver()._x[symbol]))
        return fail("Cannot make expression for initial value: @", text);
    return true;
}

// Sorts the deferred values so each is computed after every value it reads, re-parses each text in
// that order and evaluates it into its slot. A cycle fails, and the error is placed in the section
// of the cycle's first member.
bool XmlModelReader::evaluateDeferred(const std::vector<VarAndExpression>& deferred)
{
    const auto locationOf = [this](int symbol) {
        return symbol < _nVars ? SolutionLocation::Vars : SolutionLocation::Params;
    };
    StartValueOrder values;
    for (const VarAndExpression& d : deferred)
        values.add(d.symbol, d.reads);
    std::vector<std::size_t> order, cycle;
    if (!values.sort(order, cycle))
    {
        // cycle holds positions into deferred, not symbols.
        _pSolverData->location = locationOf(deferred[cycle.front()].symbol);
        return fail("Start values read one another in a cycle (@), so none of them can be computed first "
                    "[@SC.StartValueCycle]",
                    cycleText(values, cycle).c_str());
    }
    _collecting = false;
    for (std::size_t k : order)
    {
        const VarAndExpression& d = deferred[k];
        _pSolverData->location = locationOf(d.symbol);
        if (parse(d.text.c_str()) != int(Token::Type::END_OF_LINE))
            return fail("Something wrong with initial value expression: @", d.text);
        if (!evaluateTokenList(solver()._x[d.symbol]))
            return fail("Cannot make expression for initial value: @", d.text);
        warnIfNotFinite(d.symbol, {});
    }
    return true;
}

// The template is defined in this file, so both node types are instantiated here.
template bool XmlModelReader::parseVarsAndParams(const XmlFileNode&, const XmlFileNode&);
template bool XmlModelReader::parseVarsAndParams(const XmlTextNode&, const XmlTextNode&);
} // namespace SL_NS
