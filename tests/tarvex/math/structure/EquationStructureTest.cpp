// The structure of a system of equations: which unknowns no equation
// determines and which equations add none, checked on systems small enough
// to know by hand, against a brute-force matching on random ones, and on a
// system whose one augmenting path runs through 100,000 equations.
#include <math/EquationStructure.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <vector>

namespace test
{
namespace
{
using Reads = std::vector<std::vector<std::uint32_t>>;
using Indices = std::vector<std::uint32_t>;

math::Incidence incidenceOf(std::uint32_t nUnknowns, const Reads& equations)
{
    math::Incidence incidence(nUnknowns);
    for (const auto& reads : equations)
    {
        incidence.beginEquation();
        for (std::uint32_t u : reads)
            incidence.read(u);
    }
    return incidence;
}

struct Known
{
    const char* what;
    std::uint32_t nUnknowns;
    Reads equations;
    Indices unread, empty, shortUnknowns, shortEquations, surplusEquations, surplusUnknowns;
};

TEST(EquationStructure, SmallSystemsGiveTheirPartsByHand)
{
    const Known systems[] = {
        {"x + y = 1, x - y = 0", 2, {{0, 1}, {0, 1}}, {}, {}, {}, {}, {}, {}},
        {"a read twice counts once", 1, {{0, 0, 0}}, {}, {}, {}, {}, {}, {}},
        {"y and z in no equation", 3, {{0, 1}, {0, 1}}, {2}, {}, {}, {}, {}, {}},
        {"one equation for x and y", 2, {{0, 1}}, {}, {}, {0, 1}, {0}, {}, {}},
        {"x = 1, y = 2, x + y = 3", 2, {{0}, {1}, {0, 1}}, {}, {}, {}, {}, {0, 1, 2}, {0, 1}},
        {"an equation of parameters", 1, {{0}, {}}, {}, {1}, {}, {}, {}, {}},
        // x = 1 twice: y and z unread, both equations for x alone
        {"two equations for x", 3, {{0}, {0}}, {1, 2}, {}, {}, {}, {0, 1}, {0}},
        // a chain x - y, y - z with z free: the first part is square
        {"a square part beside a short one", 4, {{0}, {1, 2}, {2, 3}}, {}, {}, {1, 2, 3}, {1, 2}, {}, {}},
    };
    for (const Known& k : systems)
    {
        SCOPED_TRACE(k.what);
        const math::StructureReport r = math::analyseStructure(incidenceOf(k.nUnknowns, k.equations));
        EXPECT_EQ(r.unread, k.unread);
        EXPECT_EQ(r.empty, k.empty);
        EXPECT_EQ(r.shortUnknowns, k.shortUnknowns);
        EXPECT_EQ(r.shortEquations, k.shortEquations);
        EXPECT_EQ(r.surplusEquations, k.surplusEquations);
        EXPECT_EQ(r.surplusUnknowns, k.surplusUnknowns);
    }
}

// The size of a maximum matching by trying every way to give the equations
// distinct unknowns, one equation after the other.
std::uint32_t bruteForceMatching(const Reads& equations, std::size_t e, std::uint32_t used)
{
    if (e == equations.size())
        return 0;
    std::uint32_t best = bruteForceMatching(equations, e + 1, used);
    for (std::uint32_t u : equations[e])
        if (!(used & (1u << u)))
            best = std::max(best, 1 + bruteForceMatching(equations, e + 1, used | (1u << u)));
    return best;
}

bool contains(const Indices& set, std::uint32_t i) { return std::binary_search(set.begin(), set.end(), i); }

// What a report must hold whatever the system: the unknowns that no
// matching reaches are as many as a maximum matching leaves, the equations
// likewise, and each part is closed: an equation that reads an unknown of
// the short part belongs to it, an unknown that an equation of the surplus
// part reads belongs to that.
TEST(EquationStructure, RandomSystemsAgreeWithABruteForceMatching)
{
    std::mt19937 random(63);
    for (int trial = 0; trial < 2000; ++trial)
    {
        const std::uint32_t nUnknowns = 1 + random() % 7, nEquations = 1 + random() % 7;
        Reads equations(nEquations);
        for (auto& reads : equations)
            for (std::uint32_t u = 0; u < nUnknowns; ++u)
                if (random() % 3 == 0)
                    reads.push_back(u);
        const math::StructureReport r = math::analyseStructure(incidenceOf(nUnknowns, equations));
        const std::uint32_t matched = bruteForceMatching(equations, 0, 0);
        SCOPED_TRACE(trial);
        EXPECT_EQ(r.unread.size() + r.shortUnknowns.size() - r.shortEquations.size(), nUnknowns - matched);
        EXPECT_EQ(r.empty.size() + r.surplusEquations.size() - r.surplusUnknowns.size(), nEquations - matched);
        EXPECT_EQ(r.isSquare(), matched == nUnknowns && matched == nEquations);
        for (std::uint32_t e = 0; e < nEquations; ++e)
            for (std::uint32_t u : equations[e])
            {
                EXPECT_TRUE(!contains(r.shortUnknowns, u) || contains(r.shortEquations, e));
                EXPECT_TRUE(!contains(r.surplusEquations, e) || contains(r.surplusUnknowns, u));
            }
    }
}

// Equation i reads unknowns i + 1 and i, the last equation its own alone:
// the greedy start gives each equation the next unknown, and the last one's
// only augmenting path runs back through every other equation. It is found
// without recursion, so no stack limits the size of a system.
TEST(EquationStructure, AnAugmentingPathThroughEveryEquationIsFound)
{
    constexpr std::uint32_t n = 100000;
    Reads equations(n);
    for (std::uint32_t i = 0; i + 1 < n; ++i)
        equations[i] = {i + 1, i};
    equations[n - 1] = {n - 1};
    EXPECT_TRUE(math::analyseStructure(incidenceOf(n, equations)).isSquare());
    // Without the last equation every unknown lies in the short part.
    equations.pop_back();
    const math::StructureReport r = math::analyseStructure(incidenceOf(n, equations));
    EXPECT_EQ(r.shortUnknowns.size(), n);
    EXPECT_EQ(r.shortEquations.size(), n - 1);
}
} // namespace
} // namespace test
