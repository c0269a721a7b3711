#pragma once
// The explicit integrator of x' = f(x, t), one equation per state: Heun's
// predictor-corrector with a fixed step h, two evaluations of f per step
// and no Jacobian. An explicit step is never solved again: the limit groups
// run once after it, at the point it reached.
#include <solvers/TimeSolver.h>

#include <vector>

namespace SL_NS
{
class ODESolver : public TimeSolver<Solver>
{
public:
    explicit ODESolver(sc::ILog* pLog);

    bool init(const sc::Naming* pNaming, const sc::TokenizedModel* pModel, bool isMainModel) override;
    bool init(const td::String& model, sc::SourceType sourceType) override;
    // One step from the time the time parameter holds.
    sc::Solution solve() override;
    using TimeSolver::solve;
    void setPrecision(double) override {}
    double getSolvedPrecision() override { return 0.0; }
    int getIterationsNo() override { return int(_nSteps); }
    void setMaxIterations(int) override {}
    int getMaxIterations() override { return 0; }
    int getDerDescription(char*, std::size_t, int, int) override { return 0; }

    // The method is fixed.
    void setTimeMethod(math::IntMethod) override {}

protected:
    bool compile(RPNDerivParser& parser, const sc::Naming* pNaming, const sc::TokenizedModel* pModel, SolverData& data,
                 sc::ModelLevel level) override;
    bool compileXml(XmlModelReader& parser, const td::String& model, SolverData& data) override;
    void clearModel() override;
    // A model read: the arrays of a step, the step from its dT.
    bool finishInit() override;
    // The time and the counters at t0, and the initial problem.
    bool restart(double t0) override;
    // The start point goes to the consumer before the first step, after the
    // initial problem of the first repetition.
    bool startRange(double t0, unsigned repetition) override;
    // A range whose end lies on the grid ends one step beyond it.
    bool stepsFrom(double t, double t1) const override { return t <= t1; }
    sc::Solution takeStep(bool startOfRange) override;

private:
    // The time, the step, the counters and the start values of a
    // repetition at t0.
    void startRun(double t0, unsigned repetition);
    // Heun's step to the time next; false, with the states as they were,
    // when one of them would become infinite or not a number.
    bool heunStep(const Value& next);

    std::vector<Value> _f0;              // f at the start of the step
    std::vector<Value> _xp;              // the predictor x + h f0
    std::vector<Value> _f1;              // f at the predictor
    cnt::SafeFullVector<int> _odeVarMap; // the variable of each equation
    unsigned _nSteps = 0;
};
} // namespace SL_NS
