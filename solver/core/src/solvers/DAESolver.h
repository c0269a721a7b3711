#pragma once
// The implicit integrator: the model compiler has turned the model into the
// non-linear system of one time step (history parameters hold the previous
// point, stage variables the Runge-Kutta stages), which Newton solves once
// per step. Steps are driven one by one (reset, step) or over a time range
// with a consumer that receives the points.
#include <expr/Discretisation.h>
#include <solvers/NRSolver.h>
#include <solvers/TimeSolver.h>

#include <vector>

namespace SL_NS
{
class DAESolver : public TimeSolver<NRSolver>
{
public:
    DAESolver(sc::ILog* pLog, int maxIter, double precision);

    bool init(const sc::Naming* pNaming, const sc::TokenizedModel* pModel, bool isMainModel) override;
    bool init(const td::String& model, sc::SourceType sourceType) override;
    // One step at the time the time parameter holds.
    sc::Solution solve() override { return solve(Move::Stay); }
    using TimeSolver::solve;
    int getNumberOfStateSpaceVariables() const override;

    // The method of a model that names none; the method shapes the
    // compiled system, so it takes effect at the next model read.
    void setTimeMethod(math::IntMethod method) override { _intMethod = method; }

    math::IntMethod getTimeMethod() const { return _intMethod; }
    const DAEVarMap& getDAEVarMap() const { return _daeVarMap; }
    // Numeric factorisations since the model was read.
    unsigned getNoOfFactorisations() const { return _nFactorisations; }
    // The values that stay the same through the step, once the history
    // values and the time are set.
    void evaluateStepConstants();

protected:
    bool compile(RPNDerivParser& parser, const sc::Naming* pNaming, const sc::TokenizedModel* pModel, SolverData& data,
                 sc::ModelLevel level) override;
    bool compileXml(XmlModelReader& parser, const td::String& model, SolverData& data) override;
    // The base's, and the method the model chose.
    void takeCompiledModel(const SolverData& data) override;
    void clearModel() override;
    // A model read: the arrays, the step from its dT, the Jacobian's
    // dependencies.
    bool finishInit() override;
    // The initial problem (the sub-models) at t0, reported as the first point.
    bool restart(double t0) override;
    // The XML reader compiles no time-step systems.
    bool compileModel(const ChildCompile&) override { return false; }
    // The counters and embedded values of a run's start, and its start
    // values (with reInit); the first repetition solves the initial problem
    // again.
    bool startRange(double t0, unsigned repetition) override;
    // The last point is the grid point nearest t1, never one beyond it.
    bool stepsFrom(double t, double t1) const override { return t < t1 - 0.9999 * _dT; }
    // The first step of a range reports the point it starts from.
    sc::Solution takeStep(bool startOfRange) override;

private:
    // Where a step solves: at the present time, at the next time of the
    // grid, or there after reporting the present point (a range's first
    // step, which reports its start).
    enum class Move
    {
        Stay,
        Advance,
        ReportAndAdvance
    };

    // One step, after the initial problem when it is pending, which belongs
    // to the present point.
    sc::Solution solve(Move move);
    // The step's system from the point solve prepared.
    sc::Solution solveStep(Move move);
    // Every history parameter takes its variable's value, every stage variable too.
    void copyInitialValues();
    // Newton from the present point until the step converges.
    sc::Solution iterate(double norm0);
    // The limit groups after a pass converged: whether they signal. A state
    // that a group sets in a signalling pass jumps to that value: the
    // passes that solve the step again leave it there, and the step ends
    // with it, as it does when no group signals.
    bool limitGroupsSignalKeepingJumps();
    // The factorisation a pass starts from; false when it fails.
    bool prepareFactorisation(bool firstPass);
    bool refactorise();
    // Whether a parameter that the Jacobian reads changed since the last call.
    bool jacobianParametersChanged();
    // The step fails with status; key, when there is one, is logged as its reason.
    sc::Solution fail(sc::Solution status, const char* key);
    // The linear algebra of an iteration failed: as fail, unless a residual
    // has no finite value, which is named instead.
    sc::Solution failLinearSolve(sc::Solution status, const char* key);
    // The iteration limit ended the step: the residual and the largest
    // change of a variable of the last iteration.
    sc::Solution iterationLimit(double norm, double largest);

    DAEVarMap _daeVarMap;
    // The variables with a history value, and per state within a step: its
    // value before the limit groups ran, and the value a signalling pass's
    // group set (jumped), which it keeps.
    std::vector<int> _states;
    std::vector<Value> _beforeGroups;
    std::vector<Value> _jumps;
    std::vector<std::uint8_t> _jumped;
    // A Jacobian of parameters only: the parameters it reads with their
    // values, and its entries, at the last check.
    std::vector<std::uint32_t> _jacobianParameters;
    std::vector<Value> _jacobianParameterValues;
    std::vector<Value> _jacobianValues;
    unsigned _nFactorisations = 0;
    int _nStages = 0; // stage variables per state of the compiled method
    math::IntMethod _intMethod = math::IntMethod::Trapezoid;
    bool _jacobianReadsVariables = true;
    bool _refill = false; // the variables moved since the last factorisation
};
} // namespace SL_NS
