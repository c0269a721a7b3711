#include <compile/RPNDerivParser.h>
#include <expr/SolverData.h>
#include <expr/Token.h>
#include <math/Magnitude.h>
#include <solvers/WLSSolver.h>
#include <xml/XmlModelReader.h>
#include <sc/TokenizedModel.h>
#include <solvers/SparseObjects.h>
#include <sparse/ISolver.h>

#include <algorithm>
#include <cstdio>
#include <cmath>
#include <complex>
#include <limits>
#include <optional>
#include <vector>

namespace SL_NS
{
namespace
{
using S = sc::Solution;

const char* const s_solveError = "@CE.WLSEErrorSolve";

// Hands everything on to another matrix; the adapters below change only
// where an entry is put.
class Forwarding : public sparse::IMatrix<int, Value>
{
public:
    void reset() override { _pMatrix->reset(); }
    void addNormalEquations(const dense::DiagMatrix<double>& W, dense::Matrix<Value>& r,
                            sparse::ISolver<Value, int>* pSolver) override
    {
        _pMatrix->addNormalEquations(W, r, pSolver);
    }
    void addConstraintBlock(int offset, dense::Matrix<Value>& c, sparse::ISolver<Value, int>* pSolver) override
    {
        _pMatrix->addConstraintBlock(offset, c, pSolver);
    }
    void release() override {}

protected:
    explicit Forwarding(sparse::IMatrix<int, Value>* pMatrix)
        : _pMatrix(pMatrix)
    {
    }
    ~Forwarding() = default;

    sparse::IMatrix<int, Value>* _pMatrix;
};

#if SL_COMPLEX
// Row k of a Jacobian becomes rows 2k (as it is) and 2k + 1: its conjugate,
// each entry moved to the column of its variable's conjugate partner,
// d conj(f)/dx = conj(df/d partner(x)).
class ConjugateRows final : public Forwarding
{
public:
    explicit ConjugateRows(sparse::IMatrix<int, Value>* pMatrix)
        : Forwarding(pMatrix)
    {
    }

    void put(int row, int col, Value value) override
    {
        _pMatrix->put(2 * row, col, value);
        _pMatrix->put(2 * row + 1, col >= 0 ? conjugatePartner(col) : col, std::conj(value));
    }
};
#endif

// The conjugate transpose of a Jacobian as it is filled: the constraint
// rows become the columns whose normal equations are their Gram matrix.
class Transposed final : public Forwarding
{
public:
    explicit Transposed(sparse::IMatrix<int, Value>* pMatrix)
        : Forwarding(pMatrix)
    {
    }

#if SL_COMPLEX
    void put(int row, int col, Value value) override { _pMatrix->put(col, row, std::conj(value)); }
#else
    void put(int row, int col, Value value) override { _pMatrix->put(col, row, value); }
#endif
};

// With weights 1: M*M of a matrix M of `rows` rows, added to a solver.
void addGram(sparse::IMatrix<int, Value>* pM, int rows, sparse::ISolver<Value, int>* pSolver)
{
    dense::DiagMatrix<double> ones;
    ones.reserve(rows);
    for (int k = 0; k < rows; ++k)
        ones.getManipulator()[k] = 1;
    dense::Matrix<Value> zeros;
    zeros.reserve(rows, 1);
    pM->addNormalEquations(ones, zeros, pSolver);
}

// The column the solver's factorisation finds dependent on the others, or
// -1 when it factorises; the solver is released.
int dependentColumn(sparse::ISolver<Value, int>* pSolver)
{
    const int column = pSolver->factorise() ? -1 : pSolver->singularColumn();
    pSolver->release();
    return column;
}
} // namespace

WLSSolver::WLSSolver(sc::ILog* pLog, int maxIter, double precision)
    : NRSolver(pLog, maxIter, precision)
{
    _attribs.type = sc::SolverType::WLS;
}

WLSSolver::~WLSSolver() { releaseMatrices(); }

void WLSSolver::releaseMatrices()
{
    for (auto* pMatrix : {_pH, _pC})
        if (pMatrix)
            pMatrix->release();
    _pH = _pC = nullptr;
    if (_pSparse)
        _pSparse->release();
    _pSparse = nullptr;
}

void WLSSolver::clearModel()
{
    releaseMatrices();
    _constraintJacobian.reserve(0);
    _constraints.reserve(0);
    _weights.reserve(0);
    _nMeasurements = 0;
    NRSolver::clearModel();
}

bool WLSSolver::compile(RPNDerivParser& parser, const sc::Naming* pNaming, const sc::TokenizedModel* pModel,
                        SolverData& data, sc::ModelLevel level)
{
    const MeasurementTargets targets {&_jacobian, &_weights, &_constraints, &_constraintJacobian};
    if (!parser.getWLSEvaluators(pNaming, pModel, &data, targets, level))
        return false;
    _nMeasurements = parser.getNumberOfEquations();
    return true;
}

bool WLSSolver::compileXml(XmlModelReader& parser, const td::String& model, SolverData& data)
{
    const MeasurementTargets targets {&_jacobian, &_weights, &_constraints, &_constraintJacobian};
    if (!parser.getFxAndMeasJacEvaluators(model, &data, targets))
        return false;
    _nMeasurements = parser.getNumberOfEquations();
    return true;
}

bool WLSSolver::init(const sc::Naming* pNaming, const sc::TokenizedModel* pModel, bool isMainModel)
{
    return readForInit(pNaming, pModel, isMainModel, "@SC.WLSReadFail") && finishInit();
}

bool WLSSolver::init(const td::String& model, sc::SourceType sourceType)
{
    return readForInit(model, sourceType, SolutionLocation::Other, "Cannot read the data..") && finishInit();
}

bool WLSSolver::finishInit()
{
    if (_derivTestMode)
        return true;
    allocSpace();
    allocate();
    _modelRead = true;
    return true;
}

// H and C with their residual columns, and the one sparse solver of the
// normal equations (bordered after the variables by the constraints).
void WLSSolver::allocate()
{
    normaliseWeights();
    const int perEquation = rowsPerEquation();
    const int rows = int(_nMeasurements) * perEquation;
    const int constraintRows = int(_constraints.size()) * perEquation;
    _r.reserve(rows, 1);
    _pH = createMatrix(rows, _nVars, int(_nJacEntries) * perEquation);
    if (hasConstraints())
    {
        _c.reserve(constraintRows, 1);
        _pC = createMatrix(constraintRows, _nVars, int(_constraintJacobian.getNoOfNonZeros()) * perEquation);
    }
    // The capacity is a hint: the solver's store grows to the system.
    _pSparse = createSparseSolver(_nVars + constraintRows, int(_nJacEntries * 1.5), hasConstraints());
    analysePattern();
}

// The weights are divided by the mean of the smallest and the largest; the
// estimate stays, and the bordered system is better balanced. With
// conjugate rows each weight serves its row and the conjugate one.
void WLSSolver::normaliseWeights()
{
    const int n = int(_nMeasurements);
    double lo = 1e100, hi = 0.0;
    for (int k = 0; k < n; ++k)
    {
        lo = std::min(lo, _weights.getValue(k));
        hi = std::max(hi, _weights.getValue(k));
    }
    const double mean = (lo + hi) / 2;
    auto w = _weights.getManipulator();
    if (mean > 0)
        for (int k = 0; k < n; ++k)
            w[k] /= mean;
    if (rowsPerEquation() == 1)
        return;
    const std::vector<double> once(_weights.getData(), _weights.getData() + n);
    _weights.reserve(2 * n);
    auto twice = _weights.getManipulator();
    for (int k = 0; k < n; ++k)
        twice[2 * k] = twice[2 * k + 1] = once[std::size_t(k)];
}

void WLSSolver::evaluateResiduals(const EvaluatorVect& residuals, Value* out) const
{
    residuals.evaluate(out, -1.0);
#if SL_COMPLEX
    if (_conjVars)
        for (std::size_t k = residuals.size(); k-- > 0;)
        {
            out[2 * k] = out[k];
            out[2 * k + 1] = std::conj(out[k]);
        }
#endif
}

void WLSSolver::setBatchedEvaluation(bool on)
{
    NRSolver::setBatchedEvaluation(on);
    _constraints.setBatched(on);
    _constraintJacobian.setBatched(on);
}

void WLSSolver::fillJacobian(const EvaluatorSparseMatrix& jacobian, sparse::IMatrix<int, Value>* pMatrix,
                             bool values) const
{
#if SL_COMPLEX
    ConjugateRows rows(pMatrix);
    if (_conjVars)
        pMatrix = &rows;
#endif
    if (values)
        jacobian.evaluateAndInsertToMatrix(pMatrix);
    else
        jacobian.insertPatternToMatrix(pMatrix);
}

void WLSSolver::evaluateMeasurements()
{
    evaluateLimits(false);
    // The residuals and the Jacobians read the same shared values.
    evaluateShared();
    evaluateResiduals(_fx, _r.getData());
    fillJacobian(_jacobian, _pH, true);
    if (!hasConstraints())
        return;
    evaluateResiduals(_constraints, _c.getData());
    fillConstraints(true, _pC);
}

void WLSSolver::fillConstraints(bool values, sparse::IMatrix<int, Value>* pTarget)
{
#if SL_COMPLEX
    if (_conjVars)
        return _conjugateConstraints.fill(_constraintJacobian, int(_constraints.size()), pTarget,
                                          values ? _c.getData() : nullptr);
#endif
    fillJacobian(_constraintJacobian, pTarget, values);
}

// No program runs here: the system of zeros at the places of H and C has
// the pattern of every later fill (unless a branch entry changes it, and
// then that fill is analysed anew).
void WLSSolver::analysePattern()
{
    fillJacobian(_jacobian, _pH, false);
    if (hasConstraints())
        fillConstraints(false, _pC);
    formNormalEquations();
    _pSparse->analyse();
}

void WLSSolver::formNormalEquations()
{
    _pSparse->reset();
    _pH->addNormalEquations(_weights, _r, _pSparse);
    if (!hasConstraints())
        return;
    _pC->addConstraintBlock(_nVars, _c, _pSparse);
#if SL_COMPLEX
    if (_conjVars)
        _conjugateConstraints.putCorner(_nVars, _pSparse);
#endif
}

double WLSSolver::takeStep()
{
    const int stride = rowsPerEquation();
    double largest = 0.0;
    for (int i = 0; i < _nVars; i += stride)
    {
        const double m = math::magnitude(*_pSparse->solutionValue(i));
        if (!(m <= largest)) // NaN stays
            largest = m;
    }
    if (!std::isfinite(largest))
        return largest;
    for (int i = 0; i < _nVars; i += stride)
        _x[i] += *_pSparse->solutionValue(i);
#if SL_COMPLEX
    if (_conjVars)
        for (int i = 0; i < _nVars; i += 2)
            _x[i + 1] = std::conj(_x[i]);
#endif
    return largest;
}

// The estimate converges when its step is below the precision and its
// constraints within ten times it: the test the last step failed.
sc::Solution WLSSolver::iterationLimitAfter(double step)
{
    if (!(step < _precision) || !hasConstraints())
        return reportIterationLimit("the largest change of a variable", step, _precision);
    return reportIterationLimit("the sum of the constraints' residuals", constraintResidual(), 10 * _precision);
}

double WLSSolver::constraintResidual()
{
    evaluateLimits(false);
    evaluateShared();
    _constraints.evaluate(_c.getData(), -1.0);
    double sum = 0.0;
    for (std::size_t k = 0; k < _constraints.size(); ++k)
        sum += std::abs(_c.getData()[k]);
    return sum;
}

bool WLSSolver::reportNonFiniteRows(const char* key) const
{
    const std::size_t perEquation = std::size_t(rowsPerEquation());
    return reportNonFiniteRow(key, _r.getData(), _nMeasurements * perEquation, _fxOrigins, perEquation) ||
           reportNonFiniteRow(key, _c.getData(), _constraints.size() * perEquation, _constraintOrigins, perEquation);
}

// The Gram matrix C C* of the constraint rows at the present point (with a
// 1 on the diagonal of a conjugate row left out, as in the bordered system)
// is singular exactly when the rows depend on each other, and its
// factorisation names one; the bordered system's own factorisation may
// meet that dependence at a variable.
int WLSSolver::dependentConstraint()
{
    const int perEquation = rowsPerEquation();
    const int rows = int(_constraints.size()) * perEquation;
    sparse::IMatrix<int, Value>* pRows =
        createMatrix(_nVars, rows, int(_constraintJacobian.getNoOfNonZeros()) * perEquation);
    Transposed transposed(pRows);
    fillConstraints(true, &transposed);
    sparse::ISolver<Value, int>* pGram = createSparseSolver(rows, rows, false);
    addGram(pRows, _nVars, pGram);
#if SL_COMPLEX
    if (_conjVars)
        _conjugateConstraints.putCorner(0, pGram);
#endif
    pRows->release();
    const int column = dependentColumn(pGram);
    return column < 0 ? -1 : column / perEquation;
}

// The rows of H and C at the present point, stacked, for the judgement
// that weights, units and the scale of an equation cannot fool.
RowVerdict WLSSolver::examineRows()
{
    const int perEquation = rowsPerEquation();
    StackedRows rows;
    rows.columns = _nVars;
    rows.measurementRows = int(_nMeasurements) * perEquation;
    rows.rows = rows.measurementRows + int(_constraints.size()) * perEquation;
    EntryRecorder measurements(rows.entries);
    fillJacobian(_jacobian, &measurements, true);
    if (hasConstraints())
    {
        std::vector<MatrixEntry> constraintRows;
        EntryRecorder constraints(constraintRows);
        fillConstraints(true, &constraints);
        for (MatrixEntry e : constraintRows)
        {
            e.row += rows.measurementRows;
            rows.entries.push_back(e);
        }
    }
    return SL_NS::examineRows(std::move(rows), _weights);
}

// The factorisation's rank test counts a pivot small against its column's
// scale as 0, and the indefinite kind leaves one that another order of
// pivots may avoid. Weights far apart make a pivot that small with no loss
// of rank, and the pivoted LU that another order needs may fill far beyond
// the Cholesky; and a direction the rows leave free may leave a pivot of
// rounding noise that passes the test. So the rows are judged, once a
// solve, when the factorisation fails or passes with a pivot below the
// square root of the rounding (the normal equations then hold less than
// half the digits of a direction). When the measurements and constraints
// determine every variable through rows the normal equations keep, and the
// constraints are independent, the system is factorised with the test
// relaxed to the rounding of one operation and the LU allowed, for the
// rest of the solve (its later iterations have the same weights); else the
// solve fails, naming the cause.
bool WLSSolver::solveNormalEquations(std::optional<Diagnosis>& diagnosis)
{
    static const double suspectPivot = std::sqrt(std::numeric_limits<double>::epsilon());
    const bool solved = _pSparse->solve();
    if (_rankTestRelaxed || (solved && !(_pSparse->smallestPivot() < suspectPivot)))
        return solved;
    diagnosis = diagnose();
    if (!diagnosis->isRegular())
        return false;
    relaxRankTest(true);
    return solved || _pSparse->solve();
}

void WLSSolver::relaxRankTest(bool relaxed)
{
    _rankTestRelaxed = relaxed;
    _pSparse->relaxRankTest(relaxed);
    _pSparse->fallBackToLU(relaxed);
}

WLSSolver::Diagnosis WLSSolver::diagnose()
{
    Diagnosis diagnosis;
    if (hasConstraints())
        diagnosis.dependentConstraint = dependentConstraint();
    if (diagnosis.dependentConstraint < 0)
        diagnosis.rows = examineRows();
    return diagnosis;
}

sc::Solution WLSSolver::failToSolve(bool atStart, std::optional<Diagnosis> diagnosis)
{
    // sqrt(-1) or 1/0 would show as normal equations without a solution,
    // with no line: the row is named instead.
    if (reportNonFiniteRows(atStart ? nonFiniteAtStart : nonFiniteAfterStep))
        return finish(S::SolutionError, sc::ISolutionBuffer::Failed, false, nullptr, nullptr);
    if (!diagnosis)
        diagnosis = diagnose();
    const std::size_t constraint = std::size_t(diagnosis->dependentConstraint);
    if (constraint < _constraintOrigins.size())
    {
        reportRowFailure("@CE.WLSECDependent", _constraintOrigins[constraint]);
        return finish(S::SolutionError, sc::ISolutionBuffer::Failed, false, nullptr, nullptr);
    }
    finish(S::SolutionError, sc::ISolutionBuffer::Failed, false, s_solveError, s_solveError);
    reportRows(diagnosis->rows);
    return S::SolutionError;
}

// Determined by rows the normal equations keep, through a condition they
// hold, the system fails by its weights all the same: the relaxed
// factorisation names the variable.
void WLSSolver::reportRows(const RowVerdict& rows) const
{
    const int column = rows.kind == RowVerdict::Determined ? _pSparse->singularColumn() : rows.column;
    if (column < 0 || column >= _nVars || !_pLog)
        return;
    // of a conjugate pair, the variable itself
    const char* pName = symbolName(_conjVars ? column & ~1 : column);
    const char* name = pName ? pName : "";
    switch (rows.kind)
    {
    case RowVerdict::Undetermined:
        _pLog->translateAndAdd("@CE.WLSEUndetermined", 0, 0, sc::ILog::Type::Error, name, nullptr);
        return;
    case RowVerdict::IllConditioned:
    {
        char decade[16];
        std::snprintf(decade, sizeof decade, "1e%d", int(std::floor(-std::log10(rows.residual))));
        _pLog->translateAndAdd("@CE.WLSEIllConditioned", 0, 0, sc::ILog::Type::Error, name, decade, nullptr);
        return;
    }
    case RowVerdict::Determined:
    case RowVerdict::WeightsApart:
        _pLog->translateAndAdd("@CE.WLSEWeightsApart", 0, 0, sc::ILog::Type::Error, name, nullptr);
        return;
    }
}

// One pass of Gauss-Newton steps from the present point, until a step is
// below the precision with the constraints met, or a stop rule fires.
struct WLSSolver::Pass
{
    WLSSolver& s;
    unsigned number;

    sc::Solution run()
    {
        s.beginPass(number);
        double reference = s._obtainedPrecision;
        for (;;)
        {
            const unsigned i = s.beginIteration(number);
            s.evaluateMeasurements();
            s.formNormalEquations();
            const bool atStart = number == 1 && i == 1;
            std::optional<Diagnosis> diagnosis;
            if (!s.solveNormalEquations(diagnosis))
                return s.failToSolve(atStart, diagnosis);
            // A step that is not finite never converges: it fails.
            const double step = s.takeStep();
            if (!std::isfinite(step))
                return s.failToSolve(atStart);
            s._obtainedPrecision = step;
            s.evalIterationProcGroup(number);
            s.updateRecord();
            if (s._precision > step && (!s.hasConstraints() || 10 * s._precision > s.constraintResidual()))
                return s.passConverged();
            // A small step whose constraints stay unmet goes on, and so
            // meets these stops too.
            // A solve that does not settle may wander along a direction the
            // rows leave free, whose pivot passed the rank test: the rows are
            // judged before the iteration limit speaks, unless they were.
            if (i >= s._maxIterations && !s._rankTestRelaxed)
                if (std::optional<Diagnosis> rows = s.diagnose(); !rows->isRegular())
                    return s.failToSolve(false, rows);
            if (const sc::Solution stop = s.stopAfter(i, step, reference); stop != S::Iterating)
                return stop == S::MaximumIteration ? s.iterationLimitAfter(step) : stop;
            s.continueIterating();
        }
    }
};

sc::Solution WLSSolver::runPasses(unsigned& pass)
{
    relaxRankTest(false);
    // Before a step the precision reached counts as far off.
    _obtainedPrecision = 100.0;
    writeStatus();
    if (_attribs.valuesChanged)
        _attribs.valuesChanged = 0;
    updateRecord();
    _passIterations = 0;
    if (_reportRate != sc::ReportRate::None && _pConsumer)
        _pConsumer->put();
    for (pass = 1;; ++pass)
    {
        const sc::Solution status = Pass {*this, pass}.run();
        if (status != S::BaseOK)
            return status;
        // After each pass, before the limit groups move the estimate.
        evalBaseCaseProcGroup(pass);
        const SolutionLimits::Group* pGroup = limitGroupsSignal();
        if (!pGroup)
            return S::OK;
        if (!startLimitPass(pass, *pGroup))
            return _status;
        _obtainedPrecision = 2 * _precision;
    }
}
} // namespace SL_NS
