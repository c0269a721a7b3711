// Misspelt group headings: a word alone on its line that resembles a group
// name is taken for a heading the user meant, not for a declaration or an
// undeclared name, so that the message points at it.
#include <algorithm>
#include <cctype>
#include <cstring>
#include <string_view>
#include <utility>
#include <sc/ModelLoader.h>
#include <sc/SCLib.h>

namespace sc
{

namespace
{
char lower(char c) { return static_cast<char>(std::tolower(static_cast<unsigned char>(c))); }

bool sameIgnoringCase(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (lower(a[i]) != lower(b[i]))
            return false;
    return true;
}

// One of the two begins with the other, apart from case: NLE, PostProcess.
bool prefixIgnoringCase(std::string_view a, std::string_view b)
{
    const std::size_t n = std::min(a.size(), b.size());
    return sameIgnoringCase(a.substr(0, n), b.substr(0, n));
}

// One letter added, dropped or changed, or two neighbours swapped, apart from case.
bool oneEditApart(std::string_view a, std::string_view b)
{
    if (a.size() < b.size())
        std::swap(a, b);
    if (a.size() - b.size() > 1)
        return false;
    std::size_t i = 0;
    while (i < b.size() && lower(a[i]) == lower(b[i]))
        ++i;
    if (a.size() != b.size())
        return sameIgnoringCase(a.substr(i + 1), b.substr(i));
    if (i + 1 < a.size() && lower(a[i]) == lower(b[i + 1]) && lower(a[i + 1]) == lower(b[i]) &&
        sameIgnoringCase(a.substr(i + 2), b.substr(i + 2)))
        return true;
    return i == a.size() || sameIgnoringCase(a.substr(i + 1), b.substr(i + 1));
}

// The everyday words for the groups that hold most lines.
struct Synonym
{
    std::string_view word;
    Group group;
};
constexpr Synonym s_synonyms[] = {{"Equation", Group::NLEs},    {"Equations", Group::NLEs},
                                  {"Variable", Group::Vars},    {"Variables", Group::Vars},
                                  {"Parameter", Group::Params}, {"Parameters", Group::Params}};

// The sections of a model written as XML whose model-text group has
// another name; "NLEqs" stands for any group whose name ends in "Es",
// written with "Eqs".
constexpr Synonym s_xmlSections[] = {{"MeasEqs", Group::WLSEs}, {"RndGens", Group::Distribs}};

bool onlyLetters(std::string_view word)
{
    for (char c : word)
        if (!std::isalpha(static_cast<unsigned char>(c)))
            return false;
    return true;
}
} // namespace

// Only a colon and attribute brackets may follow the word, as on a heading.
bool ModelLoader::restReadsAsHeading(const Tokenizer& tok)
{
    const char* p = tok._line + tok._position;
    auto skipBlanks = [&p] {
        while (*p == ' ' || *p == '\t')
            ++p;
    };
    skipBlanks();
    if (*p == ':')
        ++p;
    skipBlanks();
    if (*p == '[')
    {
        while (*p && *p != ']')
            ++p;
        if (*p != ']')
            return false;
        ++p;
        skipBlanks();
    }
    return *p == '\0' || (p[0] == '/' && p[1] == '/');
}

int ModelLoader::xmlSectionGroup(std::string_view word) const
{
    for (const Synonym& s : s_xmlSections)
        if (sameIgnoringCase(word, s.word) && knowsGroup(s.group))
            return static_cast<int>(s.group);
    constexpr std::string_view xmlEnd = "Eqs";
    if (word.size() <= xmlEnd.size() || !sameIgnoringCase(word.substr(word.size() - xmlEnd.size()), xmlEnd))
        return -1;
    const std::string_view stem = word.substr(0, word.size() - xmlEnd.size());
    for (unsigned g = 0; g < NumberOfGroups; ++g)
    {
        const std::string_view name = GroupNames[g];
        if (name.size() == stem.size() + 2 && name.ends_with("Es") &&
            sameIgnoringCase(name.substr(0, stem.size()), stem) && knowsGroup(static_cast<Group>(g)))
            return static_cast<int>(g);
    }
    return -1;
}

int ModelLoader::resembledGroup(std::string_view word) const
{
    if (word.size() < 3 || !onlyLetters(word))
        return -1;
    if (const int group = xmlSectionGroup(word); group >= 0)
        return group;
    for (const Synonym& s : s_synonyms)
        if (sameIgnoringCase(word, s.word) && knowsGroup(s.group))
            return static_cast<int>(s.group);
    // the closest kind of likeness first, then the table's order
    for (auto alike : {sameIgnoringCase, prefixIgnoringCase, oneEditApart})
        for (unsigned g = 0; g < NumberOfGroups; ++g)
            if (knowsGroup(static_cast<Group>(g)) && alike(word, GroupNames[g]))
                return static_cast<int>(g);
    return -1;
}

// The naming's vocabulary may leave groups out (the default one has no Plots).
bool ModelLoader::knowsGroup(Group group) const
{
    const char* name = GroupNames[static_cast<unsigned>(group)];
    _GDS unused;
    return _pGroups && _pGroups->find(td::StrKey(name, static_cast<int>(std::strlen(name))), unused);
}

} // namespace sc
