// The direction the rows of a matrix fix the least, by QR: a null
// direction when a column depends on the others, else the smallest
// singular vector, each with its residual.
#include <gtest/gtest.h>
#include <sparse/WeakestDirection.h>

#include <cmath>
#include <complex>
#include <vector>

using namespace sparse;

namespace
{
struct Entry
{
    int row;
    int col;
    double value;
};

struct Found
{
    std::vector<double> x;
    double residual;
};

Found weakest(int m, int n, const std::vector<Entry>& entries)
{
    std::vector<int> rows, cols;
    std::vector<double> values;
    for (const Entry& e : entries)
    {
        rows.push_back(e.row);
        cols.push_back(e.col);
        values.push_back(e.value);
    }
    Found found {std::vector<double>(static_cast<std::size_t>(n)), -1};
    const auto residual =
        weakestDirection(m, n, rows.data(), cols.data(), values.data(), values.size(), found.x.data());
    if (residual)
        found.residual = *residual;
    return found;
}
} // namespace

// Rows (1, 2, 0), (0, 0, 3), (2, 4, 0): the third column is fixed, the
// first two only as x0 + 2 x1, so (2, -1, 0) / sqrt 5 is free. Columns
// (0.1, 0.2, 0.7) and (0.3, 0.6, 2.1) beside (0, 0, 1) in the rows: three
// times the first is the second only to rounding, so R's diagonal keeps an
// entry of that size, and (3, -1, 0) / sqrt 10 is free.
TEST(WeakestDirection, ADependentColumnGivesTheNullDirection)
{
    struct Case
    {
        int m;
        std::vector<Entry> entries;
        double x0, x1; // the null direction, (x0, x1, 0) unnormalised
    };
    const Case cases[] = {
        {3, {{0, 0, 1}, {0, 1, 2}, {1, 2, 3}, {2, 0, 2}, {2, 1, 4}}, 2, -1},
        {4, {{0, 0, 0.1}, {0, 1, 0.3}, {1, 0, 0.2}, {1, 1, 0.6}, {2, 0, 0.7}, {2, 1, 2.1}, {3, 2, 1}}, 3, -1},
    };
    for (const Case& c : cases)
    {
        const Found f = weakest(c.m, 3, c.entries);
        ASSERT_GE(f.residual, 0);
        EXPECT_LT(f.residual, 1e-15);
        const double sign = f.x[0] > 0 ? 1 : -1;
        const double norm = std::hypot(c.x0, c.x1);
        EXPECT_NEAR(sign * f.x[0], c.x0 / norm, 1e-14);
        EXPECT_NEAR(sign * f.x[1], c.x1 / norm, 1e-14);
        EXPECT_NEAR(f.x[2], 0, 1e-14);
    }
}

// Rows (1, 1) and (1, 1 + d): regular, with singular values whose product
// is d and whose squares sum to 4 + 2 d + d^2, so the smallest is d over
// the largest, about d / 2, in about the direction (1, -1) / sqrt 2. QR
// holds it to the rounding of the rows, where their normal equations
// (d^2 / 4 = 2.5e-19 against 4) could not. (d is the one 1 + 1e-9 holds.)
TEST(WeakestDirection, ARegularMatrixGivesItsSmallestSingularDirection)
{
    const double onePlusD = 1 + 1e-9;
    const double d = onePlusD - 1;
    const Found f = weakest(2, 2, {{0, 0, 1}, {0, 1, 1}, {1, 0, 1}, {1, 1, onePlusD}});
    const double sum = 4 + 2 * d + d * d;
    const double smallest = d / std::sqrt((sum + std::sqrt(sum * sum - 4 * d * d)) / 2);
    EXPECT_NEAR(f.residual, smallest, 1e-6 * smallest);
    EXPECT_NEAR(std::abs(f.x[0] + f.x[1]), 0, 1e-8);
    EXPECT_NEAR(std::abs(f.x[0]), 1 / std::sqrt(2.0), 1e-8);
}

TEST(WeakestDirection, NoColumnsNoDirection)
{
    double x = 0;
    const int row = 0, col = 0;
    const double value = 1;
    EXPECT_FALSE(weakestDirection(1, 0, &row, &col, &value, 0, &x));
    const std::complex<double> cvalue(0, 1);
    std::complex<double> cx;
    const auto residual = weakestDirection(1, 1, &row, &col, &cvalue, 1, &cx);
    ASSERT_TRUE(residual);
    EXPECT_NEAR(*residual, 1, 1e-15);
    EXPECT_NEAR(std::abs(cx), 1, 1e-15);
}
