/*
 * A Newton-Raphson solver for a non-linear system with no time steps. Setup runs readForInit, then
 * finishInit: allocSpace points _x and the parameters into the initial values, setUpSparseSolver
 * builds an LU solver with the Jacobian's pattern, and factoriseAtStart chooses its pivots. solve
 * runs repetitions; each one solves the sub-models, then runPasses, which runs Pass objects until
 * no limit group signals. A pass factorises the Jacobian and iterates: it solves for _dx from the
 * negated residuals in _F, adds the step to _x and re-evaluates. Progress is written to embedded
 * parameters, to the results record and to the consumer through finish, passConverged and
 * continueIterating.
 */
#include <compile/RPNDerivParser.h>
#include <expr/CU.h>
#include <expr/SolverData.h>
#include <math/BackgroundTask.h>
#include <math/Magnitude.h>
#include <solvers/NRSolver.h>
#include <mu/Assert.h>
#include <sc/IterationLimit.h>
#include <sc/TokenizedModel.h>
#include <sparse/Factory.h>
#include <xml/XmlModelReader.h>

#include <cfloat>
#include <cmath>
#include <cstdio>
#include <string>

namespace SL_NS
{
namespace
{
using S = sc::Solution;

// A general LU solver with relaxed pivoting and AMD ordering, complex or real as the build
// selects; capacity is the room for entries the caller asks for.
sparse::ISolver<Value, int>* createLUSolver(int n, int capacity)
{
#if SL_COMPLEX
    return sparse::createCmplxSolver(n, capacity, sparse::Symmetry::General, sparse::SolverType::LU,
                                     sparse::Pivoting::Relaxed, sparse::Ordering::AMD);
#else
    return sparse::createDblSolver(n, capacity, sparse::Symmetry::General, sparse::SolverType::LU,
                                   sparse::Pivoting::Relaxed, sparse::Ordering::AMD);
#endif
}

// What the messages call a row of each group.
const char* rowKind(sc::Group group)
{
    // Groups not listed here, the NLEs among them, are called equations.
    switch (group)
    {
    case sc::Group::WLSEs: return "measurement";
    case sc::Group::ECs: return "constraint";
    case sc::Group::ODEs: return "differential equation";
    case sc::Group::TFs: return "transfer function";
    default: return "equation";
    }
}
} // namespace

// Marks the attributes as those of a Newton solver, which the base reports as its type.
NRSolver::NRSolver(sc::ILog* pLog)
    : Solver(pLog)
{
    _attribs.type = sc::SolverType::NR;
}

NRSolver::NRSolver(sc::ILog* pLog, int maxIter, double precision)
    : NRSolver(pLog)
{
    // Stored as given, whereas setPrecision ignores values that are not positive.
    _precision = precision;
    NRSolver::setMaxIterations(maxIter);
}

// The limit is kept in 16 bits: 100000 would become 34464 and -1 65535.
void NRSolver::setMaxIterations(int maxIter)
{
    // A limit the check rejects is logged and leaves the present limit unchanged; 0 selects
    // defaultIterationLimit.
    if (const char* key = sc::iterationLimitFault(maxIter))
        translateAndAddLog(key);
    else
        _maxIterations = maxIter == 0 ? defaultIterationLimit : static_cast<unsigned short>(maxIter);
}

NRSolver::~NRSolver() { releaseSparseSolver(); }

// The flags are cleared with the pointer, so factoriseJacobian never takes the in-place path for a
// solver that was released.
void NRSolver::releaseSparseSolver()
{
    if (_pSparse)
        _pSparse->release();
    _pSparse = nullptr;
    _hasPattern = false;
    _factorised = false;
}

void NRSolver::clearModel()
{
    releaseSparseSolver();
    _jacobian.reserve(0);
    _nJacEntries = 0;
    _F.clear();
    _dx.clear();
    Solver::clearModel();
}

bool NRSolver::reset(double)
{
    // Only the iteration total is cleared; the time argument means nothing to a solver without
    // time steps.
    _totalIterations = 0;
    return true;
}

bool NRSolver::solve(double, double, double, sc::ISolutionBuffer*, int)
{
    // The previous failure is cleared first, so the refusal is the one reported.
    clearRunFailure();
    refuseRun("@SC.NoTimeSteps");
    return false;
}

sc::Solution NRSolver::step(unsigned)
{
    clearRunFailure();
    return refuseRun("@SC.NoTimeSteps");
}

void NRSolver::setPrecision(double precision)
{
    if (precision > 0)
        _precision = precision;
}

// With a null buffer and size 0, snprintf writes nothing and returns the length the text needs,
// without its terminator; for example, eq 3 and a variable named x give "d(Eq3)/d(x)=", 12
// characters. An index outside the variables and parameters gives an empty name.
int NRSolver::getDerDescription(char* buffer, std::size_t size, int eq, int var)
{
    // Without a buffer: the length the description needs.
    if (!buffer)
        size = 0;
    const char* name = var >= 0 && var < _nVars + _nParams ? symbolName(var) : nullptr;
    return std::snprintf(buffer, size, "d(Eq%d)/d(%s)=", eq, name ? name : "");
}

bool NRSolver::compile(RPNDerivParser& parser, const sc::Naming* pNaming, const sc::TokenizedModel* pModel,
                       SolverData& data, sc::ModelLevel level)
{
    return parser.getFxAndJacEvaluators(pNaming, pModel, &data, &_jacobian, level);
}

bool NRSolver::compileXml(XmlModelReader& parser, const td::String& model, SolverData& data)
{
    return parser.getFxAndJacEvaluators(model, &data, &_jacobian);
}

bool NRSolver::compileModel(const ChildCompile& compile)
{
    // The child's compile fills the data and this solver's Jacobian; the model is then finished as
    // init finishes it.
    SolverData data;
    initSolverData(data);
    if (!compile(*this, data, _jacobian))
        return false;
    takeCompiledModel(data);
    return finishInit();
}

void NRSolver::takeCompiledModel(const SolverData& data)
{
    Solver::takeCompiledModel(data);
    // The non-zero count sizes the sparse solver and lets runPasses reject an empty Jacobian.
    _nJacEntries = _jacobian.getNoOfNonZeros();
}

bool NRSolver::splitLists(unsigned nThreads)
{
    // setThreads is the left operand, so it runs whatever the base returned; the result is true
    // when either of them returns true.
    const bool shared = Solver::splitLists(nThreads);
    return _jacobian.setThreads(nThreads) || shared;
}

void NRSolver::setBatchedEvaluation(bool on)
{
    // A large Jacobian's batches, about as many programs as the shared values
    // and residuals together, are built beside theirs.
    const bool beside = on && _threads > 1 && _jacobian.size() >= ProgramBatches::parallelThreshold;
    math::runBeside(
        beside, [this, on] { _jacobian.setBatched(on); }, [this, on] { Solver::setBatchedEvaluation(on); });
}

bool NRSolver::finishInit()
{
    // In derivative test mode no space or sparse solver is set up, and _modelRead stays unset, so
    // solve refuses.
    if (_derivTestMode)
        return true;
    // allocSpace fails only when the model supplied no initial values.
    if (!allocSpace())
    {
        _errorStr.writeIntro(_modelLine, SolutionLocation::ReadModel);
        _errorStr.append("Missing initial values..");
        return false;
    }
    setUpSparseSolver();
    factoriseAtStart();
    _modelRead = true;
    return true;
}

// The first factorisation chooses the pivots and costs about three
// refactorisations on a large model; made here at the start values, it
// leaves the first solve, like every later one, only refactorising. Values
// that differ by then are pivoted again if the kept pivots do not suit them.
void NRSolver::factoriseAtStart()
{
    // Without a pattern there are no values to fill in place: factoriseJacobian inserts the
    // entries and factorises in full each time.
    if (!_hasPattern)
        return;
    evaluateShared();
    _jacobian.evaluateIntoValues(_pSparse);
    _pSparse->factoriseValues();
}

bool NRSolver::init(const sc::Naming* pNaming, const sc::TokenizedModel* pModel, bool isMainModel)
{
    if (!readForInit(pNaming, pModel, isMainModel, "@SC.NLReadFail"))
        return false;
    const sc::ModelLevel level = isMainModel ? sc::ModelLevel::Main : sc::ModelLevel::SubModel;
    // Outside derivative test mode, the number of non-linear equations must equal the number of
    // variables.
    if (pModel->getNumberOfExpressions(sc::Group::NLEs, level) != unsigned(_nVars) && !_derivTestMode)
    {
        translateAndAddLog("@SC.NLNvars!=NEQsl");
        return false;
    }
    return finishInit();
}

bool NRSolver::init(const td::String& model, sc::SourceType sourceType)
{
    // The && keeps finishInit from running when the read failed.
    return readForInit(model, sourceType, SolutionLocation::ReadModel, "Cannot read the data..") && finishInit();
}

bool NRSolver::allocSpace()
{
    if (_initialValues.empty())
        return false;
    _F.assign(std::size_t(_nVars), Value {});
    _dx.assign(std::size_t(_nVars), Value {});
    // The variables come first in _initialValues and the parameters follow them, so iterations
    // update that vector in place; resizing it afterwards would leave _x and _pParams dangling.
    _x = _initialValues.data();
    _pParams = _x + _nVars;
    _fx.setSolver(this);
    _shared.setSolver(this);
    _jacobian.setSolver(this);
    _passIterations = 0;
    // The old solver was sized for the previous model; finishInit then builds one for this size.
    releaseSparseSolver();
    return true;
}

double NRSolver::evaluateResiduals()
{
    double norm = 0;
    // The Jacobian that follows at this point reads the same shared values.
    evaluateShared();
    // With the scale -1, _F holds the negated residuals, so solving J·dx = F gives the Newton step
    // that iterate adds to _x.
    _fx.evaluateScale(_F.data(), -1.0, norm);
    _obtainedPrecision = norm;
    return norm;
}

void NRSolver::setUpSparseSolver()
{
    releaseSparseSolver();
    // The capacity is half again the Jacobian's entries: 1000 non-zeros ask for room for 1500.
    _pSparse = createLUSolver(_nVars, int(_nJacEntries * 1.5));
    _hasPattern = _jacobian.setPatternOf(_pSparse);
}

bool NRSolver::factoriseJacobian()
{
    MU_ASSERT(_pSparse);
    _pSparse->shareWork(_workers.get());
    // With a fixed pattern, only the values are refilled and refactorised; otherwise the solver is
    // cleared, the entries are inserted again and a full factorisation chooses the pivots.
    if (_hasPattern)
    {
        _jacobian.evaluateIntoValues(_pSparse);
        _factorised = _pSparse->factoriseValues();
    }
    else
    {
        _pSparse->reset();
        _jacobian.evaluateAndInsertToSolver(_pSparse);
        _factorised = _pSparse->factorise();
    }
    return _factorised;
}

void NRSolver::updateRecord()
{
    if (!_pResults)
        return;
    _pResults->norm = _obtainedPrecision;
    _pResults->status = _status;
    _pResults->totalIterations = _totalIterations;
    // _passIterations cannot exceed _maxIterations, which is kept in 16 bits, so the cast loses
    // nothing.
    _pResults->iteration = static_cast<unsigned short>(_passIterations);
}

void NRSolver::writeStatus()
{
    setEmbeddedParam(sc::EmbeddedParam::SolState, double(_status));
    setEmbeddedParam(sc::EmbeddedParam::ReqEps, _precision);
    setEmbeddedParam(sc::EmbeddedParam::ObtEps, _obtainedPrecision);
}

void NRSolver::recordPass(unsigned pass)
{
    if (!_pResults)
        return;
    _pResults->pass = static_cast<unsigned short>(pass);
    _pResults->iteration = 0;
    setEmbeddedParam(sc::EmbeddedParam::OutIter, pass);
}

void NRSolver::beginPass(unsigned pass)
{
    _passIterations = 0;
    clearSignalCounters();
    recordPass(pass);
}

unsigned NRSolver::beginIteration(unsigned pass)
{
    const unsigned i = ++_passIterations;
    ++_totalIterations;
    // A later pass reports NewPass while it iterates, not the status the previous pass left.
    if (pass > 1)
        _status = S::NewPass;
    setEmbeddedParam(sc::EmbeddedParam::TotIter, _totalIterations);
    setEmbeddedParam(sc::EmbeddedParam::BaseIter, i);
    setEmbeddedParam(sc::EmbeddedParam::SuccRep, _successfulRepetitions);
    updateRecord();
    return i;
}

sc::Solution NRSolver::passConverged()
{
    _status = S::BaseOK;
    writeStatus();
    updateRecord();
    if (_pConsumer)
        _pConsumer->end(sc::ISolutionBuffer::Solved);
    return S::BaseOK;
}

sc::Solution NRSolver::stopAfter(unsigned i, double value, double& reference)
{
    // From iteration 10 on, reference is the smallest norm seen. Only a limit above 10000 can
    // reach the oscillation test: with reference 0.01, a norm of 0.06 at iteration 10001 stops the
    // pass.
    if (i == 10)
        reference = value;
    else if (i > 10)
        reference = std::min(reference, value);
    if (i >= 10001 && value > 5 * reference)
        return finish(S::Oscillation, sc::ISolutionBuffer::Failed, true, "@SC.Oscillation", "@SC.Oscillation");
    // the caller says what the last iteration left
    if (i >= _maxIterations)
        return finish(S::MaximumIteration, sc::ISolutionBuffer::Failed, true, nullptr, nullptr);
    return S::Iterating;
}

void NRSolver::continueIterating()
{
    writeStatus();
    if (_reportRate == sc::ReportRate::PerIteration && _pConsumer)
        _pConsumer->put();
}

bool NRSolver::startLimitPass(unsigned pass, const SolutionLimits::Group& group)
{
    // At most as many passes as iterations are allowed.
    if (pass >= _maxIterations)
    {
        finish(S::MaximumIteration, sc::ISolutionBuffer::Failed, false, "@SC.TooManyLimitPasses",
               "@SC.TooManyLimitPasses");
        return false;
    }
    // Only a results record sees the pass number, the LimitFix status and the group's name, which
    // is null when the group has none.
    if (_pResults)
    {
        _status = S::LimitFix;
        recordPass(pass + 1);
        _pResults->status = _status;
        _pResults->pLimitGroup = group.name.isEmpty() ? nullptr : &group.name;
    }
    writeStatus();
    if (_pConsumer)
        _pConsumer->put();
    return true;
}

sc::Solution NRSolver::finish(sc::Solution status, int consumerEnd, bool onlyWithReportRate, const char* key,
                              const char* subKey)
{
    // The consumer's end is skipped when onlyWithReportRate is set and nothing is reported; a
    // sub-model, which has a parent, logs subKey instead of key.
    _status = status;
    writeStatus();
    updateRecord();
    if (_pConsumer && (!onlyWithReportRate || _reportRate != sc::ReportRate::None))
        _pConsumer->end(consumerEnd);
    if (key)
        reportRunFailure(_parentSolver ? subKey : key);
    return status;
}

// One pass of Newton iterations from the present point, until the residual
// is below the precision with no limit changing side, or a stop rule fires.
struct NRSolver::Pass
{
    // The solver the pass works on, and the pass number, counted from 1.
    NRSolver& s;
    unsigned number;

    sc::Solution run(double& norm)
    {
        s.beginPass(number);
        if (!s.factoriseJacobian())
        {
            s.finish(S::FactorizationError, sc::ISolutionBuffer::Failed, false, "@SC.ErrFactorize",
                     "@SC.ErrFactorizeSub");
            s.explainSingularPattern();
            return S::FactorizationError;
        }
        // OK is set before writeStatus, so the embedded state shows a point that already meets the
        // precision without iterating.
        if (s._precision > norm)
            s._status = S::OK;
        s.writeStatus();
        if (s._precision > norm)
            return S::OK;
        return iterate(norm);
    }

    sc::Solution iterate(double& norm)
    {
        // A full step at first; once damped, alpha stays 0.5 for the rest of the pass. For
        // example, at iteration 3 a fall from 1e-2 to 2e-3 is a ratio of 5, which is below 10, so
        // the steps are halved.
        double alpha = 1.0;
        double previous = DBL_MAX;
        double reference = norm;
        unsigned rises = 0;
        for (;;)
        {
            const unsigned i = s.beginIteration(number);
            if (!s._pSparse->solve(s._F.data(), s._dx.data()))
                return s.finish(S::SolutionError, sc::ISolutionBuffer::Failed, false, "@SC.LUSolveError",
                                "@SC.LUSolveErrorSubModel");
            for (int k = 0; k < s._nVars; ++k)
                s._x[k] += alpha * s._dx[std::size_t(k)];
            // The limits are evaluated at the moved point before the residuals; the pass converges
            // only when this returns 2 or less.
            const int limitState = s.evaluateLimits(true);
            norm = s.evaluateResiduals();
            // A step out of a function's domain would show as a Jacobian
            // that cannot be factorised: the equation is named instead.
            if (!std::isfinite(norm) &&
                s.reportNonFiniteRow(nonFiniteAfterStep, s._F.data(), s._F.size(), s._fxOrigins))
                return s.finish(S::FactorizationError, sc::ISolutionBuffer::Failed, false, nullptr, nullptr);
            // rises counts consecutive increases of the norm; any iteration that does not rise
            // resets it to 0.
            rises = norm > previous ? rises + 1 : 0;
            // Damp the rest of the pass when the norm stops falling fast.
            if (i >= 3 && norm > 0 && previous / norm < 10)
                alpha = 0.5;
            previous = norm;
            s.evalIterationProcGroup(number);
            // A NaN norm never satisfies the test.
            if (limitState <= 2 && s._precision > norm)
                return s.passConverged();
            if (const sc::Solution stop = s.stopAfter(i, norm, reference); stop != S::Iterating)
                return stop == S::MaximumIteration ? s.reportIterationLimit("the largest residual", norm, s._precision)
                                                   : stop;
            if (rises >= 2 && norm > 1e5)
                return s.finish(S::NoImprovement, sc::ISolutionBuffer::Failed, true, "@SC.NoImprovement",
                                "@SC.NoImprovement");
            s.continueIterating();
            // A constant Jacobian keeps its first factorisation for the whole pass.
            if (!s._jacobianConstant && !s.factoriseJacobian())
                return s.finish(S::FactorizationError, sc::ISolutionBuffer::Failed, true, "@SC.FactorizationError",
                                "@SC.FactorErrorSubModel");
        }
    }
};

bool NRSolver::reportNonFiniteRow(const char* key, const Value* values, std::size_t count,
                                  const std::vector<RowOrigin>& origins, std::size_t valuesPerRow) const
{
    std::size_t k = 0;
    while (k < count && isFinite(values[k]))
        ++k;
    if (k == count)
        return false;
    const std::size_t row = k / valuesPerRow;
    reportRowFailure(key, row < origins.size() ? origins[row] : RowOrigin {0, std::uint32_t(row + 1)});
    return true;
}

void NRSolver::reportRowFailure(const char* key, const RowOrigin& origin) const
{
    // The key is kept as the run's failure even when there is no log to write to.
    _runFailure = key;
    if (!_pLog)
        return;
    const std::string number = std::to_string(origin.number);
    _pLog->translateAndAdd(key, origin.line, 0, sc::ILog::Type::Error, rowKind(origin.group), number.c_str(), nullptr);
}

sc::Solution NRSolver::runPasses(unsigned& pass)
{
    // The limits are set for the start point before its residuals are evaluated.
    evaluateLimits(false);
    double norm = evaluateResiduals();
    writeStatus();
    if (_attribs.valuesChanged)
        _attribs.valuesChanged = 0;
    updateRecord();
    _passIterations = 0;
    if (_reportRate != sc::ReportRate::None && _pConsumer)
        _pConsumer->put();
    if (_nJacEntries == 0)
    {
        // The status the record and the embedded state show is EmptyMatrix, but the caller
        // receives SolutionError.
        finish(S::EmptyMatrix, sc::ISolutionBuffer::Failed, false, "@SC.EmptyJacobian", "@SC.EmptyJacSubModel");
        return S::SolutionError;
    }
    // sqrt(-1) or 1/0 at the start would show as a Jacobian that cannot be
    // factorised, with no line: the equation is named instead. A finite norm
    // has no such equation to look for.
    if (!std::isfinite(norm) && reportNonFiniteRow(nonFiniteAtStart, _F.data(), _F.size(), _fxOrigins))
        return finish(S::FactorizationError, sc::ISolutionBuffer::Failed, false, nullptr, nullptr);
    for (pass = 1;; ++pass)
    {
        const sc::Solution status = Pass {*this, pass}.run(norm);
        if (status != S::OK && status != S::BaseOK)
            return status;
        // A pass that converged is final only when no limit group signals.
        const SolutionLimits::Group* pGroup = limitGroupsSignal();
        if (!pGroup)
        {
            // Once, after the passes.
            evalBaseCaseProcGroup(pass);
            return S::OK;
        }
        if (!startLimitPass(pass, *pGroup))
            return _status;
        // The obtained precision is raised to at least twice the precision, so the next pass
        // iterates at least once: with precision 1e-6, a norm of 1e-9 becomes 2e-6.
        norm = evaluateResiduals();
        _obtainedPrecision = std::max(norm, 2 * _precision);
        norm = _obtainedPrecision;
    }
}

// The obtained precision stays as the last solve left it: this one never
// iterated. The record, when there is one, shows norm 0, and only then does
// the consumer hear of the end.
sc::Solution NRSolver::subModelFailed()
{
    _status = S::SubmodelFailed;
    writeStatus();
    reportRunFailure("@SC.CannotSolveSubModel");
    if (!_pResults)
        return _status;
    _pResults->norm = 0;
    _pResults->status = _status;
    if (_pConsumer)
        _pConsumer->end(sc::ISolutionBuffer::Failed);
    return _status;
}

bool NRSolver::warnOfFreeConjugates() const
{
    bool warned = false;
#if SL_COMPLEX
    // Conjugate variables come in pairs, an even index and the next one; each pair whose second
    // value differs from the conjugate of the first by more than the precision is warned of once,
    // under the first one's name.
    for (int k = 0; _conjVars && _pLog && k + 1 < _nVars; k += 2)
        if (math::magnitude(_x[k + 1] - std::conj(_x[k])) > _precision)
        {
            const char* name = symbolName(k);
            _pLog->translateAndAdd("@SC.ConjugateNotMatched", 0, 0, sc::ILog::Type::Warning, name, name, name, nullptr);
            warned = true;
        }
#endif
    return warned;
}

sc::Solution NRSolver::solve()
{
    clearRunFailure();
    if (!_modelRead)
        return refuseRun("@SC.NoModelToSolve");
    if (_pResults)
        _pResults->precision = _precision;
    // Repetitions are counted per solve: a Repeats group that reads them
    // asks alike in every solve.
    _successfulRepetitions = 0;
    bool warned = false; // of free conjugates, once a solve
    for (unsigned repetition = 0;; ++repetition)
    {
        // Each repetition starts its own iteration and pass counts; the embedded values below show
        // the previous state until this one starts.
        _totalIterations = _passIterations = 0;
        recordPass(0);
        if (_pResults)
        {
            _pResults->repetition = repetition;
            _pResults->totalIterations = 0;
            _pResults->status = S::Iterating;
            _pResults->pLimitGroup = nullptr;
            setEmbeddedParam(sc::EmbeddedParam::Repeat, repetition);
        }
        setEmbeddedParam(sc::EmbeddedParam::BaseIter, 0);
        setEmbeddedParam(sc::EmbeddedParam::TotIter, 0);
        setEmbeddedParam(sc::EmbeddedParam::SuccRep, _successfulRepetitions);
        setEmbeddedParam(sc::EmbeddedParam::SolState, double(_status));
        _status = S::Iterating;
        // With no variables there is nothing to solve: no sub-model, pass or Repeats group runs.
        if (_nVars == 0)
            return _status = S::OK;
        startRepetitionValues(repetition);
        evaluatePreProcEquations();
        for (Interface* pSub : _subModels)
        {
            // Sub-models solve in the first repetition; in later ones, only those marked alwaysOn
            // run again.
            const bool run = repetition == 0 || pSub->getAttribs()->alwaysOn;
            if (!run)
                continue;
            // The shared parameters follow the parent's present values.
            static_cast<Solver*>(pSub)->copyParamsFromParent();
            if (pSub->solve() != S::OK)
                return subModelFailed();
        }
        evaluatePreProcEquations();
        unsigned pass = 1;
        const sc::Solution status = runPasses(pass);
        if (status != S::OK)
            return status;
        // Once a warning has been given, the || skips the check for the rest of this solve.
        warned = warned || warnOfFreeConjugates();
        _status = S::OK;
        writeStatus();
        evaluatePostProcEquations();
        updateRecord();
        if (_pConsumer)
            _pConsumer->end(sc::ISolutionBuffer::Solved);
        // Counted before the Repeats group runs, so that group reads this repetition as
        // successful.
        ++_successfulRepetitions;
        // The Repeats group runs even when no repetition may follow: its
        // assignments are part of the last solve.
        if (!evalueateRepeats() || !repetitionAllowed(repetition + 1))
        {
            if (_pConsumer)
                _pConsumer->end(sc::ISolutionBuffer::Finished);
            return _status;
        }
    }
}
} // namespace SL_NS
