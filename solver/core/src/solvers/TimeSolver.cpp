#include <solvers/TimeSolver.h>
#include <solvers/NRSolver.h>

#include <cfloat>
#include <cmath>

namespace SL_NS
{
namespace
{
bool positiveStep(double dT) { return dT > 0 && std::isfinite(dT); }
} // namespace

template <class Base>
void TimeSolver<Base>::takeModelStep()
{
    Value& parameter = this->_pParams[this->_indexOfDeltaTParam];
    const double declared = std::real(parameter);
    if (positiveStep(declared))
        _dT = declared;
    else
        parameter = _dT;
    _resetFailed = false;
    this->_modelRead = true;
}

template <class Base>
bool TimeSolver<Base>::hasModel() const
{
    if (this->_modelRead)
        return true;
    this->reportRunFailure("@SC.NoModelToSolve");
    return false;
}

template <class Base>
bool TimeSolver<Base>::readyToRun() const
{
    if (!hasModel())
        return false;
    if (_dT > 0)
        return true;
    this->reportRunFailure("@SC.ZeroOrNegDeltaT");
    return false;
}

template <class Base>
bool TimeSolver<Base>::finiteTimes(double t0, double t1) const
{
    if (std::isfinite(t0) && std::isfinite(t1))
        return true;
    this->reportRunFailure("@SC.TimeNotFinite");
    return false;
}

template <class Base>
void TimeSolver<Base>::reportPoint()
{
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
    if (this->_modelRead)
        this->_pParams[this->_indexOfDeltaTParam] = dT;
    return true;
}

template <class Base>
void TimeSolver<Base>::setTimes(double t, double dT)
{
    if (!hasModel())
        return;
    time() = t;
    this->_pParams[this->_indexOfDeltaTParam] = dT;
}

template <class Base>
bool TimeSolver<Base>::reset(double t0)
{
    this->clearRunFailure();
    _resetFailed = !(readyToRun() && finiteTimes(t0) && restart(t0));
    return !_resetFailed;
}

template <class Base>
sc::Solution TimeSolver<Base>::step(unsigned n)
{
    this->clearRunFailure();
    if (n == 0)
        return sc::Solution::OK;
    if (_resetFailed)
    {
        this->reportRunFailure("@SC.StepAfterFailedReset");
        return sc::Solution::SolutionError;
    }
    if (!readyToRun())
        return sc::Solution::SolutionError;
    const Value t0 = time();
    for (unsigned k = 1; k <= n; ++k)
    {
        const Value reached = time();
        if (stepFrom(t0, k) != sc::Solution::OK)
        {
            time() = reached;
            return sc::Solution::SolutionError;
        }
    }
    return sc::Solution::OK;
}

template <class Base>
bool TimeSolver<Base>::runRange(double t0, double t1, int n)
{
    int counter = 0;
    double t = t0;
    for (unsigned k = 1; _run || stepsFrom(t, t1); ++k)
    {
        const sc::Solution status = rangeStep(t0, k);
        const double reached = t;
        t = t0 + double(k) * _dT;
        if (this->_pResults)
        {
            this->_pResults->time = t;
            this->_pResults->status = status;
        }
        if (status != sc::Solution::OK)
        {
            time() = reached;
            this->_pConsumer->end(sc::ISolutionBuffer::Failed);
            return false;
        }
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
        this->reportRunFailure(_wrongStepKey);
        return false;
    }
    // An end that is not finite would never be reached, and stop() does not
    // end a run towards an end.
    if (!finiteTimes(t0, t1))
        return false;
    if (!pConsumer)
    {
        this->reportRunFailure("@SC.NoConsumer");
        return false;
    }
    if (!hasModel())
        return false;
    const bool untilStopped = t0 >= t1;
    _inRange = true;
    bool finished = true;
    for (unsigned repetition = 0;; ++repetition)
    {
        this->_pConsumer = pConsumer;
        _dT = dT;
        _run = untilStopped;
        startRange(t0, repetition);
        if (!runRange(t0, t1, n))
        {
            finished = false;
            break;
        }
        if (untilStopped || this->_status != sc::Solution::OK)
            break;
        ++this->_successfulRepetitions;
        if (!this->evalueateRepeats() || !this->repetitionAllowed(repetition + 1))
            break;
    }
    _inRange = false;
    if (finished)
        pConsumer->end(sc::ISolutionBuffer::Finished);
    return finished;
}

template class TimeSolver<Solver>;
template class TimeSolver<NRSolver>;
} // namespace SL_NS
