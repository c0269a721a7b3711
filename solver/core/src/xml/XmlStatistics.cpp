// The Stats section of an XML model: the names of its statistics, one in
// name or a comma-separated list in names; and the feeds of the processing
// groups, "name << expression << ...", whose values a statistic takes in.
#include <expr/Evaluator.h>
#include <expr/ExpressionPools.h>
#include <expr/SolverData.h>
#include <compile/CompileTarget.h>
#include <expr/StatsManager.h>
#include <xml/XmlModelReader.h>
#include <xml/XmlText.h>

#include <algorithm>
#include <string_view>

namespace SL_NS
{
template <typename TNode>
bool XmlModelReader::parseStats(const TNode& model)
{
    // An absent Stats section is not an error: the model simply has no statistics.
    const TNode section = model.getChildNode("Stats");
    if (section.isEnd())
        return true;
    // The location marks the entries written below as belonging to Stats; it goes back to Other
    // only on success, so after a failure it still points at Stats.
    _pSolverData->location = SolutionLocation::Stats;
    StatsManager& stats = *_pSolverData->pStats;
    // When both attributes are given, name wins and names is not read.
    if (const td::StringExt* pName = section.getAttribValueStrPtr("name"))
    {
        stats.reserve(1);
        if (pName->length() == 0)
            return fail("Empty stats name on pos @!", 0u);
        if (!declarableName(*pName))
            return false;
        if (!stats.setName(0, td::String(pName->c_str(), pName->length())))
            return fail("Stats unexpected error!");
    }
    else if (const td::StringExt* pNames = section.getAttribValueStrPtr("names"))
    {
        std::string_view names(pNames->c_str(), pNames->length());
        // One slot per comma plus one: "a, b,c" reserves 3, and each piece is trimmed before it is
        // checked.
        stats.reserve(std::size_t(std::count(names.begin(), names.end(), ',')) + 1);
        for (unsigned i = 0;; ++i)
        {
            const std::size_t comma = names.find(',');
            const std::string_view piece = trimmed(names.substr(0, comma));
            const td::String name(piece.data(), piece.size());
            // An empty piece fails with its position: "a,,b" and "a," both fail at pos 1.
            if (piece.empty())
                return fail("Empty stats name on pos @!", i);
            if (!declarableName(name))
                return false;
            // Here a false from setName is read as a duplicate name, unlike the single-name case
            // above.
            if (!stats.setName(i, name))
                return fail("Stats name @ entered two times! Second time on pos @!", name, i);
            if (comma == std::string_view::npos)
                break;
            names.remove_prefix(comma + 1);
        }
    }
    else
        return fail("Stats needs attribute name or names!");
    _pSolverData->location = SolutionLocation::Other;
    return true;
}

bool XmlModelReader::checkStatsNames()
{
    const StatsManager* pStats = _pSolverData->pStats;
    for (std::size_t i = 0; pStats && i < pStats->size(); ++i)
    {
        // Expressions read a symbol of the name, never the statistic.
        const td::String& name = (*pStats)[i].getName();
        // Only the first clash is reported. A symbol number below _nVars is a variable; any other
        // is a parameter.
        const int symbol = findSymbol(name.c_str());
        if (symbol < 0)
            continue;
        _pSolverData->location = SolutionLocation::Stats;
        return fail(symbol < _nVars ? "Stats name @ on pos @ is the name of a variable!"
                                    : "Stats name @ on pos @ is the name of a parameter!",
                    name, unsigned(i));
    }
    return true;
}

int XmlModelReader::parseStatsAssignment(const char* name, std::string_view rest, Evaluator* e)
{
    StatsManager& stats = *_pSolverData->pStats;
    const int stat = stats.find(name);
    if (stat < 0)
    {
        fail("Cannot find stats object with name=@", name);
        return -1;
    }
    // Two or more < must pair as the << between the fed expressions.
    const std::string_view all = trimmed(rest);
    // All '<' in the trimmed text are counted. With fewer than two, the whole text is one
    // expression, so "a<b" compiles as a comparison.
    const std::size_t nLess = std::size_t(std::count(all.begin(), all.end(), '<'));
    const bool several = nLess >= 2;
    const std::string text(all);
    // An odd count, as in "x << y < z", cannot pair into << separators and is refused before
    // anything is compiled.
    if (several && nLess % 2 != 0)
    {
        fail("Badly formatted stats assignement part '@'", text.c_str());
        return -1;
    }
    EvaluatorVect& inputs = stats.getInputs(std::size_t(stat));
    // Feeds from earlier lines of the same statistic come first, so this line's feeds form the
    // range starting here.
    const std::size_t firstFeed = inputs.size();
    inputs.setSolver(&solver());
    std::string_view remaining = all;
    for (;;)
    {
        const std::size_t less = several ? remaining.find('<') : std::string_view::npos;
        // Each '<' found must be followed by a second '<'; a '<' at the very end also fails.
        if (less != std::string_view::npos && (less + 1 >= remaining.size() || remaining[less + 1] != '<'))
        {
            fail("Badly formatted stats assignement part '@'", text.c_str());
            return -1;
        }
        _text.assign(remaining.substr(0, less));
        _lastUsed.clean();
        Evaluator* pFeed = _pSolverData->pPools->evaluators.getEntry();
        switch (compileText(_text.c_str(), pFeed))
        {
        case 1: fail("Error in Stats assignment part: @", _text.c_str()); return -1;
        case 2: fail("Cannot make expression for stats assignment part: @", _text.c_str()); return -1;
        case 3: fail("Cannot create evaluator for stats assignment part: @", _text.c_str()); return -1;
        default: break;
        }
        inputs.addEvaluator(pFeed);
        if (less == std::string_view::npos)
        {
            // For rest "x << y", the feeds are "x " and " y", so the evaluator is given firstFeed
            // and a count of 2.
            e->setStatistics(stat, unsigned(firstFeed), unsigned(inputs.size() - firstFeed));
            return stat;
        }
        // Skips both '<' characters; the next piece starts right after them.
        remaining = remaining.substr(less + 2);
    }
}

// The template is defined in this file, so it is instantiated here for both node iterators: file
// and text documents.
template bool XmlModelReader::parseStats(const XmlFileNode&);
template bool XmlModelReader::parseStats(const XmlTextNode&);
} // namespace SL_NS
