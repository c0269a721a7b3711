/*
 * Implements the solver hub's error and log helpers. Error entries take the current model line and
 * section as their head, and log keys go to the logger only when one is set. buildColumn finds a
 * lexed token's source column by its position in the token list, and falls back to the
 * expression's first column. Symbol names come from this model's workspace or its parent's, with
 * "-" for any index outside the variables and parameters.
 */
#include <expr/SolverData.h>
#include <expr/Workspace.h>

namespace SL_NS
{
void SolverData::appendError(const char* text)
{
    pErrorStr->writeIntro(lineNo, location);
    pErrorStr->append(text);
}

const char* SolverData::itemName() const
{
    switch (location)
    {
    case SolutionLocation::RndGens: return "RndGen";
    case SolutionLocation::Vars: return "Var";
    case SolutionLocation::Params: return "Par";
    default: return "Eq";
    }
}

void SolverData::setEqErrorNo(unsigned int number, SolutionLocation headLocation)
{
    // Current stands for the section being compiled, so the head names that section.
    if (headLocation == SolutionLocation::Current)
        headLocation = location;
    // With conjugates kept, slot 2k and 2k + 1 are both variable k.
    if (isComplexBuild && location == SolutionLocation::Vars && conjVars)
        number >>= 1;
    // With conjugates kept in the Vars section, slot 7 arrives here as 3, so the entry reads
    // "Var#: 3".
    pErrorStr->writeIntro(lineNo, headLocation);
    pErrorStr->appendFormat("@#: @", itemName(), number);
}

bool SolverData::reachesJacobian() const
{
    switch (location)
    {
    case SolutionLocation::NLEqs:
    case SolutionLocation::MeasEqs:
    case SolutionLocation::ECs: return true;
    case SolutionLocation::ODEqs:
    // Only a DAE model (modelKind 2) puts these sections into the implicit integrator's Jacobian.
    case SolutionLocation::TFs: return modelKind == 2;
    default: return false;
    }
}

void SolverData::translateAndAdd(const char* key)
{
    if (sc::ILog* pLog = getLogger())
        pLog->translateAndAdd(key, sc::ILog::Type::Error);
}

void SolverData::translateAndAdd(const char* key, std::uint32_t line, std::uint32_t column)
{
    if (sc::ILog* pLog = getLogger())
        pLog->translateAndAdd(key, line, column, sc::ILog::Type::Error);
}

// Found by a walk of the list: only a failed build asks.
std::uint32_t SolverData::buildColumn() const
{
    const std::uint32_t column = columnOf(pBuildAt);
    // Column 0 means the token was not found, so the expression's first column is used instead.
    return column ? column : logColumn;
}

std::uint32_t SolverData::columnOf(const TokenList::_tEntry* pEntry) const
{
    if (!pEntry || !pLexedTokens || !pTokenColumns)
        return 0;
    std::size_t index = 0;
    // The token's position in the list picks its entry in the parallel column array; a position
    // past the array's end gives 0.
    for (const TokenList::_tEntry* p = pLexedTokens->getFirstEntry(); p; p = p->pNext, ++index)
        if (p == pEntry)
            return index < pTokenColumns->size() ? (*pTokenColumns)[index] : 0;
    return 0;
}

// Only variables and parameters have names; an embedded parameter does not.
const char* SolverData::getSymbolNameForLog(int index) const { return symbolNameIn(pWorkspace, index); }

const char* SolverData::symbolNameIn(const Workspace* pOwner, int index)
{
    // Indices count variables first, then parameters, so one range check covers both; a null
    // workspace gives "-".
    return pOwner && index >= 0 && index < pOwner->_nVars + pOwner->_nParams ? pOwner->symbolName(index) : "-";
}

const char* SolverData::getLeafNameForLog(const Token& t) const
{
    if (t.symbolOrigin == sc::SymbolOrigin::ThisModel)
        return getSymbolNameForLog(t.index);
    // Tokens of another origin are named through the parent solver; with no workspace the name is
    // "-".
    return symbolNameIn(pWorkspace ? pWorkspace->_parentSolver : nullptr, t.index);
}
} // namespace SL_NS
