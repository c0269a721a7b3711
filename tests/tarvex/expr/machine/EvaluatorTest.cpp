// Evaluators: branches, assignments, the containers that run them and the
// limits they read.
#include <expr/CU.h>
#include <expr/EvaluatorSparseMatrix.h>
#include <expr/EvaluatorVect.h>
#include <expr/FnLimits.h>
#include <NearlyEqual.h>
#include <ProgramBuilder.h>
#include <EntryRecorder.h>
#include <gtest/gtest.h>
#include <sparse/Factory.h>
#include <sparse/ISolver.h>

#include <limits>
#include <tuple>

namespace test
{
namespace
{
// A quiet NaN used as a branch condition and as a variable value; every comparison with it is
// false.
const double nan = std::numeric_limits<double>::quiet_NaN();

// What is put, in order.
struct Recorder : RecordingSolver
{
    // Each put is stored as a (row, column, value) triple in arrival order, so tests can compare
    // both the entries and their order.
    std::vector<std::tuple<int, int, Value>> puts;
    void put(int row, int col, Value value) override { puts.emplace_back(row, col, value); }
    void reset() override { puts.clear(); }
};

// Records each signal type passed to handle, in the order received.
struct Signals : sc::ISignal
{
    std::vector<Type> seen;
    void handle(Type t) override { seen.push_back(t); }
};

class Evaluators : public ::testing::Test
{
protected:
    // The tests below use x0 to x2 and p0 to p1, and they address p1 as symbol 3 + 1.
    Machine m {3, 2};
    CU cu {&m.solver};

    // A run of n evaluators, each a program, with a Jacobian column or an
    // assignment target each.
    Evaluator* run(std::initializer_list<std::pair<const char*, int>> programs)
    {
        // getEntries returns a contiguous block. Each program is copied into its slot, so the
        // branch setters can take the first pointer and a count, and setVariableIndex gives each
        // entry its column.
        Evaluator* pRun = m.data.pPools->evaluators.getEntries(int(programs.size()));
        int i = 0;
        for (const auto& [program, column] : programs)
        {
            Evaluator* e = m.write(program);
            EXPECT_NE(e, nullptr) << program;
            pRun[i] = *e;
            pRun[i].setVariableIndex(column, Evaluator::AssignmentType::Variable);
            ++i;
        }
        return pRun;
    }

    // A single empty evaluator, which a test then turns into a branch node.
    Evaluator* node() { return m.data.pPools->evaluators.getEntry(); }
};

// With condition p0, 1 and NaN pick the then run, while 0 and -0.0 pick the else run. evaluate
// returns the first value of the chosen run (10 or 20). The triplets go to row 4: two of them
// (columns 0 and 1) for then, one (column 2) for else.
TEST_F(Evaluators, IfThenElseSelectsThenUnlessExactlyZero)
{
    Evaluator* ite = node();
    Evaluator* pThen = run({{"10", 0}, {"11", 1}});
    Evaluator* pElse = run({{"20", 2}});
    ite->setIfThenElse(m.write("p0"), pThen, 2, pElse, 1);
    Recorder rec;
    const std::pair<double, Value> cases[] = {{1, 10}, {nan, 10}, {0, 20}, {-0.0, 20}};
    for (const auto& [condition, expected] : cases)
    {
        m.solver._pParams[0] = condition;
        EXPECT_EQ(ite->evaluate(cu), expected) << condition;
        rec.reset();
        ite->addTripletsToSolver(cu, rec.target(), 4);
        ASSERT_EQ(rec.puts.size(), expected == Value(10) ? 2u : 1u);
        EXPECT_EQ(std::get<0>(rec.puts[0]), 4);
        EXPECT_EQ(std::get<1>(rec.puts[0]), expected == Value(10) ? 0 : 2);
    }
    EXPECT_EQ(ite->getNoOfThenEvaluators(), 2u);
    EXPECT_EQ(ite->getNoOfElseEvaluators(), 1u);

    // Without an else run, a false condition evaluates to 0 and adds no entries, yet the
    // assignment still reports success.
    Evaluator* noElse = node();
    noElse->setIfThenElse(m.write("p0"), run({{"5", 0}}), 1, nullptr, 0);
    m.solver._pParams[0] = 0;
    EXPECT_EQ(noElse->evaluate(cu), Value(0));
    rec.reset();
    noElse->addTripletsToSolver(cu, rec.target(), 0);
    EXPECT_TRUE(rec.puts.empty());
    EXPECT_TRUE(noElse->evaluateAssignment(cu));
}

TEST_F(Evaluators, NestedElseContinuesTheWalk)
{
    Evaluator* inner = node();
    inner->setIfThenElse(m.write("p1"), run({{"2", 1}}), 1, run({{"3", 2}, {"4", 0}}), 2);
    Evaluator* outer = node();
    outer->setIfThenElse(m.write("p0"), run({{"1", 0}}), 1, inner, 1);
    // outer was given one else evaluator, yet the count it reports is 2, the size of inner's else
    // run.
    EXPECT_EQ(outer->getNoOfElseEvaluators(), 2u);
    // Both conditions are false, so the walk goes outer, then inner, then inner's else run. The
    // value is that run's first program, 3, and the second put is (7, 0, 4).
    m.solver._pParams[0] = 0;
    m.solver._pParams[1] = 0;
    EXPECT_EQ(outer->evaluate(cu), Value(3));
    Recorder rec;
    outer->addTripletsToSolver(cu, rec.target(), 7);
    ASSERT_EQ(rec.puts.size(), 2u);
    EXPECT_EQ(rec.puts[1], std::make_tuple(7, 0, Value(4)));
}

TEST_F(Evaluators, SwitchTakesTheFirstTrueCase)
{
    // The three cases are linked in order through setNextCaseEvaluator; the last has a null
    // condition and acts as the default. Evaluation takes the first case whose condition holds.
    Evaluator* cases = m.data.pPools->evaluators.getEntries(3);
    cases[0].setSwitchCase(m.write("x0 1 >"), run({{"100", 0}}), 1);
    cases[1].setSwitchCase(m.write("x0 0 >"), run({{"200", 1}, {"201", 2}}), 2);
    cases[2].setSwitchCase(nullptr, run({{"300", 2}}), 1);
    cases[0].setNextCaseEvaluator(&cases[1]);
    cases[1].setNextCaseEvaluator(&cases[2]);
    // The non-zero count set on the head case is read back unchanged at the end.
    cases[0].setNoOfNonZeros(2);
    // Comparisons with NaN are false, so a NaN x falls through to the default.
    const std::pair<double, Value> table[] = {{2, 100}, {0.5, 200}, {-1, 300}, {nan, 300}};
    // x0 = 2 passes x0 > 1 and gives 100; 0.5 passes only x0 > 0 and gives 200; -1 falls to the
    // default and gives 300.
    for (const auto& [x, expected] : table)
    {
        m.solver._x[0] = x;
        EXPECT_EQ(cases[0].evaluate(cu), expected) << x;
    }
    // Without the default case nothing is selected: 0 and no entries.
    cases[1].setNextCaseEvaluator(nullptr);
    m.solver._x[0] = -1;
    EXPECT_EQ(cases[0].evaluate(cu), Value(0));
    Recorder rec;
    cases[0].addSwitchTripletsToSolver(cu, rec.target(), 0);
    EXPECT_TRUE(rec.puts.empty());
    m.solver._x[0] = 0.5;
    // With x0 = 0.5 the second case is chosen, so its two entries are put at row 3, in columns 1
    // and 2.
    cases[0].addSwitchTripletsToSolver(cu, rec.target(), 3);
    EXPECT_EQ(rec.puts, (std::vector<std::tuple<int, int, Value>> {{3, 1, Value(200)}, {3, 2, Value(201)}}));
    EXPECT_EQ(cases[0].getNoOfNonZeros(), 2u);
}

TEST_F(Evaluators, AssignmentOperators)
{
    // x1 and p1 both start at 3 and each program yields 2. So '=' gives 2, '+' gives 5, '-' gives
    // 1, '*' gives 6, '/' gives 1.5 and '^' gives 3^2 = 9.
    const std::pair<char, Value> table[] = {{'=', 2}, {'+', 5}, {'-', 1}, {'*', 6}, {'/', 1.5}, {'^', 9}};
    for (const auto& [op, expected] : table)
    {
        // The targets are reset on every pass because each assignment changes them.
        m.solver._x[1] = 3;
        m.solver._pParams[1] = 3;
        Evaluator* toVar = m.write("1 1 +");
        toVar->setVariableIndex(1, Evaluator::AssignmentType::Variable, op);
        Evaluator* toParam = m.write("2");
        toParam->setVariableIndex(1, Evaluator::AssignmentType::Parameter, op);
        EXPECT_TRUE(toVar->evaluateAssignment(cu));
        EXPECT_TRUE(toParam->evaluateAssignment(cu));
        EXPECT_PRED2(nearly, m.solver._x[1], expected) << op;
        EXPECT_PRED2(nearly, m.solver._pParams[1], expected) << op;
    }
    // Dividing x0 = 1 by 0 stores infinity, and the assignment still reports success.
    Evaluator* byZero = m.write("0");
    byZero->setVariableIndex(0, Evaluator::AssignmentType::Variable, '/');
    m.solver._x[0] = 1;
    EXPECT_TRUE(byZero->evaluateAssignment(cu));
    EXPECT_TRUE(std::isinf(std::real(m.solver._x[0])));

    Evaluator* nowhere = m.write("1");
    // An evaluator with assignment type None does not assign, and evaluateAssignment returns
    // false.
    nowhere->setVariableIndex(0, Evaluator::AssignmentType::None);
    EXPECT_FALSE(nowhere->evaluateAssignment(cu));
}

TEST_F(Evaluators, ParentSymbols)
{
    // Parent with two variables and one parameter; its parameter 0 is parent symbol 2.
    Machine parent {2, 1};
    parent.solver._x[1] = 4;
    parent.solver._pParams[0] = 7;
    m.solver._parentSolver = &parent.solver;
    CU sub(&m.solver);
    sub.setParentSolver(&parent.solver);
    // One token of the parent reads the parent's own array, at its index.
    EXPECT_EQ(m.write("@1")->evaluate(sub), Value(4));
    // @2 reads the parent's p0 = 7 and @1 reads its x1 = 4, giving 11.
    EXPECT_EQ(m.write("@2 @1 +")->evaluate(sub), Value(11));

    Evaluator* toParent = m.write("x0 1 +");
    m.solver._x[0] = 1;
    // Parent assignment to symbol 2 with '+' adds x0 + 1 = 2 to the parent's p0: 7 + 2 = 9.
    toParent->setVariableIndex(2, Evaluator::AssignmentType::Parent, '+');
    EXPECT_TRUE(toParent->evaluateAssignment(sub));
    EXPECT_EQ(parent.solver._pParams[0], Value(9));
}

#if SL_COMPLEX
TEST_F(Evaluators, ComplexParts)
{
    using A = Evaluator::AssignmentType;
    m.solver._x[0] = Value(1, 2);
    m.solver._pParams[0] = Value(3, 4);
    struct Case
    {
        int index;
        unsigned char isVariable, part;
        char op;
        const char* program;
        Value expectedVar, expectedParam;
    };
    // Part 1 is the real part, part 2 the imaginary part and part 0 the whole value, and the
    // program's real part is what gets applied to a part. Tracing from x0 = 1+2i and p0 = 3+4i:
    // the real part becomes 5 (5+2i); the imaginary part becomes 2 + 1 (5+3i); p0's imaginary part
    // becomes 4 * 2 (3+8i); its real part becomes 3 - 1 (2+8i); and (5+3i)/i = 3-5i.
    const Case cases[] = {
        {0, 1, 1, '=', "(5,9)", Value(5, 2), Value(3, 4)}, // real part from the real part
        {0, 1, 2, '+', "(1,9)", Value(5, 3), Value(3, 4)}, // imaginary part
        {0, 0, 2, '*', "(2,0)", Value(5, 3), Value(3, 8)},  {0, 0, 1, '-', "(1,0)", Value(5, 3), Value(2, 8)},
        {0, 1, 0, '/', "(0,1)", Value(3, -5), Value(2, 8)}, // the whole value
    };
    for (const Case& c : cases)
    {
        Evaluator* e = m.write(c.program);
        e->setVariableIndex(c.index, c.isVariable, c.part, 0, c.op);
        EXPECT_TRUE(e->evaluateAssignment(cu));
        EXPECT_EQ(m.solver._x[0], c.expectedVar) << c.program;
        EXPECT_EQ(m.solver._pParams[0], c.expectedParam) << c.program;
    }
    Value target(1, 1);
    // With '^' on the imaginary part, the target stays as it was.
    processAssingmentCmplxPart(target, Value(2, 5), A::VariableImag, '^');
    EXPECT_EQ(target, Value(1, 1));

    // With conjugates kept, the partner slot follows its variable.
    m.solver._conjVars = true;
    Evaluator* e = m.write("(2,3)");
    e->setVariableIndex(0, A::Variable, '=');
    EXPECT_TRUE(e->evaluateAssignment(cu));
    // The partner slot x1 receives the conjugate of 2+3i.
    EXPECT_EQ(m.solver._x[1], Value(2, -3));
}
#endif

// The then entry carries TooHigh, so only the pass with p0 = 1 reaches the observer. The later
// else pass leaves x0 = 2 and adds no signal.
TEST_F(Evaluators, BranchSignalsReachTheObserver)
{
    Signals observer;
    cu.setBranchObserver(&observer);
    Evaluator* pThen = run({{"1", 0}});
    pThen->setSignal(sc::ISignal::Type::TooHigh);
    Evaluator* pElse = run({{"2", 0}});
    Evaluator* ite = node();
    ite->setIfThenElse(m.write("p0"), pThen, 1, pElse, 1);
    m.solver._pParams[0] = 1;
    EXPECT_TRUE(ite->evaluateAssignment(cu));
    m.solver._pParams[0] = 0;
    EXPECT_TRUE(ite->evaluateAssignment(cu)); // the else branch has no signal
    EXPECT_EQ(observer.seen, std::vector<sc::ISignal::Type> {sc::ISignal::Type::TooHigh});
    EXPECT_EQ(m.solver._x[0], Value(2));
}

TEST_F(Evaluators, Vectors)
{
    EvaluatorVect v;
    v.setSolver(&m.solver);
    m.solver._x[0] = 1;
    for (const char* program : {"x0", "-3", "x0 1 +"})
        v.addEvaluator(m.write(program));
    Value out[3];
    double norm = 0;
    // With x0 = 1 the outputs are 1, -3 and 2.
    v.evaluate(out, 1.0);
    EXPECT_EQ(out[2], Value(2));
    // Scaling by 2 gives 2, -6 and 4. The norm reported here is 6, the largest of those
    // magnitudes.
    v.evaluateScale(out, 2.0, norm);
    EXPECT_EQ(out[1], Value(-6));
    EXPECT_EQ(norm, 6.0);

    Value replaced[3] = {Value(10), Value(0), Value(0)};
    // Programs now read x from the replaced array, so x0 + 1 becomes 10 + 1 = 11.
    v.setVariableValues(replaced);
    v.evaluate(out, 1.0);
    EXPECT_EQ(out[2], Value(11));

    EvaluatorVect assignments;
    Evaluator* first = m.write("5");
    first->setVariableIndex(2, Evaluator::AssignmentType::Variable);
    assignments.addEvaluator(first);
    assignments.addEvaluator(nullptr);
    // The null second entry makes the result false, but the first entry has already stored 5 in
    // x2. An empty vector returns true.
    EXPECT_FALSE(assignments.evaluateAssignments(&m.solver));
    EXPECT_EQ(m.solver._x[2], Value(5));
    EXPECT_TRUE(EvaluatorVect().evaluateAssignments(&m.solver));
}

// A residual that is NaN in either part never lets a norm pass as small,
// even beside a larger finite one.
TEST_F(Evaluators, ANaNInEitherPartMakesTheNormNaN)
{
    // The finite -3 beside the NaN residual checks that the NaN is not hidden behind a larger
    // finite magnitude.
    EvaluatorVect v;
    v.setSolver(&m.solver);
    v.addEvaluator(m.write("x0"));
    v.addEvaluator(m.write("-3"));
#if SL_COMPLEX
    const Value bad[] = {Value(nan, 0), Value(0, nan), Value(1, nan), Value(nan, 1)};
#else
    const Value bad[] = {nan};
#endif
    for (const Value& x : bad)
    {
        m.solver._x[0] = x;
        Value out[2];
        double norm = 0;
        v.evaluateScale(out, 1.0, norm);
        EXPECT_TRUE(std::isnan(norm)) << x;
    }
}

TEST_F(Evaluators, StatisticsInputs)
{
    StatsManager& stats = m.solver._stats;
    stats.reserve(1);
    // The two inputs feed x0 and 2*x0 into statistics set 0.
    stats.getInputs(0).addEvaluator(m.write("x0"));
    stats.getInputs(0).addEvaluator(m.write("x0 2 *"));
    Evaluator* feed = node();
    feed->setStatistics(0, 0, 2);
    // x0 = 1 feeds 1 and 2, and x0 = 2 feeds 2 and 4. That gives four values with mean 9 / 4 =
    // 2.25 and maximum 4.
    for (double x : {1.0, 2.0})
    {
        m.solver._x[0] = x;
        EXPECT_TRUE(feed->evaluateAssignment(cu));
    }
    EXPECT_EQ(stats[0].getCount(), 4u);
    EXPECT_EQ(stats[0].getMean(), 2.25); // 1, 2, 2, 4
    EXPECT_EQ(stats[0].getMax(), 4.0);
}

TEST_F(Evaluators, JacobianEntries)
{
    EvaluatorSparseMatrix jac;
    jac.setSolver(&m.solver);
    m.solver._x[0] = 2;
    // With x0 = 2, entry (0,0) is 4 and entry (0,1) is 3.
    jac.addEvaluator(0, 0, m.write("x0 2 *"));
    jac.addEvaluator(0, 1, m.write("3"));
    Evaluator empty;
    // The empty evaluator is counted as a place but produces no put.
    jac.addEvaluator(1, 1, &empty); // a structural zero
    Evaluator* ite = node();
    ite->setIfThenElse(m.write("x0 1 >"), run({{"7", 2}, {"8", 0}}), 2, run({{"9", 1}}), 1);
    // x0 = 2 > 1 selects the then run, so row 1 receives 7 at column 2 and then 8 at column 0, in
    // run order.
    jac.addIfThenEvaluator(1, ite);
    EXPECT_EQ(jac.getNoOfNonZeros(), 4u);
    Recorder rec;
    jac.evaluateAndInsertToSolver(&rec);
    const std::vector<std::tuple<int, int, Value>> expected = {
        {0, 0, Value(4)}, {0, 1, Value(3)}, {1, 2, Value(7)}, {1, 0, Value(8)}};
    EXPECT_EQ(rec.puts, expected);
}

TEST_F(Evaluators, JacobianValuesGoStraightToTheirPlaces)
{
    // Row 0: 2 x0 at column 0, 3 and 1 both at column 1 (summed); row 1:
    // 7 at column 2 and 8 at column 0 while x0 > 1, else 9 at column 1;
    // row 2: 5 at column 2. Each matrix times (1, 2, 3) by hand gives b.
    EvaluatorSparseMatrix jac;
    jac.setSolver(&m.solver);
    jac.addEvaluator(0, 0, m.write("x0 2 *"));
    jac.addEvaluator(0, 1, m.write("3"));
    jac.addEvaluator(0, 1, m.write("1"));
    Evaluator* ite = node();
    ite->setIfThenElse(m.write("x0 1 >"), run({{"7", 2}, {"8", 0}}), 2, run({{"9", 1}}), 1);
    jac.addIfThenEvaluator(1, ite);
    jac.addEvaluator(2, 2, m.write("5"));
#if SL_COMPLEX
    auto* pSolver = sparse::createCmplxSolver(3, 0, sparse::Symmetry::General, sparse::SolverType::LU,
                                              sparse::Pivoting::Relaxed, sparse::Ordering::AMD);
#else
    auto* pSolver = sparse::createDblSolver(3, 0, sparse::Symmetry::General, sparse::SolverType::LU,
                                            sparse::Pivoting::Relaxed, sparse::Ordering::AMD);
#endif
    // The pattern holds every place of both branches, with the two column-1 entries of row 0
    // merged into one. That gives (0,0), (0,1), (1,2), (1,0), (1,1) and (2,2): six places.
    ASSERT_TRUE(jac.setPatternOf(pSolver));
    EXPECT_EQ(pSolver->nonZeros(), 6) << "both branches' places";
    // x0 = 2: [4 4 0; 8 0 7; 0 0 5]; x0 = 0.5: [1 4 0; 0 9 0; 0 0 5].
    const std::pair<double, std::vector<Value>> cases[] = {{2.0, {12, 29, 15}}, {0.5, {9, 18, 15}}};
    for (const auto& [x0, b] : cases)
    {
        m.solver._x[0] = x0;
        // Only the values are refreshed in the fixed pattern for the current x0, then
        // refactorised. With x0 = 2, row 1 gives 8*1 + 7*3 = 29.
        jac.evaluateIntoValues(pSolver);
        ASSERT_TRUE(pSolver->factoriseValues()) << x0;
        std::vector<Value> x(3);
        ASSERT_TRUE(pSolver->solve(b.data(), x.data()));
        for (int i = 0; i < 3; ++i)
            EXPECT_NEAR(std::abs(x[size_t(i)] - Value(i + 1)), 0, 1e-14) << x0 << " x" << i;
    }
    // The solver comes from the factory and is released here.
    pSolver->release();
}

TEST_F(Evaluators, ConstantOnlyWithoutSymbolsOrBranches)
{
    // The matrix counts as constant only if every entry is constant: an empty matrix passes, while
    // any variable, parameter or branch node fails.
    auto constant = [&](std::initializer_list<Evaluator*> entries) {
        EvaluatorSparseMatrix jac;
        int col = 0;
        for (Evaluator* e : entries)
            jac.addEvaluator(0, col++, e);
        return jac.isConstant();
    };
    EXPECT_TRUE(constant({}));
    EXPECT_TRUE(constant({m.write("3"), m.write("2 3 *")}));
    EXPECT_FALSE(constant({m.write("3"), m.write("x0")}));
    EXPECT_FALSE(constant({m.write("p0 2 *")})); // parameters change between steps
    EXPECT_FALSE(constant({m.write("p0")}));
    Evaluator* ite = node();
    ite->setIfThenElse(m.write("1"), run({{"7", 0}}), 1, nullptr, 0);
    EXPECT_FALSE(ite->isConstant());
}

TEST_F(Evaluators, Limits)
{
    FnLimits& limits = m.solver._fnLimits;
    Token lower;
    lower.type = Token::Type::INTEGER;
    lower.value = 0;
    Token upper = lower;
    upper.value = 10;
    // The first limit appended gets id 1. Its bounds are the integer tokens 0 and 10.
    const unsigned id = limits.appendFnLimit(m.write("x0"), lower, upper, 3);
    EXPECT_EQ(id, 1u);
    limits.reserveDerivs(id, 1);
    // The derivative program 2*x1 with x1 = 1.5 gives 3.
    limits.addDerivative(id, m.write("2 x1 *"), 0);
    m.solver._x[1] = 1.5;

    using D = FnLimit::Dynamic;
    const std::tuple<double, double, D, Value> steps[] = {
        {-3, 0, D::LowLow, 0}, {5, 5, D::LowIn, 3}, {12, 10, D::InHigh, 0}, {10, 10, D::HighHigh, 0}};
    for (const auto& [x, value, dynamic, derivative] : steps)
    {
        m.solver._x[0] = x;
        EXPECT_EQ(limits[id].evaluate(cu), dynamic) << x;
        Value out;
        limits.getValue(out, id, 0);
        EXPECT_EQ(out, Value(value)) << x;
        limits.getValue(out, id, 1);
        EXPECT_EQ(out, derivative) << x;
    }

    // A parameter bound is read at every evaluation.
    Token pMax;
    pMax.type = Token::Type::SYMBOL;
    // Variables come first, so symbol 3 + 1 is p1.
    pMax.index = 3 + 1;
    const unsigned second = limits.appendFnLimit(m.write("x0"), lower, pMax, 3);
    m.solver._x[0] = 5;
    // With x0 = 5 and p1 = 4 the value clamps to 4. Raising p1 to 8 lets 5 through, which shows
    // the bound is read again at each evaluation.
    m.solver._pParams[1] = 4;
    EXPECT_EQ(limits[second].evaluate(cu), D::LowHigh);
    EXPECT_EQ(limits[second].value, 4.0);
    m.solver._pParams[1] = 8; // against the new bound the old value lies inside
    EXPECT_EQ(limits[second].evaluate(cu), D::InIn);
    EXPECT_EQ(limits[second].value, 5.0);

    // The machine reads the limit through its packed argument.
    Token lim;
    lim.type = Token::Type::FUNCTION;
    lim.functionID = int(Token::Type::LIMIT);
    // The packed argument names the second limit and index 0, and the machine returns 5, the value
    // that limit held after its last evaluation.
    lim.value = LimitArg {second, 0}.pack();
    EXPECT_EQ(m.write(std::vector<Token> {lim})->evaluate(cu), Value(5));
}
} // namespace
} // namespace test

namespace test
{
namespace
{
TEST(ExpressionPools, OperandBuffersHold65520Bytes)
{
    ExpressionPools pools;
    // 65520 bytes hold 4095 complex values of 16 bytes or 8190 doubles of 8 bytes.
    EXPECT_EQ(pools.values.getBufferSize(), SL_COMPLEX ? 4095u : 8190u);
}

TEST(LimitBounds, ParentSymbolsReadTheParentArray)
{
    Machine parent {1, 2};
    parent.solver._pParams[1] = 6; // parent symbol 2
    Machine sub {1, 0};
    sub.solver._parentSolver = &parent.solver;
    Token lower;
    lower.type = Token::Type::INTEGER;
    Token upper;
    upper.type = Token::Type::SYMBOL;
    // With ParentModel origin, index 2 is the parent's second parameter after its one variable, so
    // the bound is 6 and x0 = 9 clamps to 6.
    upper.index = 2;
    upper.symbolOrigin = sc::SymbolOrigin::ParentModel;
    const unsigned id = sub.solver._fnLimits.appendFnLimit(sub.write("x0"), lower, upper, 1);
    sub.solver._x[0] = 9;
    CU cu(&sub.solver);
    sub.solver._fnLimits[id].evaluate(cu);
    EXPECT_EQ(sub.solver._fnLimits[id].value, 6.0);
}
} // namespace
} // namespace test
