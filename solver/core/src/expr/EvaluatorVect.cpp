/*
 * Evaluates a list of evaluators together, either through the batched groups setBatched builds or
 * one by one on a CU machine over the workspace. evaluate writes and scales the values,
 * evaluateScale adds the largest magnitude as a norm, evaluateAssignments runs the assignments in
 * list order, and evaluateAndInsertToStats feeds the real parts of a range into a statistic.
 */
#include <expr/CU.h>
#include <expr/Evaluator.h>
#include <expr/EvaluatorVect.h>
#include <expr/Workspace.h>
#include <math/Magnitude.h>
#include <mu/Assert.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <numeric>

namespace SL_NS
{
namespace
{
double realPart(const Value& v)
{
#if SL_COMPLEX
    return v.real();
#else
    return v;
#endif
}
} // namespace

EvaluatorVect::EvaluatorVect(int n) { reserve(std::size_t(std::max(n, 0))); }

void EvaluatorVect::reserve(std::size_t n)
{
    _batches.clear();
    // The same room keeps the list; a new room drops it.
    if (n == _evaluators.capacity())
        return;
    std::vector<Evaluator*>().swap(_evaluators);
    _evaluators.reserve(n);
}

void EvaluatorVect::setBatched(bool on)
{
    _batches.clear();
    if (!on)
        return;
    // Destinations 0 .. n-1, so the value of evaluator i lands at out[i]; for n = 3 they are 0, 1,
    // 2.
    std::vector<std::uint32_t> dests(_evaluators.size());
    std::iota(dests.begin(), dests.end(), 0u);
    _batches.build(_evaluators, dests, false);
}

void EvaluatorVect::evaluate(Value* out, double scale) const
{
    CU cu(_pWorkspace);
    if (_pVarValues)
        cu.setVariableValues(_pVarValues);
    const std::size_t n = _evaluators.size();
    // Groups made before the list grew no longer cover it.
    if (!_batches.empty() && _batches.size() == n)
        _batches.evaluate(cu, out);
    else
        for (std::size_t i = 0; i < n; ++i)
            out[i] = _evaluators[i] ? _evaluators[i]->evaluate(cu) : Value(0);
    if (scale != 1.0)
        for (std::size_t i = 0; i < n; ++i)
            out[i] *= scale;
}

void EvaluatorVect::evaluateScale(Value* out, double scale, double& norm) const
{
    evaluate(out, scale);
    // A NaN residual makes the norm NaN, so it never passes as converged.
    // No branch in the loop, so that it vectorises.
    norm = 0;
    bool nan = false;
    for (std::size_t i = 0; i < _evaluators.size(); ++i)
    {
        const double m = math::magnitude(out[i]);
        nan |= std::isnan(m);
        norm = std::max(norm, m);
    }
    if (nan)
        norm = std::numeric_limits<double>::quiet_NaN();
}

bool EvaluatorVect::evaluateAssignments(Workspace* pWorkspace)
{
    // The first call adopts the workspace; later calls must pass the same one.
    if (!_pWorkspace)
        _pWorkspace = pWorkspace;
    MU_ASSERT_MSG(_pWorkspace == pWorkspace, "_pWorkspace == pWorkspace");
    CU cu(pWorkspace);
    // Lets assignments that target the parent model reach it.
    cu.setParentSolver(pWorkspace->_parentSolver);
    for (Evaluator* e : _evaluators)
        if (!e || !e->evaluateAssignment(cu))
            return false;
    return true;
}

void EvaluatorVect::evaluateAndInsertToStats(CU& cu, math::Stats<double>& stats, std::size_t first, std::size_t n) const
{
    MU_ASSERT_MSG(first + n <= _evaluators.size(), "first + n <= size");
    for (std::size_t i = first; i < first + n; ++i)
        if (_evaluators[i])
            stats.insert(realPart(_evaluators[i]->evaluate(cu)));
}
} // namespace SL_NS
