// The symmetric kinds: a Cholesky where the matrix allows one (L L* for the
// positive definite kind, L D L* in a saddle-point order for the indefinite
// kind), the pivoted LU where it does not, and in every case the solution
// of b := A x for a chosen x.
#include "DenseReference.h"
#include <algorithm>
#include <filesystem>
#include <gtest/gtest.h>
#include <sparse/Factory.h>
#include <sparse/priv/Solvers.h>

using namespace sparse;
using Cmplx = std::complex<double>;

namespace
{
struct Entry
{
    int row;
    int col;
    double re;
    double im;
};

struct Case
{
    const char* name;
    int n;
    Symmetry symmetry;
    // The lower triangle; the upper one is its conjugate mirror unless
    // the case gives its own entries.
    std::vector<Entry> lower;
    std::vector<Entry> extraUpper;
    bool usesCholesky;
};

const Symmetry spd = Symmetry::SymmetricPositiveDefinite;
const Symmetry indefinite = Symmetry::SymmetricIndefinite;

const Case cases[] = {
    // 4 on the diagonal, -1 beside it: positive definite.
    {"tridiagonal",
     4,
     spd,
     {{0, 0, 4, 0}, {1, 1, 4, 0}, {2, 2, 4, 0}, {3, 3, 4, 0}, {1, 0, -1, 0.5}, {2, 1, -1, -0.5}, {3, 2, -1, 0.25}},
     {},
     true},
    // [G C*; C 0] with G = diag(2, 3, 4) and C = [1 1 0; 0 1 1]: the
    // multipliers 3 and 4 have no diagonal entry.
    {"bordered",
     5,
     indefinite,
     {{0, 0, 2, 0}, {1, 1, 3, 0}, {2, 2, 4, 0}, {3, 0, 1, 0}, {3, 1, 1, 1}, {4, 1, 1, 0}, {4, 2, 1, -1}},
     {},
     true},
    // G = [1 1; 1 1] is singular, the constraint dx0 - dx1 makes the
    // bordered matrix regular: no L D L* without pivoting, so the LU.
    {"singular block",
     3,
     indefinite,
     {{0, 0, 1, 0}, {1, 0, 1, 0}, {1, 1, 1, 0}, {2, 0, 1, 0}, {2, 1, -1, 0}},
     {},
     false},
    // Symmetric but indefinite, given as positive definite.
    {"indefinite as positive definite", 2, spd, {{0, 0, 1, 0}, {1, 0, 2, 0}, {1, 1, 1, 0}}, {}, false},
    // The upper triangle differs from the lower one.
    {"not symmetric", 2, spd, {{0, 0, 4, 0}, {1, 0, 1, 0}, {1, 1, 4, 0}}, {{0, 1, 0.5, 0}}, false},
};

template <typename T>
T valueOf(const Entry& e)
{
    if constexpr (std::is_same_v<T, double>)
        return e.re;
    else
        return Cmplx(e.re, e.im);
}

template <typename T>
ISolver<T, int>* create(int n, Symmetry symmetry)
{
    if constexpr (std::is_same_v<T, double>)
        return createDblSolver(n, 0, symmetry, SolverType::LU, Pivoting::Relaxed, Ordering::AMD);
    else
        return createCmplxSolver(n, 0, symmetry, SolverType::LU, Pivoting::Relaxed, Ordering::AMD);
}

double conjugate(double v) { return v; }
Cmplx conjugate(Cmplx v) { return std::conj(v); }

// An entry into the solver and its reference alike.
template <typename T>
void putBoth(ISolver<T, int>* pSolver, DenseReference<T>& ref, int row, int col, T v)
{
    pSolver->put(row, col, v);
    ref.put(row, col, v);
}

template <typename T>
void fill(ISolver<T, int>* pSolver, DenseReference<T>& ref, const Case& c)
{
    const auto put = [&](int row, int col, T v) { putBoth(pSolver, ref, row, col, v); };
    for (const Entry& e : c.lower)
    {
        const T v = e.row == e.col ? T(e.re) : valueOf<T>(e);
        put(e.row, e.col, v);
        if (e.row != e.col && c.extraUpper.empty())
            put(e.col, e.row, conjugate(v));
    }
    for (const Entry& e : c.extraUpper)
        put(e.row, e.col, valueOf<T>(e));
}

template <typename T>
void solvesEveryCase()
{
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        ISolver<T, int>* pSolver = create<T>(c.n, c.symmetry);
        DenseReference<T> ref(c.n);
        for (int round = 0; round < 2; ++round) // the second refactorises
        {
            pSolver->reset();
            ref.reset();
            fill(pSolver, ref, c);
            ASSERT_TRUE(pSolver->factorise());
            std::vector<T> expected(size_t(c.n));
            for (int i = 0; i < c.n; ++i)
                expected[size_t(i)] = valueOf<T>({0, 0, 1.0 + i, 0.5 - i});
            std::vector<T> x = ref.multiply(expected);
            ASSERT_TRUE(pSolver->solve(x.data(), x.data()));
            for (int i = 0; i < c.n; ++i)
                EXPECT_NEAR(std::abs(x[size_t(i)] - expected[size_t(i)]), 0.0, 1e-13) << "x" << i;
        }
        const auto& stats = dynamic_cast<priv::CholmodSolver<T>*>(pSolver)->getStatistics();
        EXPECT_EQ(stats.analyses, 1u);
        EXPECT_EQ(stats.factorisations, c.usesCholesky ? 2u : 0u);
        EXPECT_EQ(stats.fallbacks, c.usesCholesky ? 0u : 2u);
        pSolver->release();
    }
}
} // namespace

TEST(SparseCholesky, RealSystemsSolveByCholeskyOrTheirLU) { solvesEveryCase<double>(); }

TEST(SparseCholesky, ComplexSystemsSolveByCholeskyOrTheirLU) { solvesEveryCase<Cmplx>(); }

TEST(SparseCholesky, SingularSymmetricSystemFailsBothWays)
{
    // [1 1; 1 1]: no Cholesky, no LU.
    ISolver<double, int>* pSolver = create<double>(2, spd);
    for (int row = 0; row < 2; ++row)
        for (int col = 0; col < 2; ++col)
            pSolver->put(row, col, 1.0);
    EXPECT_FALSE(pSolver->factorise());
    double x[2] = {1, 1};
    EXPECT_FALSE(pSolver->solve(x, x));
    pSolver->release();
}

namespace
{
// H*H of the rows (c, 1), (2c, 2), (c, 1): one combination measured three
// times, so singular; summed row by row as normal equations are, their last
// pivot comes out of rounding a few eps of its scale, not 0.
std::vector<Entry> rankDeficientNormalEquations(double c)
{
    const double rows[3][2] = {{c, 1}, {2 * c, 2}, {c, 1}};
    double a00 = 0, a10 = 0, a11 = 0;
    for (const auto& h : rows)
    {
        a00 += h[0] * h[0];
        a10 += h[1] * h[0];
        a11 += h[1] * h[1];
    }
    return {{0, 0, a00, 0}, {1, 0, a10, 0}, {1, 1, a11, 0}};
}

struct SingularCase
{
    const char* name;
    int n;
    Symmetry symmetry;
    std::vector<Entry> lower;
    std::vector<int> dependent; // the columns the factorisation may name
    bool byTheLU;
};

template <typename T>
void namesADependentColumn()
{
    std::vector<Entry> bordered = rankDeficientNormalEquations(0.05);
    bordered.insert(bordered.end(), {{2, 2, 1, 0}, {3, 2, 1, 0}});
    const SingularCase cases[] = {
        {"rank-deficient normal equations", 2, spd, rankDeficientNormalEquations(0.05), {0, 1}, false},
        // The bordered kind leaves every pivot at rounding level to the LU:
        // another order of pivots may avoid it. G = diag(2, 3) with the
        // constraint rows (0.1, 0.2) and (0.3, 0.6), which are one constraint.
        {"a constraint that repeats another",
         4,
         indefinite,
         {{0, 0, 2, 0}, {1, 1, 3, 0}, {2, 0, 0.1, 0}, {2, 1, 0.2, 0}, {3, 0, 0.3, 0}, {3, 1, 0.6, 0}},
         {2, 3},
         true},
        // The normal equations above beside a variable that a constraint fixes.
        {"free unknowns beside a constraint", 4, indefinite, bordered, {0, 1}, true},
    };
    for (const SingularCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        ISolver<T, int>* pSolver = create<T>(c.n, c.symmetry);
        DenseReference<T> ref(c.n);
        fill(pSolver, ref, {c.name, c.n, c.symmetry, c.lower, {}, true});
        EXPECT_FALSE(pSolver->factorise());
        const int column = pSolver->singularColumn();
        EXPECT_NE(std::find(c.dependent.begin(), c.dependent.end(), column), c.dependent.end()) << column;
        std::vector<T> x(size_t(c.n), T(1));
        EXPECT_FALSE(pSolver->solve(x.data(), x.data()));
        EXPECT_EQ(dynamic_cast<priv::CholmodSolver<T>*>(pSolver)->getStatistics().fallbacks, c.byTheLU ? 1u : 0u);
        pSolver->release();
    }
}

// The rows (c, 1) x 3 and (1, 0): regular for every c, and nearly collinear
// for a large one (the smallest pivot is 1 / (6 c^2 + 1) of its scale);
// solved against b := A x, to eps times the condition, about 6 c^4.
template <typename T>
void solvesNearlyCollinearNormalEquations()
{
    for (double c : {0.05, 1.0, 20.0, 1e3})
    {
        SCOPED_TRACE(c);
        std::vector<Entry> lower = rankDeficientNormalEquations(c);
        lower[0].re += 1;
        ISolver<T, int>* pSolver = create<T>(2, spd);
        DenseReference<T> ref(2);
        fill(pSolver, ref, {"", 2, spd, lower, {}, true});
        ASSERT_TRUE(pSolver->factorise());
        const std::vector<T> expected = {T(0.5), T(-3)};
        std::vector<T> x = ref.multiply(expected);
        ASSERT_TRUE(pSolver->solve(x.data(), x.data()));
        for (size_t i = 0; i < 2; ++i)
            EXPECT_NEAR(std::abs(x[i] - expected[i]), 0.0, 1e-14 * (6 * c * c * c * c + 6)) << i;
        pSolver->release();
    }
}

// The normal equations of a chain of n unknowns whose differences weigh 1
// and whose first unknown alone weighs w: -1 beside the diagonal, 2 on it
// (1 at the ends) and w more at (0, 0), regular for every w > 0, with
// A 1 = w e0. Its last pivot is about w of its scale: below the rounding the
// rank test allows a system of 300 unknowns (10 n eps = 6.7e-13) for
// w = 1e-12. Relaxed, the test lets it factorise, and A x = w e0 solves to
// x = 1 within what rounding leaves of that pivot, about eps / w; an
// exactly singular system stays refused.
template <typename T>
void relaxedRankTestTakesASmallRegularPivot()
{
    const int n = 300;
    const double w = 1e-12;
    ISolver<T, int>* pSolver = create<T>(n, spd);
    for (int i = 0; i < n; ++i)
    {
        pSolver->put(i, i, T((i == 0 || i == n - 1 ? 1 : 2) + (i == 0 ? w : 0)));
        if (i > 0)
        {
            pSolver->put(i, i - 1, T(-1));
            pSolver->put(i - 1, i, T(-1));
        }
    }
    EXPECT_FALSE(pSolver->factorise());
    EXPECT_GE(pSolver->singularColumn(), 0);
    pSolver->relaxRankTest(true);
    ASSERT_TRUE(pSolver->factorise());
    std::vector<T> x(static_cast<size_t>(n));
    x[0] = T(w);
    ASSERT_TRUE(pSolver->solve(x.data(), x.data()));
    for (int i = 0; i < n; ++i)
        EXPECT_NEAR(std::abs(x[size_t(i)] - T(1)), 0.0, 1e-3) << i;
    pSolver->relaxRankTest(false);
    EXPECT_FALSE(pSolver->factorise());
    pSolver->release();

    ISolver<T, int>* pSingular = create<T>(2, spd);
    for (int row = 0; row < 2; ++row)
        for (int col = 0; col < 2; ++col)
            pSingular->put(row, col, T(1));
    pSingular->relaxRankTest(true);
    EXPECT_FALSE(pSingular->factorise());
    pSingular->release();
}
} // namespace

TEST(SparseCholesky, SingularSystemsNameADependentColumn)
{
    namesADependentColumn<double>();
    namesADependentColumn<Cmplx>();
}

TEST(SparseCholesky, NearlyCollinearNormalEquationsStillSolve)
{
    solvesNearlyCollinearNormalEquations<double>();
    solvesNearlyCollinearNormalEquations<Cmplx>();
}

TEST(SparseCholesky, ARelaxedRankTestTakesASmallRegularPivot)
{
    relaxedRankTestTakesASmallRegularPivot<double>();
    relaxedRankTestTakesASmallRegularPivot<Cmplx>();
}

// G = [1 1; 1 1] bordered by the constraint dx0 - dx1: regular, but only
// the LU factorises it. With the fallback off the factorisation fails
// instead, naming a column, and the LU runs only once it is on again.
TEST(SparseCholesky, TheFallbackToTheLUCanWait)
{
    ISolver<double, int>* pSolver = create<double>(3, indefinite);
    DenseReference<double> ref(3);
    const Case& singularBlock = cases[2];
    fill(pSolver, ref, singularBlock);
    pSolver->fallBackToLU(false);
    EXPECT_FALSE(pSolver->factorise());
    EXPECT_GE(pSolver->singularColumn(), 0);
    const auto& stats = dynamic_cast<priv::CholmodSolver<double>*>(pSolver)->getStatistics();
    EXPECT_EQ(stats.fallbacks, 0u);
    pSolver->fallBackToLU(true);
    EXPECT_TRUE(pSolver->factorise());
    EXPECT_EQ(stats.fallbacks, 1u);
    pSolver->release();
}

// [1 1; 1 1 + d] = L D L* with pivots 1 and d; the rank test measures the
// second against |a| + |a - d| = 1 + d + 1: d / (2 + d).
TEST(SparseCholesky, TheSmallestPivotIsTheRankTestsMeasure)
{
    const double d = 1e-6;
    ISolver<double, int>* pSolver = create<double>(2, spd);
    DenseReference<double> ref(2);
    fill(pSolver, ref, {"", 2, spd, {{0, 0, 1, 0}, {1, 0, 1, 0}, {1, 1, 1 + d, 0}}, {}, true});
    ASSERT_TRUE(pSolver->factorise());
    EXPECT_NEAR(pSolver->smallestPivot(), d / (2 + d), 1e-9 * d);
    pSolver->release();
}

namespace
{
// Dense blocks I + c v v* (|v_k| = 1, phases varying) of n unknowns each,
// on the diagonal: dense enough that the analysis takes supernodes. Having
// eliminated k - 1 unknowns of a block, in whatever order, leaves
// I + c' v v* with c' = c / (1 + (k - 1) c), so the block's k-th pivot is
// 1 + c / (1 + (k - 1) c) and its last (1 + n c) / (1 + (n - 1) c): with
// c = -(1 - e) / n that is n e / (1 + (n - 1) e), and negative for
// c = -(1 + e) / n, which the pivots before it all survive. The
// constraints, if any, border the blocks: the caller puts their rows.
template <typename T>
ISolver<T, int>* denseBlocks(const std::vector<double>& cs, int n, DenseReference<T>& ref, int constraints = 0)
{
    ISolver<T, int>* pSolver = create<T>(n * int(cs.size()) + constraints, constraints ? indefinite : spd);
    const auto v = [](int k) {
        if constexpr (std::is_same_v<T, double>)
            return k % 2 ? -1.0 : 1.0;
        else
            return std::polar(1.0, 0.7 * k);
    };
    const auto put = [&](int row, int col, T a) { putBoth(pSolver, ref, row, col, a); };
    for (size_t b = 0; b < cs.size(); ++b)
        for (int i = 0; i < n; ++i)
        {
            const int row = int(b) * n + i;
            put(row, row, T(1 + cs[b]));
            for (int j = 0; j < i; ++j)
            {
                const T a = cs[b] * v(i) * conjugate(v(j));
                put(row, row - i + j, a);
                put(row - i + j, row, conjugate(a));
            }
        }
    return pSolver;
}

template <typename T>
const auto& statisticsOf(ISolver<T, int>* pSolver)
{
    return dynamic_cast<priv::CholmodSolver<T>*>(pSolver)->getStatistics();
}

template <typename T>
std::vector<T> knownSolution(int n)
{
    std::vector<T> x(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i)
        x[size_t(i)] = valueOf<T>({0, 0, 1.0 + i, 0.5 - i});
    return x;
}

// Solves b := A x for the known x of the reference's size.
template <typename T>
void expectKnownSolution(ISolver<T, int>* pSolver, const DenseReference<T>& ref, double tolerance)
{
    const std::vector<T> expected = knownSolution<T>(ref.n);
    std::vector<T> x = ref.multiply(expected);
    ASSERT_TRUE(pSolver->solve(x.data(), x.data()));
    for (int i = 0; i < ref.n; ++i)
        EXPECT_NEAR(std::abs(x[size_t(i)] - expected[size_t(i)]), 0.0, tolerance) << "x" << i;
}

int threadsOfThisProcess()
{
    int n = 0;
    for (const auto& entry : std::filesystem::directory_iterator("/proc/self/task"))
        n += entry.is_directory() ? 1 : 0;
    return n;
}

// The smallest pivot is a block's last, against its scale
// |a| + |a - d| = 2 (1 + c) - d; the system's condition is 1 / e. The
// factors are made on the calling thread alone.
template <typename T>
void supernodesSolveAndMeasureTheirPivots()
{
    const int threads = threadsOfThisProcess();
    const int n = 120;
    const double e = 1e-3;
    DenseReference<T> ref(2 * n);
    ISolver<T, int>* pSolver = denseBlocks<T>({1.0, -(1 - e) / n}, n, ref);
    for (int round = 0; round < 2; ++round)
    {
        ASSERT_TRUE(pSolver->factorise());
        const double last = n * e / (1 + (n - 1) * e);
        const double scale = 2 * (1 - (1 - e) / n) - last;
        EXPECT_NEAR(pSolver->smallestPivot(), last / scale, 1e-10 * last / scale);
        expectKnownSolution(pSolver, ref, 1e-9);
    }
    EXPECT_EQ(statisticsOf(pSolver).supernodal, 2u);
    EXPECT_EQ(threadsOfThisProcess(), threads);
    pSolver->release();
}

// A positive definite block beside one with a negative eigenvalue: the
// factors stop at the last pivot of the second, a column of it. Clearly
// negative, the pivot leaves the system to the LU when that is allowed (it
// is regular); at rounding level (c = -1/n: the block is singular), the
// system is refused either way.
template <typename T>
void supernodesFailAsTheSimplicialFactorsDo()
{
    const int n = 128;
    for (const double e : {1e-3, 0.0})
        for (const bool fallback : {false, true})
        {
            SCOPED_TRACE(testing::Message() << "e " << e << ", fallback " << fallback);
            DenseReference<T> ref(2 * n);
            ISolver<T, int>* pSolver = denseBlocks<T>({1.0, -(1 + e) / n}, n, ref);
            pSolver->fallBackToLU(fallback);
            const bool regular = e > 0 && fallback;
            EXPECT_EQ(pSolver->factorise(), regular);
            EXPECT_EQ(statisticsOf(pSolver).fallbacks, regular ? 1u : 0u);
            if (regular)
                expectKnownSolution(pSolver, ref, 1e-9);
            else
            {
                EXPECT_GE(pSolver->singularColumn(), n);
                EXPECT_LT(pSolver->singularColumn(), 2 * n);
            }
            pSolver->release();
        }
}
} // namespace

TEST(SparseCholesky, SupernodesSolveAndMeasureTheirPivots)
{
    supernodesSolveAndMeasureTheirPivots<double>();
    supernodesSolveAndMeasureTheirPivots<Cmplx>();
}

TEST(SparseCholesky, SupernodesFailAsTheSimplicialFactorsDo)
{
    supernodesFailAsTheSimplicialFactorsDo<double>();
    supernodesFailAsTheSimplicialFactorsDo<Cmplx>();
}

namespace
{
// A constraint of the border: rows a and b of the blocks with weights 1
// and w, in its multiplier's column (and, mirrored, row).
template <typename T>
void putConstraint(ISolver<T, int>* pSolver, DenseReference<T>& ref, int column, int a, int b, T w)
{
    for (const auto& [row, value] : {std::pair {a, T(1)}, std::pair {b, w}})
    {
        putBoth(pSolver, ref, row, column, value);
        putBoth(pSolver, ref, column, row, conjugate(value));
    }
}

// One block I - v v* / n of n unknowns, singular along v, bordered by m
// constraints on neighbouring pairs of unknowns, which fix v. The factor
// is dense: with a few constraints the system goes through their Schur
// complement to supernodes, with more (their solves would cost more than
// the factorisation) to the simplicial L D L*; both solve it.
template <typename T>
void denseSystemsGoThroughTheirConstraints()
{
    const int n = 120;
    const std::pair<int, bool> rows[] = {{1, true}, {3, true}, {12, true}, {30, false}};
    for (const auto& [m, throughComplement] : rows)
    {
        SCOPED_TRACE(testing::Message() << m << " constraints");
        DenseReference<T> ref(n + m);
        ISolver<T, int>* pSolver = denseBlocks<T>({-1.0 / n}, n, ref, m);
        for (int c = 0; c < m; ++c)
            putConstraint<T>(pSolver, ref, n + c, 7 * c % n, (7 * c + 1) % n, valueOf<T>({0, 0, 0.5, 0.25 * c}));
        for (int round = 0; round < 2; ++round)
        {
            ASSERT_TRUE(pSolver->factorise());
            EXPECT_GT(pSolver->smallestPivot(), 1e-6);
            expectKnownSolution(pSolver, ref, 1e-9);
        }
        EXPECT_EQ(statisticsOf(pSolver).bordered, throughComplement ? 2u : 0u);
        EXPECT_EQ(statisticsOf(pSolver).fallbacks, 0u);
        pSolver->release();
    }
}

// Through the Schur complement a singular system fails as the simplicial
// factors fail, naming a column of its free part, with or without the LU:
// two constraints alike (S singular: the second multiplier), and two
// singular blocks of which a constraint fixes only the first (K singular:
// a column of the second).
template <typename T>
void singularBorderedSystemsFailThroughTheirConstraints()
{
    const int n = 120;
    for (const bool fallback : {false, true})
    {
        SCOPED_TRACE(testing::Message() << "fallback " << fallback);
        DenseReference<T> twice(n + 2);
        ISolver<T, int>* pSolver = denseBlocks<T>({-1.0 / n}, n, twice, 2);
        putConstraint<T>(pSolver, twice, n, 0, 1, T(0.5));
        putConstraint<T>(pSolver, twice, n + 1, 0, 1, T(0.5));
        pSolver->fallBackToLU(fallback);
        EXPECT_FALSE(pSolver->factorise());
        EXPECT_EQ(statisticsOf(pSolver).fallbacks, fallback ? 1u : 0u);
        if (!fallback)
        {
            EXPECT_EQ(pSolver->singularColumn(), n + 1);
        }
        pSolver->release();

        DenseReference<T> floating(2 * n + 1);
        pSolver = denseBlocks<T>({-1.0 / n, -1.0 / n}, n, floating, 1);
        putConstraint<T>(pSolver, floating, 2 * n, 0, 1, T(0.5));
        pSolver->fallBackToLU(fallback);
        EXPECT_FALSE(pSolver->factorise());
        EXPECT_EQ(statisticsOf(pSolver).fallbacks, fallback ? 1u : 0u);
        if (!fallback)
        {
            EXPECT_GE(pSolver->singularColumn(), n);
            EXPECT_LT(pSolver->singularColumn(), 2 * n);
        }
        pSolver->release();
    }
}
} // namespace

TEST(SparseCholesky, DenseSystemsGoThroughTheirConstraints)
{
    denseSystemsGoThroughTheirConstraints<double>();
    denseSystemsGoThroughTheirConstraints<Cmplx>();
}

TEST(SparseCholesky, SingularBorderedSystemsFailThroughTheirConstraints)
{
    singularBorderedSystemsFailThroughTheirConstraints<double>();
    singularBorderedSystemsFailThroughTheirConstraints<Cmplx>();
}
