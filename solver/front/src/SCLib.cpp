#include <sc/SCLib.h>
#include <algorithm>
#include <cstring>
#include <iterator>
#include <mutex>
#include <vector>
#include <mu/Assert.h>

namespace sc
{
const char* const GroupNames[NumberOfGroups] = {
    "Model", "SubModel", "Vars", "Params", "Distribs",  "Stats",     "ReInit",   "PreProc", "NLEs",    "WLSEs",
    "ECs",   "ODEs",     "PDEs", "TFs",    "IterPostP", "BasePostP", "PostProc", "Limits",  "Repeats", "Plots"};

const _ReservedWordDef ReservedNames[NumberOfReservedWords] = {
    {"@main", 0, 0},    {"repeat", 0, 0},  {"s", 0, 0},       {"group", 0, 0},   {"if", 1, 0},
    {"else", 0, 0},     {"switch", 1, 0},  {"case", 0, 0},    {"default", 0, 0}, {"end", 0, 1},
    {"linePlot", 1, 0}, {"barPlot", 1, 0}, {"piePlot", 1, 0}, {"hLine@", 0, 0},  {"vLine@", 0, 0},
    {"hBand@", 0, 0},   {"vBand@", 0, 0},  {"@cond", 0, 0},   {"@x", 0, 0},      {"@y", 0, 0}};

const _AttribDef AtttribNames[NumberOfAttributes] = {{"domain", Token::Identifier},
                                                     {"type", Token::Identifier},
                                                     {"method", Token::Identifier},
                                                     {"eps", Token::Real},
                                                     {"dT", Token::Real},
                                                     {"out", Token::Switch},
                                                     {"w", Token::Real},
                                                     {"conj", Token::Switch},
                                                     {"enabled", Token::Switch},
                                                     {"signal", Token::Identifier},
                                                     {"copyPars", Token::Integer},
                                                     {"min", Token::Real},
                                                     {"max", Token::Real},
                                                     {"mean", Token::Real},
                                                     {"dev", Token::Real},
                                                     {"integer", Token::Switch},
                                                     {"k", Token::Real},
                                                     {"p", Token::Real},
                                                     {"n", Token::Real},
                                                     {"alpha", Token::Real},
                                                     {"beta", Token::Real},
                                                     {"lambda", Token::Real},
                                                     {"reInit", Token::Switch},
                                                     {"alwaysOn", Token::Switch},
                                                     {"initMain", Token::Switch},
                                                     {"simplify", Token::Switch},
                                                     {"pivot", Token::Identifier},
                                                     {"maxIter", Token::Integer},
                                                     {"width", Token::Real},
                                                     {"name", Token::String},
                                                     {"minX", Token::Real},
                                                     {"maxX", Token::Real},
                                                     {"minY", Token::Real},
                                                     {"maxY", Token::Real},
                                                     {"colorL", Token::Color},
                                                     {"colorD", Token::Color},
                                                     {"backColor", Token::Identifier},
                                                     {"legend", Token::Switch},
                                                     {"step", Token::Real},
                                                     {"pattern", Token::LinePattern},
                                                     {"xLabel", Token::String},
                                                     {"yLabel", Token::String}};

const char* const RealFunctionNames[NumberOfRealFunctions] = {
    "abs",  "acos", "asin", "atg",  "cos",  "exp", "sqrt", "ln",   "log",  "sin",  "tg",   "sqr",
    "atg2", "min",  "max",  "smin", "smax", "avg", "var",  "dev",  "diff", "sign", "sinh", "cosh",
    "tgh",  "asnh", "acsh", "atgh", "int",  "lim", "rnd",  "disn", "disc", "round"};

const char* const ComplexFunctionNames[NumberOfComplexFunctions] = {"conj", "cabs", "rtop", "ptor", "real", "imag"};

const Group SupplementaryGroup2Group[8] = {
    Group::ReInit,   Group::PreProc, Group::IterPostP, Group::BasePostP,
    Group::PostProc, Group::Limits,  Group::Repeats,   static_cast<Group>(NumberOfGroups)};

const Token HeaderParamTypes[NumberOfHeaderParams] = {Token::Integer,    Token::Real,    Token::Real,   Token::Real,
                                                      Token::Identifier, Token::Integer, Token::Switch, Token::String,
                                                      Token::Switch,     Token::Switch};

// Written by the library's static initialiser, before any call.
const td::Variant HeaderDefaultValues[NumberOfHeaderParams] = {
    td::Variant(td::INT4(200)), td::Variant(0.0),          td::Variant(0.001), td::Variant(2.0),
    td::Variant(td::INT4(2)),   td::Variant(td::INT4(-1)), td::Variant(false), td::Variant(td::String()),
    td::Variant(false),         td::Variant(true)};

const Token s_attribStart = Token::AttribStart;
const Token s_attribEnd = Token::AttribEnd;
const char s_commonIndentStart = '@';

namespace
{
const char* const HeaderParamNames[NumberOfHeaderParams] = {"maxIter", "startTime", "dTime",   "endTime", "report",
                                                            "maxReps", "outToTxt",  "txtFile", "newTab",  "drawPlots"};

constexpr unsigned NumberOfAttribEnumValues = 38;
// "LogGauss" stands twice: distributions are matched by their text, and the
// positions after it must keep their values.
const char* const AttribEnumValueNames[NumberOfAttribEnumValues] = {
    "real",    "cmplx",    "bool",     "int",      "NR",        "Euler",   "Trapez",    "RK2",     "RK4",    "RK6",
    "NL",      "WLS",      "ODE",      "DAE",      "MLE",       "OPT",     "PDE",       "TooLow",  "MedLow", "Default",
    "MedHigh", "TooHigh",  "Rounding", "Diagonal", "Markowitz", "Uniform", "Bernoulli", "Poisson", "Expo",   "Gamma",
    "Gauss",   "LogGauss", "LogGauss", "ChiSqr",   "Student",   "auto",    "dark",      "light"};

const _tokLab LogicalLabelTable[] = {{"and", Token::And}, {"or", Token::Or}, {"xor", Token::Xor}, {"not", Token::Not}};

const _ntLab NumericTypeLabelTable[] = {
    {"bool", NumericType::Bool}, {"int", NumericType::Int}, {"real", NumericType::Real}, {"cmplx", NumericType::Cmplx}};

const _SpecConstInf SpecialConstantTable[] = {{"pi", SpecialConstant::Pi},
                                              {"\xCF\x80", SpecialConstant::Pi},
                                              {"e", SpecialConstant::E},
                                              {"@solOk#", SpecialConstant::SolOk}};

constexpr unsigned NumberOfEmbeddedParams = 10;
const char* const EmbeddedParamNames[NumberOfEmbeddedParams] = {
    "repeat#", "succRep#", "outIter#", "baseIter#", "totIter#", "solState#", "reqEps#", "obtEps#", "startT#", "endT#"};

// The reserved words and groups of the default language: the plot words
// and the Plots group are a host's to add.
constexpr ReservedID defaultReservedEnd = ReservedID::LinePlot;
constexpr Group defaultGroupEnd = Group::Plots;

// The names of the signal kinds, by ISignal::Type.
const char* const SignalNames[] = {"TooLow", "MedLow", "Default", "MedHigh", "TooHigh", "Rounding"};

td::String s_solutionOKReportString("OK");
SolutionOKReportStringType s_solutionOKReportStringType = SolutionOKReportStringType::OK;

// Hosts and the first model object may fill the vocabulary in any order,
// more than once and from several threads: every setter holds this lock, and
// a table that holds entries is kept as the first fill made it. Loads only
// read the tables, after a fill has returned.
std::recursive_mutex s_fillMutex;
using FillLock = std::lock_guard<std::recursive_mutex>;

// A name a dictionary key can hold: 1 to 9 bytes.
bool isKeyName(const char* name)
{
    if (!name)
        return false;
    const size_t len = std::strlen(name);
    return len > 0 && len <= td::StrKey::Length;
}

// Every name of a list: the entries themselves, or their text fields. A
// null list holds no names.
bool areKeyNames(const char* const* names, size_t count)
{
    return names ? std::all_of(names, names + count, isKeyName) : count == 0;
}

template <typename Label>
bool areKeyNames(const Label* labels, size_t count)
{
    return std::all_of(labels, labels + count, [](const Label& l) { return isKeyName(l.text); });
}

td::StrKey labelKey(const char* name)
{
    MU_ASSERT(isKeyName(name));
    return td::StrKey(name, -1);
}

bool namingReserved(td::UINT2 naming) { return naming < s_commonFunctions.size(); }

bool commonTablesFilled() { return s_commonAttribNames.size() > 0; }

// Every dictionary is filled in one bulk update with its storage sized
// beforehand, so it is sorted exactly once.
template <typename V, typename Fill>
void bulkFill(cnt::Dictionary<td::StrKey, V>& dict, td::UINT4 nToCome, Fill fill)
{
    dict.reserve(dict.size() + nToCome);
    dict.startBulkUpdate();
    fill();
    dict.endBulkUpdate();
}

// Names with the values a setter is asked to give them.
template <typename V>
using Entries = std::vector<std::pair<td::StrKey, V>>;

// Sorts the entries by name and keeps each name once; false when the list
// gives a name two values, which no dictionary can hold.
template <typename V>
bool oneValueEach(Entries<V>& entries)
{
    const auto byName = [](const auto& a, const auto& b) { return a.first < b.first; };
    const auto sameName = [](const auto& a, const auto& b) { return a.first == b.first; };
    std::sort(entries.begin(), entries.end(), byName);
    const auto clash = std::adjacent_find(entries.begin(), entries.end(), [&](const auto& a, const auto& b) {
        return sameName(a, b) && !(a.second == b.second);
    });
    if (clash != entries.end())
        return false;
    entries.erase(std::unique(entries.begin(), entries.end(), sameName), entries.end());
    return true;
}

template <typename V>
void insertAll(cnt::Dictionary<td::StrKey, V>& dict, const Entries<V>& entries)
{
    if (!entries.empty())
        bulkFill(dict, static_cast<td::UINT4>(entries.size()), [&] {
            for (const auto& [key, value] : entries)
                dict.insert(key, value);
        });
}

// A common label table (logical words, numeric types, special constants)
// takes the names it lacks. A name it holds keeps its value: a list that
// would give one another value is refused whole.
template <typename V>
bool addEntries(cnt::Dictionary<td::StrKey, V>& dict, Entries<V> entries)
{
    if (!oneValueEach(entries))
        return false;
    Entries<V> missing;
    for (const auto& entry : entries)
    {
        if (const V* pHeld = dict.findValPtr(entry.first))
        {
            if (!(*pHeld == entry.second))
                return false;
        }
        else
            missing.push_back(entry);
    }
    insertAll(dict, missing);
    return true;
}

// The text of every label with its value; a list with a name no key can
// hold, or with a value of no meaning there, is refused whole.
template <typename V, typename Label, typename GetValue, typename Meaningful>
bool addLabels(cnt::Dictionary<td::StrKey, V>& dict, const Label* labels, size_t count, GetValue value,
               Meaningful meaningful)
{
    if (!areKeyNames(labels, count) ||
        !std::all_of(labels, labels + count, [&](const Label& l) { return meaningful(value(l)); }))
        return false;
    Entries<V> entries;
    entries.reserve(count);
    for (size_t i = 0; i < count; ++i)
        entries.emplace_back(labelKey(labels[i].text), value(labels[i]));
    return addEntries(dict, std::move(entries));
}

// A logical word stands for not, or, and or xor; a numeric type and a
// special constant are one of their enumeration.
bool addLogicalWords(cnt::Dictionary<td::StrKey, Token>& dict, const _tokLab* labels, size_t count)
{
    return addLabels(
        dict, labels, count, [](const _tokLab& l) { return l.token; },
        [](Token t) { return t == Token::Not || t == Token::Or || t == Token::And || t == Token::Xor; });
}

bool addNumericTypes(const _ntLab* labels, size_t count)
{
    return addLabels(
        s_numericTypeMap, labels, count, [](const _ntLab& l) { return l.type; },
        [](NumericType t) { return t <= NumericType::Cmplx; });
}

bool addSpecialConstants(const _SpecConstInf* labels, size_t count)
{
    return addLabels(
        s_specialConstantMap, labels, count, [](const _SpecConstInf& l) { return l.constant; },
        [](SpecialConstant c) { return c <= SpecialConstant::SolOk; });
}

// The first name, in stored order, whose value is value; empty when none.
td::String nameOfValue(const NameIndexMap& dict, int value)
{
    td::String name;
    for (const auto& e : dict)
    {
        if (e.value == value)
        {
            e.key.toString(name);
            break;
        }
    }
    return name;
}

// Each name of the list under its position.
void fillByPosition(NameIndexMap& dict, const char* const* names, td::UINT4 count)
{
    for (td::UINT4 i = 0; i < count; ++i)
        dict.insert(labelKey(names[i]), static_cast<int>(i));
}

void addDefaultLogicalWords(cnt::Dictionary<td::StrKey, Token>& dict)
{
    addLogicalWords(dict, LogicalLabelTable, std::size(LogicalLabelTable));
}

void addDefaultEmbeddedParams(NameIndexMap& dict)
{
    bulkFill(dict, NumberOfEmbeddedParams,
             [&dict] { fillByPosition(dict, EmbeddedParamNames, NumberOfEmbeddedParams); });
}

// Name i of the list with the function index first + i.
void addByPosition(Entries<int>& entries, const char* const* names, td::UINT4 count, int first = 0)
{
    for (td::UINT4 i = 0; i < count; ++i)
        entries.emplace_back(labelKey(names[i]), first + static_cast<int>(i));
}

// A function set is filled once, whole: its values number the functions the
// compiler calls, so a second list cannot be laid over the first. A filled
// set is kept, and the answer is whether it holds each name of the list at
// the index asked for (a repeated fill says true, another list false).
bool fillFunctionSet(NameIndexMap& dict, Entries<int> entries)
{
    if (!oneValueEach(entries))
        return false;
    if (dict.size() > 0)
        return std::all_of(entries.begin(), entries.end(), [&dict](const auto& entry) {
            const int* pHeld = dict.findValPtr(entry.first);
            return pHeld && *pHeld == entry.second;
        });
    insertAll(dict, entries);
    return true;
}

NameIndexMap& functionSet(td::UINT2 naming, FunctionSet set)
{
    return s_commonFunctions[naming][static_cast<size_t>(set)];
}

// Name i of the list at index i; a set past the two, a naming not reserved
// or a name no key can hold is refused.
bool setFunctionSet(FunctionSet labelID, td::UINT2 naming, const char* const* names, td::UINT4 count)
{
    if (labelID >= FunctionSet::NA || !namingReserved(naming) || !areKeyNames(names, count))
        return false;
    Entries<int> entries;
    addByPosition(entries, names, count);
    return fillFunctionSet(functionSet(naming, labelID), std::move(entries));
}

// Adds to a naming's dictionary the entries descAt(0..count-1) that it lacks,
// in one bulk update. A dictionary that holds them all is not touched, so a
// repeated fill changes nothing that a load may be reading.
template <typename V, typename DescAt, typename MakeValue>
void addMissing(cnt::Dictionary<td::StrKey, V>& dict, unsigned count, DescAt descAt, MakeValue value)
{
    std::vector<unsigned> missing;
    for (unsigned i = 0; i < count; ++i)
    {
        const auto& key = descAt(i).key;
        const auto listed = [&](unsigned j) { return descAt(j).key == key; };
        if (!dict.findValPtr(key) && std::none_of(missing.begin(), missing.end(), listed))
            missing.push_back(i);
    }
    if (missing.empty())
        return;
    bulkFill(dict, static_cast<td::UINT4>(missing.size()), [&] {
        for (unsigned i : missing)
            dict.insert(descAt(i).key, value(descAt(i)));
    });
}

// Entries from..to-1 of a common name list into a naming's dictionary,
// beside what it holds: a wider range widens a filled dictionary (the plot
// words after the default ones). A naming not reserved, a list not filled
// yet, a range past the list or one that ends before it begins is refused.
template <typename V, typename Desc, typename MakeValue>
bool setRange(cnt::SafeFullVector<cnt::Dictionary<td::StrKey, V>>& maps, td::UINT2 naming,
              const cnt::SafeFullVector<Desc>& list, unsigned first, unsigned last, MakeValue value)
{
    if (!namingReserved(naming) || list.size() == 0 || last > list.size() || first > last)
        return false;
    addMissing(
        maps[naming], last - first, [&](unsigned i) -> const Desc& { return list[first + i]; }, value);
    return true;
}
} // namespace

cnt::SafeFullVector<_AttNameDesc> s_commonAttribNames;
cnt::SafeFullVector<_RNDS> s_commonReservedNames;
cnt::SafeFullVector<_GNDS> s_commonGroupNames;
NameIndexMap s_commonAttribEnumValues;
cnt::Dictionary<td::StrKey, Token> s_logicalTokenMap;
cnt::Dictionary<td::StrKey, NumericType> s_numericTypeMap;
cnt::Dictionary<td::StrKey, SpecialConstant> s_specialConstantMap;
NameIndexMap s_embeddedParamMap;

cnt::SafeFullVector<cnt::Array<NameIndexMap, 2>> s_commonFunctions;
cnt::SafeFullVector<cnt::Dictionary<td::StrKey, _AttDesc>> s_commonAttribMaps;
cnt::SafeFullVector<cnt::Dictionary<td::StrKey, _RDS>> s_commonReservedMaps;
cnt::SafeFullVector<cnt::Dictionary<td::StrKey, _GDS>> s_commonGroupMaps;
cnt::SafeFullVector<cnt::Array<int, 2>> s_cmplxPartIndex;
cnt::SafeFullVector<cnt::SafeFullVector<NameIndexMap>> s_commonLabels;
td::BYTE s_tagPosition = 255;
td::String s_strComplexAttribValue;

void reserveNamings(td::UINT2 n)
{
    const FillLock lock(s_fillMutex);
    // reserve keeps a vector that already has n entries, so the namings
    // filled so far survive a repeated call with the same count.
    s_commonFunctions.reserve(n);
    s_commonAttribMaps.reserve(n);
    s_commonReservedMaps.reserve(n);
    s_commonGroupMaps.reserve(n);
    s_tagPosition = 255;
    // The real/imag positions belong with the complex dictionaries: kept
    // when those are kept, unknown when they were emptied.
    if (s_cmplxPartIndex.size() != n)
    {
        s_cmplxPartIndex.reserve(n);
        for (td::UINT2 i = 0; i < n; ++i)
            s_cmplxPartIndex[i][0] = s_cmplxPartIndex[i][1] = -1;
    }
}

void setDefaultDataForAllNamings()
{
    const FillLock lock(s_fillMutex);
    if (commonTablesFilled())
        return;
    s_commonAttribNames.reserve(NumberOfAttributes);
    for (unsigned i = 0; i < NumberOfAttributes; ++i)
    {
        _AttNameDesc& d = s_commonAttribNames[i];
        d.key = labelKey(AtttribNames[i].name);
        d.id = static_cast<AttribID>(i);
        d.valueType = AtttribNames[i].valueType;
    }

    bulkFill(s_commonAttribEnumValues, NumberOfAttribEnumValues,
             [] { fillByPosition(s_commonAttribEnumValues, AttribEnumValueNames, NumberOfAttribEnumValues); });

    s_commonReservedNames.reserve(NumberOfReservedWords);
    for (unsigned i = 0; i < NumberOfReservedWords; ++i)
    {
        _RNDS& d = s_commonReservedNames[i];
        d.key = labelKey(ReservedNames[i].name);
        d.id = static_cast<ReservedID>(i);
        d.opens = ReservedNames[i].opens;
        d.closes = ReservedNames[i].closes;
    }
    s_commonGroupNames.reserve(NumberOfGroups);
    for (unsigned i = 0; i < NumberOfGroups; ++i)
    {
        s_commonGroupNames[i].key = labelKey(GroupNames[i]);
        s_commonGroupNames[i].id = static_cast<Group>(i);
    }

    addDefaultLogicalWords(s_logicalTokenMap);
    addNumericTypes(NumericTypeLabelTable, std::size(NumericTypeLabelTable));
    addSpecialConstants(SpecialConstantTable, std::size(SpecialConstantTable));

    addDefaultEmbeddedParams(s_embeddedParamMap);
}

// Only the tables still empty are filled: what a host put in a naming
// before, narrower or wider, is its vocabulary.
bool setDefaultDataForNaming(td::UINT2 naming)
{
    const FillLock lock(s_fillMutex);
    if (!namingReserved(naming) || !commonTablesFilled())
        return false;
    if (functionSet(naming, FunctionSet::Real).size() == 0)
        setCommonFunctions(FunctionSet::Real, naming, RealFunctionNames, NumberOfRealFunctions);
    if (functionSet(naming, FunctionSet::Complex).size() == 0)
        setCommonComplexFunctions(naming, RealFunctionNames, NumberOfRealFunctions, ComplexFunctionNames,
                                  NumberOfComplexFunctions);
    if (s_commonGroupMaps[naming].size() == 0)
        setCommonGroupNames(naming, Group::Model, defaultGroupEnd);
    if (s_commonAttribMaps[naming].size() == 0)
        setCommonAttribNames(naming, AttribID::domain, AttribID::minX);
    // Loads read the text in place: it is set once and then kept.
    if (s_strComplexAttribValue.isEmpty())
        setComplexDomainAttribEnumPos(0, 1);
    if (s_commonReservedMaps[naming].size() == 0)
        setCommonReservedNames(naming, ReservedID::Main, defaultReservedEnd);
    return true;
}

namespace
{
// The position of word among the names of a table, or -1.
template <typename Entry, typename NameOf>
int positionOf(std::string_view word, const Entry* entries, std::size_t count, NameOf nameOf)
{
    for (std::size_t i = 0; i < count; ++i)
        if (word == nameOf(entries[i]))
            return static_cast<int>(i);
    return -1;
}

const char* itself(const char* name) { return name; }
} // namespace

// In the order in which the tokenizer asks its dictionaries.
Token defaultWordKind(std::string_view word, bool complex, std::uint16_t& identifier)
{
    const auto found = [&identifier](int position) {
        identifier = static_cast<std::uint16_t>(position);
        return position >= 0;
    };
    if (found(positionOf(word, RealFunctionNames, NumberOfRealFunctions, itself)))
        return Token::Function;
    if (complex && found(positionOf(word, ComplexFunctionNames, NumberOfComplexFunctions, itself)))
    {
        identifier = static_cast<std::uint16_t>(identifier + NumberOfRealFunctions);
        return Token::Function;
    }
    if (const int i = positionOf(word, SpecialConstantTable, std::size(SpecialConstantTable),
                                 [](const _SpecConstInf& c) { return c.text; });
        i >= 0)
    {
        identifier = static_cast<std::uint16_t>(SpecialConstantTable[i].constant);
        return Token::SpecialConst;
    }
    if (found(positionOf(word, ReservedNames, static_cast<std::size_t>(defaultReservedEnd),
                         [](const _ReservedWordDef& r) { return r.name; })))
        return Token::Reserved;
    if (found(positionOf(word, GroupNames, static_cast<std::size_t>(defaultGroupEnd), itself)))
        return Token::Group;
    if (const int i =
            positionOf(word, LogicalLabelTable, std::size(LogicalLabelTable), [](const _tokLab& l) { return l.text; });
        i >= 0)
        return LogicalLabelTable[i].token;
    if (found(positionOf(word, EmbeddedParamNames, NumberOfEmbeddedParams, itself)))
        return Token::EmbeddedParam;
    return Token::Name;
}

const cnt::Dictionary<td::StrKey, Token>& defaultLogicalWords()
{
    static const cnt::Dictionary<td::StrKey, Token> s_words = [] {
        cnt::Dictionary<td::StrKey, Token> words;
        addDefaultLogicalWords(words);
        return words;
    }();
    return s_words;
}

const NameIndexMap& defaultEmbeddedParams()
{
    static const NameIndexMap s_params = [] {
        NameIndexMap params;
        addDefaultEmbeddedParams(params);
        return params;
    }();
    return s_params;
}

void fillDefaultVocabulary()
{
    const FillLock lock(s_fillMutex);
    if (!namingReserved(0))
        reserveNamings(1);
    setDefaultDataForAllNamings();
    setDefaultDataForNaming(0);
}

bool setCommonFunctions(FunctionSet labelID, td::UINT2 naming, std::initializer_list<const char*> names)
{
    const FillLock lock(s_fillMutex);
    return setFunctionSet(labelID, naming, names.begin(), static_cast<td::UINT4>(names.size()));
}

bool setCommonFunctions(FunctionSet labelID, td::UINT2 naming, const char* const* names, td::UINT4 count)
{
    const FillLock lock(s_fillMutex);
    return setFunctionSet(labelID, naming, names, count);
}

bool setCommonRealFunctions(td::UINT2 naming, const char* const* names, td::UINT4 count,
                            std::initializer_list<_ARFn> additional)
{
    const FillLock lock(s_fillMutex);
    if (!namingReserved(naming) || !areKeyNames(names, count) || !areKeyNames(additional.begin(), additional.size()))
        return false;
    Entries<int> entries;
    addByPosition(entries, names, count);
    for (const _ARFn& fn : additional)
        entries.emplace_back(labelKey(fn.text), fn.index);
    return fillFunctionSet(functionSet(naming, FunctionSet::Real), std::move(entries));
}

// The real names, then the complex ones after them; the positions of the
// complex "real" and "imag" are the naming's, set by the fill that makes the
// set.
bool setCommonComplexFunctions(td::UINT2 naming, const char* const* realNames, td::UINT4 nReal,
                               const char* const* cmplxNames, td::UINT4 nCmplx)
{
    const FillLock lock(s_fillMutex);
    if (!namingReserved(naming) || !areKeyNames(realNames, nReal) || !areKeyNames(cmplxNames, nCmplx))
        return false;
    NameIndexMap& dict = functionSet(naming, FunctionSet::Complex);
    const bool filling = dict.size() == 0;
    Entries<int> entries;
    addByPosition(entries, realNames, nReal);
    addByPosition(entries, cmplxNames, nCmplx, static_cast<int>(nReal));
    if (!fillFunctionSet(dict, std::move(entries)))
        return false;
    for (td::UINT4 j = 0; filling && j < nCmplx; ++j)
    {
        const int index = static_cast<int>(nReal + j);
        if (std::strncmp(cmplxNames[j], "real", 4) == 0)
            s_cmplxPartIndex[naming][0] = index;
        else if (std::strncmp(cmplxNames[j], "imag", 4) == 0)
            s_cmplxPartIndex[naming][1] = index;
    }
    return true;
}

bool setCommonAttribNames(td::UINT2 naming, AttribID from, AttribID to)
{
    const FillLock lock(s_fillMutex);
    return setRange(s_commonAttribMaps, naming, s_commonAttribNames, static_cast<unsigned>(from),
                    static_cast<unsigned>(to), [](const _AttNameDesc& d) {
                        return _AttDesc {d.id, d.valueType};
                    });
}

bool setCommonReservedNames(td::UINT2 naming, ReservedID from, ReservedID to)
{
    const FillLock lock(s_fillMutex);
    return setRange(s_commonReservedMaps, naming, s_commonReservedNames, static_cast<unsigned>(from),
                    static_cast<unsigned>(to), [](const _RNDS& d) {
                        return _RDS {d.id, d.opens, d.closes};
                    });
}

namespace
{
// The groups groupAt(0..count-1) into a naming's dictionary, beside the
// groups it holds; a group past the table is refused.
template <typename GroupAt>
bool fillGroups(td::UINT2 naming, td::UINT4 count, GroupAt groupAt)
{
    if (!namingReserved(naming) || s_commonGroupNames.size() == 0)
        return false;
    for (td::UINT4 i = 0; i < count; ++i)
        if (static_cast<size_t>(groupAt(i)) >= s_commonGroupNames.size())
            return false;
    addMissing(
        s_commonGroupMaps[naming], count,
        [&](unsigned i) -> const _GNDS& { return s_commonGroupNames[static_cast<size_t>(groupAt(i))]; },
        [](const _GNDS& d) { return _GDS {d.id}; });
    return true;
}
} // namespace

bool setCommonGroupNames(td::UINT2 naming, Group from, Group to)
{
    const FillLock lock(s_fillMutex);
    const unsigned first = static_cast<unsigned>(from);
    const unsigned last = static_cast<unsigned>(to);
    return last >= first &&
           fillGroups(naming, last - first, [first](td::UINT4 i) { return static_cast<Group>(first + i); });
}

bool setCommonGroupNames(td::UINT2 naming, std::initializer_list<Group> groups)
{
    const FillLock lock(s_fillMutex);
    return fillGroups(naming, static_cast<td::UINT4>(groups.size()), [&](td::UINT4 i) { return groups.begin()[i]; });
}

bool setLogicalLabels(std::initializer_list<_tokLab> labels)
{
    const FillLock lock(s_fillMutex);
    return addLogicalWords(s_logicalTokenMap, labels.begin(), labels.size());
}

bool setNumericTypeLabels(std::initializer_list<_ntLab> labels)
{
    const FillLock lock(s_fillMutex);
    return addNumericTypes(labels.begin(), labels.size());
}

bool setSpecialConstants(std::initializer_list<_SpecConstInf> constants)
{
    const FillLock lock(s_fillMutex);
    return addSpecialConstants(constants.begin(), constants.size());
}

// A position that names no value would leave no text to read as complex.
// Loads read the text in place: the text held is not replaced by itself.
bool setComplexDomainAttribEnumPos(td::UINT2, int pos)
{
    const FillLock lock(s_fillMutex);
    const td::String name = nameOfValue(s_commonAttribEnumValues, pos);
    if (name.isEmpty())
        return false;
    s_tagPosition = static_cast<td::BYTE>(pos);
    if (std::strcmp(name.c_str(), s_strComplexAttribValue.c_str()) != 0)
        s_strComplexAttribValue = name;
    return true;
}

td::String getFunctionName(FunctionSet labelID, td::UINT4 index, td::UINT2 naming)
{
    const FillLock lock(s_fillMutex);
    if (labelID > FunctionSet::Complex || !namingReserved(naming))
        return td::String();
    return nameOfValue(s_commonFunctions[naming][static_cast<size_t>(labelID)], static_cast<int>(index));
}

td::String getAttribEnumValue(td::UINT4 pos)
{
    const FillLock lock(s_fillMutex);
    return nameOfValue(s_commonAttribEnumValues, static_cast<int>(pos));
}

const char* getHeaderParamName(HeaderParam param)
{
    const unsigned pos = static_cast<unsigned>(param);
    return pos < NumberOfHeaderParams ? HeaderParamNames[pos] : nullptr;
}

const NameIndexMap& getCommonAttribEnumValueMap() { return s_commonAttribEnumValues; }

void setSolutionOKReportStringType(SolutionOKReportStringType type)
{
    const FillLock lock(s_fillMutex);
    if (type == s_solutionOKReportStringType)
        return;
    s_solutionOKReportStringType = type;
    switch (type)
    {
    case SolutionOKReportStringType::OK: s_solutionOKReportString = "OK"; break;
    case SolutionOKReportStringType::ThumbsUp: s_solutionOKReportString = "\xF0\x9F\x91\x8D"; break;
    case SolutionOKReportStringType::OKHand: s_solutionOKReportString = "\xF0\x9F\x91\x8C"; break;
    case SolutionOKReportStringType::OKButton: s_solutionOKReportString = "\xF0\x9F\x86\x97"; break;
    default: break;
    }
}

SolutionOKReportStringType getSolutionOKReportStringType(SolutionOKReportStringType)
{
    return s_solutionOKReportStringType;
}

const td::String& getSolutionOKReportString() { return s_solutionOKReportString; }

ISignal::Type getSignalType(const td::StringExt* name)
{
    if (!name || name->isEmpty())
        return ISignal::Type::None;
    for (unsigned i = 0; i < std::size(SignalNames); ++i)
        if (*name == SignalNames[i])
            return static_cast<ISignal::Type>(i);
    return ISignal::Type::None;
}
} // namespace sc
