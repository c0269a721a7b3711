#include <compile/RPNDerivParser.h>
#include <expr/SolverData.h>
#include <expr/Token.h>
#include <math/Magnitude.h>
#include <solvers/WLSSolver.h>
#include <xml/XmlModelReader.h>
#include <sc/TokenizedModel.h>
#include <sparse/Factory.h>

#include <algorithm>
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

sparse::ISolver<Value, int>* createSparseSolver(int n, int capacity, bool bordered)
{
    // Normal equations are positive definite; bordered by constraints,
    // indefinite.
    const sparse::Symmetry symmetry =
        bordered ? sparse::Symmetry::SymmetricIndefinite : sparse::Symmetry::SymmetricPositiveDefinite;
#if SL_COMPLEX
    return sparse::createCmplxSolver(n, capacity, symmetry, sparse::SolverType::LURefined, sparse::Pivoting::Relaxed,
                                     sparse::Ordering::AMD);
#else
    return sparse::createDblSolver(n, capacity, symmetry, sparse::SolverType::LURefined, sparse::Pivoting::Relaxed,
                                   sparse::Ordering::AMD);
#endif
}

sparse::IMatrix<int, Value>* createMatrix(int rows, int cols, int capacity)
{
#if SL_COMPLEX
    return sparse::createCmplxMatrix(rows, cols, capacity, sparse::Symmetry::General);
#else
    return sparse::createDblMatrix(rows, cols, capacity, sparse::Symmetry::General);
#endif
}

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

// The squared norm of each row as a Jacobian is filled, and from it the
// weights that scale every row to unit norm, so that neither the weights of
// the measurements nor the scale an equation is written in changes the
// system the rows make.
class RowNorms final : public Forwarding
{
public:
    RowNorms(sparse::IMatrix<int, Value>* pMatrix, int rows)
        : Forwarding(pMatrix)
        , _squares(std::size_t(rows), 0.0)
    {
        _unitWeights.reserve(rows);
    }

    void put(int row, int col, Value value) override
    {
        _pMatrix->put(row, col, value);
        if (std::size_t(row) < _squares.size())
            _squares[std::size_t(row)] += std::norm(value);
    }

    // 1 / |row|^2 for the rows that count (weight above 0, when weights are
    // given), else 0: a row of zeros adds nothing whatever its weight.
    const dense::DiagMatrix<double>& unitWeights(const dense::DiagMatrix<double>* pWeights = nullptr)
    {
        auto w = _unitWeights.getManipulator();
        for (int k = 0; k < int(_squares.size()); ++k)
        {
            const bool counts = _squares[std::size_t(k)] > 0 && (!pWeights || pWeights->getValue(k) > 0);
            w[k] = counts ? 1 / _squares[std::size_t(k)] : 0.0;
        }
        return _unitWeights;
    }

    // What the lightest row that counts adds to the normal equations
    // (weight times squared norm) against the heaviest; 1 without rows.
    double lightestShare(const dense::DiagMatrix<double>& weights) const
    {
        double lightest = std::numeric_limits<double>::infinity(), heaviest = 0;
        for (int k = 0; k < int(_squares.size()); ++k)
        {
            const double share = weights.getValue(k) * _squares[std::size_t(k)];
            if (share > 0)
                lightest = std::min(lightest, share);
            heaviest = std::max(heaviest, share);
        }
        return heaviest > 0 ? lightest / heaviest : 1.0;
    }

private:
    std::vector<double> _squares;
    dense::DiagMatrix<double> _unitWeights;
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

// H*D H + C*D C, with D scaling each row of H and C to unit norm (and
// leaving out the measurements of weight 0), is singular exactly when the
// measurements and the constraints leave a direction free, and it is
// positive semidefinite, so its factorisation names a variable of that
// direction. The weights play no part: in the normal equations a direction
// that only a light measurement fixes has a pivot as small as the weights
// are far apart, which the rank test cannot tell from a direction left free
// (and the bordered system's factorisation may meet a free direction at a
// multiplier).
WLSSolver::Rows WLSSolver::examineRows()
{
    const int perEquation = rowsPerEquation();
    sparse::ISolver<Value, int>* pUnit = createSparseSolver(_nVars, int(_nJacEntries), false);
    RowNorms measurements(_pH, int(_nMeasurements) * perEquation);
    _pH->reset();
    fillJacobian(_jacobian, &measurements, true);
    _pH->addNormalEquations(measurements.unitWeights(&_weights), _r, pUnit);
    if (hasConstraints())
    {
        RowNorms constraints(_pC, int(_constraints.size()) * perEquation);
        _pC->reset();
        fillConstraints(true, &constraints);
        _pC->addNormalEquations(constraints.unitWeights(), _c, pUnit);
    }
    Rows rows {pUnit->factorise(), -1, measurements.lightestShare(_weights)};
    if (!rows.determined)
        rows.undetermined = pUnit->singularColumn();
    pUnit->release();
    return rows;
}

// The factorisation's rank test counts a pivot small against its column's
// scale as 0. Weights far apart make one that small with no loss of rank:
// when the measurements and constraints determine every variable, the
// constraints are independent and the weights keep every measurement in
// the normal equations (a row that adds less than the rounding of the
// heaviest one's share is lost there), the system is factorised again with
// the test relaxed to the rounding of one operation, and stays so for the
// rest of the solve (its later iterations have the same weights). A relaxed
// factorisation that fails is left to the diagnosis.
bool WLSSolver::solveNormalEquations(std::optional<Diagnosis>& diagnosis)
{
    if (_pSparse->solve())
        return true;
    if (_rankTestRelaxed)
        return false;
    diagnosis = diagnose();
    const Rows& rows = diagnosis->rows;
    if (diagnosis->dependentConstraint >= 0 || !rows.determined ||
        !(rows.lightestShare > std::numeric_limits<double>::epsilon()))
        return false;
    _rankTestRelaxed = true;
    _pSparse->relaxRankTest(true);
    return _pSparse->solve();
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
    // Determined by the rows at unit norm, the system fails by its weights
    // alone: its last factorisation names the variable.
    const Rows& rows = diagnosis->rows;
    const int column = rows.determined ? _pSparse->singularColumn() : rows.undetermined;
    const char* key = rows.determined ? "@CE.WLSEWeightsApart" : "@CE.WLSEUndetermined";
    if (column >= 0 && column < _nVars && _pLog)
    {
        // of a conjugate pair, the variable itself
        const char* name = symbolName(_conjVars ? column & ~1 : column);
        _pLog->translateAndAdd(key, 0, 0, sc::ILog::Type::Error, name ? name : "", nullptr);
    }
    return S::SolutionError;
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
            if (const sc::Solution stop = s.stopAfter(i, step, reference); stop != S::Iterating)
                return stop == S::MaximumIteration ? s.iterationLimitAfter(step) : stop;
            s.continueIterating();
        }
    }
};

sc::Solution WLSSolver::runPasses(unsigned& pass)
{
    _rankTestRelaxed = false;
    _pSparse->relaxRankTest(false);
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
