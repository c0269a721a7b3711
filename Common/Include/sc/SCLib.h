#pragma once
// The process-wide vocabulary of the model text: name tables, the
// dictionaries that the tokenizer and the loader look words up in, and the
// Header parameters with their defaults. Common tables serve every naming;
// the rest exist once per naming (a numbered vocabulary set, 0 the default).
// The tables are filled before the first model text is read, and only read
// by the loads.
#include <cstdint>
#include <initializer_list>
#include <string_view>
#include <cnt/Array.h>
#include <cnt/Dictionary.h>
#include <cnt/SafeFullVector.h>
#include <sc/HeaderParam.h>
#include <sc/ISignal.h>
#include <sc/ModelLevel.h>
#include <sc/ModelRecords.h>
#include <sc/Vocabulary.h>
#include <td/StrKey.h>
#include <td/String.h>
#include <td/Types.h>
#include <td/Variant.h>

namespace sc
{
// Values of the per-naming dictionaries.
struct _AttDesc
{
    AttribID id = AttribID::domain;
    Token valueType = Token::Name; // kind of token the attribute's value must be
};

struct _RDS
{
    ReservedID id = ReservedID::Main;
    td::BYTE opens = 0;  // the word opens a block closed by "end"
    td::BYTE closes = 0; // the word closes a block
};

struct _GDS
{
    Group id = Group::Model;
};

// Entries of the common name lists from which the per-naming dictionaries
// are filled.
struct _AttNameDesc
{
    td::StrKey key;
    AttribID id = AttribID::domain;
    Token valueType = Token::Name;
};

struct _RNDS
{
    td::StrKey key;
    ReservedID id = ReservedID::Main;
    td::BYTE opens = 0;
    td::BYTE closes = 0;
};

struct _GNDS
{
    td::StrKey key;
    Group id = Group::Model;
};

// Elements of the lists that the setters take.
struct _tokLab
{
    const char* text;
    Token token;
};

struct _ntLab
{
    const char* text;
    NumericType type;
};

struct _SpecConstInf
{
    const char* text;
    SpecialConstant constant;
};

struct _ARFn
{
    const char* text;
    int index;
};

using NameIndexMap = cnt::Dictionary<td::StrKey, int>;

// Read-only tables; a position is the identifier of its entry.
struct _ReservedWordDef
{
    const char* name;
    td::BYTE opens;
    td::BYTE closes;
};

struct _AttribDef
{
    const char* name;
    Token valueType;
};

extern const char* const GroupNames[NumberOfGroups];
extern const _ReservedWordDef ReservedNames[NumberOfReservedWords];
extern const _AttribDef AtttribNames[NumberOfAttributes];
constexpr unsigned NumberOfRealFunctions = 34;
constexpr unsigned NumberOfComplexFunctions = 6;
extern const char* const RealFunctionNames[NumberOfRealFunctions];
extern const char* const ComplexFunctionNames[NumberOfComplexFunctions];
extern const Group SupplementaryGroup2Group[8];
extern const Token HeaderParamTypes[NumberOfHeaderParams];
extern const td::Variant HeaderDefaultValues[NumberOfHeaderParams];

extern const Token s_attribStart;
extern const Token s_attribEnd;
extern const char s_commonIndentStart;

// Common tables.
extern cnt::SafeFullVector<_AttNameDesc> s_commonAttribNames;
extern cnt::SafeFullVector<_RNDS> s_commonReservedNames;
extern cnt::SafeFullVector<_GNDS> s_commonGroupNames;
extern NameIndexMap s_commonAttribEnumValues;
extern cnt::Dictionary<td::StrKey, Token> s_logicalTokenMap;
extern cnt::Dictionary<td::StrKey, NumericType> s_numericTypeMap;
extern cnt::Dictionary<td::StrKey, SpecialConstant> s_specialConstantMap;
extern NameIndexMap s_embeddedParamMap;

// Per-naming tables, indexed by the naming number.
extern cnt::SafeFullVector<cnt::Array<NameIndexMap, 2>> s_commonFunctions; // by FunctionSet
extern cnt::SafeFullVector<cnt::Dictionary<td::StrKey, _AttDesc>> s_commonAttribMaps;
extern cnt::SafeFullVector<cnt::Dictionary<td::StrKey, _RDS>> s_commonReservedMaps;
extern cnt::SafeFullVector<cnt::Dictionary<td::StrKey, _GDS>> s_commonGroupMaps;
// {function index of "real", of "imag"} in the complex set; -1 when absent.
extern cnt::SafeFullVector<cnt::Array<int, 2>> s_cmplxPartIndex;
extern cnt::SafeFullVector<cnt::SafeFullVector<NameIndexMap>> s_commonLabels;
extern td::BYTE s_tagPosition;
// The domain attribute value that makes a model complex.
extern td::String s_strComplexAttribValue;

// Filling may be repeated and may run on several threads at once. A setter
// returns true only when the tables then hold what it was asked for; one
// that returns false has changed nothing. The setters have no logger: the
// answer is the report, and the causes of a false are these.
// - A function set is filled once, by its first list: its values number the
//   functions the compiler calls, so a second list cannot be laid over it.
//   A later list gets true when the set holds each of its names at the
//   index asked for (the default fill again, or a part of it), false when
//   the set lacks a name or holds it at another index.
// - The group, attribute and reserved-word setters add what their table
//   lacks, so a wider range widens a naming that the default fill made (the
//   plot words); a fill that adds nothing changes nothing.
// - The logical words, numeric types and special constants add the names
//   their table lacks; a name it holds keeps its value, so a list that
//   gives one another value is refused.
// - Refused in every setter: a naming not reserved, a table asked for
//   before setDefaultDataForAllNamings filled the common lists, a range or
//   a set past its table, a range that ends before it begins, a name no key
//   can hold (1 to 9 bytes), a null name array with a count above 0, a list
//   that gives one name two values, and a value of no meaning there (a
//   logical word for an operator other than not, or, and, xor; a numeric
//   type or a special constant past its enumeration).
// Loads read the tables without the lock: a host widens a naming, or calls
// reserveNamings with another count (which empties every naming), before
// any load runs.
void reserveNamings(td::UINT2 n);
void setDefaultDataForAllNamings();
// Fills the naming's tables that are still empty with the default
// vocabulary; what a host put in a table before stays as it is.
bool setDefaultDataForNaming(td::UINT2 naming);
// The vocabulary of the model objects: one naming reserved when none is,
// the common tables, and naming 0 with the default data; what a host
// reserved and filled before is kept.
void fillDefaultVocabulary();

bool setCommonFunctions(FunctionSet labelID, td::UINT2 naming, std::initializer_list<const char*> names);
bool setCommonFunctions(FunctionSet labelID, td::UINT2 naming, const char* const* names, td::UINT4 count);
bool setCommonRealFunctions(td::UINT2 naming, const char* const* names, td::UINT4 count,
                            std::initializer_list<_ARFn> additional);
bool setCommonComplexFunctions(td::UINT2 naming, const char* const* realNames, td::UINT4 nReal,
                               const char* const* cmplxNames, td::UINT4 nCmplx);
bool setCommonAttribNames(td::UINT2 naming, AttribID from, AttribID to);
bool setCommonReservedNames(td::UINT2 naming, ReservedID from, ReservedID to);
bool setCommonGroupNames(td::UINT2 naming, Group from, Group to);
bool setCommonGroupNames(td::UINT2 naming, std::initializer_list<Group> groups);
bool setLogicalLabels(std::initializer_list<_tokLab> labels);
bool setNumericTypeLabels(std::initializer_list<_ntLab> labels);
bool setSpecialConstants(std::initializer_list<_SpecConstInf> constants);
// The enumerated value at pos names the complex domain; false, and the name
// kept, for a position that names no value.
bool setComplexDomainAttribEnumPos(td::UINT2 naming, int pos);

// Empty for a set past Complex and a naming not reserved.
td::String getFunctionName(FunctionSet labelID, td::UINT4 index, td::UINT2 naming);
td::String getAttribEnumValue(td::UINT4 pos);
// Null for NA and any value past it.
const char* getHeaderParamName(HeaderParam param);
const NameIndexMap& getCommonAttribEnumValueMap();

void setSolutionOKReportStringType(SolutionOKReportStringType type);
SolutionOKReportStringType getSolutionOKReportStringType(
    SolutionOKReportStringType unused = SolutionOKReportStringType::OK);
const td::String& getSolutionOKReportString();

// What the tokenizer reads a word as (true and false it reads itself) with
// the vocabulary that the model library registers (complex: a complex
// model's), and its identifier there; Name for a word of no other kind. For
// a name given outside model text, which no naming's dictionaries read.
Token defaultWordKind(std::string_view word, bool complex, std::uint16_t& identifier);

// The logical words and the embedded parameters of the default language,
// made once and never changed: a tokenizer that no load gives a vocabulary
// reads these instead of the tables a fill writes.
const cnt::Dictionary<td::StrKey, Token>& defaultLogicalWords();
const NameIndexMap& defaultEmbeddedParams();

// The signal kind named by a "signal" attribute value; None for a null or
// empty name and for any other text (the comparison is exact).
ISignal::Type getSignalType(const td::StringExt* name);
} // namespace sc
