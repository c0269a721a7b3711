#include <expr/CU.h>
#include <solvers/DAESolver.h>
#include <compile/RPNDerivParser.h>
#include <expr/SharedInputs.h>
#include <expr/SolverData.h>
#include <math/Magnitude.h>
#include <mu/Assert.h>
#include <sc/TokenizedModel.h>
#include <sparse/ISolver.h>
#include <xml/XmlModelReader.h>

#include <algorithm>
#include <cfloat>
#include <cmath>

namespace SL_NS
{
namespace
{
using S = sc::Solution;

int stagesOf(math::IntMethod method)
{
    return method == math::IntMethod::GaussLegendre2 ? 2 : method == math::IntMethod::GaussLegendre3 ? 3 : 0;
}
} // namespace

DAESolver::DAESolver(sc::ILog* pLog, int maxIter, double precision)
    : TimeSolver(0.0, "@SC.WrongDTForDAE", pLog, maxIter, precision)
{
    _attribs.type = sc::SolverType::DAE;
}

void DAESolver::clearModel()
{
    _daeVarMap.clean();
    _states.clear();
    _jacobianValues.clear();
    _jacobianParameters.clear();
    _jacobianParameterValues.clear();
    _nFactorisations = 0;
    _nStages = 0;
    _refill = false;
    NRSolver::clearModel();
}

bool DAESolver::compile(RPNDerivParser& parser, const sc::Naming* pNaming, const sc::TokenizedModel* pModel,
                        SolverData& data, sc::ModelLevel level)
{
    data.pDAEVarMap = &_daeVarMap;
    data.intMethod = std::uint8_t(_intMethod);
    return parser.getFxAndJacEvaluatorsForDAE(pNaming, pModel, &data, &_jacobian, level);
}

bool DAESolver::compileXml(XmlModelReader& parser, const td::String& model, SolverData& data)
{
    data.pDAEVarMap = &_daeVarMap;
    data.intMethod = std::uint8_t(_intMethod);
    return parser.getFxAndJacEvaluatorsForDAE(model, &data, &_jacobian);
}

void DAESolver::takeCompiledModel(const SolverData& data)
{
    NRSolver::takeCompiledModel(data);
    _intMethod = math::IntMethod(data.intMethod);
    _nStages = stagesOf(_intMethod);
}

bool DAESolver::init(const sc::Naming* pNaming, const sc::TokenizedModel* pModel, bool isMainModel)
{
    return readForInit(pNaming, pModel, isMainModel, "@SC.ErrorDAEInit") && finishInit();
}

bool DAESolver::init(const td::String& model, sc::SourceType sourceType)
{
    return readForInit(model, sourceType, SolutionLocation::Other, "Cannot read the data..") && finishInit();
}

bool DAESolver::finishInit()
{
    // The read sized the values, so the arrays can be made.
    allocSpace();
    _stepConstants.setSolver(this);
    // The multi-stage methods' entries share products of parameters (dT a)
    // in slots: read through them, the Jacobian still reads no variable.
    SharedInputs inputs;
    inputs.add(_stepConstants, _stepConstantSlots);
    inputs.add(_shared, _sharedSlots);
    _jacobianReadsVariables = _jacobian.readsVariables(inputs);
    _jacobianParameters = _jacobianReadsVariables ? std::vector<std::uint32_t> {} : _jacobian.getParameters(inputs);
    _jacobianParameterValues.clear();
    _states.clear();
    for (int i = 0; i < _nVars; ++i)
        if (_daeVarMap[std::size_t(i)].historyParam >= 0)
            _states.push_back(i);
    _beforeGroups.assign(_states.size(), Value {});
    _jumps.assign(_states.size(), Value {});
    _jumped.assign(_states.size(), 0);
    setUpSparseSolver();
    takeModelStep();
    return true;
}

int DAESolver::getNumberOfStateSpaceVariables() const
{
    int n = 0;
    for (int i = 0; i < _nVars; ++i)
        n += _symbolInfo[std::size_t(i)].symbolType >= 3;
    return n;
}

void DAESolver::copyInitialValues()
{
    for (int i = 0; i < _nVars; ++i)
    {
        const _DAEVM& entry = _daeVarMap[std::size_t(i)];
        if (entry.historyParam < 0)
            continue;
        _pParams[entry.historyParam] = _x[i];
        for (int k = 0; k < _nStages; ++k)
            _x[entry.iKPos + k] = _x[i];
    }
}

void DAESolver::evaluateStepConstants()
{
    if (!_stepConstants.size())
        return;
    CU cu(this);
    for (std::size_t k = 0; k < _stepConstants.size(); ++k)
        _sharedValues[_stepConstantSlots[k]] = _stepConstants[k]->evaluate(cu);
}

sc::Solution DAESolver::fail(sc::Solution status, const char* key)
{
    _status = status;
    writeStatus();
    if (key)
        reportRunFailure(key);
    return status;
}

// An iteration converges when its residual is below the precision and its
// largest change of a variable below 100 times it: the test the last one
// failed (a pass that the limit stops before its first iteration has made
// no change).
sc::Solution DAESolver::iterationLimit(double norm, double largest)
{
    fail(S::MaximumIteration, nullptr);
    if (norm < _precision && !(largest < 100 * _precision))
        return reportIterationLimit("the largest change of a variable", largest, 100 * _precision);
    return reportIterationLimit("the largest residual", norm, _precision);
}

// A step out of a function's domain shows as a Jacobian that cannot be
// factorised or a step that cannot be solved: the equation is named instead.
sc::Solution DAESolver::failLinearSolve(sc::Solution status, const char* key)
{
    if (reportNonFiniteRow(nonFiniteAfterStep, _F.data(), _F.size(), _fxOrigins))
        return fail(S::FactorizationError, nullptr);
    return fail(status, key);
}

bool DAESolver::refactorise()
{
    ++_nFactorisations;
    _refill = false;
    return factoriseJacobian();
}

bool DAESolver::jacobianParametersChanged()
{
    bool changed = _jacobianParameterValues.size() != _jacobianParameters.size();
    _jacobianParameterValues.resize(_jacobianParameters.size());
    for (std::size_t k = 0; k < _jacobianParameters.size(); ++k)
    {
        const Value v = _pParams[_jacobianParameters[k]];
        changed |= !(v == _jacobianParameterValues[k]);
        _jacobianParameterValues[k] = v;
    }
    return changed;
}

bool DAESolver::prepareFactorisation(bool firstPass)
{
    // Entries such as dT a - 1 change with the step size or a parameter
    // without reading any variable: such a Jacobian is refactorised only
    // when one of its values changed.
    if (!_jacobianReadsVariables)
    {
        if (_factorised && !jacobianParametersChanged())
            return true;
        const bool changed = _jacobian.refreshValues(_jacobianValues);
        return (_factorised && !changed) || refactorise();
    }
    // A Jacobian of the variables starts each step from the factorisation
    // of the last iterate, and a later pass from the present point.
    return (_factorised && !_refill && firstPass) || refactorise();
}

sc::Solution DAESolver::iterate(double norm0)
{
    const double threshold = 50 * norm0;
    unsigned iteration = 0;
    unsigned pass = 1;
    double passStart = norm0; // the residual where a pass starts
    std::fill(_jumped.begin(), _jumped.end(), 0);
    for (;; ++pass)
    {
        clearSignalCounters();
        // Checked when a pass starts too: a limit group that signals every
        // pass would otherwise go on for ever.
        if (iteration >= _maxIterations)
            return iterationLimit(passStart, 0);
        if (!prepareFactorisation(pass == 1))
            return failLinearSolve(S::FactorizationError, "@SC.DAEFactorizationError");
        ++iteration;
        const unsigned first = iteration;
        double previous = norm0;
        for (;;)
        {
            _passIterations = iteration;
            if (!_pSparse->solve(_F.data(), _dx.data()))
                return failLinearSolve(S::SolutionError, "@SC.LUSolveError");
            double largest = 0;
            for (int k = 0; k < _nVars; ++k)
            {
                _x[k] += _dx[std::size_t(k)];
                const double d = math::magnitude(_dx[std::size_t(k)]);
                largest = d > largest ? d : largest;
            }
            const int limitState = evaluateLimits(true);
            const double norm = evaluateResiduals();
            // As in a solve, before the convergence test.
            evalIterationProcGroup(pass);
            // A NaN norm never passes. Residuals whose Jacobian reads no
            // variable are affine: one step lands on the solution, and the
            // size of that step tells nothing.
            const bool affine = !_jacobianReadsVariables;
            if (norm < _precision && (affine || largest < 100 * _precision) && limitState < 3)
                break;
            if (iteration > unsigned(_maxIterations / 5) && norm > threshold)
                return fail(S::Oscillation, "@SC.Oscillation");
            if (iteration >= _maxIterations)
                return iterationLimit(norm, largest);
            // A pass starts from the last factorisation and takes the
            // present Jacobian after its first iteration; later iterations
            // keep it while each at least halves the residual.
            const bool refresh = iteration == first || !(norm < 0.5 * previous);
            if (_jacobianReadsVariables && refresh && !refactorise())
                return failLinearSolve(S::FactorizationError, "@SC.DAEFactorizationError");
            previous = norm;
            ++iteration;
        }
        if (!limitGroupsSignalKeepingJumps())
            break;
        // A limit group moved a variable (or set a parameter): a new pass
        // from there.
        _refill = _jacobianReadsVariables;
        evaluateStepConstants();
        passStart = evaluateResiduals();
    }
    evalBaseCaseProcGroup(pass);
    _totalIterations += iteration;
    _status = S::OK;
    return S::OK;
}

bool DAESolver::limitGroupsSignalKeepingJumps()
{
    if (_limits.size() == 0)
        return false;
    for (std::size_t k = 0; k < _states.size(); ++k)
    {
        Value& x = _x[_states[k]];
        if (_jumped[k])
            x = _jumps[k];
        _beforeGroups[k] = x;
    }
    if (!limitGroupsSignal())
        return false;
    for (std::size_t k = 0; k < _states.size(); ++k)
    {
        const Value x = _x[_states[k]];
        if (!(x == _beforeGroups[k]))
        {
            _jumps[k] = x;
            _jumped[k] = 1;
        }
    }
    return true;
}

sc::Solution DAESolver::solve(Move move)
{
    clearRunFailure();
    if (!readyToRun())
        return S::SolutionError;
    _status = S::OK;
    _reportRate = sc::ReportRate::None;
    if (_attribs.valuesChanged && _reInitOn)
        copyInitialBackupedValues();
    _attribs.valuesChanged = 0;
    const bool initialProblem = _attribs.subModelsPending;
    if (initialProblem)
    {
        if (!solveSubModels(true))
            return S::SubmodelFailed;
        if (move != Move::ReportAndAdvance)
            reportPoint();
    }
    if (move == Move::Advance)
        time() = nextStepTime();
    _pParams[_indexOfDeltaTParam] = _dT;
    copyInitialValues();
    keepStepStart();
    evaluatePreProcEquations();
    // The sub-models that say alwaysOn are solved again before every step,
    // as in every repetition of a solve.
    const bool subModelsSolved = initialProblem || solveSubModels(false);
    const sc::Solution status = subModelsSolved ? solveStep(move) : S::SubmodelFailed;
    if (status != S::OK)
    {
        // The iterate is no point of the model: the next step starts from
        // the last one reached, with a Jacobian taken there.
        restoreStepStart();
        _refill = _jacobianReadsVariables;
        return status;
    }
    setEmbeddedParam(sc::EmbeddedParam::BaseIter, _passIterations);
    setEmbeddedParam(sc::EmbeddedParam::TotIter, _totalIterations);
    writeStatus();
    evaluatePostProcEquations();
    return S::OK;
}

sc::Solution DAESolver::solveStep(Move move)
{
    if (move == Move::ReportAndAdvance)
    {
        if (_pConsumer)
            _pConsumer->put();
        time() = nextStepTime();
    }
    evaluateStepConstants();
    evaluateLimits(false);
    const double norm0 = evaluateResiduals();
    // A consumer that changed a value meanwhile leaves the factorisation stale.
    if (_attribs.valuesChanged)
        _refill = true;
    _attribs.valuesChanged = 0;
    // sqrt(-1) or 1/0 where the step starts would show as a Jacobian that
    // cannot be factorised, or a step that runs off, with no line: the row
    // is named instead. A finite norm has no such row to look for.
    const bool notFinite =
        !std::isfinite(norm0) && reportNonFiniteRow(nonFiniteAtStart, _F.data(), _F.size(), _fxOrigins);
    return notFinite ? fail(S::FactorizationError, nullptr) : iterate(norm0);
}

bool DAESolver::restart(double t0)
{
    _obtainedPrecision = notSolved;
    _attribs.valuesChanged = 1;
    setEmbeddedParam(sc::EmbeddedParam::StartT, t0);
    setEmbeddedParam(sc::EmbeddedParam::EndT, DBL_MAX);
    _run = true;
    _successfulRepetitions = 0;
    startRange(t0, 0);
    _pParams[_indexOfDeltaTParam] = _dT;
    if (!solveSubModels(true))
        return false;
    reportPoint();
    copyInitialValues();
    return true;
}

bool DAESolver::startRange(double t0, unsigned repetition)
{
    time() = t0;
    _totalIterations = _passIterations = 0;
    if (_pResults)
    {
        _pResults->time = t0;
        _pResults->repetition = repetition;
        setEmbeddedParam(sc::EmbeddedParam::Repeat, repetition);
        setEmbeddedParam(sc::EmbeddedParam::OutIter, _pResults->pass);
    }
    setEmbeddedParam(sc::EmbeddedParam::SuccRep, _successfulRepetitions);
    setEmbeddedParam(sc::EmbeddedParam::BaseIter, 0);
    setEmbeddedParam(sc::EmbeddedParam::TotIter, 0);
    setEmbeddedParam(sc::EmbeddedParam::SolState, double(_status));
    _reportRate = sc::ReportRate::None;
    // Variables set back: a Jacobian of them is taken anew.
    if (startRepetitionValues(repetition))
        _refill = _jacobianReadsVariables;
    // The first step solves them, and reports the start point after them.
    if (repetition == 0)
        _attribs.subModelsPending = 1;
    return true;
}

sc::Solution DAESolver::takeStep(bool startOfRange)
{
    return solve(startOfRange ? Move::ReportAndAdvance : Move::Advance);
}
} // namespace SL_NS
