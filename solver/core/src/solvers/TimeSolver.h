#pragma once
// What the two integrators share over the solver kind they build on (Base):
// the step, kept by the solver and written into the model's dT parameter,
// which the equations read; the time parameter and the grid it follows;
// stepping; the sub-models around the steps; the point a failed step goes
// back to; and the frame of a range run (its checks, repetitions and the
// points handed to the consumer). An integrator says how it takes one step.
#include <solvers/Solver.h>
#include <sc/ISolver.h>

#include <cstdint>
#include <vector>

namespace SL_NS
{
template <class Base>
class TimeSolver : public Base, public sc::ITime
{
public:
    // A run in steps of dT from t0 towards t1 (t0 == t1: until stopped),
    // every n-th point to the consumer; repeated while the model asks. An
    // end before the start, or more than 2^53 steps, is refused before any
    // step, as are a step that is not positive and finite and a time that
    // is not finite.
    bool solve(double t0, double dT, double t1, sc::ISolutionBuffer* pConsumer, int n) override;
    // Starts at t0 and solves the initial problem (the sub-models); a reset
    // that fails leaves the solver refusing steps until one succeeds.
    bool reset(double t0) override;
    // n steps from the time the time parameter holds. A step that fails
    // leaves the time and the states at the last point reached.
    sc::Solution step(unsigned n) override;
    double getIntegrationStepSize() const override { return _dT; }
    // A step that is not positive and finite is refused and logged.
    bool setIntegrationStepSize(double dT) override;
    void stop() override { _run = false; }
    sc::ITime* getITime() override { return this; }
    // The time and the step at once: the step the solver takes is the dT
    // the equations read. A time that is not finite, or a step that
    // setIntegrationStepSize refuses, is refused and logged.
    bool setTimes(double t, double dT) override;

protected:
    // What a reset or a range run leaves as the obtained precision.
    static constexpr double notSolved = 1.7976931348623156e306;

    // The step before a model or a call sets one; the message of a range
    // run's step that is not positive.
    template <typename... BaseArgs>
    TimeSolver(double dT, const char* wrongStepKey, BaseArgs... baseArgs)
        : Base(baseArgs...)
        , _dT(dT)
        , _wrongStepKey(wrongStepKey)
    {
    }

    // A model read: a positive step that it declares (dT = 0.01 among its
    // parameters) becomes the solver's, otherwise dT takes the solver's; its
    // initial problem waits for a reset or the first step.
    void takeModelStep();
    // Refuses the run when no model was read.
    bool hasModel();
    // A model, and a positive step to run it with; the run is refused when not.
    bool readyToRun();
    Value& time() { return this->_pParams[this->_indexOfTParam]; }
    // With the out filter on and a consumer, outside a range run (which
    // reports its own points): the present point to the consumer.
    void reportPoint();

    // The time the next step reaches. The steps follow a grid: its origin
    // (where a reset or a range run started) plus the steps taken on it
    // times dT, so that after n steps of 0.01 from 0 the time is n/100 as
    // closely as a double holds it, not a sum of n roundings. A step of
    // another size, or a time that the host or the model set, starts a new
    // grid where the time stands.
    Value nextStepTime();
    // One step to nextStepTime(); a step that fails leaves the time at the
    // last point reached. startOfRange: the first step of a range run.
    sc::Solution advance(bool startOfRange = false);

    // The sub-models: all of them (the initial problem), or those whose
    // SubModel line says alwaysOn (before each step), each after copying the
    // parent's shared parameters. False, with the status SubmodelFailed,
    // when one fails.
    bool solveSubModels(bool all);
    // The variables and parameters a step starts from, which a step that
    // fails goes back to: what its PreProc, its sub-models and its limit
    // groups assigned is undone.
    void keepStepStart();
    void restoreStepStart();

    // The reset of the integrator at t0, once the model and the step are
    // known to be there and t0 finite.
    virtual bool restart(double t0) = 0;
    // Before each repetition of a range run, once the consumer, the step and
    // _run are set: the time and the counters at t0, and with reInit the
    // start values (a later repetition's after ReInit); false when the run
    // cannot start (its initial problem failed).
    virtual bool startRange(double t0, unsigned repetition) = 0;
    // Whether a range run to t1 that has not been stopped steps from t.
    virtual bool stepsFrom(double t, double t1) const = 0;
    // One step to nextStepTime(), from a model and a step that are ready.
    virtual sc::Solution takeStep(bool startOfRange) = 0;

    double _dT;
    bool _run = false;

private:
    // The points of one repetition; false when a step failed.
    bool runRange(double t1, int n);
    // Times that are not finite are refused and logged.
    bool finiteTimes(double t0, double t1 = 0);
    void startGrid(double t0);
    double gridTime(std::uint64_t k) const { return _gridOrigin + double(k) * _gridStep; }

    std::vector<Value> _stepStart; // the variables, then the parameters
    double _gridOrigin = 0;
    double _gridStep = 0;
    std::uint64_t _gridSteps = 0; // steps taken on the grid
    const char* _wrongStepKey;
    bool _resetFailed = false;
    bool _inRange = false; // a range run is under way
};
} // namespace SL_NS
