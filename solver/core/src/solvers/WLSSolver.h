#pragma once
// Weighted least squares for measurement models: Gauss-Newton, without
// damping, on the weighted normal equations H*W H dx = H*W r of the
// measurements h(x) = z (r = z - h(x)), bordered by the linearised equality
// constraints C dx = -c(x) when the model has any, inside the solve frame of
// the Newton-Raphson solver. One sparse solver object serves every
// iteration: the pattern of the normal equations (and of the bordered
// matrix) is found from the structure of H and C and analysed at init, and
// every iteration only refills the values and refactorises numerically.
//
// Complex models with conjugate variables: each measurement and each
// constraint also enters with its conjugate, whose row is the conjugate of
// the row with each variable's column and its partner's exchanged. The
// normal matrix of the doubled rows is that of the misfit sum w |r|^2 over
// the complex unknowns (without the conjugate rows it is singular); a
// constraint that is real by its form enters once.
#include <dense/DiagMatrix.h>
#include <dense/Matrix.h>
#include <expr/EvaluatorSparseMatrix.h>
#include <expr/EvaluatorVect.h>
#include <solvers/ConjugateConstraints.h>
#include <solvers/NRSolver.h>
#include <solvers/Observability.h>

#include <optional>

namespace sparse
{
template <typename TIndex, typename T>
class IMatrix;
}

namespace SL_NS
{
class WLSSolver : public NRSolver
{
public:
    WLSSolver(sc::ILog* pLog, int maxIter, double precision);
    ~WLSSolver() override;

    bool init(const sc::Naming* pNaming, const sc::TokenizedModel* pModel, bool isMainModel) override;
    bool init(const td::String& model, sc::SourceType sourceType) override;

    // The phases of one iteration, apart for the benchmarks: r := z - h(x)
    // and H, with constraints c := -c(x) and C, at the present x; then the
    // system they make, put into the sparse solver.
    void evaluateMeasurements();
    void formNormalEquations();
    sparse::ISolver<Value, int>* getSparseSolver() const { return _pSparse; }
    // One per measurement row (with conjugate variables, each weight twice),
    // divided by the mean of the smallest and the largest.
    const dense::DiagMatrix<double>& getWeights() const { return _weights; }
    // The constraints c(x) and their Jacobian, one row each.
    const EvaluatorVect& getConstraints() const { return _constraints; }
    const EvaluatorSparseMatrix& getConstraintJacobian() const { return _constraintJacobian; }
    // The base's lists and the constraints' residuals and Jacobian.
    void setBatchedEvaluation(bool on) override;

protected:
    bool compile(RPNDerivParser& parser, const sc::Naming* pNaming, const sc::TokenizedModel* pModel, SolverData& data,
                 sc::ModelLevel level) override;
    bool compileXml(XmlModelReader& parser, const td::String& model, SolverData& data) override;
    bool finishInit() override;
    void clearModel() override;
    sc::Solution runPasses(unsigned& pass) override;

private:
    struct Pass;

    void allocate();
    // Puts the pattern of the system into the sparse solver and analyses it.
    void analysePattern();
    void releaseMatrices();
    void normaliseWeights();
    bool hasConstraints() const { return _constraints.size() > 0; }
    // Rows per equation: 2 with conjugate variables, else 1.
    int rowsPerEquation() const { return _conjVars ? 2 : 1; }
    // Evaluates a group of residuals into out with scale -1; with conjugate
    // variables each value is followed by its conjugate.
    void evaluateResiduals(const EvaluatorVect& residuals, Value* out) const;
    // Fills a Jacobian (with conjugate variables, with its conjugate rows):
    // with its values, or with zeros at its places.
    void fillJacobian(const EvaluatorSparseMatrix& jacobian, sparse::IMatrix<int, Value>* pMatrix, bool values) const;
    // C (with conjugate variables, see ConjugateConstraints) into pTarget:
    // its values and the residuals -c(x) of its rows, or zeros at its places.
    void fillConstraints(bool values, sparse::IMatrix<int, Value>* pTarget);
    // The largest component of the solved step (complex: of the larger of
    // its real and imaginary parts; conjugate slots not counted): NaN when
    // one is not finite, and then nothing is added; else x += dx.
    double takeStep();
    // The L1 norm of c(x) at the present x.
    double constraintResidual();
    // The iteration limit ended the estimate after a step of this size:
    // reported with the test it failed.
    sc::Solution iterationLimitAfter(double step);
    // A measurement or constraint of the last evaluation whose value is not
    // finite is named under key; true when there is one.
    bool reportNonFiniteRows(const char* key) const;
    // The constraint that depends on the others (repeats or contradicts
    // them) at the present point, or -1 when they are independent.
    int dependentConstraint();
    // The rows of H and C at the present point, judged (see Observability.h).
    RowVerdict examineRows();
    // Why the system of an iteration has no solution, as the rows and the
    // constraints tell: a constraint that depends on the others (-1: none),
    // else the rows whatever the weights.
    struct Diagnosis
    {
        int dependentConstraint = -1;
        RowVerdict rows {};

        bool isRegular() const { return dependentConstraint < 0 && rows.kind == RowVerdict::Determined; }
    };
    Diagnosis diagnose();
    // Solves the system of an iteration; false when it has no solution,
    // with the diagnosis when its failure asked for one.
    bool solveNormalEquations(std::optional<Diagnosis>& diagnosis);
    // Relaxed, the rank test takes the small pivots of weights far apart and
    // the pivoted LU takes what the Cholesky's order cannot: for a system
    // the diagnosis found regular.
    void relaxRankTest(bool relaxed);
    // The system of an iteration has no solution: the solve ends, naming the
    // cause in the log (a measurement or constraint without a finite value,
    // a constraint that repeats or contradicts the others, a variable that
    // the measurements leave undetermined, or one they determine only
    // through a condition or weights the normal equations cannot hold) where
    // it can be found; the diagnosis is made here unless the solve made it.
    sc::Solution failToSolve(bool atStart, std::optional<Diagnosis> diagnosis = std::nullopt);
    // Names the variable the rows leave undetermined, or fix only through
    // a condition or weights the normal equations cannot hold.
    void reportRows(const RowVerdict& rows) const;

    sparse::ISolver<Value, int>* _pSparse = nullptr;
    sparse::IMatrix<int, Value>* _pH = nullptr;
    sparse::IMatrix<int, Value>* _pC = nullptr;
    dense::Matrix<Value> _c; // -c(x)
    dense::Matrix<Value> _r; // z - h(x)
    dense::DiagMatrix<double> _weights;
    EvaluatorSparseMatrix _constraintJacobian;
    EvaluatorVect _constraints;
#if SL_COMPLEX
    ConjugateConstraints _conjugateConstraints;
#endif
    unsigned _nMeasurements = 0;
    // This solve found the measurements determine every variable and
    // factorises with the rank test relaxed.
    bool _rankTestRelaxed = false;
};
} // namespace SL_NS
