#include <solvers/ODESolver.h>
#include <compile/RPNDerivParser.h>
#include <expr/SolverData.h>
#include <mu/Assert.h>
#include <xml/XmlModelReader.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdio>
#include <string>

namespace SL_NS
{
namespace
{
using S = sc::Solution;

// A time as a message shows it.
std::string timeText(double t)
{
    char text[32];
    std::snprintf(text, sizeof(text), "%.6g", t);
    return text;
}
} // namespace

// No step until a model, a call or a range run gives one: a step made up
// here would run the model at a pace nobody chose.
ODESolver::ODESolver(sc::ILog* pLog)
    : TimeSolver(0.0, "@SC.WrongDTForODE", pLog)
{
    _attribs.type = sc::SolverType::ODE;
}

void ODESolver::clearModel()
{
    _f0.clear();
    _xp.clear();
    _f1.clear();
    _odeVarMap.clean();
    _nSteps = 0;
    Solver::clearModel();
}

bool ODESolver::compile(RPNDerivParser& parser, const sc::Naming* pNaming, const sc::TokenizedModel* pModel,
                        SolverData& data, sc::ModelLevel level)
{
    data.pODEVarMap = &_odeVarMap;
    return parser.getFxEvaluatorsForODE(pNaming, pModel, &data, level);
}

bool ODESolver::compileXml(XmlModelReader& parser, const td::String& model, SolverData& data)
{
    data.pODEVarMap = &_odeVarMap;
    return parser.getFxEvaluatorsForODE(model, &data);
}

bool ODESolver::init(const sc::Naming* pNaming, const sc::TokenizedModel* pModel, bool isMainModel)
{
    return readForInit(pNaming, pModel, isMainModel, "@SC.ODEReadModelError") && finishInit();
}

bool ODESolver::init(const td::String& model, sc::SourceType sourceType)
{
    return readForInit(model, sourceType, SolutionLocation::ReadModel, "ODESolver cannot read the data..") &&
           finishInit();
}

bool ODESolver::finishInit()
{
    _f0.assign(std::size_t(_nVars), Value {});
    _xp.assign(std::size_t(_nVars), Value {});
    _f1.assign(std::size_t(_nVars), Value {});
    _x = _initialValues.data();
    _pParams = _x + _nVars;
    _fx.setSolver(this);
    _nSteps = 0;
    takeModelStep();
    return true;
}

sc::Solution ODESolver::solve()
{
    clearRunFailure();
    if (!readyToRun())
        return S::SolutionError;
    return advance();
}

sc::Solution ODESolver::takeStep(bool)
{
    _status = S::OK;
    if (_attribs.valuesChanged && _reInitOn)
        copyInitialBackupedValues();
    _attribs.valuesChanged = 0;
    keepStepStart();
    // PreProc runs twice, around the sub-models as in a solve: all of them
    // when no reset solved them, else those that say alwaysOn.
    evaluatePreProcEquations();
    if (!solveSubModels(_attribs.subModelsPending != 0))
    {
        restoreStepStart();
        return _status;
    }
    evaluatePreProcEquations();
    const double from = std::real(time());
    const Value next = nextStepTime();
    if (!heunStep(next))
    {
        restoreStepStart();
        _status = S::SolutionError;
        // Where the run blew up, for the smaller step that gets past it.
        reportRunFailure("@SC.ODEStateNotFinite", timeText(from).c_str(), timeText(std::real(next)).c_str());
        return _status;
    }
    // Once, at the point reached: what the groups assign holds from there,
    // and the next step starts from the states they set.
    limitGroupsSignal();
    evaluatePostProcEquations();
    ++_nSteps;
    return S::OK;
}

bool ODESolver::heunStep(const Value& next)
{
    // Both slopes at their own times: f0 at t, f1 at the predictor and t + h.
    evaluateLimits(false);
    _fx.evaluate(_f0.data(), 1.0);
    reportPoint();
    const double h = _dT;
    const int* map = &_odeVarMap[0];
    for (int i = 0; i < _nVars; ++i)
        _xp[std::size_t(map[i])] = _x[map[i]] + h * _f0[std::size_t(i)];
    time() = next;
    evaluateLimits(false, _xp.data());
    _fx.setVariableValues(_xp.data());
    _fx.evaluate(_f1.data(), 1.0);
    _fx.setVariableValues(nullptr);
    // The new state into the predictor's place first: a step that leaves a
    // state infinite or not a number changes nothing.
    bool finite = true;
    for (int i = 0; i < _nVars; ++i)
    {
        Value& state = _xp[std::size_t(map[i])];
        state = _x[map[i]] + (_f0[std::size_t(i)] + _f1[std::size_t(i)]) * (h * 0.5);
        finite = finite && isFinite(state);
    }
    if (finite)
        std::copy(_xp.begin(), _xp.end(), _x);
    return finite;
}

void ODESolver::startRun(double t0, unsigned repetition)
{
    _nSteps = _totalIterations = _passIterations = 0;
    setEmbeddedParam(sc::EmbeddedParam::StartT, t0);
    if (_pResults)
        _pResults->time = t0;
    time() = t0;
    _pParams[_indexOfDeltaTParam] = _dT;
    startRepetitionValues(repetition);
}

bool ODESolver::restart(double t0)
{
    _run = true;
    startRun(t0, 0);
    setEmbeddedParam(sc::EmbeddedParam::EndT, DBL_MAX);
    return solveSubModels(true);
}

bool ODESolver::startRange(double t0, unsigned repetition)
{
    startRun(t0, repetition);
    if (repetition == 0 && !solveSubModels(true))
        return false;
    _pConsumer->put();
    return true;
}
} // namespace SL_NS
