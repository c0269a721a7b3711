#pragma once
// Newton-Raphson over a sparse LU solver for f(x) = 0 (as many equations as
// variables), inside the solve frame of repetitions, pre- and post-
// processing, function limits and limit groups. One sparse solver object
// per model: the Jacobian's pattern is analysed when the model is read, and
// every factorisation, of this solve or a later one, writes the values into
// it and only factorises numerically.
#include <expr/EvaluatorSparseMatrix.h>
#include <solvers/Solver.h>

#include <cstddef>
#include <vector>

namespace sparse
{
template <typename T, typename TIndex>
class ISolver;
}

namespace SL_NS
{
class XmlModelReader;

class NRSolver : public Solver
{
public:
    explicit NRSolver(sc::ILog* pLog = nullptr);
    NRSolver(sc::ILog* pLog, int maxIter, double precision);
    ~NRSolver() override;

    bool init(const sc::Naming* pNaming, const sc::TokenizedModel* pModel, bool isMainModel) override;
    bool init(const td::String& model, sc::SourceType sourceType) override;
    sc::Solution solve() override;
    // A static model has no time to run through: refused.
    bool solve(double, double, double, sc::ISolutionBuffer*, int) override;
    void stop() override {}
    bool reset(double) override;
    sc::Solution step(unsigned) override;
    void setPrecision(double precision) override;
    double getSolvedPrecision() override { return _obtainedPrecision; }
    int getIterationsNo() override { return int(_passIterations); }
    // 0 gives the default limit; one below 0 or above 65535 is refused with
    // its message, and the limit stays.
    void setMaxIterations(int maxIter) override;
    int getMaxIterations() override { return _maxIterations; }
    int getDerDescription(char* buffer, std::size_t size, int eq, int var) override;

    const EvaluatorSparseMatrix& getJacobian() const { return _jacobian; }
    // The base's lists and the Jacobian's entries.
    void setBatchedEvaluation(bool on) override;
    // Null before a model is read.
    const sparse::ISolver<Value, int>* getSparseSolver() const { return _pSparse; }

protected:
    bool compile(RPNDerivParser& parser, const sc::Naming* pNaming, const sc::TokenizedModel* pModel, SolverData& data,
                 sc::ModelLevel level) override;
    bool compileXml(XmlModelReader& parser, const td::String& model, SolverData& data) override;
    bool compileModel(const ChildCompile& compile) override;
    // The base's, and the Jacobian's entries.
    void takeCompiledModel(const SolverData& data) override;
    bool splitLists(unsigned nThreads) override;
    // The arrays of a model read; false, with the error text told, without
    // initial values.
    bool finishInit() override;
    bool allocSpace();
    void clearModel() override;
    // The passes of one repetition, from the present point after the
    // pre-processing and the sub-models: OK when the last pass converged and
    // no limit group moved a variable; pass is the number of the last pass.
    // Any other status ends the solve with it.
    virtual sc::Solution runPasses(unsigned& pass);
    // Ends the solve with a status: embedded values, record and consumer.
    sc::Solution finish(sc::Solution status, int consumerEnd, bool onlyWithReportRate, const char* key,
                        const char* subKey);
    void writeStatus();
    void updateRecord();
    // A sub-model did not solve: the solve ends with SubmodelFailed.
    sc::Solution subModelFailed();
    // With a record: pass number pass begins, at iteration 0.
    void recordPass(unsigned pass);
    // The bookkeeping that the passes of Newton and of least squares share.
    // Pass number pass begins.
    void beginPass(unsigned pass);
    // An iteration of pass number pass begins: the counters, NewPass from
    // the second pass on, the embedded values and the record; its number in
    // the pass.
    unsigned beginIteration(unsigned pass);
    // The pass converged: BaseOK, told to the record and the consumer.
    sc::Solution passConverged();
    // After iteration i of a pass that did not converge, with the value the
    // pass measures: the reference follows the least value since iteration
    // 10; Oscillation or MaximumIteration when one of them ends the solve
    // (the caller reports the iteration limit), else Iterating.
    sc::Solution stopAfter(unsigned i, double value, double& reference);
    // An iteration that goes on: the embedded values, and the point to the
    // consumer at report rate PerIteration.
    void continueIterating();
    // A limit group moved a variable after pass number pass: the next pass
    // starts there, told to the record (LimitFix, the group's name) and the
    // consumer. False when no further pass is allowed: the solve ends.
    bool startLimitPass(unsigned pass, const SolutionLimits::Group& group);
    // The first of count values whose value is infinite or NaN, each row
    // of origins having valuesPerRow of them, is named in the log by its
    // row's origin under key (nonFiniteAtStart or nonFiniteAfterStep) and
    // becomes the run's failure; false when all are finite.
    bool reportNonFiniteRow(const char* key, const Value* values, std::size_t count,
                            const std::vector<RowOrigin>& origins, std::size_t valuesPerRow = 1) const;
    // Logs key, whose sentence begins with the row's kind and number, at the
    // row's line, as the run's failure.
    void reportRowFailure(const char* key, const RowOrigin& origin) const;
    // After a first factorisation that failed: when the Jacobian's pattern
    // is singular whatever the values, which variables no equation
    // determines and which equations add none.
    void explainSingularPattern() const;
    static constexpr const char* nonFiniteAtStart = "@SC.ResidualNotFinite";
    static constexpr const char* nonFiniteAfterStep = "@SC.ResidualNotFiniteAfterStep";

    // The Jacobian of f(x) (of the measurements, for the least-squares kind).
    EvaluatorSparseMatrix _jacobian;
    unsigned _nJacEntries = 0;

    struct Pass;

    // F := -f(x); the largest |F_i| (NaN when any residual is NaN).
    double evaluateResiduals();
    // A new sparse solver that takes the Jacobian's pattern and analyses it.
    void setUpSparseSolver();
    void factoriseAtStart();
    // Writes the Jacobian at the present x into the sparse solver and
    // factorises it.
    bool factoriseJacobian();
    void releaseSparseSolver();
    // After a converged solve with conjugate variables: a warning names each
    // variable whose conjugate slot the equations left apart from its
    // conjugate (the model lacks the conjugate of an equation); true when
    // one was named.
    bool warnOfFreeConjugates() const;

    sparse::ISolver<Value, int>* _pSparse = nullptr;
    std::vector<Value> _F;
    std::vector<Value> _dx;
    bool _jacobianConstant = false;
    // The solver took the pattern: values go straight into its array. Else
    // (a pattern it refuses) every fill puts triplets, and fails as before.
    bool _hasPattern = false;
    // The solver holds the factors of the last Jacobian written.
    bool _factorised = false;
};
} // namespace SL_NS
