// Why the equations of an XML model cannot determine its variables one by
// one, told after a count that does not match, as for model text: the
// unknowns each Eq reads, from its texts, and what their structure lacks.
#include <compile/StructureMessages.h>
#include <math/EquationStructure.h>
#include <xml/XmlModelReader.h>
#include <xml/XmlText.h>

#include <algorithm>
#include <string>
#include <vector>

namespace SL_NS
{
namespace
{
using T = Token::Type;

// The text an equation reads from: its fx, or the fx of the branches of its
// cond, nested Eq elements included (walked on a stack of their own).
template <typename TNode, typename F>
void forEachText(const TNode& eq, F&& onText)
{
    std::vector<TNode> pending {eq};
    while (!pending.empty())
    {
        const TNode node = pending.back();
        pending.pop_back();
        if (const td::StringExt* pFx = node.getAttribValueStrPtr("fx"))
        {
            onText(pFx->c_str());
            continue;
        }
        if (!node.getAttribValueStrPtr("cond"))
            continue;
        for (const char* branch : {"Then", "Else"})
        {
            const TNode b = node.getChildNode(branch);
            if (b.isEnd())
                continue;
            if (const td::StringExt* pFx = b.getAttribValueStrPtr("fx"))
                onText(pFx->c_str());
            else if (const TNode inner = b.getChildNode("Eq"); !inner.isEnd())
                pending.push_back(inner);
        }
    }
}

// The name an equation of one unknown begins with: x of x' = f, y of y / u = ...
std::string leadingName(const td::StringExt* pFx, char end)
{
    if (!pFx)
        return {};
    const std::string_view text(pFx->c_str(), pFx->length());
    std::string_view name = trimmed(text.substr(0, std::min(text.find(end), text.size())));
    if (!name.empty() && name.back() == '\'')
        name = trimmed(name.substr(0, name.size() - 1));
    return std::string(name);
}
} // namespace

template <typename TNode>
void XmlModelReader::explainSectionCount(const TNode& model, std::initializer_list<SectionRows> sections, bool bySymbol,
                                         bool withSurplus)
{
    bool conjugates = false;
#if SL_COMPLEX
    conjugates = bySymbol && _conjVars;
#endif
    const auto nUnknowns = std::uint32_t(bySymbol ? _nVars : int(_varSymbols.size()));
    // A symbol's unknown: itself, or the declared variable whose symbols
    // begin at or before it; -1 for a symbol of no variable.
    const auto unknownOf = [&](int symbol) {
        if (symbol < 0 || symbol >= _nVars)
            return -1;
        if (bySymbol)
            return symbol;
        return int(std::upper_bound(_varSymbols.begin(), _varSymbols.end(), symbol) - _varSymbols.begin()) - 1;
    };
    math::Incidence incidence(nUnknowns);
    std::vector<std::string> labels;
    for (const SectionRows& rows : sections)
    {
        unsigned index = 0;
        for (TNode eq = model.getChildNode(rows.section).getChildNode("Eq"); !eq.isEnd(); ++eq, ++index)
        {
            incidence.beginEquation();
            labels.push_back("Eq# " + std::to_string(index) + " of " + rows.section);
            if (rows.reads != SectionReads::Texts)
            {
                const std::string name =
                    leadingName(eq.getAttribValueStrPtr("fx"), rows.reads == SectionReads::State ? '=' : '/');
                if (const int u = unknownOf(name.empty() ? -1 : findSymbol(name.c_str())); u >= 0)
                    incidence.read(std::uint32_t(u));
                continue;
            }
            forEachText(eq, [&](const char* text) {
                int depth = 0;
                int conjDepth = -1; // of the bracket a conj opens
                scanTokens(text, [&](T type, std::string_view word) {
                    if (type == T::OPEN_PARENTHESIS)
                        ++depth;
                    else if (type == T::CLOSE_PARENTHESIS && --depth == conjDepth)
                        conjDepth = -1;
                    else if (type == T::IDENTIFIER && conjugates && word == "conj")
                        conjDepth = depth;
                    else if (type == T::IDENTIFIER)
                    {
                        // conj(z) reads the unknown #z, which follows z
                        if (const int u = unknownOf(findSymbol(std::string(word).c_str())); u >= 0)
                            incidence.read(std::uint32_t(u + (conjDepth >= 0)));
                    }
                });
            });
        }
    }
    StructureNames names;
    names.unknown = [this, bySymbol](std::uint32_t u) {
        return std::string(getVariableName(bySymbol ? int(u) : _varSymbols[u]).c_str());
    };
    names.equation = [&labels](std::uint32_t e) { return labels[e]; };
    names.withSurplus = withSurplus;
    if (conjugates)
        names.conjugateOf = [](std::uint32_t u) { return u % 2 ? int(u) - 1 : -1; };
    for (const StructureMessage& m : describeStructure(math::analyseStructure(incidence), names))
        if (m.second.empty())
            fail(m.xmlText, m.first.c_str(), m.key);
        else
            fail(m.xmlText, m.first.c_str(), m.second.c_str(), m.key);
}

template void XmlModelReader::explainSectionCount(const XmlFileNode&, std::initializer_list<SectionRows>, bool, bool);
template void XmlModelReader::explainSectionCount(const XmlTextNode&, std::initializer_list<SectionRows>, bool, bool);
} // namespace SL_NS
