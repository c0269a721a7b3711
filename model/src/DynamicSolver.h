/*
 * Exposes the real-valued base model as the dynamic interface. Reset, step and the step size all
 * pass straight to the base's solver, and step first refuses a negative count.
 */
#pragma once
// A dynamic model: real values, stepped through time from a start.
#include "BaseModel.h"

class DynamicSolver : public BaseModel<double, sc::IDynamic>, public sc::IDynamic
{
public:
    using BaseModel<double, sc::IDynamic>::BaseModel;

    sc::IDynamic* getSolverInterface() override { return this; }
    bool reset(double t0) override { return solver().reset(t0); }
    sc::Solution step(int nSteps) override
    {
        // Logged and refused, because the unsigned cast below would turn -1 into the largest
        // unsigned step count.
        if (nSteps < 0)
        {
            logKey("MS.NegativeSteps");
            return sc::Solution::SolutionError;
        }
        return solver().step(unsigned(nSteps));
    }
    double getStepSize() const override { return solver().getIntegrationStepSize(); }
    bool setStepSize(double dT) override { return solver().setIntegrationStepSize(dT); }
};
