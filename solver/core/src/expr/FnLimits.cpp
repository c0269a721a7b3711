/*
 * Limits clamp the value of an expression's evaluator between a lower and an upper bound, each
 * either a constant or a parameter read at every evaluation. FnLimits numbers its limits from 1,
 * and index turns a number into a vector position. evaluate stores the clamped value, refreshes
 * the derivative values only while the value lies strictly inside the bounds, and reports the move
 * between the zone of the previous value and the zone of the new one. getValue returns the value
 * at position 0 and derivative k-1 at position k.
 */
#include <expr/CU.h>
#include <expr/Evaluator.h>
#include <expr/FnLimits.h>
#include <mu/Assert.h>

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

enum class Zone
{
    Low,
    In,
    High
};

// A value equal to a bound falls in the outer zone. With bounds 0 and 1: 0 is Low, 0.5 is In and 1
// is High.
Zone zoneOf(double v, double lower, double upper)
{
    if (v <= lower)
        return Zone::Low;
    return v >= upper ? Zone::High : Zone::In;
}

// The table is indexed by the enum's order, Low, In, High, so the Zone enum must keep that order.
FnLimit::Dynamic dynamicOf(Zone from, Zone to)
{
    using D = FnLimit::Dynamic;
    // Rows: from Low, In, High; columns: to Low, In, High.
    static constexpr D table[3][3] = {
        {D::LowLow, D::LowIn, D::LowHigh}, {D::InLow, D::InIn, D::InHigh}, {D::HighLow, D::HighIn, D::HighHigh}};
    return table[int(from)][int(to)];
}
} // namespace

FnLimit::Dynamic FnLimit::evaluate(CU& cu)
{
    MU_ASSERT_MSG(_pFnEvaluator, "_pFnEvaluator");
    double v = realPart(_pFnEvaluator->evaluate(cu));
    auto boundValue = [&cu](int index, bool fromParent) {
        return realPart((fromParent ? cu.getParentValues() : cu.getParamValues())[index]);
    };
    if (lowerParam >= 0)
        lower = boundValue(lowerParam, lowerFromParent);
    if (upperParam >= 0)
        upper = boundValue(upperParam, upperFromParent);
    const double old = value;
    if (v <= lower)
        v = lower;
    else if (v >= upper)
        v = upper;
    value = v;
    const Zone now = zoneOf(v, lower, upper);
    if (now == Zone::In)
        for (Derivative& d : _derivEvaluators)
            d.value = d.pEvaluator->evaluate(cu);
    return dynamicOf(zoneOf(old, lower, upper), now);
}

// Outside the open interval the derivative is zero, since the clamped value does not move there.
// pos counts from 0.
Value FnLimit::getDerivValue(unsigned pos) const
{
    if (value <= lower || value >= upper)
        return Value(0);
    MU_ASSERT_MSG(pos < _derivEvaluators.size(), "derivEvaluator < _derivEvaluators.size()");
    return _derivEvaluators[pos].value;
}

std::size_t FnLimits::index(unsigned limitNo) const
{
    MU_ASSERT_MSG(limitNo > 0, "iLimit > 0");
    MU_ASSERT_MSG(limitNo <= _limits.size(), "pos < sz");
    return limitNo - 1;
}

// A parent-model symbol keeps its index. An own-model symbol is shifted past the variables: with
// nVars 5, index 7 becomes parameter 2. The returned number is the new size, that is, the new
// limit's 1-based number.
unsigned FnLimits::appendFnLimit(Evaluator* pEvaluator, const Token& lowerBound, const Token& upperBound, int nVars)
{
    FnLimit& limit = _limits.emplace_back();
    limit._pFnEvaluator = pEvaluator;
    auto setBound = [nVars](const Token& bound, double& value, int& param, bool& fromParent) {
        if (bound.type != Token::Type::SYMBOL)
        {
            value = realPart(bound.value);
            return;
        }
        fromParent = bound.symbolOrigin == sc::SymbolOrigin::ParentModel;
        if (fromParent)
        {
            param = bound.index;
            return;
        }
        MU_ASSERT_MSG(bound.index >= nVars, "pMin->pToken->index >= nVars");
        param = bound.index - nVars;
    };
    setBound(lowerBound, limit.lower, limit.lowerParam, limit.lowerFromParent);
    setBound(upperBound, limit.upper, limit.upperParam, limit.upperFromParent);
    return unsigned(_limits.size());
}

// The copy is taken by value before push_back, since growing the vector could otherwise move the
// source.
unsigned FnLimits::appendCopy(unsigned limitNo, Evaluator* pEvaluator)
{
    // The bounds and their parameters; a value and derivatives of its own.
    FnLimit copy = (*this)[limitNo];
    copy.value = 0;
    copy._pFnEvaluator = pEvaluator;
    copy._derivEvaluators.clear();
    _limits.push_back(std::move(copy));
    return unsigned(_limits.size());
}

// Any earlier derivatives of the limit are dropped before n slots are reserved.
void FnLimits::reserveDerivs(unsigned limitNo, unsigned n)
{
    std::vector<FnLimit::Derivative>& derivs = (*this)[limitNo]._derivEvaluators;
    derivs.clear();
    derivs.reserve(n);
}

void FnLimits::addDerivative(unsigned limitNo, Evaluator* pDeriv, int var)
{
    (*this)[limitNo]._derivEvaluators.push_back({pDeriv, Value(0), var});
}

// Position 0 is the clamped value itself; position k is derivative k-1.
void FnLimits::getValue(Value& out, unsigned fnLimitID, unsigned pos) const
{
    MU_ASSERT_MSG(fnLimitID > 0, "fnLimitID > 0");
    const FnLimit& limit = (*this)[fnLimitID];
    out = pos == 0 ? Value(limit.value) : limit.getDerivValue(pos - 1);
}
} // namespace SL_NS
