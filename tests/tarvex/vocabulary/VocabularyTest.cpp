/*
 * Tests the vocabulary the model loader reads with. It has per-naming dictionaries of function,
 * group, attribute and reserved names, which sc::reserveNamings sizes and the default or range
 * setters fill, and label tables that all namings share. The fixture fills the vocabulary once per
 * suite. Tests that resize or empty the namings call restoreDefaultNaming before they end, so
 * later tests find naming 0 as the default fill left it. Each setter's bool answer is checked
 * against a text snapshot of the tables. loadErrors and solvedCircle load a small model and solve
 * it through sc::TokenizedModel, to show that a naming really reads text. A death test checks, in
 * a child process, the order in which the tables must be filled.
 */
#include <gtest/gtest.h>
#include <cmath>
#include <cstring>
#include <functional>
#include <iterator>
#include <string>
#include <vector>
#include <fstream>
#include <CollectingLog.h>
#include <mem/StringMemoryManager.h>
#include <sc/Naming.h>
#include <sc/SCLib.h>
#include <sc/SolverFactory.h>
#include <sc/TokenizedModel.h>
#include <Vocabulary.h>

namespace
{
using sc::Token;

// Tests that resize the namings put naming 0 back as it was.
void restoreDefaultNaming()
{
    // When another count was reserved, reserving one naming empties the tables. When the count was
    // already one, the tables are kept, as ReservingTheSameCountKeepsEveryNamingTable shows.
    // Either way the default fill that follows gives naming 0 the default sets.
    sc::reserveNamings(1);
    sc::setDefaultDataForNaming(0);
}

td::StrKey key(const char* name) { return td::StrKey(name, -1); }

template <typename V>
bool has(const cnt::Dictionary<td::StrKey, V>& dict, const char* name)
{
    // True when the dictionary holds the name, whatever its value.
    return dict.findValPtr(key(name)) != nullptr;
}

class Vocabulary : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { test::fillVocabulary(); }
};

// The twenty group names, in the order of their ids. The default fill leaves out the last one,
// "Plots".
const char* const groupNames[20] = {"Model",     "SubModel",  "Vars",     "Params", "Distribs", "Stats", "ReInit",
                                    "PreProc",   "NLEs",      "WLSEs",    "ECs",    "ODEs",     "PDEs",  "TFs",
                                    "IterPostP", "BasePostP", "PostProc", "Limits", "Repeats",  "Plots"};

TEST_F(Vocabulary, GroupsModelToRepeatsButNotPlots)
{
    const auto& groups = sc::s_commonGroupMaps[0];
    // Nineteen entries: groups 0 to 18 keyed by name, each with its position as id, and Plots
    // absent.
    EXPECT_EQ(groups.size(), 19u);
    for (unsigned i = 0; i < 20; ++i)
    {
        EXPECT_STREQ(sc::GroupNames[i], groupNames[i]);
        const sc::_GDS* g = groups.findValPtr(key(groupNames[i]));
        if (i < 19)
        {
            ASSERT_NE(g, nullptr) << groupNames[i];
            EXPECT_EQ(static_cast<unsigned>(g->id), i);
        }
        else
            EXPECT_EQ(g, nullptr);
    }
}

TEST_F(Vocabulary, ReservedWordsUpToEnd)
{
    struct Row
    {
        const char* word;
        int opens, closes;
    };
    // Each word with the number of blocks it opens and closes. "if", "switch" and the three plot
    // words open one, and "end" closes one.
    const Row rows[20] = {{"@main", 0, 0},    {"repeat", 0, 0},  {"s", 0, 0},       {"group", 0, 0},   {"if", 1, 0},
                          {"else", 0, 0},     {"switch", 1, 0},  {"case", 0, 0},    {"default", 0, 0}, {"end", 0, 1},
                          {"linePlot", 1, 0}, {"barPlot", 1, 0}, {"piePlot", 1, 0}, {"hLine@", 0, 0},  {"vLine@", 0, 0},
                          {"hBand@", 0, 0},   {"vBand@", 0, 0},  {"@cond", 0, 0},   {"@x", 0, 0},      {"@y", 0, 0}};
    const auto& reserved = sc::s_commonReservedMaps[0];
    // Only the first ten words, up to "end", are in the default dictionary. The plot words and the
    // "@" forms after them are in the name table only.
    EXPECT_EQ(reserved.size(), 10u);
    for (unsigned i = 0; i < 20; ++i)
    {
        EXPECT_STREQ(sc::ReservedNames[i].name, rows[i].word);
        EXPECT_EQ(sc::s_commonReservedNames[i].opens, rows[i].opens) << rows[i].word;
        EXPECT_EQ(sc::s_commonReservedNames[i].closes, rows[i].closes) << rows[i].word;
        const sc::_RDS* r = reserved.findValPtr(key(rows[i].word));
        if (i >= 10)
        {
            EXPECT_EQ(r, nullptr) << rows[i].word;
            continue;
        }
        ASSERT_NE(r, nullptr) << rows[i].word;
        EXPECT_EQ(static_cast<unsigned>(r->id), i);
        EXPECT_EQ(r->opens, rows[i].opens);
        EXPECT_EQ(r->closes, rows[i].closes);
    }
}

TEST_F(Vocabulary, AttributesUpToNameWithTheirValueKinds)
{
    struct Row
    {
        const char* name;
        int type;
    };
    // The second column is the Token code of the value the attribute takes. Compare the
    // tokenizer's codes: 11 for an integer such as "-1", 13 for "1e-6", 10 for a quoted string, 16
    // Color and 17 LinePattern.
    const Row rows[42] = {
        {"domain", 7},    {"type", 7},      {"method", 7},   {"eps", 13},     {"dT", 13},       {"out", 22},
        {"w", 13},        {"conj", 22},     {"enabled", 22}, {"signal", 7},   {"copyPars", 11}, {"min", 13},
        {"max", 13},      {"mean", 13},     {"dev", 13},     {"integer", 22}, {"k", 13},        {"p", 13},
        {"n", 13},        {"alpha", 13},    {"beta", 13},    {"lambda", 13},  {"reInit", 22},   {"alwaysOn", 22},
        {"initMain", 22}, {"simplify", 22}, {"pivot", 7},    {"maxIter", 11}, {"width", 13},    {"name", 10},
        {"minX", 13},     {"maxX", 13},     {"minY", 13},    {"maxY", 13},    {"colorL", 16},   {"colorD", 16},
        {"backColor", 7}, {"legend", 22},   {"step", 13},    {"pattern", 17}, {"xLabel", 10},   {"yLabel", 10}};
    const auto& attribs = sc::s_commonAttribMaps[0];
    // The default fill takes the first 30 attributes, domain to name. Plot attributes from minX on
    // have names and value types here but no dictionary entry.
    EXPECT_EQ(attribs.size(), 30u);
    ASSERT_EQ(sc::s_commonAttribNames.size(), 42u);
    for (unsigned i = 0; i < 42; ++i)
    {
        EXPECT_STREQ(sc::AtttribNames[i].name, rows[i].name);
        EXPECT_EQ(static_cast<int>(sc::s_commonAttribNames[i].valueType), rows[i].type) << rows[i].name;
        const sc::_AttDesc* a = attribs.findValPtr(key(rows[i].name));
        if (i >= 30)
        {
            EXPECT_EQ(a, nullptr) << rows[i].name;
            continue;
        }
        ASSERT_NE(a, nullptr) << rows[i].name;
        EXPECT_EQ(static_cast<unsigned>(a->id), i);
        EXPECT_EQ(static_cast<int>(a->valueType), rows[i].type);
    }
}

TEST_F(Vocabulary, AttributeEnumValuesByPositionAndName)
{
    const char* const values[38] = {"real",    "cmplx",    "bool",     "int",       "NR",       "Euler",     "Trapez",
                                    "RK2",     "RK4",      "RK6",      "NL",        "WLS",      "ODE",       "DAE",
                                    "MLE",     "OPT",      "PDE",      "TooLow",    "MedLow",   "Default",   "MedHigh",
                                    "TooHigh", "Rounding", "Diagonal", "Markowitz", "Uniform",  "Bernoulli", "Poisson",
                                    "Expo",    "Gamma",    "Gauss",    "LogGauss",  "LogGauss", "ChiSqr",    "Student",
                                    "auto",    "dark",     "light"};
    const auto& map = sc::getCommonAttribEnumValueMap();
    // The getter returns the static table itself, not a copy: the addresses compare equal.
    EXPECT_EQ(&map, &sc::s_commonAttribEnumValues);
    EXPECT_EQ(map.size(), 38u);
    for (unsigned i = 0; i < 38; ++i)
    {
        EXPECT_STREQ(sc::getAttribEnumValue(i).c_str(), values[i]) << i;
        // Positions 31 and 32 share the name "LogGauss", so one lookup cannot return both indices.
        // These two are checked by position only.
        if (i == 31 || i == 32)
            continue;
        int value = -1;
        EXPECT_TRUE(map.find(key(values[i]), value)) << values[i];
        EXPECT_EQ(value, static_cast<int>(i));
    }
    // One past the last position, 37, yields an empty name.
    EXPECT_TRUE(sc::getAttribEnumValue(38).isEmpty());
    // Position 1, "cmplx", is the text a complex domain is written with.
    // ComplexDomainNameFollowsThePosition changes it.
    EXPECT_STREQ(sc::s_strComplexAttribValue.c_str(), "cmplx");
}

const char* const realFunctions[34] = {"abs",  "acos", "asin", "atg",  "cos",  "exp",  "sqrt", "ln",   "log",
                                       "sin",  "tg",   "sqr",  "atg2", "min",  "max",  "smin", "smax", "avg",
                                       "var",  "dev",  "diff", "sign", "sinh", "cosh", "tgh",  "asnh", "acsh",
                                       "atgh", "int",  "lim",  "rnd",  "disn", "disc", "round"};
const char* const complexFunctions[6] = {"conj", "cabs", "rtop", "ptor", "real", "imag"};

TEST_F(Vocabulary, RealAndComplexFunctionSets)
{
    const auto& sets = sc::s_commonFunctions[0];
    const auto& real = sets[0];
    const auto& cmplx = sets[1];
    EXPECT_EQ(real.size(), 34u);
    // The complex set holds the 34 real names at the same values, plus 6 complex-only names at 34
    // to 39, which makes 40.
    EXPECT_EQ(cmplx.size(), 40u);
    for (int i = 0; i < 34; ++i)
    {
        int value = -1;
        EXPECT_TRUE(real.find(key(realFunctions[i]), value));
        EXPECT_EQ(value, i) << realFunctions[i];
        EXPECT_TRUE(cmplx.find(key(realFunctions[i]), value));
        EXPECT_EQ(value, i) << realFunctions[i];
        // The last argument of getFunctionName is the naming.
        EXPECT_STREQ(sc::getFunctionName(sc::FunctionSet::Real, i, 0).c_str(), realFunctions[i]);
    }
    for (int j = 0; j < 6; ++j)
    {
        int value = -1;
        EXPECT_FALSE(real.find(key(complexFunctions[j]), value)) << complexFunctions[j];
        EXPECT_TRUE(cmplx.find(key(complexFunctions[j]), value));
        EXPECT_EQ(value, 34 + j) << complexFunctions[j];
    }
    EXPECT_STREQ(sc::getFunctionName(sc::FunctionSet::Complex, 37, 0).c_str(), "ptor");
    // An index past either set's end yields an empty name.
    EXPECT_TRUE(sc::getFunctionName(sc::FunctionSet::Real, 34, 0).isEmpty());
    EXPECT_TRUE(sc::getFunctionName(sc::FunctionSet::Complex, 40, 0).isEmpty());
    // The positions of "real" and "imag" in naming 0's complex set: 34 + 4 = 38 and 34 + 5 = 39.
    EXPECT_EQ(sc::s_cmplxPartIndex[0][0], 38);
    EXPECT_EQ(sc::s_cmplxPartIndex[0][1], 39);
}

TEST_F(Vocabulary, CommonLabelTables)
{
    struct TokRow
    {
        const char* word;
        Token code;
        int value;
    };
    for (const TokRow& r : {TokRow {"and", Token::And, 54}, TokRow {"or", Token::Or, 53},
                            TokRow {"xor", Token::Xor, 55}, TokRow {"not", Token::Not, 52}})
    {
        Token t = Token::Error;
        EXPECT_TRUE(sc::s_logicalTokenMap.find(key(r.word), t)) << r.word;
        EXPECT_EQ(t, r.code);
        // These values are the codes the tokenizer returns for the four words.
        EXPECT_EQ(static_cast<int>(t), r.value);
    }
    EXPECT_EQ(sc::s_logicalTokenMap.size(), 4u);

    const char* const numericTypes[4] = {"bool", "int", "real", "cmplx"};
    for (int i = 0; i < 4; ++i)
    {
        sc::NumericType t {};
        EXPECT_TRUE(sc::s_numericTypeMap.find(key(numericTypes[i]), t));
        // Values 0 to 3 follow the order bool, int, real, cmplx.
        EXPECT_EQ(static_cast<int>(t), i);
    }

    struct ConstRow
    {
        const char* name;
        int value;
    };
    // Two names map to constant 0: "pi" and the two-byte name after it.
    for (const ConstRow& r : {ConstRow {"pi", 0}, ConstRow {"\xCF\x80", 0}, ConstRow {"e", 1}, ConstRow {"@solOk#", 2}})
    {
        sc::SpecialConstant c {};
        EXPECT_TRUE(sc::s_specialConstantMap.find(key(r.name), c)) << r.name;
        EXPECT_EQ(static_cast<int>(c), r.value);
    }
    // Lookup is case-sensitive, so "PI" is not found.
    EXPECT_FALSE(has(sc::s_specialConstantMap, "PI"));

    const char* const embedded[10] = {"repeat#",   "succRep#", "outIter#", "baseIter#", "totIter#",
                                      "solState#", "reqEps#",  "obtEps#",  "startT#",   "endT#"};
    EXPECT_EQ(sc::s_embeddedParamMap.size(), 10u);
    for (int i = 0; i < 10; ++i)
    {
        int value = -1;
        EXPECT_TRUE(sc::s_embeddedParamMap.find(key(embedded[i]), value)) << embedded[i];
        EXPECT_EQ(value, i);
    }

    // Group indices as in groupNames: 6 and 7 are ReInit and PreProc, 14 to 18 are IterPostP to
    // Repeats.
    const int supplementary[8] = {6, 7, 14, 15, 16, 17, 18, 20};
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(static_cast<int>(sc::SupplementaryGroup2Group[i]), supplementary[i]);
    EXPECT_EQ(sc::s_attribStart, Token::AttribStart);
    EXPECT_EQ(static_cast<int>(sc::s_attribEnd), 26);
    EXPECT_EQ(sc::s_commonIndentStart, '@');
}

TEST(HeaderParams, NamesTypesAndDefaults)
{
    // ten, and 10 is no parameter: the header's threads setting has no number
    const char* const names[10] = {"maxIter", "startTime", "dTime",   "endTime", "report",
                                   "maxReps", "outToTxt",  "txtFile", "newTab",  "drawPlots"};
    // Type codes as for attributes: 11 integer, 13 real, 7 a word, 10 a string, 22 the yes/no
    // settings.
    const int types[10] = {11, 13, 13, 13, 7, 11, 22, 10, 22, 22};
    EXPECT_EQ(static_cast<int>(sc::HeaderParam::NA), 10);
    for (int i = 0; i < 10; ++i)
    {
        EXPECT_STREQ(sc::getHeaderParamName(static_cast<sc::HeaderParam>(i)), names[i]);
        EXPECT_EQ(static_cast<int>(sc::HeaderParamTypes[i]), types[i]) << names[i];
    }
    EXPECT_EQ(sc::getHeaderParamName(sc::HeaderParam::NA), nullptr);
    // NA and any value past it, 200 included, have no name and give nullptr.
    EXPECT_EQ(sc::getHeaderParamName(static_cast<sc::HeaderParam>(200)), nullptr);

    // Defaults by index: maxIter 200, startTime 0, dTime 0.001, endTime 2, report 2, maxReps -1,
    // and an empty txtFile.
    const td::Variant* d = sc::HeaderDefaultValues;
    EXPECT_EQ(d[0].getType(), td::int4);
    EXPECT_EQ(d[0].i4Val(), 200);
    for (int i : {1, 2, 3})
        EXPECT_EQ(d[i].getType(), td::real8);
    EXPECT_EQ(d[1].r8Val(), 0.0);
    EXPECT_EQ(d[2].r8Val(), 0.001);
    EXPECT_EQ(d[3].r8Val(), 2.0);
    EXPECT_EQ(d[4].getType(), td::int4);
    EXPECT_EQ(d[4].i4Val(), 2);
    EXPECT_EQ(d[5].getType(), td::int4);
    EXPECT_EQ(d[5].i4Val(), -1);
    EXPECT_EQ(d[7].getType(), td::string8);
    EXPECT_TRUE(d[7].strVal().isEmpty());
    // Booleans hold the byte 'Y' or 'N'.
    for (int i : {6, 8, 9})
        EXPECT_EQ(d[i].getType(), td::boolean);
    EXPECT_FALSE(d[6].boolVal());
    EXPECT_FALSE(d[8].boolVal());
    EXPECT_TRUE(d[9].boolVal());
}

TEST(SignalType, ExactNamesOnly)
{
    // getSignalType takes a td::StringExt pointer, so each text is allocated from a pool that
    // lives as long as the test.
    mem::StringMemoryManager<td::StringExt, 65536> pool;
    struct Row
    {
        const char* text;
        sc::ISignal::Type type;
    };
    using T = sc::ISignal::Type;
    const Row rows[] = {{"TooLow", T::TooLow},   {"MedLow", T::MedLow},   {"Default", T::Default},
                        {"MedHigh", T::MedHigh}, {"TooHigh", T::TooHigh}, {"Rounding", T::Rounding},
                        {"medhigh", T::None},    {"MedHighX", T::None},   {"Med", T::None}};
    for (const Row& r : rows)
        EXPECT_EQ(sc::getSignalType(pool.alloc(td::String(r.text))), r.type) << r.text;
    EXPECT_EQ(static_cast<int>(sc::getSignalType(pool.alloc(td::String("MedHigh")))), 3);
    // A null pointer also gives None, whose value is 6.
    EXPECT_EQ(static_cast<int>(sc::getSignalType(nullptr)), 6);
    const td::StringExt empty;
    EXPECT_EQ(sc::getSignalType(&empty), T::None);
}

TEST(SolutionReport, TextFollowsTheType)
{
    using T = sc::SolutionOKReportStringType;
    // The type is a process-wide setting that starts as OK. The test sets OK again at its end so
    // later code sees the default.
    EXPECT_EQ(sc::getSolutionOKReportStringType(), T::OK);
    EXPECT_STREQ(sc::getSolutionOKReportString().c_str(), "OK");

    sc::setSolutionOKReportStringType(T::ThumbsUp);
    // The ThumbsUp text is a four-byte UTF-8 sequence, and length counts bytes.
    EXPECT_EQ(sc::getSolutionOKReportString().length(), 4u);
    EXPECT_STREQ(sc::getSolutionOKReportString().c_str(), "\xF0\x9F\x91\x8D");
    const char* before = sc::getSolutionOKReportString().c_str();
    sc::setSolutionOKReportStringType(T::ThumbsUp);
    // Setting the same type again keeps the same buffer: the c_str pointers compare equal.
    EXPECT_EQ(sc::getSolutionOKReportString().c_str(), before); // not even rebuilt

    sc::setSolutionOKReportStringType(T::OKHand);
    EXPECT_STREQ(sc::getSolutionOKReportString().c_str(), "\xF0\x9F\x91\x8C");
    sc::setSolutionOKReportStringType(T::OKButton);
    EXPECT_STREQ(sc::getSolutionOKReportString().c_str(), "\xF0\x9F\x86\x97");
    // An unknown type is taken, the text stays.
    sc::setSolutionOKReportStringType(static_cast<T>(9));
    EXPECT_EQ(static_cast<int>(sc::getSolutionOKReportStringType()), 9);
    EXPECT_STREQ(sc::getSolutionOKReportString().c_str(), "\xF0\x9F\x86\x97");
    sc::setSolutionOKReportStringType(T::OK);
    EXPECT_STREQ(sc::getSolutionOKReportString().c_str(), "OK");
}

TEST_F(Vocabulary, ReservingTheSameCountKeepsEveryNamingTable)
{
    // The count reserved is already one, so every table of naming 0 keeps its entries, the complex
    // part positions included.
    sc::reserveNamings(1);
    EXPECT_EQ(sc::s_commonFunctions[0][1].size(), 40u);
    EXPECT_EQ(sc::s_commonGroupMaps[0].size(), 19u);
    EXPECT_EQ(sc::s_commonAttribMaps[0].size(), 30u);
    EXPECT_EQ(sc::s_commonReservedMaps[0].size(), 10u);
    // The real/imag positions stay with the complex set they index.
    EXPECT_EQ(sc::s_cmplxPartIndex[0][0], 38);
    EXPECT_EQ(sc::s_cmplxPartIndex[0][1], 39);
}

// Declared here so the tests above their definitions can use them.
std::vector<std::string> loadErrors(std::uint16_t naming, bool fromFile = false, const char* text = nullptr);
std::vector<double> solvedCircle();

// Every entry of a dictionary, "name=value;", in stored order.
template <typename V, typename ValueText>
std::string entries(const cnt::Dictionary<td::StrKey, V>& dict, ValueText valueText)
{
    // The dictionary is walked in stored order, so comparing the joined text shows any change of a
    // name, a value or their order.
    std::string out;
    for (const auto& e : dict)
    {
        td::String name;
        e.key.toString(name);
        out += std::string(name.c_str()) + "=" + valueText(e.value) + ";";
    }
    return out;
}

// The tables of naming 0 and the common label tables, whole.
std::string vocabulary()
{
    // Casts ids, value types, token codes and constants to int so that each prints as a number.
    const auto number = [](auto v) { return std::to_string(static_cast<int>(v)); };
    // The snapshot covers both function sets, the complex part positions, attribute id/type pairs,
    // reserved and group ids, the logical, numeric type and constant tables, and the
    // complex-domain text.
    return entries(sc::s_commonFunctions[0][0], number) + "\n" + entries(sc::s_commonFunctions[0][1], number) + "\n" +
           number(sc::s_cmplxPartIndex[0][0]) + "," + number(sc::s_cmplxPartIndex[0][1]) + "\n" +
           entries(sc::s_commonAttribMaps[0],
                   [&](const sc::_AttDesc& d) { return number(d.id) + "/" + number(d.valueType); }) +
           "\n" + entries(sc::s_commonReservedMaps[0], [&](const sc::_RDS& d) { return number(d.id); }) + "\n" +
           entries(sc::s_commonGroupMaps[0], [&](const sc::_GDS& d) { return number(d.id); }) + "\n" +
           entries(sc::s_logicalTokenMap, number) + "\n" + entries(sc::s_numericTypeMap, number) + "\n" +
           entries(sc::s_specialConstantMap, number) + "\n" + sc::s_strComplexAttribValue.c_str();
}

// A setter answers true only when the tables then hold what it was asked
// for. A function set is filled once: its values number the functions the
// compiler calls, so another list is refused and the set kept; a list that
// repeats names the set holds at their places is accepted. The label
// tables keep the value a name has. Each refused call leaves every table as
// it was, and the circle still loads and solves (x = 4, y = 3 by hand: y =
// x - 1 and x^2 - x - 12 = 0).
TEST_F(Vocabulary, ASetterSaysTrueOnlyWhenTheTablesHoldWhatItAsked)
{
    using F = sc::FunctionSet;
    using C = sc::SpecialConstant;
    using N = sc::NumericType;
    struct Row
    {
        const char* call;
        std::function<bool()> set;
        bool answer;
    };
    // Rows before the blank line must be refused; rows after it must be accepted. Every row must
    // leave the snapshot unchanged.
    const Row rows[] = {
        {"another name at a held index", [] { return sc::setCommonFunctions(F::Real, 0, {"zz"}); }, false},
        {"a held name at another index", [] { return sc::setCommonFunctions(F::Real, 0, {"acos"}); }, false},
        {"a name held at two indices",
         [] {
             // The same name at indices 0 and 1 of one list.
             return sc::setCommonFunctions(F::Complex, 0, {"abs", "abs"});
         },
         false},
        {"an additional name the set lacks",
         [] {
             // The 34 real names plus an additional "fx" at 100. The filled set lacks "fx", and a
             // filled set takes nothing new.
             return sc::setCommonRealFunctions(0, realFunctions, 34, {{"fx", 100}});
         },
         false},
        {"an additional name at another index",
         [] {
             // The additional "sin" asks for 3, but the set holds it at 9.
             return sc::setCommonRealFunctions(0, realFunctions, 34, {{"sin", 3}});
         },
         false},
        {"additional names alone",
         [] {
             return sc::setCommonRealFunctions(0, nullptr, 0, {{"fx", 100}});
         },
         false},
        {"real and imag after the real names alone",
         [] { return sc::setCommonComplexFunctions(0, realFunctions, 34, complexFunctions + 4, 2); }, false},
        {"a constant held with another value",
         [] {
             // The table keeps the value a name already has: "pi" is Pi, not E.
             return sc::setSpecialConstants({{"pi", C::E}});
         },
         false},
        {"a constant of no kind",
         [] {
             // C(3) lies past the constants 0 to 2 the table holds.
             return sc::setSpecialConstants({{"tau", C(3)}});
         },
         false},
        {"a constant given two values",
         [] {
             // One call giving "tau" two different constants.
             return sc::setSpecialConstants({{"tau", C::Pi}, {"tau", C::E}});
         },
         false},
        {"a logical word held with another operator",
         [] {
             return sc::setLogicalLabels({{"and", Token::Or}});
         },
         false},
        {"a logical word for no logical operator",
         [] {
             // Plus is not one of the four logical operators.
             return sc::setLogicalLabels({{"plus", Token::Plus}});
         },
         false},
        {"a type held with another type",
         [] {
             return sc::setNumericTypeLabels({{"int", N::Real}});
         },
         false},
        {"a type of no kind",
         [] {
             // N(4) lies past the four types 0 to 3.
             return sc::setNumericTypeLabels({{"quad", N(4)}});
         },
         false},
        {"attributes from name down to domain",
         [] { return sc::setCommonAttribNames(0, sc::AttribID::name, sc::AttribID::domain); }, false},
        {"reserved words from end down to @main",
         [] { return sc::setCommonReservedNames(0, sc::ReservedID::End, sc::ReservedID::Main); }, false},
        {"groups from Repeats down to Model",
         [] { return sc::setCommonGroupNames(0, sc::Group::Repeats, sc::Group::Model); }, false},
        {"a complex domain of no value", [] { return sc::setComplexDomainAttribEnumPos(0, 38); }, false},
        {"a complex domain at -1", [] { return sc::setComplexDomainAttribEnumPos(0, -1); }, false},

        {"the default real set again",
         [] { return sc::setCommonFunctions(F::Real, 0, sc::RealFunctionNames, sc::NumberOfRealFunctions); }, true},
        {"its first two names",
         [] {
             // A prefix of the held list at the same indices adds nothing and is accepted.
             return sc::setCommonFunctions(F::Real, 0, {"abs", "acos"});
         },
         true},
        {"no names", [] { return sc::setCommonFunctions(F::Complex, 0, nullptr, 0); }, true},
        {"sin again at its own index",
         [] {
             // "sin" at 9 repeats what the set holds.
             return sc::setCommonRealFunctions(0, realFunctions, 34, {{"sin", 9}});
         },
         true},
        {"the default complex set again",
         [] { return sc::setCommonComplexFunctions(0, realFunctions, 34, complexFunctions, 6); }, true},
        {"constants held",
         [] {
             // A name repeated with the same value is accepted.
             return sc::setSpecialConstants({{"pi", C::Pi}, {"e", C::E}, {"pi", C::Pi}});
         },
         true},
        {"a logical word held",
         [] {
             return sc::setLogicalLabels({{"and", Token::And}});
         },
         true},
        {"a type held",
         [] {
             return sc::setNumericTypeLabels({{"cmplx", N::Cmplx}});
         },
         true},
        {"no attributes", [] { return sc::setCommonAttribNames(0, sc::AttribID::name, sc::AttribID::name); }, true},
        {"groups held", [] { return sc::setCommonGroupNames(0, sc::Group::Model, sc::Group::Repeats); }, true},
        {"the complex domain held", [] { return sc::setComplexDomainAttribEnumPos(0, 1); }, true},
    };
    const std::string before = vocabulary();
    for (const Row& row : rows)
    {
        EXPECT_EQ(row.set(), row.answer) << row.call;
        EXPECT_EQ(vocabulary(), before) << row.call;
    }
    // After every row, naming 0 still loads and solves the circle.
    EXPECT_EQ(solvedCircle(), (std::vector<double> {4, 3}));
}

// An empty set is filled as asked, unless the list gives a name two
// indices.
TEST_F(Vocabulary, AFirstFillIsWhatItWasAsked)
{
    // Another count empties both namings, so naming 1's real set starts empty.
    sc::reserveNamings(2);
    // "f" at 0 and at 2 gives one name two indices. The call is refused and the set stays empty.
    EXPECT_FALSE(sc::setCommonFunctions(sc::FunctionSet::Real, 1, {"f", "g", "f"}));
    EXPECT_EQ(sc::s_commonFunctions[1][0].size(), 0u);
    // "fx" twice with the same value is accepted and stored once.
    EXPECT_TRUE(sc::setCommonRealFunctions(1, nullptr, 0, {{"fx", 100}, {"fx", 100}}));
    EXPECT_EQ(entries(sc::s_commonFunctions[1][0], [](int v) { return std::to_string(v); }), "fx=100;");
    // The same list again repeats what the set holds and is accepted.
    EXPECT_TRUE(sc::setCommonRealFunctions(1, nullptr, 0, {{"fx", 100}}));
    // An attribute range of one takes that one.
    EXPECT_TRUE(sc::setCommonAttribNames(1, sc::AttribID::domain, sc::AttribID::type));
    EXPECT_EQ(sc::s_commonAttribMaps[1].size(), 1u);
    EXPECT_TRUE(has(sc::s_commonAttribMaps[1], "domain"));
    // Gives naming 0 the default vocabulary back for the tests that follow.
    restoreDefaultNaming();
}

// A model with a Plots group and a linePlot block. The default naming lacks "Plots", so loading it
// logs "@ML.UnknownLbl".
const char* const plottedText = "Header:\nend\nModel [type = NL]\nVars\nx = 1\nParams\np = 4\nNLEs\nx^2 = p\n"
                                "Plots\nlinePlot [minX = 0]\n@y << x\nend\nend\n";

// The guide's host of plots after the default fill (its own, or a model
// object's): the range setters with the full bounds add the plot words to
// the naming, and a default fill after them keeps them.
TEST_F(Vocabulary, WiderRangesWidenANamingTheDefaultFillMade)
{
    EXPECT_EQ(loadErrors(0, false, plottedText), std::vector<std::string> {"@ML.UnknownLbl"});
    // The counts given as exclusive ends take every group, attribute and reserved word.
    EXPECT_TRUE(sc::setCommonGroupNames(0, sc::Group::Model, sc::Group(sc::NumberOfGroups)));
    EXPECT_TRUE(sc::setCommonAttribNames(0, sc::AttribID::domain, sc::AttribID(sc::NumberOfAttributes)));
    EXPECT_TRUE(sc::setCommonReservedNames(0, sc::ReservedID::Main, sc::ReservedID(sc::NumberOfReservedWords)));
    // A default fill after the widening keeps the plot words, as the sizes 20, 42 and 20 below
    // show.
    sc::fillDefaultVocabulary();
    // The list repeats Plots and Model, which are both held, so the call is accepted and adds
    // nothing.
    EXPECT_TRUE(sc::setCommonGroupNames(0, {sc::Group::Plots, sc::Group::Model, sc::Group::Plots}));
    EXPECT_EQ(sc::s_commonGroupMaps[0].size(), 20u);
    EXPECT_EQ(sc::s_commonAttribMaps[0].size(), 42u);
    EXPECT_EQ(sc::s_commonReservedMaps[0].size(), 20u);
    // Every entry is found under its own identifier: the dictionaries were
    // sorted again.
    for (unsigned i = 0; i < sc::NumberOfGroups; ++i)
    {
        const sc::_GDS* g = sc::s_commonGroupMaps[0].findValPtr(key(sc::GroupNames[i]));
        ASSERT_NE(g, nullptr) << sc::GroupNames[i];
        EXPECT_EQ(static_cast<unsigned>(g->id), i);
    }
    for (unsigned i = 0; i < sc::NumberOfAttributes; ++i)
    {
        const sc::_AttDesc* a = sc::s_commonAttribMaps[0].findValPtr(key(sc::AtttribNames[i].name));
        ASSERT_NE(a, nullptr) << sc::AtttribNames[i].name;
        EXPECT_EQ(static_cast<unsigned>(a->id), i);
        EXPECT_EQ(a->valueType, sc::AtttribNames[i].valueType);
    }
    const sc::_RDS* linePlot = sc::s_commonReservedMaps[0].findValPtr(key("linePlot"));
    ASSERT_NE(linePlot, nullptr);
    EXPECT_EQ(linePlot->id, sc::ReservedID::LinePlot);
    EXPECT_EQ(linePlot->opens, 1);
    EXPECT_TRUE(loadErrors(0, false, plottedText).empty());
    EXPECT_TRUE(loadErrors(0).empty());

    // Emptied and filled again, naming 0 has the default vocabulary.
    sc::reserveNamings(0);
    restoreDefaultNaming();
    EXPECT_EQ(sc::s_commonGroupMaps[0].size(), 19u);
    EXPECT_EQ(loadErrors(0, false, plottedText), std::vector<std::string> {"@ML.UnknownLbl"});
}

TEST_F(Vocabulary, ReservingAnotherCountEmptiesTheNamings)
{
    sc::reserveNamings(2);
    ASSERT_EQ(sc::s_commonFunctions.size(), 2u);
    for (unsigned n = 0; n < 2; ++n)
    {
        EXPECT_EQ(sc::s_commonFunctions[n][0].size(), 0u);
        EXPECT_EQ(sc::s_commonFunctions[n][1].size(), 0u);
        EXPECT_EQ(sc::s_commonGroupMaps[n].size(), 0u);
        EXPECT_EQ(sc::s_commonAttribMaps[n].size(), 0u);
        EXPECT_EQ(sc::s_commonReservedMaps[n].size(), 0u);
        EXPECT_EQ(sc::s_cmplxPartIndex[n][0], -1);
        EXPECT_EQ(sc::s_cmplxPartIndex[n][1], -1);
    }
    // s_tagPosition reads 255 once the namings are emptied. setComplexDomainAttribEnumPos sets it
    // to the position it is given.
    EXPECT_EQ(sc::s_tagPosition, 255);
    // The common tables are not per naming and stay.
    EXPECT_EQ(sc::s_commonAttribEnumValues.size(), 38u);
    restoreDefaultNaming();
    EXPECT_EQ(sc::s_commonFunctions[0][1].size(), 40u);
}

TEST_F(Vocabulary, HostCanGiveASecondNamingPlotSyntaxAndOwnFunctions)
{
    sc::reserveNamings(2);
    // The first three real names (abs, acos, asin at 0 to 2) plus fx at 100 and gy at 101: five
    // entries.
    sc::setCommonRealFunctions(1, realFunctions, 3, {{"fx", 100}, {"gy", 101}});
    // Two real names, then the six complex names at 2 to 7, so "real" and "imag" land at 6 and 7.
    sc::setCommonComplexFunctions(1, realFunctions, 2, complexFunctions, 6);
    sc::setCommonGroupNames(1, {sc::Group::Plots, sc::Group::Model});
    // 42 and 20 are the full counts: every attribute and every reserved word.
    sc::setCommonAttribNames(1, sc::AttribID::domain, static_cast<sc::AttribID>(42));
    sc::setCommonReservedNames(1, sc::ReservedID::Main, static_cast<sc::ReservedID>(20));

    const auto& real = sc::s_commonFunctions[1][0];
    EXPECT_EQ(real.size(), 5u);
    int value = -1;
    EXPECT_TRUE(real.find(key("asin"), value));
    EXPECT_EQ(value, 2);
    EXPECT_TRUE(real.find(key("gy"), value));
    EXPECT_EQ(value, 101);
    EXPECT_FALSE(real.find(key("atg"), value));
    // Complex names follow the real ones: real at 2 + 4, imag at 2 + 5.
    EXPECT_EQ(sc::s_commonFunctions[1][1].size(), 8u);
    EXPECT_EQ(sc::s_cmplxPartIndex[1][0], 6);
    EXPECT_EQ(sc::s_cmplxPartIndex[1][1], 7);
    EXPECT_STREQ(sc::getFunctionName(sc::FunctionSet::Complex, 7, 1).c_str(), "imag");

    const auto& groups = sc::s_commonGroupMaps[1];
    EXPECT_EQ(groups.size(), 2u);
    ASSERT_NE(groups.findValPtr(key("Plots")), nullptr);
    EXPECT_EQ(groups.findValPtr(key("Plots"))->id, sc::Group::Plots);
    EXPECT_EQ(groups.findValPtr(key("Vars")), nullptr);

    EXPECT_EQ(sc::s_commonAttribMaps[1].size(), 42u);
    ASSERT_NE(sc::s_commonAttribMaps[1].findValPtr(key("pattern")), nullptr);
    EXPECT_EQ(sc::s_commonAttribMaps[1].findValPtr(key("pattern"))->valueType, Token::LinePattern);
    EXPECT_EQ(sc::s_commonAttribMaps[1].findValPtr(key("backColor"))->id, sc::AttribID::backColor);
    const sc::_RDS* linePlot = sc::s_commonReservedMaps[1].findValPtr(key("linePlot"));
    ASSERT_NE(linePlot, nullptr);
    EXPECT_EQ(linePlot->opens, 1);

    // Naming 0 was emptied by the resize.
    EXPECT_EQ(sc::s_commonAttribMaps[0].size(), 0u);
    restoreDefaultNaming();
    EXPECT_EQ(sc::s_commonAttribMaps[0].size(), 30u);
}

// A name is added once, however often it is given.
TEST_F(Vocabulary, LabelSettersAddToTheCommonMaps)
{
    // An empty list is accepted and changes nothing.
    EXPECT_TRUE(sc::setLogicalLabels({}));
    EXPECT_EQ(sc::s_logicalTokenMap.size(), 4u);
    // "cplx" given twice with one value is added once: the four defaults plus one makes five.
    EXPECT_TRUE(sc::setNumericTypeLabels({{"cplx", sc::NumericType::Cmplx}, {"cplx", sc::NumericType::Cmplx}}));
    EXPECT_TRUE(sc::setNumericTypeLabels({{"cplx", sc::NumericType::Cmplx}}));
    EXPECT_EQ(sc::s_numericTypeMap.size(), 5u);
    sc::NumericType t {};
    EXPECT_TRUE(sc::s_numericTypeMap.find(key("cplx"), t));
    EXPECT_EQ(t, sc::NumericType::Cmplx);
    EXPECT_TRUE(sc::s_numericTypeMap.find(key("bool"), t));
    EXPECT_EQ(t, sc::NumericType::Bool);
}

TEST_F(Vocabulary, ComplexDomainNameFollowsThePosition)
{
    // Position 3, "int", becomes the complex-domain text and the tag position. Position 1 is set
    // back afterwards.
    EXPECT_TRUE(sc::setComplexDomainAttribEnumPos(0, 3));
    EXPECT_STREQ(sc::s_strComplexAttribValue.c_str(), "int");
    EXPECT_EQ(sc::s_tagPosition, 3);
    EXPECT_TRUE(sc::setComplexDomainAttribEnumPos(0, 1));
    EXPECT_STREQ(sc::s_strComplexAttribValue.c_str(), "cmplx");
}

TEST_F(Vocabulary, RepeatedFillsKeepTheFirst)
{
    sc::reserveNamings(1);
    // Fills after the first keep what the first fill made; the counts below match the default
    // ones.
    sc::setDefaultDataForAllNamings();
    EXPECT_TRUE(sc::setDefaultDataForNaming(0));
    sc::fillDefaultVocabulary();
    EXPECT_EQ(sc::s_commonAttribNames.size(), 42u);
    EXPECT_EQ(sc::s_commonAttribEnumValues.size(), 38u);
    EXPECT_EQ(sc::s_logicalTokenMap.size(), 4u);
    EXPECT_EQ(sc::s_specialConstantMap.size(), 4u);
    EXPECT_EQ(sc::s_embeddedParamMap.size(), 10u);
    EXPECT_EQ(sc::s_commonFunctions[0][1].size(), 40u);
    EXPECT_EQ(sc::s_commonAttribMaps[0].size(), 30u);
    EXPECT_EQ(sc::s_commonReservedMaps[0].size(), 10u);
    // Groups the dictionary holds add nothing.
    EXPECT_TRUE(sc::setCommonGroupNames(0, sc::Group::Model, sc::Group::Vars));
    EXPECT_TRUE(sc::setCommonGroupNames(0, {sc::Group::Repeats, sc::Group::Model}));
    EXPECT_EQ(sc::s_commonGroupMaps[0].size(), 19u);
    EXPECT_STREQ(sc::s_strComplexAttribValue.c_str(), "cmplx");
}

TEST_F(Vocabulary, MisuseOfTheSettersIsRefusedAndChangesNothing)
{
    using sc::FunctionSet;
    // Each row is refused; the naming reserved and filled stays as it was.
    const std::function<bool()> refused[] = {
        [] { return sc::setDefaultDataForNaming(1); },
        [] { return sc::setCommonFunctions(FunctionSet::NA, 0, {"f"}); },
        [] { return sc::setCommonFunctions(FunctionSet::Real, 1, {"f"}); },
        [] { return sc::setCommonFunctions(FunctionSet::Real, 0, {"tenletters"}); },
        [] { return sc::setCommonFunctions(FunctionSet::Real, 0, {""}); },
        [] {
            // A null name among the additional ones.
            return sc::setCommonRealFunctions(0, realFunctions, 3, {{nullptr, 100}});
        },
        [] { return sc::setCommonComplexFunctions(1, realFunctions, 3, complexFunctions, 6); },
        [] { return sc::setCommonAttribNames(0, sc::AttribID::domain, sc::AttribID(43)); },
        [] { return sc::setCommonAttribNames(1, sc::AttribID::domain, sc::AttribID::name); },
        [] { return sc::setCommonReservedNames(0, sc::ReservedID::Main, sc::ReservedID(21)); },
        [] { return sc::setCommonGroupNames(0, sc::Group::Model, sc::Group(21)); },
        [] {
            // Group(20) in the list lies past the last group, 19.
            return sc::setCommonGroupNames(0, {sc::Group::Model, sc::Group(20)});
        },
        [] { return sc::setCommonGroupNames(1, {sc::Group::Model}); },
        [] {
            return sc::setLogicalLabels({{"and", sc::Token::And}, {"conjunction", sc::Token::And}});
        },
        [] {
            // A null name.
            return sc::setNumericTypeLabels({{nullptr, sc::NumericType::Int}});
        },
        [] {
            // An empty name.
            return sc::setSpecialConstants({{"", sc::SpecialConstant::Pi}});
        },
    };
    // Counts only: a refused call must not add or remove any entry.
    const auto sizes = [] {
        return std::vector<std::size_t> {
            sc::s_commonFunctions.size(),     sc::s_commonFunctions[0][0].size(), sc::s_commonFunctions[0][1].size(),
            sc::s_commonAttribMaps[0].size(), sc::s_commonReservedMaps[0].size(), sc::s_commonGroupMaps[0].size(),
            sc::s_logicalTokenMap.size(),     sc::s_numericTypeMap.size(),        sc::s_specialConstantMap.size()};
    };
    const std::vector<std::size_t> before = sizes();
    for (std::size_t i = 0; i < std::size(refused); ++i)
        EXPECT_FALSE(refused[i]()) << "row " << i;
    EXPECT_EQ(sizes(), before);
    EXPECT_EQ(sc::s_commonGroupMaps[0].size(), 19u);
    // Asked for a set past Complex or a naming not reserved, no name.
    EXPECT_TRUE(sc::getFunctionName(FunctionSet::NA, 0, 0).isEmpty());
    EXPECT_TRUE(sc::getFunctionName(FunctionSet::Real, 9, 1).isEmpty());
    EXPECT_STREQ(sc::getFunctionName(FunctionSet::Real, 9, 0).c_str(), "sin");
}

// A circle of radius 5 meeting the line x - y = 1, with the solver starting from x = 1 and y = 2.
const char* const circleText = "Header:\nend\nModel [type = NL]\nVars\nx = 1\ny = 2\nParams\nr = 5\n"
                               "NLEs\nx^2 + y^2 = r^2\nx - y = 1\nend\n";

// What a load of a text (the circle when none is given) with the
// vocabulary of a naming logs: empty when it loaded.
std::vector<std::string> loadErrors(std::uint16_t naming, bool fromFile, const char* text)
{
    if (!text)
        text = circleText;
    test::CollectingLog log;
    sc::Naming names;
    cnt::SafeFullVector<td::Variant> header;
    // The model reads its words from the chosen naming, so the same text loads or fails depending
    // on what that naming holds.
    sc::TokenizedModel model(&log, header, nullptr, names, naming);
    bool ok = false;
    if (fromFile)
    {
        // Written under the test temp directory, and rewritten on each call.
        const std::string path = ::testing::TempDir() + "vocabulary_circle.txt";
        std::ofstream(path) << text;
        ok = model.loadFromFile(td::String(path.c_str()));
    }
    else
        ok = model.loadFromString(td::String(text));
    std::vector<std::string> errors = log.texts(sc::ILog::Type::Error);
    // A failed load that logged no error still returns one line, so the caller does not take it
    // for a success.
    if (!ok && errors.empty())
        errors.push_back("failed without a message");
    return errors;
}

// The circle's x and y, solved with naming 0; empty when it fails.
std::vector<double> solvedCircle()
{
    test::CollectingLog log;
    sc::Naming names;
    cnt::SafeFullVector<td::Variant> header;
    sc::TokenizedModel model(&log, header, nullptr, names, 0);
    sc::ISolver<double>* pSolver = sc::createDblNRSolver(&log, 100);
    std::vector<double> xy(2);
    // The chain stops at the first failing step, and the values are read only after the solve
    // reports OK.
    const bool solved = model.loadFromString(td::String(circleText)) && pSolver->init(&names, &model, true) &&
                        pSolver->solve() == sc::Solution::OK && pSolver->getVariableValue("x", xy[0]) &&
                        pSolver->getVariableValue("y", xy[1]);
    // The solver is released on both paths, solved or not.
    pSolver->release();
    if (!solved)
        return {};
    // Newton's root, to the digits the solver's precision keeps
    for (double& v : xy)
        v = std::round(v * 1e9) / 1e9;
    return xy;
}

TEST_F(Vocabulary, ANamingWithoutWordsReadsNoText)
{
    // Naming 1 is not reserved, so loading from a string or a file logs only this refusal.
    const std::vector<std::string> refused {"@ML.NoVocabulary"};
    EXPECT_EQ(loadErrors(1), refused);
    EXPECT_EQ(loadErrors(1, true), refused);
    EXPECT_TRUE(loadErrors(0).empty());
    EXPECT_TRUE(loadErrors(0, true).empty());
    // Reserved but not filled: no group name to read a model with.
    sc::reserveNamings(2);
    EXPECT_EQ(loadErrors(1), refused);
    EXPECT_EQ(loadErrors(0), refused);
    restoreDefaultNaming();
    EXPECT_TRUE(loadErrors(0).empty());
}

TEST(VocabularyOrder, NamingsWaitForTheCommonTables)
{
    // In a child process of its own, where nothing is filled yet.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // With the threadsafe style, the child process runs this test alone, and it is not a fixture
    // test, so no table is filled yet. The default fill and the range setters are refused until
    // setDefaultDataForAllNamings has filled the common tables. The child exits with 0 only if
    // every step gave the answer expected.
    EXPECT_EXIT(
        {
            bool ok = !sc::setDefaultDataForNaming(0) && loadErrors(0) == std::vector<std::string> {"@ML.NoVocabulary"};
            sc::reserveNamings(1);
            ok = ok && !sc::setCommonGroupNames(0, sc::Group::Model, sc::Group::Plots) &&
                 !sc::setCommonAttribNames(0, sc::AttribID::domain, sc::AttribID::name) &&
                 !sc::setCommonReservedNames(0, sc::ReservedID::Main, sc::ReservedID::End) &&
                 !sc::setDefaultDataForNaming(0) && sc::s_commonGroupMaps[0].size() == 0;
            sc::setDefaultDataForAllNamings();
            ok = ok && sc::setDefaultDataForNaming(0) && sc::s_commonGroupMaps[0].size() == 19 && loadErrors(0).empty();
            std::exit(ok ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}
} // namespace
