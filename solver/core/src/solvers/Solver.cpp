/*
 * Holds what every solver kind shares: the model's values in one array (variables, then
 * parameters, then the embedded values), its names, evaluator lists, limit groups, sub-models, and
 * the error text of the last read or run. A model is read by readModel from tokens or from XML. In
 * that read, clearModel empties the solver, initSolverData points the reader at these containers,
 * the kind's compile or compileXml fills them, and takeCompiledModel applies the model's settings
 * only when compiling succeeded. Host calls read and write values by index or by name, with
 * variables numbered before parameters. A run failure is logged by key and kept in _runFailure,
 * which getLastErrorStr turns into text after the sub-models' messages and the read's messages.
 */
#include <compile/RPNDerivParser.h>
#include <expr/CU.h>
#include <expr/SolverData.h>
#include <solvers/RunFailures.h>
#include <solvers/Solver.h>
#include <mu/Assert.h>
#include <sc/ModelType.h>
#include <sc/TokenizedModel.h>
#include <xml/XmlModelReader.h>

#include <algorithm>
#include <cfloat>
#include <cstdio>
#include <cstring>
#include <thread>

namespace SL_NS
{
namespace
{
// A count of threads from 1 to the cores this process may run on.
unsigned usableThreads(unsigned n) { return std::clamp(n, 1u, math::WorkerPool::availableCores()); }

// The solver kinds count the model types from 1.
constexpr int modelTypeOf(sc::SolverType kind) { return int(kind) - 1; }
// readsKindOf compares a model's type with modelTypeOf(_attribs.type). If either enum is
// reordered, this check stops the build instead of letting a solver accept another kind's texts.
static_assert(modelTypeOf(sc::SolverType::NR) == sc::modeltype::NL &&
              modelTypeOf(sc::SolverType::WLS) == sc::modeltype::WLS &&
              modelTypeOf(sc::SolverType::ODE) == sc::modeltype::ODE &&
              modelTypeOf(sc::SolverType::DAE) == sc::modeltype::DAE);
} // namespace

// A precision of DBL_MAX means no solve has reached any precision yet. clearModel sets the same
// value again.
Solver::Solver(sc::ILog* pLog)
    : _pools(std::make_unique<ExpressionPools>())
    , _pLog(pLog)
    , _obtainedPrecision(DBL_MAX)
{
}

// Sub-models are released through their own release call, not deleted here.
Solver::~Solver()
{
    for (Interface* pSub : _subModels)
        pSub->release();
}

// Each readModel calls this first, so a failed read leaves an empty solver rather than a mix of
// two models. Host settings such as the precision, the repetition limit, the host's thread count,
// batched evaluation and the log flags are not touched, so they carry over to the next model.
void Solver::clearModel()
{
    for (Interface* pSub : _subModels)
        pSub->release();
    _subModels.clear();
    _initialValues.clear();
    // _x and _pParams point into _initialValues, as ODESolver's finishInit sets them. They are
    // nulled together with it, so setEmbeddedParam does nothing until a model is read again.
    _x = _pParams = nullptr;
    _nVars = _nParams = 0;
    _stringPool = std::make_unique<sc::StringPool>();
    _pools = std::make_unique<ExpressionPools>();
    _writerPools.reset();
    _symbolInfo.clean();
    _rndGens.reserve(0);
    _stats.reserve(0);
    _limits.reserve(0);
    _fnLimits.clear();
    _errorStr.clean();
    // A new model starts with no run failure, so getLastErrorStr no longer shows the previous one.
    _runFailure = nullptr;
    _modelName = td::StringExt();
    _sharedValues.clear();
    _sharedSlots.clear();
    _fxOrigins.clear();
    _constraintOrigins.clear();
    _sharedBatches.clear();
    _stepConstantSlots.clear();
    for (EvaluatorVect* pGroup :
         {&_fx, &_shared, &_stepConstants, &_reInit, &_preProc, &_iterPostP, &_basePostP, &_postProc, &_repeats})
        pGroup->reserve(0);
    _backup.clean();
    // -1 means the model has no t or dT parameter.
    _indexOfTParam = _indexOfDeltaTParam = -1;
    _nCopiedParams = _firstCopiedParam = 0;
    _successfulRepetitions = _totalIterations = _passIterations = 0;
    _reInitOn = false;
    _iterPostPAlwaysOn = _basePostPAlwaysOn = false;
    _conjVars = false;
    _modelRead = false;
    _status = sc::Solution::OK;
    _obtainedPrecision = DBL_MAX;
}

// Passing null only detaches the host. Otherwise pValues receives the current _x, so the host
// reads values in place; after a new model read, this must be called again to get the new array.
void Solver::setResultsInfo(_ri* pInfo)
{
    _pResults = pInfo;
    if (!pInfo)
        return;
    _reportRate = pInfo->reportRate;
    pInfo->pValues = _x;
    pInfo->pSymbolInfo = &_symbolInfo;
    getOutSymbols(pInfo->outSymbols);
    pInfo->nVars = unsigned(_nVars);
    pInfo->solverType = _attribs.type;
}

void Solver::getResults(Value* out)
{
    // A null buffer is logged as NullArgument and nothing is written. Otherwise out needs _nVars
    // slots.
    if (!out)
        return translateAndAddLog("@SC.NullArgument");
    for (int i = 0; i < _nVars; ++i)
        out[i] = _x[i];
}

void Solver::getParams(Value* out)
{
    if (!out)
        return translateAndAddLog("@SC.NullArgument");
    for (int i = 0; i < _nParams; ++i)
        out[i] = _pParams[i];
}

// A symbol without a name gives null, an index past the symbols an empty
// name, as the other name getters give for both.
const char* Solver::getSymbolName(int index)
{
    // Symbols are numbered with variables first and parameters after them. For example, with 3
    // variables, symbol 4 is parameter 1.
    return index >= 0 && index < _nVars + _nParams ? symbolName(index) : "";
}

const char* Solver::getParameterName(int index)
{
    const char* name = index >= 0 && index < _nParams ? symbolName(_nVars + index) : nullptr;
    return name ? name : "";
}

const char* Solver::getVariableName(int index)
{
    const char* name = index >= 0 && index < _nVars ? symbolName(index) : nullptr;
    return name ? name : "";
}

int Solver::getSymbolIndex(const char* name) const
{
    if (!name)
        return -1;
    // The string pool's index of the name is taken as the symbol index. A name the pool lacks, or
    // a null name, gives -1, which every caller's range check refuses.
    const std::uint32_t index = _stringPool->getIndex(name);
    return index == sc::HashMap::NotFound ? -1 : int(index);
}

bool Solver::setVariableValue(int index, Value value)
{
    if (index < 0 || index >= _nVars)
        return false;
    _x[index] = value;
    // The next step sees this flag; ODESolver's takeStep reads and clears it.
    _attribs.valuesChanged = 1;
    return true;
}

bool Solver::setVariableValue(const char* name, Value value) { return setVariableValue(getSymbolIndex(name), value); }

bool Solver::getVariableValue(int index, Value& value)
{
    if (index < 0 || index >= _nVars)
        return false;
    value = _x[index];
    return true;
}

bool Solver::getVariableValue(const char* name, Value& value) { return getVariableValue(getSymbolIndex(name), value); }

bool Solver::setParamValue(int index, Value value)
{
    if (index < 0 || index >= _nParams)
        return false;
    _pParams[index] = value;
    _attribs.valuesChanged = 1;
    return true;
}

bool Solver::setParamValue(const char* name, Value value)
{
    const int symbol = getSymbolIndex(name);
    // A variable's name gives a negative parameter index, which setParamValue refuses. For
    // example, with 3 variables, a name at symbol 4 sets _pParams[1].
    return symbol >= 0 && setParamValue(symbol - _nVars, value);
}

bool Solver::getSymbolValue(int index, Value& value) const
{
    // Parameters are read through _x, which relies on them following the variables in the same
    // array (_pParams == _x + _nVars, as ODESolver's finishInit sets).
    if (index < 0 || index >= _nVars + _nParams)
        return false;
    value = _x[index];
    return true;
}

bool Solver::getParamValue(int index, Value& value)
{
    if (index < 0 || index >= _nParams)
        return false;
    value = _pParams[index];
    return true;
}

bool Solver::getParamValue(const char* name, Value& value)
{
    const int symbol = getSymbolIndex(name);
    return symbol >= 0 && getParamValue(symbol - _nVars, value);
}

td::String Solver::getLastErrorStr() const
{
    std::string text;
    auto add = [&text](const td::String& piece) {
        if (piece.isEmpty())
            return;
        if (!text.empty())
            text += '\n';
        text.append(piece.c_str(), piece.length());
    };
    // Sub-models' texts come first, then this model's read errors, then its run failure. Empty
    // pieces are skipped, so no blank lines appear between them.
    for (const Interface* pSub : _subModels)
        add(pSub->getLastErrorStr());
    add(_errorStr.toString());
    if (_runFailure)
    {
        ErrorStr entry;
        entry.writeIntro(_modelLine, SolutionLocation::RTSolution);
        // A key with a table entry is shown as its sentence followed by the key in brackets. A key
        // without one is shown as it is.
        if (const char* reason = runFailureText(_runFailure))
            entry.appendFormat("@ [@]", reason, _runFailure);
        else
            entry.append(_runFailure);
        add(entry.toString());
    }
    return td::String(text.c_str(), text.size());
}

void Solver::setLogInfo(bool info, bool details, bool third)
{
    _logInfo[0] = info;
    _logInfo[1] = details;
    _logInfo[2] = third;
}

int Solver::getNoOfOutSymbols() const
{
    int n = 0;
    for (const sc::_SI& si : _symbolInfo)
        n += si.outType == 2;
    return n;
}

// This returns whether the list changed. When there are no out symbols it returns true and leaves
// indices untouched. The list is reserved again only when the count differs, and then it counts as
// changed whatever it held.
bool Solver::getOutSymbols(cnt::SafeFullVector<unsigned int>& indices) const
{
    const int n = getNoOfOutSymbols();
    if (n == 0)
        return true;
    const bool sameSize = indices.size() == std::size_t(n);
    if (!sameSize)
        indices.reserve(std::size_t(n));
    bool changed = !sameSize;
    std::size_t k = 0;
    for (std::size_t i = 0; i < _symbolInfo.size(); ++i)
    {
        if (_symbolInfo[i].outType != 2)
            continue;
        changed |= indices[k] != i;
        indices[k++] = unsigned(i);
    }
    return changed;
}

cnt::SafeFullVector<td::String> Solver::getFunctionNames() const
{
    // A parser with no solver data is enough to list the built-in names.
    return RPNParser(nullptr, nullptr).getFunctionNames();
}

cnt::SafeFullVector<td::String> Solver::getLogicOperators() const
{
    return RPNParser(nullptr, nullptr).getLogicOperators();
}

void Solver::addLog(const sc::ILog::LE& entry, sc::ILog::Type type)
{
    if (_pLog)
        _pLog->add(entry, type);
}

void Solver::translateAndAddLog(const char* key, sc::ILog::Type type) const
{
    if (_pLog)
        _pLog->translateAndAdd(key, type);
}

// The key is kept even without a log, because getLastErrorStr reads it later. With no first
// argument the key is translated alone; otherwise first and second fill its message.
void Solver::reportRunFailure(const char* key, const char* first, const char* second) const
{
    _runFailure = key;
    if (!first)
        translateAndAddLog(key);
    else if (_pLog)
        _pLog->translateAndAdd(key, 0, 0, sc::ILog::Type::Error, first, second, nullptr);
}

sc::Solution Solver::reportIterationLimit(const char* measure, double value, double bound) const
{
    // The key tells a sub-model's limit from the main model's. With %.3g, a value of 1.8234e-12
    // prints as 1.82e-12.
    _runFailure = _parentSolver ? "@SC.MaxIterLimitSubModel" : "@SC.MaxIterLimit";
    if (_pLog)
    {
        // three digits tell 1.82e-12 from 1e-13
        char valueText[32], boundText[32];
        std::snprintf(valueText, sizeof(valueText), "%.3g", value);
        std::snprintf(boundText, sizeof(boundText), "%.3g", bound);
        _pLog->translateAndAdd(_runFailure, 0, 0, sc::ILog::Type::Error, measure, valueText, boundText, nullptr);
    }
    return sc::Solution::MaximumIteration;
}

sc::Solution Solver::refuseRun(const char* key)
{
    _status = sc::Solution::SolutionError;
    reportRunFailure(key);
    return _status;
}

void Solver::setMaxRepetitions(int maxRepetitions)
{
    // A negative value selects the default limit, which repetitionAllowed enforces with a warning.
    _maxRepetitions = maxRepetitions;
    // The limit belongs to the whole model text: a sub-model repeats within
    // it too.
    for (Interface* pSub : _subModels)
        pSub->setMaxRepetitions(maxRepetitions);
}

// Repetitions count from 0. With _maxRepetitions at 2, repetitions 0 to 2 run and repetition 3 is
// refused silently. Under the default limit, going past it logs RepetitionLimit once for each
// refusal.
bool Solver::repetitionAllowed(unsigned r) const
{
    if (_maxRepetitions >= 0)
        return r <= unsigned(_maxRepetitions);
    if (r <= defaultRepetitionLimit)
        return true;
    translateAndAddLog("@SC.RepetitionLimit", sc::ILog::Type::Warning);
    return false;
}

void Solver::handle(sc::ISignal::Type t)
{
    // A signal type outside the counters is not counted, but it is still passed to the handler.
    if (std::size_t(t) < _signalCounts.size())
        ++_signalCounts[std::size_t(t)];
    if (_pSignalHandler)
        _pSignalHandler->handle(t);
}

bool Solver::anySignal() const
{
    for (std::uint32_t n : _signalCounts)
        if (n)
            return true;
    return false;
}

// The counters are cleared once, before the first group, so anySignal sees only this call's
// signals. Every enabled group is evaluated even after a signal. The group returned is the first
// one after whose assignments any signal had been counted, which is the group that raised it. The
// result is null when no group signalled.
const SolutionLimits::Group* Solver::limitGroupsSignal()
{
    if (_limits.size() == 0)
        return nullptr;
    clearSignalCounters();
    CU cu(this);
    cu.setParentSolver(_parentSolver);
    cu.setBranchObserver(this);
    const SolutionLimits::Group* pFirst = nullptr;
    for (const SolutionLimits::Group& group : _limits)
    {
        if (!group.enabled)
            continue;
        for (std::uint32_t i = 0; i < group.count; ++i)
            group.evaluators[i].evaluateAssignment(cu);
        if (!pFirst && anySignal())
            pFirst = &group;
    }
    return pFirst;
}

void Solver::evaluateShared()
{
    if (!_shared.size())
        return;
    // Slots of a dynamic model's step values stand among them.
    CU cu(this);
    // Batches exist only while batched evaluation is on (setBatchedEvaluation). Otherwise each
    // shared expression is written to its slot in turn.
    if (!_sharedBatches.empty())
        return _sharedBatches.evaluate(cu, _sharedValues.data());
    for (std::size_t k = 0; k < _shared.size(); ++k)
        _sharedValues[_sharedSlots[k]] = _shared[k]->evaluate(cu);
}

int Solver::evaluateLimits(bool withStates, Value* pVariables)
{
    CU cu(this);
    // With pVariables, the limits see that array instead of _x; ODESolver passes its predictor
    // this way.
    if (pVariables)
        cu.setVariableValues(pVariables);
    int largest = 0;
    for (unsigned i = 1; i <= _fnLimits.size(); ++i)
    {
        const int state = int(_fnLimits[i].evaluate(cu));
        if (withStates && state > largest)
            largest = state;
    }
    // The result is 0 unless withStates is set; then it is the largest state any limit returned.
    return largest;
}

void Solver::runGroup(EvaluatorVect& group)
{
    if (group.size())
        group.evaluateAssignments(this);
}

void Solver::backupInitialValues()
{
    _backup.reserve(std::size_t(_nVars));
    for (int i = 0; i < _nVars; ++i)
        _backup[std::size_t(i)] = _x[i];
}

bool Solver::startRepetitionValues(unsigned repetition)
{
    // Without reInit assignments, every repetition continues from the values the last one left.
    if (!_reInitOn)
        return false;
    // Repetition 0 saves its start values. Each later repetition restores them and runs the reInit
    // assignments, and only then is the result true.
    if (repetition == 0)
    {
        backupInitialValues();
        return false;
    }
    copyInitialBackupedValues();
    evaluateReInitAssignments();
    return true;
}

void Solver::copyInitialBackupedValues()
{
    // A backup that was never filled (or filled for another model) is no
    // start to go back to.
    if (_backup.size() != std::size_t(_nVars))
        return;
    for (int i = 0; i < _nVars; ++i)
        _x[i] = _backup[std::size_t(i)];
}

void Solver::setEmbeddedParam(sc::EmbeddedParam which, double value)
{
    // Embedded values follow the parameters at _nVars + _nParams + which. Before a model is read,
    // _x is null and nothing is written.
    if (_x)
        _x[_nVars + _nParams + int(which)] = value;
}

bool Solver::readModel(const sc::Naming* pNaming, const sc::TokenizedModel* pModel, sc::ModelLevel level)
{
    clearModel();
    // The data outlives the parser, whose end still reads it.
    SolverData data;
    RPNDerivParser parser(*this);
    initSolverData(data);
    readModelFlags(data, pModel, level);
    loadModelAttribs(pModel, level);
    // The loader took only counts from 1 up; a sub-model follows the text's
    // setting too, and a text without one the host's count.
    const std::uint32_t threads = pModel->getThreadsSetting();
    // A thread count from the model text is clamped to the usable cores. A count of 0 means the
    // text names none, and the host's count is used.
    _threads = threads ? usableThreads(threads) : _hostThreads;
    // Separate writer pools are made only for more than one thread.
    if (_threads > 1)
    {
        _writerPools = std::make_unique<ExpressionPools>();
        data.pWriterPools = _writerPools.get();
    }
    if (level == sc::ModelLevel::SubModel)
    {
        _nCopiedParams = pModel->getNumberOfCopiedParams();
        _firstCopiedParam = pModel->getFirstCopiedParamPos();
    }
    const bool ok = compile(parser, pNaming, pModel, data, level);
    if (ok)
    {
        readCommonModelAttribs(pModel, level);
        _iterPostPAlwaysOn = data.iterPostPAlwaysOn != 0;
        _basePostPAlwaysOn = data.basePostPAlwaysOn != 0;
        MU_ASSERT_MSG(_nVars == parser.getNumVariables(), "_nVars == derivParser.getNumVariables()");
        MU_ASSERT_MSG(_nParams == parser.getNumParameters(), "_nParams == derivParser.getNumParameters()");
        // The model's own settings are applied only after a successful compile. releaseRes runs
        // whether or not compiling succeeded.
        takeCompiledModel(data);
    }
    parser.releaseRes();
    return ok;
}

bool Solver::readForInit(const sc::Naming* pNaming, const sc::TokenizedModel* pModel, bool isMainModel,
                         const char* failKey)
{
    // Refused before the model read so far is dropped.
    if (!pNaming || !pModel)
    {
        translateAndAddLog("@SC.NullArgument");
        return false;
    }
    // A sub-model reads its main model's values: only the solver of that
    // model makes and reads it.
    if (!isMainModel && !_parentSolver)
    {
        translateAndAddLog("@SC.SubModelWithoutMain");
        return false;
    }
    if (isMainModel && !readsKindOf(pModel->getModelInfo(sc::ModelLevel::Main)))
        return false;
    if (readModel(pNaming, pModel, isMainModel ? sc::ModelLevel::Main : sc::ModelLevel::SubModel))
        return true;
    // This message follows whatever the read itself logged.
    translateAndAddLog(failKey);
    return false;
}

// A text of another type or domain would be solved by another method than
// its author named (an ODE text by the trapezoid, a DAE text by Heun's
// step): refused before the model read so far is dropped. A sub-model's
// solver is made by its main model's from the sub-model's own type, in the
// main model's domain, so only a main model is compared. A text without a
// type names no kind: the solver a host chose reads it.
bool Solver::readsKindOf(const sc::_MI& info) const
{
    const int own = modelTypeOf(_attribs.type);
    const bool complex = info.complex != 0;
    // A text without a type is always accepted. Otherwise both the type and the real or complex
    // domain must match this build. For example, an ODE text on the NR solver is refused here.
    if (info.type == sc::modeltype::undefined || (info.type == own && complex == isComplexBuild))
        return true;
    if (_pLog)
    {
        const std::string kind = sc::modelKindOf(info.type, complex);
        _pLog->translateAndAdd("@SC.OtherModelKind", 0, 0, sc::ILog::Type::Error, kind.c_str(),
                               sc::solverFactoryOf(info.type, complex), nullptr);
    }
    return false;
}

bool Solver::readForInit(const td::String& model, sc::SourceType sourceType, SolutionLocation location,
                         const char* failText)
{
    // The source type is stored before the read because initSolverData passes it on to the reader.
    _sourceType = sourceType;
    if (readModel(model))
        return true;
    // The intro and failText become the read error that getLastErrorStr shows.
    _errorStr.writeIntro(_modelLine, location);
    _errorStr.append(failText);
    return false;
}

bool Solver::readModel(const td::String& model)
{
    clearModel();
    // The data outlives the parser, whose end still reads it.
    SolverData data;
    XmlModelReader parser(*this);
    initSolverData(data);
    const bool ok = compileXml(parser, model, data);
    if (ok)
        takeCompiledModel(data);
    parser.releaseRes();
    return ok;
}

unsigned Solver::defaultThreads() { return math::WorkerPool::defaultSize(); }

void Solver::setMaxThreads(unsigned nThreads)
{
    // The host's count is kept apart so that a model text without its own setting falls back to it
    // at its next read. A text that sets its own count overrides it there.
    _hostThreads = _threads = usableThreads(nThreads);
    splitPasses();
}

bool Solver::splitLists(unsigned nThreads)
{
    // f is computed first so that the shared batches are split even when _fx already reported a
    // split.
    const bool f = _fx.setThreads(nThreads);
    return _sharedBatches.setThreads(nThreads) || f;
}

void Solver::splitPasses()
{
    // With nothing to split, no worker pool is kept. An existing pool is rebuilt only when its
    // size differs from _threads.
    if (!splitLists(_threads))
        _workers.reset();
    else if (!_workers || _workers->size() != _threads)
        _workers = std::make_unique<math::WorkerPool>(_threads);
}

void Solver::setBatchedEvaluation(bool on)
{
    _batchedEvaluation = on;
    _fx.setBatched(on);
    // The batches are rebuilt from the present shared evaluators, so this must run again after a
    // model read; takeCompiledModel does that.
    _sharedBatches.clear();
    if (on)
        _sharedBatches.build(_shared.evaluators(), _sharedSlots, true);
}

void Solver::takeCompiledModel(const SolverData& data)
{
    _indexOfTParam = data.indexOfTParam;
    _indexOfDeltaTParam = data.indexOfDeltaTParam;
    // An eps of 0, or a negative maxIter, keeps the solver's present setting.
    if (data.eps != 0)
        _precision = data.eps;
    // An XML root's; model text sets it from its Model line.
    if (data.maxIter >= 0)
        setMaxIterations(data.maxIter);
    // Model text sets it from its SubModel line.
    if (data.alwaysOn)
        _attribs.alwaysOn = 1;
    // Host settings made before the read are applied again to the new lists.
    setBatchedEvaluation(_batchedEvaluation);
    splitPasses();
}

void Solver::initSolverData(SolverData& data)
{
    // The reader fills this solver's own containers directly, so nothing has to be copied once the
    // read is done.
    data.pWorkspace = this;
    data.pLog = _pLog;
    data.pPools = _pools.get();
    data.pSymbolInfo = &_symbolInfo;
    data.pSymbolValues = &_initialValues;
    data.pStringPool = _stringPool.get();
    data.pLimits = &_limits;
    data.pRndGens = &_rndGens;
    data.pStats = &_stats;
    data.pModelDesc = &_modelDesc;
    data.pErrorStr = &_errorStr;
    data.pFnLimits = &_fnLimits;
    data.pLastUsedVarsForLimits = &_lastUsedVarsForLimits;
    data.logInfo = _logInfo[0];
    data.logInfoDetails = _logInfo[1];
    data.lineNo = _modelLine;
    data.sourceType = std::uint8_t(_sourceType);
    data.conjVars = _conjVars;
}
} // namespace SL_NS
