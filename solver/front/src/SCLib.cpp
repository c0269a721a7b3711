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

// A list with a name no key can hold is refused whole.
template <typename V, typename Label, typename GetValue>
bool addLabels(cnt::Dictionary<td::StrKey, V>& dict, const Label* labels, size_t count, GetValue value)
{
    if (!areKeyNames(labels, count))
        return false;
    if (count > 0)
        bulkFill(dict, static_cast<td::UINT4>(count), [&] {
            for (size_t i = 0; i < count; ++i)
                dict.insert(labelKey(labels[i].text), value(labels[i]));
        });
    return true;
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
    addLabels(dict, LogicalLabelTable, std::size(LogicalLabelTable), [](const _tokLab& l) { return l.token; });
}

void addDefaultEmbeddedParams(NameIndexMap& dict)
{
    bulkFill(dict, NumberOfEmbeddedParams,
             [&dict] { fillByPosition(dict, EmbeddedParamNames, NumberOfEmbeddedParams); });
}

// Name i of the list gets value i, unless the set already holds names. A
// set past the two, a naming not reserved or a name no key can hold is
// refused.
bool setFunctionSet(FunctionSet labelID, td::UINT2 naming, const char* const* names, td::UINT4 count)
{
    if (labelID >= FunctionSet::NA || !namingReserved(naming) || !areKeyNames(names, count))
        return false;
    NameIndexMap& dict = s_commonFunctions[naming][static_cast<size_t>(labelID)];
    if (count > 0 && dict.size() == 0)
        bulkFill(dict, count, [&] { fillByPosition(dict, names, count); });
    return true;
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
// words after the default ones). An upper bound of 1 or less adds nothing; a
// naming not reserved, a list not filled yet or a range past the list is
// refused.
template <typename V, typename Desc, typename MakeValue>
bool setRange(cnt::SafeFullVector<cnt::Dictionary<td::StrKey, V>>& maps, td::UINT2 naming,
              const cnt::SafeFullVector<Desc>& list, unsigned first, unsigned last, MakeValue value)
{
    if (!namingReserved(naming) || list.size() == 0 || last > list.size())
        return false;
    if (last > 1 && last > first)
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
    addLabels(s_numericTypeMap, NumericTypeLabelTable, std::size(NumericTypeLabelTable),
              [](const _ntLab& l) { return l.type; });
    addLabels(s_specialConstantMap, SpecialConstantTable, std::size(SpecialConstantTable),
              [](const _SpecConstInf& l) { return l.constant; });

    addDefaultEmbeddedParams(s_embeddedParamMap);
}

// Only the tables still empty are filled: what a host put in a naming
// before, narrower or wider, is its vocabulary.
bool setDefaultDataForNaming(td::UINT2 naming)
{
    const FillLock lock(s_fillMutex);
    if (!namingReserved(naming) || !commonTablesFilled())
        return false;
    setCommonFunctions(FunctionSet::Real, naming, RealFunctionNames, NumberOfRealFunctions);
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
    NameIndexMap& dict = s_commonFunctions[naming][static_cast<size_t>(FunctionSet::Real)];
    if (count == 0 || dict.size() > 0)
        return true;
    bulkFill(dict, count + static_cast<td::UINT4>(additional.size()), [&] {
        fillByPosition(dict, names, count);
        for (const _ARFn& fn : additional)
            dict.insert(labelKey(fn.text), fn.index);
    });
    return true;
}

bool setCommonComplexFunctions(td::UINT2 naming, const char* const* realNames, td::UINT4 nReal,
                               const char* const* cmplxNames, td::UINT4 nCmplx)
{
    const FillLock lock(s_fillMutex);
    if (!namingReserved(naming) || !areKeyNames(realNames, nReal) || !areKeyNames(cmplxNames, nCmplx))
        return false;
    NameIndexMap& dict = s_commonFunctions[naming][static_cast<size_t>(FunctionSet::Complex)];
    cnt::Array<int, 2>& partIndex = s_cmplxPartIndex[naming];
    if ((nReal == 0 && nCmplx == 0) || dict.size() > 0)
        return true;
    bulkFill(dict, nReal + nCmplx, [&] {
        fillByPosition(dict, realNames, nReal);
        for (td::UINT4 j = 0; j < nCmplx; ++j)
        {
            const int index = static_cast<int>(nReal + j);
            dict.insert(labelKey(cmplxNames[j]), index);
            if (std::strncmp(cmplxNames[j], "real", 4) == 0)
                partIndex[0] = index;
            else if (std::strncmp(cmplxNames[j], "imag", 4) == 0)
                partIndex[1] = index;
        }
    });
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
    return fillGroups(naming, last > first ? last - first : 0,
                      [first](td::UINT4 i) { return static_cast<Group>(first + i); });
}

bool setCommonGroupNames(td::UINT2 naming, std::initializer_list<Group> groups)
{
    const FillLock lock(s_fillMutex);
    return fillGroups(naming, static_cast<td::UINT4>(groups.size()), [&](td::UINT4 i) { return groups.begin()[i]; });
}

bool setLogicalLabels(std::initializer_list<_tokLab> labels)
{
    const FillLock lock(s_fillMutex);
    return addLabels(s_logicalTokenMap, labels.begin(), labels.size(), [](const _tokLab& l) { return l.token; });
}

bool setNumericTypeLabels(std::initializer_list<_ntLab> labels)
{
    const FillLock lock(s_fillMutex);
    return addLabels(s_numericTypeMap, labels.begin(), labels.size(), [](const _ntLab& l) { return l.type; });
}

bool setSpecialConstants(std::initializer_list<_SpecConstInf> constants)
{
    const FillLock lock(s_fillMutex);
    return addLabels(s_specialConstantMap, constants.begin(), constants.size(),
                     [](const _SpecConstInf& l) { return l.constant; });
}

void setComplexDomainAttribEnumPos(td::UINT2, int pos)
{
    const FillLock lock(s_fillMutex);
    s_tagPosition = static_cast<td::BYTE>(pos);
    s_strComplexAttribValue = nameOfValue(s_commonAttribEnumValues, pos);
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
