// Why the equations of a model text cannot determine its variables one by
// one, told after a count that does not match: the unknowns each equation
// reads, from the tokens of its lines, and what their structure lacks.
#include <compile/RPNDerivParser.h>
#include <compile/StructureMessages.h>
#include <math/EquationStructure.h>

#include <string>

namespace SL_NS
{
namespace
{
using C = sc::Token;

// The line after the expression that begins at it: a block ends after its "end".
std::uint32_t expressionEnd(const sc::TokenizedModel::iterator& it)
{
    int depth = 0;
    for (std::uint32_t i = it._current; i < it._end; ++i)
    {
        const sc::_tl& line = (*it._pLines)[i];
        if (line.nTokens > 0 && (*it._pTokens)[line.firstToken].code == C::Reserved)
        {
            const auto id = static_cast<sc::ReservedID>((*it._pTokens)[line.firstToken].id);
            depth += sc::TokenizedModel::opensBlock(id);
            depth -= id == sc::ReservedID::End;
        }
        if (depth <= 0)
            return i + 1;
    }
    return it._end;
}

bool opensConj([[maybe_unused]] const sc::_TokV& tok)
{
#if SL_COMPLEX
    return tok.code == C::Function && Token::Type(int(Token::firstFunction) + int(tok.id)) == Token::Type::CONJ;
#else
    return false;
#endif
}
} // namespace

void RPNDerivParser::explainEquationCount(std::initializer_list<EquationRows> groups, const sc::Naming* pNaming,
                                          sc::ModelLevel level, bool bySymbol, bool withSurplus)
{
    bool conjugates = false;
#if SL_COMPLEX
    conjugates = bySymbol && _conjVars;
#endif
    const std::uint32_t nUnknowns = bySymbol ? std::uint32_t(_nVars) : pNaming->getNumberOfVars(level);
    math::Incidence incidence(nUnknowns);
    std::vector<std::uint32_t> lines;
    for (const EquationRows& rows : groups)
        for (ModelIterator it = _pModel->getGroupIterator(rows.group, level); it.isValid();)
        {
            incidence.beginEquation();
            lines.push_back(it.getLine().line);
            const std::uint32_t end = expressionEnd(it);
            if (rows.firstOnly)
            {
                // x' = f determines x, a transfer function its output y.
                const sc::_TokV& first = it.getToken(0);
                if (it.getLine().nTokens > 0 && first.code == C::Var && !first.isFromMainModel())
                    incidence.read(first.id);
                it._current = end;
                continue;
            }
            int depth = 0;
            int conjDepth = -1; // of the bracket a conj opens
            for (; it._current < end; ++it)
                for (std::uint32_t k = 0; k < it.getLine().nTokens; ++k)
                {
                    const sc::_TokV& tok = it.getToken(k);
                    if (tok.code == C::LeftParen)
                        ++depth;
                    else if (tok.code == C::RightParen && --depth == conjDepth)
                        conjDepth = -1;
                    else if (opensConj(tok))
                        conjDepth = depth;
                    else if (tok.code == C::Var && !tok.isFromMainModel())
                    {
                        // conj(z) reads the unknown #z, which follows z
                        const int unknown = bySymbol ? variableIndexOf(int(tok.id)) : int(tok.id);
                        incidence.read(std::uint32_t(unknown + (conjugates && conjDepth >= 0)));
                    }
                }
        }
    StructureNames names;
    names.unknown = [&](std::uint32_t u) {
        if (bySymbol)
            return std::string(getVariableName(int(u)).c_str());
        const td::StringExt* pName = pNaming->getVarName(u, level);
        return std::string(pName ? pName->c_str() : "");
    };
    names.equation = [&lines](std::uint32_t e) { return std::to_string(lines[e]); };
    names.oneEquation = "line ";
    names.equations = "lines ";
    names.withSurplus = withSurplus;
    if (conjugates)
        names.conjugateOf = [](std::uint32_t u) { return u % 2 ? int(u) - 1 : -1; };
    for (const StructureMessage& m : describeStructure(math::analyseStructure(incidence), names))
        translateAndAddLog(m.key, 0, 0, sc::ILog::Type::Error, m.first.c_str(),
                           m.second.empty() ? nullptr : m.second.c_str());
}
} // namespace SL_NS
