/*
 * Turns a structure report into messages, each made of a key, an XML text with "@" slots, and one
 * or two lists already written out. Unread unknowns are split by conjugateOf into plain unknowns
 * and conjugates #z, which get messages of their own. listOf joins names with commas and a final
 * "and", and cuts long lists short. The messages about unknowns no equation determines always
 * come; those about equations too many come only with withSurplus.
 */
#include <compile/StructureMessages.h>

namespace SL_NS
{
namespace
{
// A list read aloud, "a, b and c"; past this many items "a, b, ... and 12
// more", so that a message about a large model stays a line.
constexpr std::size_t shownItems = 10;

std::string listOf(const std::vector<std::uint32_t>& items, const TextOf& textOf, const char* one = "",
                   const char* several = "")
{
    // The prefix follows the count of all the items, not of those shown.
    std::string out = items.size() == 1 ? one : several;
    // Past ten items nine are shown, leaving room for the count: 12 items give nine names and then
    // ", ... and 3 more". Ten items or fewer all show.
    const std::size_t shown = items.size() > shownItems ? shownItems - 1 : items.size();
    for (std::size_t i = 0; i < shown; ++i)
    {
        if (i > 0)
            out += i + 1 == items.size() ? " and " : ", ";
        out += textOf(items[i]);
    }
    if (shown < items.size())
        out += ", ... and " + std::to_string(items.size() - shown) + " more";
    return out;
}

std::string equationsOf(const std::vector<std::uint32_t>& items, const StructureNames& names)
{
    return listOf(items, names.equation, names.oneEquation, names.equations);
}
} // namespace

std::vector<StructureMessage> describeStructure(const math::StructureReport& report, const StructureNames& names)
{
    std::vector<StructureMessage> out;
    // The conjugates #z that no equation reads are named with their z: the
    // model lacks the conjugates of the equations that fix z.
    std::vector<std::uint32_t> unread, conjugates, conjugated;
    for (std::uint32_t u : report.unread)
    {
        // Without conjugateOf, every unread unknown counts as plain.
        const int z = names.conjugateOf ? names.conjugateOf(u) : -1;
        if (z < 0)
            unread.push_back(u);
        else
        {
            conjugates.push_back(u);
            // conjugated holds, in the same order, the z of each #z, for the message's second
            // list.
            conjugated.push_back(std::uint32_t(z));
        }
    }
    if (!unread.empty())
        out.push_back({"@CS.VarsWithoutEquation",
                       "No equation determines @: write an equation for each such variable, or declare as a Param "
                       "one whose value is given [@]",
                       listOf(unread, names.unknown),
                       {}});
    if (!conjugates.empty())
        out.push_back({"@CS.ConjugatesWithoutEquation",
                       "With conjugate variables each variable z is two unknowns, z and #z, and no equation "
                       "determines @: write the conjugates of the equations that fix @, or Vars conj=\"false\" when "
                       "no equation uses conj [@]",
                       listOf(conjugates, names.unknown), listOf(conjugated, names.unknown)});
    if (!report.shortUnknowns.empty())
        out.push_back({"@CS.VarsUnderdetermined",
                       "No equation but @ can determine the variables @, and these equations are too few: write the "
                       "missing equation, or declare as a Param a variable whose value is given [@]",
                       equationsOf(report.shortEquations, names), listOf(report.shortUnknowns, names.unknown)});
    // The rest speaks of equations too many, which a model with measurements expects, so such a
    // model stops here.
    if (!names.withSurplus)
        return out;
    if (!report.empty.empty())
        out.push_back({"@CS.EqsWithoutVariable",
                       "The equations @ read no variable, so they determine none: remove them, or declare as a Var "
                       "what they should determine [@]",
                       equationsOf(report.empty, names),
                       {}});
    // The surplus equations fill the first "@" and the unknowns they compete for the second.
    if (!report.surplusEquations.empty())
        out.push_back({"@CS.EqsOverdetermined",
                       "The equations @ can determine no variable but @, which fewer equations determine: remove "
                       "the equations too many, or declare as a Var a parameter they should determine [@]",
                       equationsOf(report.surplusEquations, names), listOf(report.surplusUnknowns, names.unknown)});
    return out;
}
} // namespace SL_NS
