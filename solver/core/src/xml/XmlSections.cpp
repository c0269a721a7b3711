// The sections of an XML model that each kind reads. An element that names
// a section this kind does not read, or one it reads a second time, would
// be passed over in silence with what it holds: it is refused instead.
// Elements of other names are not sections and stay unread.
#include <xml/XmlModelReader.h>

#include <string_view>

namespace SL_NS
{
namespace
{
constexpr unsigned kindBit(unsigned kind) { return 1u << kind; }
constexpr unsigned NR = kindBit(0), WLS = kindBit(1), ODE = kindBit(2), DAE = kindBit(3);
constexpr unsigned everyKind = NR | WLS | ODE | DAE;
constexpr const char* kindNames[] = {"NR", "WLS", "ODE", "DAE"};

struct Section
{
    std::string_view name;
    unsigned kinds; // that read it
};

constexpr Section s_sections[] = {
    {"Stats", everyKind}, {"RndGens", everyKind}, {"Vars", everyKind},   {"Params", everyKind},
    {"NLEqs", NR | DAE},  {"MeasEqs", WLS},       {"ECs", WLS},          {"ODEqs", ODE | DAE},
    {"TFs", DAE},         {"PreProc", everyKind}, {"Limits", everyKind}, {"PostProc", everyKind},
    {"Init", everyKind},
};

// The groups of model text that the XML form names otherwise, or (with no
// section) does not have.
struct TextGroup
{
    std::string_view name;
    const char* section;
};

constexpr TextGroup s_textGroups[] = {
    {"Distribs", "RndGens"}, {"NLEs", "NLEqs"},   {"WLSEs", "MeasEqs"},   {"ODEs", "ODEqs"},
    {"SubModel", "Init"},    {"ReInit", nullptr}, {"IterPostP", nullptr}, {"BasePostP", nullptr},
    {"Repeats", nullptr},    {"PDEs", nullptr},   {"Plots", nullptr},
};
} // namespace

template <typename TNode>
bool XmlModelReader::checkSections(const TNode& model, ModelKind kind)
{
    const unsigned bit = kindBit(unsigned(kind));
    unsigned seen = 0; // a bit per section of s_sections
    for (auto* p = model->pFirstChild; p; p = p->pNextSibling)
    {
        const td::StringExt& element = *p->pName->pStr;
        const std::string_view name(element.c_str(), element.length());
        for (unsigned k = 0; k < std::size(s_sections); ++k)
        {
            if (s_sections[k].name != name)
                continue;
            if (!(s_sections[k].kinds & bit))
                return fail("A model of type @ has no section @", kindNames[unsigned(kind)], element);
            if (seen & (1u << k))
                return fail("Section @ is given a second time; a model holds each section once", element);
            seen |= 1u << k;
        }
        for (const TextGroup& g : s_textGroups)
        {
            if (g.name != name)
                continue;
            if (g.section)
                return fail("Section @ is named @ in a model written as XML", element, g.section);
            return fail("A model written as XML has no section @: model text's group of that name has no XML form",
                        element);
        }
    }
    return true;
}

template bool XmlModelReader::checkSections(const XmlFileNode&, ModelKind);
template bool XmlModelReader::checkSections(const XmlTextNode&, ModelKind);
} // namespace SL_NS
