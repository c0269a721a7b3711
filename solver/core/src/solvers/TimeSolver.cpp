/*
 * Adds time stepping over a base solver, either Solver or NRSolver. There are two ways to run it:
 * reset() followed by step() calls, or solve(), which covers a range from t0 to t1 and sends
 * points to a consumer, repeating the range while the Repeats group asks. Step times come from a
 * grid of an origin, a step and a count. The grid restarts when the step size changes or the time
 * leaves a grid point. State shared across runs includes _dT, _resetFailed, which blocks step()
 * until a reset succeeds, and _inRange, which stops reportPoint() from duplicating range output.
 */
#include <solvers/TimeSolver.h>
#include <solvers/NRSolver.h>

#include <algorithm>
#include <cmath>

namespace SL_NS
{
namespace
{
// NaN fails both tests, since every comparison with NaN is false.
bool positiveStep(double dT) { return dT > 0 && std::isfinite(dT); }

// The most steps a range run takes: the time grid counts them in a double,
// which past 2^53 no longer tells one step from the next.
constexpr double maxRangeSteps = 0x1p53;
} // namespace

template <class Base>
void TimeSolver<Base>::takeModelStep()
{
    // A positive, finite step declared by the model replaces _dT. Otherwise the parameter takes
    // _dT, so the two always agree after a read.
    Value& parameter = this->_pParams[this->_indexOfDeltaTParam];
    const double declared = std::real(parameter);
    if (positiveStep(declared))
        _dT = declared;
    else
        parameter = _dT;
    // keepStepStart copies this many values from _x, so it covers the parameters too.
    _stepStart.assign(std::size_t(this->_nVars + this->_nParams), Value {});
    // Stays 1 until solveSubModels(true) has run every sub-model.
    this->_attribs.subModelsPending = 1;
    _resetFailed = false;
    this->_modelRead = true;
}

template <class Base>
bool TimeSolver<Base>::hasModel()
{
    if (this->_modelRead)
        return true;
    this->refuseRun("@SC.NoModelToSolve");
    return false;
}

template <class Base>
bool TimeSolver<Base>::readyToRun()
{
    if (!hasModel())
        return false;
    // A step left at zero or below refuses the run instead of looping on a grid that never
    // advances.
    if (_dT > 0)
        return true;
    this->refuseRun("@SC.ZeroOrNegDeltaT");
    return false;
}

template <class Base>
bool TimeSolver<Base>::finiteTimes(double t0, double t1)
{
    if (std::isfinite(t0) && std::isfinite(t1))
        return true;
    this->refuseRun("@SC.TimeNotFinite");
    return false;
}

template <class Base>
void TimeSolver<Base>::reportPoint()
{
    // Inside a range run, runRange puts points itself, every n steps.
    if (this->_outFilter == sc::OutFilter::On && this->_pConsumer && !_inRange)
        this->_pConsumer->put();
}

template <class Base>
bool TimeSolver<Base>::setIntegrationStepSize(double dT)
{
    if (!positiveStep(dT))
    {
        this->translateAndAddLog("@SC.ZeroOrNegDeltaT");
        return false;
    }
    _dT = dT;
    // Before a model read there is no delta-T parameter to index. takeModelStep later copies _dT
    // into it when the model declares no usable step.
    if (this->_modelRead)
        this->_pParams[this->_indexOfDeltaTParam] = dT;
    return true;
}

template <class Base>
bool TimeSolver<Base>::setTimes(double t, double dT)
{
    if (!this->_modelRead)
    {
        this->translateAndAddLog("@SC.NoModelToSolve");
        return false;
    }
    if (!std::isfinite(t))
    {
        this->translateAndAddLog("@SC.TimeNotFinite");
        return false;
    }
    // The step is checked before the time is set, so a bad step leaves the time unchanged.
    if (!setIntegrationStepSize(dT))
        return false;
    time() = t;
    return true;
}

template <class Base>
void TimeSolver<Base>::startGrid(double t0)
{
    _gridOrigin = t0;
    _gridStep = _dT;
    _gridSteps = 0;
}

template <class Base>
Value TimeSolver<Base>::nextStepTime()
{
    // For example, after setTimes moves the time to 5, the time no longer matches a grid point.
    // The grid restarts at 5 and the next time is its first point after 5.
    if (_dT != _gridStep || !(time() == Value(gridTime(_gridSteps))))
        startGrid(std::real(time()));
    return Value(gridTime(_gridSteps + 1));
}

template <class Base>
sc::Solution TimeSolver<Base>::advance(bool startOfRange)
{
    // A failed step puts the time back and does not count the step, so the time stays on its last
    // grid point.
    const Value reached = time();
    const sc::Solution status = takeStep(startOfRange);
    if (status == sc::Solution::OK)
        ++_gridSteps;
    else
        time() = reached;
    return status;
}

template <class Base>
bool TimeSolver<Base>::solveSubModels(bool all)
{
    // With all false, only alwaysOn sub-models run. The first failure stops the loop with
    // SubmodelFailed.
    for (sc::ISolver<Value>* pSub : this->_subModels)
    {
        if (!all && !pSub->getAttribs()->alwaysOn)
            continue;
        // The shared parameters follow the parent's present values.
        static_cast<Solver*>(pSub)->copyParamsFromParent();
        if (pSub->solve() != sc::Solution::OK)
        {
            this->_status = sc::Solution::SubmodelFailed;
            this->reportRunFailure("@SC.CannotSolveSubModel");
            return false;
        }
    }
    if (all)
        this->_attribs.subModelsPending = 0;
    return true;
}

template <class Base>
void TimeSolver<Base>::keepStepStart()
{
    std::copy(this->_x, this->_x + _stepStart.size(), _stepStart.begin());
}

template <class Base>
void TimeSolver<Base>::restoreStepStart()
{
    std::copy(_stepStart.begin(), _stepStart.end(), this->_x);
}

template <class Base>
bool TimeSolver<Base>::reset(double t0)
{
    this->clearRunFailure();
    // Set first so that every early return leaves it true, and step() refuses until a later reset
    // succeeds.
    _resetFailed = true;
    if (!readyToRun() || !finiteTimes(t0))
        return false;
    startGrid(t0);
    if (!restart(t0))
        return false;
    _resetFailed = false;
    this->_status = sc::Solution::OK;
    return true;
}

template <class Base>
sc::Solution TimeSolver<Base>::step(unsigned n)
{
    this->clearRunFailure();
    // Zero steps succeed even without a model or after a failed reset.
    if (n == 0)
        return sc::Solution::OK;
    if (_resetFailed)
        return this->refuseRun("@SC.StepAfterFailedReset");
    if (!readyToRun())
        return sc::Solution::SolutionError;
    for (unsigned k = 0; k < n; ++k)
        if (advance() != sc::Solution::OK)
            return sc::Solution::SolutionError;
    return sc::Solution::OK;
}

template <class Base>
bool TimeSolver<Base>::runRange(double t1, int n)
{
    int counter = 0;
    // While _run is set, t1 is ignored. first is true only for the range's first advance.
    for (bool first = true; _run || stepsFrom(gridTime(_gridSteps), t1); first = false)
    {
        const sc::Solution status = advance(first);
        if (this->_pResults)
        {
            this->_pResults->time = std::real(time());
            this->_pResults->status = status;
        }
        if (status != sc::Solution::OK)
        {
            this->_pConsumer->end(sc::ISolutionBuffer::Failed);
            return false;
        }
        // With n of 1 or less every step is put. With n of 3, points follow steps 3, 6 and so on.
        if (++counter >= n)
        {
            this->_pConsumer->put();
            counter = 0;
        }
    }
    return true;
}

template <class Base>
bool TimeSolver<Base>::solve(double t0, double dT, double t1, sc::ISolutionBuffer* pConsumer, int n)
{
    this->clearRunFailure();
    this->setEmbeddedParam(sc::EmbeddedParam::StartT, t0);
    this->setEmbeddedParam(sc::EmbeddedParam::EndT, t1);
    this->_obtainedPrecision = notSolved;
    this->_successfulRepetitions = 0;
    if (!positiveStep(dT))
    {
        this->refuseRun(_wrongStepKey);
        return false;
    }
    // An end that is not finite would never be reached, and stop() does not
    // end a run towards an end.
    if (!finiteTimes(t0, t1))
        return false;
    // An end before the start would never be reached either; an end at the
    // start runs until the consumer stops the run.
    if (t1 < t0)
    {
        this->refuseRun("@SC.EndBeforeStart");
        return false;
    }
    // Written as a negation so that a quotient overflowing to infinity is refused too. For
    // example, a range of 1 with dT 1e-17 gives 1e17, which is past 2^53, about 9.0e15.
    if (!((t1 - t0) / dT <= maxRangeSteps))
    {
        this->refuseRun("@SC.TooManyTimeSteps");
        return false;
    }
    if (!pConsumer)
    {
        this->refuseRun("@SC.NoConsumer");
        return false;
    }
    if (!hasModel())
        return false;
    // An equal start and end means a single pass with no repetitions.
    const bool untilStopped = t0 == t1;
    _inRange = true;
    bool finished = true;
    for (unsigned repetition = 0;; ++repetition)
    {
        // Each repetition restores the consumer, step, mode and grid before startRange, so a
        // repetition begins like the first.
        this->_pConsumer = pConsumer;
        _dT = dT;
        _run = untilStopped;
        startGrid(t0);
        if (!startRange(t0, repetition))
        {
            pConsumer->end(sc::ISolutionBuffer::Failed);
            finished = false;
            break;
        }
        if (!runRange(t1, n))
        {
            finished = false;
            break;
        }
        // This ends the repetitions without counting as a failure, so the consumer still gets
        // Finished.
        if (untilStopped || this->_status != sc::Solution::OK)
            break;
        ++this->_successfulRepetitions;
        if (!this->evalueateRepeats() || !this->repetitionAllowed(repetition + 1))
            break;
    }
    _inRange = false;
    // The failure paths have already ended the consumer as Failed, so it is ended only once.
    if (finished)
        pConsumer->end(sc::ISolutionBuffer::Finished);
    return finished;
}

// These are the only bases compiled; another base has no definitions to link against.
template class TimeSolver<Solver>;
template class TimeSolver<NRSolver>;
} // namespace SL_NS
