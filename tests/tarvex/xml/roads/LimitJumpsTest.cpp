// A state that a limit group of a DAE model sets jumps there: the step ends
// with that value and the next starts from it, whether the branch signals
// or not. A signal solves the step again; that pass solved the state back
// from its previous value, so a dose (A1 += D) given with a signal was lost
// without a word (A1 ended near 0). Each model is read on both roads and
// stepped against an independent trapezoid.
#include <LoaderSupport.h>
#include <TwoRoads.h>
#include <XmlFromModelText.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <string>
#include <vector>

namespace test
{
namespace
{
using States = std::vector<std::array<double, 2>>;

// The two states after each of n steps, on one road.
States stepped(sc::ISolver<double>* pSolver, unsigned n, const char* first, const char* second)
{
    States out;
    if (!pSolver->reset(0))
        return out;
    for (unsigned k = 0; k < n; ++k)
    {
        if (pSolver->step(1) != sc::Solution::OK)
            return out;
        std::array<double, 2> x {};
        pSolver->getVariableValue(first, x[0]);
        pSolver->getVariableValue(second, x[1]);
        out.push_back(x);
    }
    return out;
}

States byText(const std::string& text, double dT, unsigned n, const char* first, const char* second)
{
    Load load;
    sc::ISolver<double>* pSolver = sc::createDblDAESolver(&load.log, 100);
    load.fromString(text);
    States out;
    if (load.ok && pSolver->init(&load.naming, load.model.get(), true) && pSolver->setIntegrationStepSize(dT))
        out = stepped(pSolver, n, first, second);
    pSolver->release();
    return out;
}

States byXmlForm(const std::string& text, unsigned n, const char* first, const char* second)
{
    const XmlFromText form = xmlFromModelText(text);
    EXPECT_NE(form.xml, "") << form.reason;
    sc::ISolver<double>* pSolver = sc::createDblDAESolver(nullptr, 100);
    States out;
    if (pSolver->init(td::String(form.xml.c_str()), sc::SourceType::Memory))
        out = stepped(pSolver, n, first, second);
    pSolver->release();
    return out;
}

void expectTrajectory(const std::string& text, double dT, const States& expected, const char* first, const char* second)
{
    const unsigned n = unsigned(expected.size());
    const auto near = [](const std::array<double, 2>& a, const std::array<double, 2>& b) {
        return std::abs(a[0] - b[0]) <= 1e-9 * (1 + std::abs(b[0])) &&
               std::abs(a[1] - b[1]) <= 1e-9 * (1 + std::abs(b[1]));
    };
    for (const States& got : {byText(text, dT, n, first, second), byXmlForm(text, n, first, second)})
    {
        ASSERT_EQ(got.size(), expected.size());
        // The first step that differs.
        const auto k = unsigned(std::mismatch(got.begin(), got.end(), expected.begin(), near).first - got.begin());
        EXPECT_EQ(k, n) << "step " << k + 1 << ": " << got[k][0] << ", " << got[k][1] << " where the trapezoid gives "
                        << expected[k][0] << ", " << expected[k][1];
    }
}

// Two compartments, a dose D into the first every tau hours from t = 4:
// A1' = -(k10 + k12) A1 + k21 A2, A2' = k12 A1 - k21 A2.
std::string doseModel(const std::string& branch)
{
    return "Header:\n  dTime = 0.5\nend\nModel [type = DAE]\nVars\n  A1 = 100\n  A2 = 0\nParams\n  k10 = 0.2\n"
           "  k12 = 0.3\n  k21 = 0.1\n  D = 100\n  tau = 4\n  next = 4\nODEs\n"
           "  A1' = -(k10 + k12)*A1 + k21*A2\n  A2' = k12*A1 - k21*A2\nLimits\n  group\n    " +
           branch + "\n      A1 += D\n      next += tau\n    end\n  end\nend\n";
}

// The trapezoid of x' = M x, solved by hand: (I - h/2 M) x1 = (I + h/2 M) x0,
// the dose added to A1 at the end of each step that reaches a dose time.
States doseTrajectory(unsigned n)
{
    const double h = 0.5, k10 = 0.2, k12 = 0.3, k21 = 0.1, m[2][2] = {{-(k10 + k12), k21}, {k12, -k21}};
    const double a = 1 - h / 2 * m[0][0], b = -h / 2 * m[0][1], c = -h / 2 * m[1][0], d = 1 - h / 2 * m[1][1];
    double x0 = 100, x1 = 0, next = 4;
    States out;
    for (unsigned k = 1; k <= n; ++k)
    {
        const double r0 = x0 + h / 2 * (m[0][0] * x0 + m[0][1] * x1);
        const double r1 = x1 + h / 2 * (m[1][0] * x0 + m[1][1] * x1);
        x0 = (d * r0 - b * r1) / (a * d - b * c);
        x1 = (a * r1 - c * r0) / (a * d - b * c);
        if (k * h > next - h / 2)
        {
            x0 += 100;
            next += 4;
        }
        out.push_back({x0, x1});
    }
    return out;
}

TEST(LimitJumps, ADoseGivenWithOrWithoutASignalIsKept)
{
    const States expected = doseTrajectory(40);
    for (const char* branch : {"if t > next - dT/2", "if t > next - dT/2 [signal = Default]",
                               "if t > next - dT/2 [signal = TooHigh]", "if t > next - dT/2 [signal = MedLow]"})
    {
        SCOPED_TRACE(branch);
        expectTrajectory(doseModel(branch), 0.5, expected, "A1", "A2");
    }
}

// A state set to a value (held at a bound, or emptied) ends the step there;
// with a signal the step was solved again and the bound lost in every pass,
// until the passes ran out.
TEST(LimitJumps, AStateSetToAValueEndsTheStepThere)
{
    struct Case
    {
        const char* groups;
        double at10, heldAt10; // x and held after ten steps
    };
    // x' = 1 from 0 in steps of 0.1 passes 0.45 in the fifth step: held
    // there from it on, which held (a state that stays where a group sets
    // it, held' = 0) counts: six steps of ten.
    const Case cases[] = {
        {"if x > 0.45 [signal = TooHigh]\n      x = 0.45\n      held += 1", 0.45, 6},
        {"if x > 0.45\n      x = 0.45\n      held += 1", 0.45, 6},
        // Emptied at t = 0.8, the first step past 0.75: two steps follow.
        {"if t > 0.75 && held == 0 [signal = MedHigh]\n      x = 0\n      held = 1", 0.2, 1},
        {"if t > 0.75 && held == 0\n      x = 0\n      held = 1", 0.2, 1},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.groups);
        const std::string text = "Header:\n  dTime = 0.1\nend\nModel [type = DAE]\nVars\n  x = 0\n  held = 0\n"
                                 "ODEs\n  x' = 1\n  held' = 0\nLimits\n  group\n    " +
                                 std::string(c.groups) + "\n    end\n  end\nend\n";
        for (const States& got : {byText(text, 0.1, 10, "x", "held"), byXmlForm(text, 10, "x", "held")})
        {
            ASSERT_EQ(got.size(), 10u);
            EXPECT_NEAR(got.back()[0], c.at10, 1e-12);
            EXPECT_EQ(got.back()[1], c.heldAt10);
        }
    }
}
} // namespace
} // namespace test
