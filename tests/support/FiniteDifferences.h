#pragma once
// Every Jacobian entry of a compiled model, and every place its Jacobian
// leaves empty, against a central difference of its residual at a random
// point near the start values: a derivative that is wrong in one corner
// shows as an entry its residual contradicts. Shared by the differential
// test and the model fuzz target.
//
// What a difference cannot judge is left out: an entry whose one-sided
// differences disagree or whose differences of two step sizes do (a limit
// reaching its bound, an if that changes its branch, a cut crossed between
// the points, digits lost to rounding), a row that does not come out the
// same twice (random draws), a value that is not finite and, in the complex
// build, a row that reads a limit (it clamps the real part, and its
// derivative is its expression's by design).
#include <BatchedVsPerToken.h>
#include <solvers/DAESolver.h>
#include <solvers/WLSSolver.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <limits>
#include <map>
#include <random>
#include <utility>
#include <vector>

namespace test
{
// A namespace of each build's own: a program that holds both builds holds
// both checks.
inline namespace SL_NS
{
using Value = ::SL_NS::Value;
using Solver = ::SL_NS::Solver;

struct Contradiction
{
    int row;
    int col;
    Value entry;      // the Jacobian's; 0 where it has none
    Value difference; // the residual's
};

struct DifferenceCheck
{
    std::vector<Contradiction> contradictions;
    unsigned checked = 0; // entries and empty places judged
};

namespace fd
{
inline bool finite(const Value& v) { return std::isfinite(std::abs(v)); }

// One group of rows (the residuals f(x) or the constraints c(x)) and its
// Jacobian, judged at the solver's present point.
class Rows
{
public:
    Rows(Solver& s, const ::SL_NS::EvaluatorVect& residuals, const ::SL_NS::EvaluatorSparseMatrix& jacobian)
        : _s(s)
        , _residuals(residuals)
        , _jacobian(jacobian)
    {
    }

    void check(const std::vector<int>& columns, DifferenceCheck& out)
    {
        _f0 = at();
        markUnjudged();
        RecordedMatrix<Value> j;
        _jacobian.evaluateAndInsertToMatrix(&j);
        _entries.clear();
        for (const auto& e : j.entries)
            _entries[{e.row, e.col}] += e.value;
        for (const int c : columns)
            checkColumn(c, out);
    }

private:
    std::vector<Value> at() const
    {
        _s.evaluateLimits(false);
        _s.evaluateShared();
        std::vector<Value> f(_residuals.size());
        _residuals.evaluate(f.data(), 1.0);
        return f;
    }

    // Rows that random draws change, and in the complex build rows that
    // read a limit: moving every limit's value changes them.
    void markUnjudged()
    {
        const std::vector<Value> again = at();
        _unjudged.assign(_f0.size(), false);
        for (std::size_t r = 0; r < _f0.size(); ++r)
            _unjudged[r] = !agree(_f0[r], again[r]) || !finite(_f0[r]);
#if SL_COMPLEX
        ::SL_NS::FnLimits& limits = _s._fnLimits;
        for (unsigned k = 1; k <= limits.size(); ++k)
            limits[k].value += 1 + std::fabs(limits[k].value);
        _s.evaluateShared();
        std::vector<Value> moved(_residuals.size());
        _residuals.evaluate(moved.data(), 1.0);
        for (std::size_t r = 0; r < _f0.size(); ++r)
            _unjudged[r] = _unjudged[r] || !agree(_f0[r], moved[r]);
        at();
#endif
    }

    // The residuals with variable c moved by delta.
    std::vector<Value> movedBy(int c, const Value& delta) const
    {
        const Value kept = _s._x[c];
        _s._x[c] = kept + delta;
        std::vector<Value> f = at();
        _s._x[c] = kept;
        return f;
    }

    struct Along
    {
        std::vector<Value> slope;   // extrapolated from two central differences
        std::vector<double> spread; // how far the differences that make it disagree
        std::vector<double> noise;  // the rounding of the residuals divided by the step
    };

    // The differences at step h: one-sided and central ones, the central
    // ones of h and 2h extrapolated.
    Along along(int c, const Value& direction, double h) const
    {
        const Value step = h * direction;
        const std::vector<Value> p1 = movedBy(c, step), m1 = movedBy(c, -step), p2 = movedBy(c, 2.0 * step),
                                 m2 = movedBy(c, -2.0 * step);
        Along a;
        for (std::size_t r = 0; r < _f0.size(); ++r)
        {
            const Value d1 = (p1[r] - m1[r]) / (2.0 * step), d2 = (p2[r] - m2[r]) / (4.0 * step);
            const Value right = (p1[r] - _f0[r]) / step, left = (_f0[r] - m1[r]) / step;
            a.slope.push_back((4.0 * d1 - d2) / 3.0);
            a.spread.push_back(std::max(std::abs(d1 - d2), std::abs(right - left)));
            const double size = std::max({std::abs(_f0[r]), std::abs(p2[r]), std::abs(m2[r]), 1.0});
            const bool finiteAll = finite(p1[r]) && finite(m1[r]) && finite(p2[r]) && finite(m2[r]);
            // NaN where a value is not finite: no test passes then.
            a.noise.push_back(finiteAll ? 1e3 * std::numeric_limits<double>::epsilon() * size / h
                                        : std::numeric_limits<double>::quiet_NaN());
        }
        return a;
    }

    // At two steps a hundred times apart: a residual that changes faster
    // than the larger step resolves makes them disagree.
    Along along(int c, const Value& direction) const
    {
        const double h = 1e-5 * std::max(1.0, std::abs(_s._x[c]));
        Along coarse = along(c, direction, h);
        const Along fine = along(c, direction, h / 100);
        for (std::size_t r = 0; r < _f0.size(); ++r)
        {
            coarse.spread[r] = std::max({coarse.spread[r], fine.spread[r], std::abs(coarse.slope[r] - fine.slope[r])});
            coarse.noise[r] = fine.noise[r];
        }
        return coarse;
    }

    Value entry(int row, int col) const
    {
        const auto it = _entries.find({row, col});
        return it == _entries.end() ? Value(0) : it->second;
    }

    void judge(int row, int col, const Value& difference, double spread, double noise, DifferenceCheck& out) const
    {
        const Value j = entry(row, col);
        const double size = std::abs(j) + std::abs(difference);
        if (!finite(j) || !finite(difference) || !(spread <= 1e-2 * size + noise))
            return;
        ++out.checked;
        if (std::abs(j - difference) > 1e-4 * size + 10 * spread + noise)
            out.contradictions.push_back({row, col, j, difference});
    }

    // With conjugate variables slot c + 1 holds conj(x_c), which no program
    // reads: a move of x_c along 1 and along i gives d/dx_c + d/d conj(x_c)
    // and d/dx_c - d/d conj(x_c), the Wirtinger derivatives of the columns
    // c and c + 1. Otherwise each direction gives the derivative itself.
    void checkColumn(int c, DifferenceCheck& out) const
    {
        // Past this size the steps lose the digits a difference needs.
        if (!(std::abs(_s._x[c]) <= 1e6))
            return;
        const Along real = along(c, Value(1));
#if SL_COMPLEX
        const Along imaginary = along(c, Value(0, 1));
#endif
        for (std::size_t r = 0; r < _f0.size(); ++r)
        {
            if (_unjudged[r])
                continue;
            const int row = int(r);
#if SL_COMPLEX
            const double spread = std::max(real.spread[r], imaginary.spread[r]);
            const double noise = std::max(real.noise[r], imaginary.noise[r]);
            if (_s._conjVars)
            {
                judge(row, c, (real.slope[r] + imaginary.slope[r]) / 2.0, spread, noise, out);
                judge(row, c + 1, (real.slope[r] - imaginary.slope[r]) / 2.0, spread, noise, out);
                continue;
            }
            judge(row, c, imaginary.slope[r], imaginary.spread[r], imaginary.noise[r], out);
#endif
            judge(row, c, real.slope[r], real.spread[r], real.noise[r], out);
        }
    }

    Solver& _s;
    const ::SL_NS::EvaluatorVect& _residuals;
    const ::SL_NS::EvaluatorSparseMatrix& _jacobian;
    std::vector<Value> _f0;
    std::vector<bool> _unjudged;
    std::map<std::pair<int, int>, Value> _entries;
};

// Each variable moved from its start value by up to 5 % of 1 + its size,
// each part of a complex one; a conjugate slot follows its variable.
inline void moveNearStart(Solver& s, std::mt19937& rng)
{
    std::uniform_real_distribution<double> u(-1, 1);
    auto near = [&](double a) { return a + 0.05 * (1 + std::fabs(a)) * u(rng); };
    const int stride = s._conjVars ? 2 : 1;
    for (int i = 0; i < s._nVars; i += stride)
    {
#if SL_COMPLEX
        s._x[i] = Value(near(s._x[i].real()), near(s._x[i].imag()));
        if (s._conjVars)
            s._x[i + 1] = std::conj(s._x[i]);
#else
        s._x[i] = near(s._x[i]);
#endif
    }
}
} // namespace fd

// The Jacobians of a solver of equations (the residuals', and a measurement
// model's constraints') against differences of their rows at a point near
// the start values chosen by seed; the variables are left as they were. At
// most 200 columns are judged, fewer in a model of many rows, chosen at
// random in a larger model.
inline DifferenceCheck checkJacobianByDifferences(Solver& s, unsigned seed)
{
    DifferenceCheck out;
    auto* pNR = dynamic_cast<::SL_NS::NRSolver*>(&s);
    if (!pNR)
        return out;
    std::mt19937 rng(seed);
    const std::vector<Value> start(s._x, s._x + s._nVars);
    fd::moveNearStart(s, rng);
    // A time step of 0 (none set yet) would hide the differential equations.
    Value* pStep = s._indexOfDeltaTParam >= 0 ? &s._pParams[s._indexOfDeltaTParam] : nullptr;
    const Value step = pStep ? *pStep : Value(0);
    if (pStep && step == Value(0))
        *pStep = 0.1;
    auto* pDAE = dynamic_cast<::SL_NS::DAESolver*>(&s);
    if (pDAE)
        pDAE->evaluateStepConstants();
    std::vector<int> columns;
    for (int c = 0; c < s._nVars; c += s._conjVars ? 2 : 1)
        columns.push_back(c);
    const std::size_t most = std::clamp<std::size_t>(200000 / std::max<std::size_t>(s._fx.size(), 1), 1, 200);
    if (columns.size() > most)
    {
        std::shuffle(columns.begin(), columns.end(), rng);
        columns.resize(most);
    }
    fd::Rows(s, s._fx, pNR->getJacobian()).check(columns, out);
    if (auto* pWLS = dynamic_cast<::SL_NS::WLSSolver*>(&s); pWLS && pWLS->getConstraints().size())
        fd::Rows(s, pWLS->getConstraints(), pWLS->getConstraintJacobian()).check(columns, out);
    std::copy(start.begin(), start.end(), s._x);
    if (pStep)
        *pStep = step;
    if (pDAE)
        pDAE->evaluateStepConstants();
    s.evaluateLimits(false);
    s.evaluateShared();
    return out;
}
} // namespace SL_NS
} // namespace test
