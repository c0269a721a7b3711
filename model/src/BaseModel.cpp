/*
 * Implements the model object shared by the static and dynamic kinds, which owns one solver at a
 * time. load parses a model text from a file or a string through sc::TokenizedModel. init then
 * refuses a text of another type or domain, hands the model to the solver and applies the header's
 * precision, step size, iteration limit and repetitions. The accessors read and write the solver's
 * arrays by position and map names to indices. _solverUsed ties load and init together: once a
 * solver has read a model, or failed to, the next load first replaces it through the stored maker.
 */
#include "BaseModel.h"

#include <sc/HeaderParam.h>
#include <sc/ModelLevel.h>
#include <sc/ModelType.h>
#include <mu/Assert.h>
#include <sc/TokenizedModel.h>
#include <td/Variant.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <string>
#include <type_traits>

namespace
{
using LogType = sc::ILog::Type;

// Used when the Model line gives no positive eps.
constexpr double defaultPrecision = 1e-6;

// The loader reports nothing for a file it cannot open.
bool canOpen(const td::String& path)
{
    // Both checks must pass; failing either makes load log MS.CannotOpenFile with the path.
    return sc::TokenizedModel::isModelFile(path) && std::ifstream(path.c_str(), std::ios::binary).is_open();
}
} // namespace

// Takes ownership of pSolver, which is released in the destructor or on renewal. makeSolver is
// kept only to replace the solver before a later load or after a failed init.
template <typename T, typename X>
BaseModel<T, X>::BaseModel(SolverMaker makeSolver, Solver* pSolver, unsigned maxIter, std::uint8_t modelType)
    : _pSolver(pSolver)
    , _makeSolver(makeSolver)
    , _maxIter(maxIter)
    , _modelType(modelType)
{
}

template <typename T, typename X>
BaseModel<T, X>::~BaseModel()
{
    _pSolver->release();
}

template <typename T, typename X>
void BaseModel<T, X>::log(const char* text, LogType type) const
{
    // Without a logger the text is dropped.
    if (sc::ILog* pLog = _pSolver->getLogger())
        pLog->addWoTranslation(td::String(text), type);
}

template <typename T, typename X>
void BaseModel<T, X>::logError(const char* text) const
{
    log(text, LogType::Error);
}

template <typename T, typename X>
void BaseModel<T, X>::logKey(const char* key, const char* text, const char* second) const
{
    sc::ILog* pLog = _pSolver->getLogger();
    if (!pLog)
        return;
    // With a text, the variadic form receives the placeholder texts; otherwise only the key is
    // translated.
    if (text)
        pLog->translateAndAdd(key, 0, 0, LogType::Error, text, second, nullptr);
    else
        pLog->translateAndAdd(key, LogType::Error);
}

template <typename T, typename X>
void BaseModel<T, X>::renewSolver()
{
    // The factory's limit again: the last model's limits belong to that model.
    Solver* pFresh = _makeSolver(_pSolver->getLogger(), _maxIter);
    // The maker made this model's first solver, so it makes another.
    MU_ASSERT(pFresh);
    // The old solver is released only after the new one exists, and the current logger is handed
    // to the new one.
    _pSolver->release();
    _pSolver = pFresh;
    // A fresh solver has read nothing, so the next load can use it as it is.
    _solverUsed = false;
}

template <typename T, typename X>
bool BaseModel<T, X>::load(const td::String& source, bool isFile)
{
    // A second load needs a solver that has never read a model.
    if (_solverUsed)
        renewSolver();
    if (isFile && !canOpen(source))
    {
        logKey("MS.CannotOpenFile", source.c_str());
        return false;
    }
    // The names of the previous model are cleared before the new text fills them.
    _naming.clean();
    cnt::SafeFullVector<td::Variant> header;
    // No translation function: the loader hands its keys to the logger.
    sc::TokenizedModel model(_pSolver->getLogger(), header, nullptr, _naming, 0);
    const bool loaded = isFile ? model.loadFromFile(source) : model.loadFromString(source);
    // init runs only on a parsed model. A failed parse never reaches the solver's init, so
    // _solverUsed stays false and the next load reuses this solver.
    return loaded && init(model);
}

template <typename T, typename X>
bool BaseModel<T, X>::readIterationLimit(const sc::TokenizedModel& model, int& limit) const
{
    // 0 means the solver keeps its current limit; each case below that warns also leaves it at 0.
    limit = 0;
    // The header's default must not override the Model line's maxIter or
    // the factory's: only a value the header states does.
    if (!model.isHeaderParamStated(sc::HeaderParam::maxIter))
        return true;
    int value = 0;
    const int found = model.getHeaderParamValue(sc::HeaderParam::maxIter, value);
    // For example, maxIter=1 warns and keeps the current limit, while maxIter=2 becomes the new
    // limit.
    if (found == 0)
        log("Maxiter model attrib not specified in header! Using default value for maxIter!", LogType::Warning);
    else if (found < 0)
        log("Maxiter model attrib not specified as integer! Using default value for maxIter!", LogType::Warning);
    else if (value <= 1)
        log("Too small value for maxIter! Using default value for maxIter!", LogType::Warning);
    else if (unsigned(value) > sc::maxIterationLimit)
    {
        // Only a value above sc::maxIterationLimit makes the load fail.
        logKey("MS.MaxIterTooLarge");
        return false;
    }
    else
        limit = value;
    return true;
}

template <typename T, typename X>
bool BaseModel<T, X>::init(const sc::TokenizedModel& model)
{
    const sc::_MI& info = model.getModelInfo(sc::ModelLevel::Main);
    if (info.type == sc::modeltype::undefined)
    {
        logKey("MS.UndefindeModelType");
        return false;
    }
    int limit = 0;
    // An ODE text's header limit is not read, so the solver keeps its limit.
    if (info.type != sc::modeltype::ODE && !readIterationLimit(model, limit))
        return false;
    double dT = 0;
    // A missing or unreadable dTime leaves the solver's step size as it is.
    if (model.getHeaderParamValue(sc::HeaderParam::dTime, dT) <= 0)
        dT = 0;
    // Checked before the solver is marked used, so a refused kind leaves it fresh for the next
    // load.
    if (!readsKindOf(info))
        return false;
    // Set before init, so a later load replaces this solver whether or not init succeeds; the
    // failure branch below renews it at once.
    _solverUsed = true;
    if (!_pSolver->init(&_naming, &model, true))
    {
        logError("Cannot init the solver!");
        // What the failed read left behind is not a model to read from.
        renewSolver();
        return false;
    }
    _pSolver->setPrecision(info.eps > 0 ? info.eps : defaultPrecision);
    if (dT > 0)
        _pSolver->setIntegrationStepSize(dT);
    if (limit > 0)
        _pSolver->setMaxIterations(limit);
    // Unstated, the solver's default limit holds, not the header's default.
    int maxReps = 0;
    // A stated maxReps is applied only when it reads back with result 1; any other result leaves
    // the solver's default in place.
    if (model.isHeaderParamStated(sc::HeaderParam::maxReps) &&
        model.getHeaderParamValue(sc::HeaderParam::maxReps, maxReps) == 1)
        _pSolver->setMaxRepetitions(maxReps);
    return true;
}

template <typename T, typename X>
bool BaseModel<T, X>::readsKindOf(const sc::_MI& info) const
{
    // A match needs both the type of the object's Model line and the object's domain, and T is
    // complex only for a complex object.
    const bool complex = info.complex != 0;
    constexpr bool complexObject = !std::is_same_v<T, double>;
    if (info.type == _modelType && complex == complexObject)
        return true;
    // This error comes before the kind message, or stands alone for a dynamic text.
    if (complex && !complexObject)
        logError("Cannot use complex domain model with real domain solver!");
    // No model object steps a complex model: a real one has nothing to name.
    if (complex && !complexObject && info.type >= sc::modeltype::ODE)
        return false;
    static constexpr const char* factories[] = {
        "createRealStaticModel with the problem NLE",
        "createRealStaticModel with the problem WLS",
        "createRealDynamicModel with the problem ODE",
        "createRealDynamicModel with the problem DAE",
        "createComplexStaticModel (sc::createCmplxStaticModel in C++) with the problem NLE",
        "createComplexStaticModel (sc::createCmplxStaticModel in C++) with the problem WLS",
    };
    const std::string kind = sc::modelKindOf(info.type, complex);
    // no complex dynamic model exists: its real factory names the nearest
    const unsigned factory = complex && info.type < sc::modeltype::ODE ? 4 + info.type : info.type;
    logKey("MS.OtherModelKind", kind.c_str(), factories[factory]);
    return false;
}

template <typename T, typename X>
std::size_t BaseModel<T, X>::getNumberOfVariables() const
{
    return std::size_t(_pSolver->getNumberVariables());
}

template <typename T, typename X>
std::size_t BaseModel<T, X>::getNumberOfParameters() const
{
    return std::size_t(_pSolver->getNumberParameters());
}

// A name the solver can look up: not empty, and whole as a C string (a
// NUL would cut "x\0junk" to the name x).
template <typename T, typename X>
bool BaseModel<T, X>::isSymbolName(const td::String& name)
{
    return name.length() > 0 && std::strlen(name.c_str()) == name.length();
}

template <typename T, typename X>
long BaseModel<T, X>::getVariableIndex(const td::String& name) const
{
    if (!isSymbolName(name))
        return -1;
    // The solver answers with a symbol index: parameters follow the variables.
    const long index = _pSolver->getVariableIndex(name.c_str());
    // A parameter's symbol index is at least the variable count, so it maps to -1 here.
    return index < long(getNumberOfVariables()) ? index : -1;
}

template <typename T, typename X>
long BaseModel<T, X>::getParameterIndex(const td::String& name) const
{
    if (!isSymbolName(name))
        return -1;
    // A variable's name gives a negative position, an unknown name too; the
    // solver's own values (solState#) follow the parameters and are none:
    // the value getters and setters refuse their positions.
    const long index = _pSolver->getParamIndex(name.c_str());
    return index >= 0 && index < long(getNumberOfParameters()) ? index : -1;
}

template <typename T, typename X>
typename BaseModel<T, X>::Names BaseModel<T, X>::getVariableNames() const
{
    // One name per variable position, in the solver's order.
    Names names(getNumberOfVariables());
    for (std::size_t i = 0; i < names.size(); ++i)
        names[i] = td::String(_pSolver->getVariableName(int(i)));
    return names;
}

template <typename T, typename X>
typename BaseModel<T, X>::Names BaseModel<T, X>::getParameterNames() const
{
    Names names(getNumberOfParameters());
    for (std::size_t i = 0; i < names.size(); ++i)
        names[i] = td::String(_pSolver->getParameterName(int(i)));
    return names;
}

template <typename T, typename X>
typename BaseModel<T, X>::Indices BaseModel<T, X>::getOutputSymbolIndices() const
{
    Indices indices;
    _pSolver->getOutSymbols(indices);
    return indices;
}

template <typename T, typename X>
typename BaseModel<T, X>::Names BaseModel<T, X>::getOutputSymbolNames(const Indices& indices) const
{
    const std::size_t n = std::size_t(_pSolver->getNoOfOutSymbols());
    // The indices must match the solver's output count exactly; an empty or mismatched list yields
    // no names.
    if (n == 0 || n != indices.size())
        return Names();
    const std::size_t nSymbols = getNumberOfVariables() + getNumberOfParameters();
    Names names(n);
    for (std::size_t i = 0; i < n; ++i)
    {
        // Valid symbol indices cover the variables and then the parameters. A larger index or a
        // null name logs SC.SymbNames with the index and drops every name found so far.
        const char* name = indices[i] < nSymbols ? _pSolver->getSymbolName(int(indices[i])) : nullptr;
        if (!name)
        {
            logKey("SC.SymbNames", std::to_string(indices[i]).c_str());
            return Names();
        }
        names[i] = td::String(name);
    }
    return names;
}

template <typename T, typename X>
void BaseModel<T, X>::getParameterValues(Values& values) const
{
    values.reserve(getNumberOfParameters());
    std::copy_n(_pSolver->getParamsPtr(), values.size(), values.begin());
}

template <typename T, typename X>
bool BaseModel<T, X>::getParameterValues(const Indices& indices, Values& values) const
{
    if (indices.isEmpty())
        return true;
    values.reserve(indices.size());
    const T* params = _pSolver->getParamsPtr();
    bool ok = true;
    for (std::size_t i = 0; i < indices.size(); ++i)
    {
        // An index outside the parameters gets a zero value and a logged key, and the loop goes
        // on, so valid positions are still filled; the result reports whether any index failed.
        if (indices[i] < getNumberOfParameters())
        {
            values[i] = params[indices[i]];
            continue;
        }
        values[i] = T {};
        logKey("SC.ParamValues", std::to_string(indices[i]).c_str());
        ok = false;
    }
    return ok;
}

template <typename T, typename X>
void BaseModel<T, X>::getVariableValues(Values& values) const
{
    values.reserve(getNumberOfVariables());
    std::copy_n(_pSolver->getVariablesPtr(), values.size(), values.begin());
}

template <typename T, typename X>
bool BaseModel<T, X>::getOutputSymbolValues(const Indices& indices, Values& values) const
{
    const std::size_t n = std::size_t(_pSolver->getNoOfOutSymbols());
    // A count mismatch or any unreadable symbol empties values, so the caller never gets a partial
    // result.
    if (indices.size() != n)
    {
        values.clean();
        return false;
    }
    values.reserve(n);
    for (std::size_t i = 0; i < n; ++i)
    {
        if (!_pSolver->getSymbolValue(int(indices[i]), values[i]))
        {
            values.clean();
            logKey("SC.SymbValues", std::to_string(indices[i]).c_str());
            return false;
        }
    }
    return true;
}

template <typename T, typename X>
bool BaseModel<T, X>::setVariableValues(const Values& values)
{
    const std::size_t n = getNumberOfVariables();
    // Values beyond the variable count are ignored; too few are refused before anything is
    // written.
    if (values.size() < n)
    {
        logKey("MS.FewerValuesThanVars");
        return false;
    }
    // Written in place: the solver's values-changed flag stays as it is.
    std::copy_n(values.begin(), n, _pSolver->getVariablesPtr());
    return true;
}

template <typename T, typename X>
bool BaseModel<T, X>::setParameterValues(const Indices& indices, const Values& values)
{
    if (indices.isEmpty())
        return true;
    // Too few values are refused before any write. After that, invalid indices are logged and
    // skipped while valid ones are written.
    if (values.size() < indices.size())
    {
        logKey("MS.FewerValuesThanIndices");
        return false;
    }
    T* params = _pSolver->getParamsPtr();
    bool ok = true;
    for (std::size_t i = 0; i < indices.size(); ++i)
    {
        if (indices[i] < getNumberOfParameters())
            params[indices[i]] = values[i];
        else
        {
            logKey("SC.WrongParamIndex", std::to_string(indices[i]).c_str());
            ok = false;
        }
    }
    return ok;
}

// Real and complex static objects and a real dynamic one are instantiated; there is no complex
// dynamic object, as readsKindOf assumes.
template class BaseModel<double, sc::IStatic>;
template class BaseModel<std::complex<double>, sc::IStatic>;
template class BaseModel<double, sc::IDynamic>;
