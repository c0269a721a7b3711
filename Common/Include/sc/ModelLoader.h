#pragma once
// Reads a model text into a TokenizedModel, in two passes: the header block
// and the declarations first (names must be known before expressions are
// read), then the token lists of the whole body. Lives on the stack of one
// load.
#include <cstdint>
#include <fstream>
#include <optional>
#include <string_view>
#include <vector>
#include <sc/ILog.h>
#include <sc/NameIndex.h>
#include <sc/Naming.h>
#include <sc/TokenizedModel.h>
#include <sc/TokenizerBase.h>

namespace mu
{
class LineLoader;
}

namespace sc
{

// Where a line stands among the declarations. Below MainOther is the main
// model, from SubOther on the sub-model.
enum class Location : std::uint8_t
{
    BeforeModel = 0,
    ModelLine = 1,
    MainOutsideDecl = 2,
    MainVars = 3,
    MainDistribs = 4,
    MainStats = 5,
    MainParams = 6,
    MainOther = 7,
    SubOther = 8,
    SubVars = 9,
    SubDistribs = 10,
    SubStats = 11,
    SubParams = 12,
    AfterModel = 14
};

class ModelLoader
{
public:
    using Tokenizer = TokenizerBase<true>;
    static constexpr std::uint32_t ErrorLimit = 32;

    ModelLoader(TokenizedModel& model, bool resetNaming);
    ModelLoader(const ModelLoader&) = delete;
    ModelLoader& operator=(const ModelLoader&) = delete;

    // Header and declarations; the body position (0 when the header failed).
    std::uint32_t loadHeaders(td::MutableString& line, std::ifstream& source,
                              cnt::SafeFullVector<td::Variant>& headerValues);
    std::uint32_t loadHeaders(td::MutableString& line, const td::String& source,
                              cnt::SafeFullVector<td::Variant>& headerValues);
    // The declaration pass; it reports what it meets and never fails.
    bool loadVarsAndParams(mu::LineLoader& source, td::MutableString& line);
    // The body pass; stops at its first error.
    bool createTokenLists(mu::LineLoader& source, td::MutableString& line, Domain domain);
    bool getSolverType(ModelLevel level, _MI& info);
    // False, reported at its heading, for a SubModel without a Vars group.
    bool subModelHasVariables();
    // The ten header values as they are before a header is read.
    static void setDefaultHeader(cnt::SafeFullVector<td::Variant>& headerValues);

    std::uint32_t getErrorCount() const { return _nErrors; }
    std::uint32_t getHeaderLines() const { return _headerLines; }
    bool isComplex() const { return _complex; }
    std::int32_t getCopyCount() const { return _copyCount; }

    // An error entry, counted, and forwarded while the logger is below the
    // error limit.
    void addLogEntry(const char* key, std::uint32_t line, std::uint32_t column, const char* name, bool nameInBrackets,
                     const char* second = nullptr);
    void reportError(const char* key, std::uint32_t line, std::uint32_t column, const char* name = nullptr);
    void reportNoPosition(const char* key);

private:
    friend class TokenizedModel;

    struct HeaderResult
    {
        std::uint32_t bodyPosition = 0;
        std::uint32_t headerLines = 0;
    };
    // The cycle name "=" value of the header's assignments, and its parameter.
    struct HeaderCycle
    {
        enum Step
        {
            Name,
            Assign,
            Value
        } step = Name;
        int param = -1;
        std::uint32_t named = 0; // a bit per setting named so far
    };
    // The cycle name "=" value on a Model or SubModel line.
    struct ModelAttribState
    {
        enum Step
        {
            Name,
            Assign,
            Value,
            SkipLine
        } step = Name;
        AttribID attribID = AttribID::domain;
        td::Variant* pSlot = nullptr;
    };
    struct DeclState;
    struct BodyState;
    enum class Step
    {
        Next,
        LineDone,
        Fail
    };

    std::uint32_t loadHeaders(mu::LineLoader& source, td::MutableString& line,
                              cnt::SafeFullVector<td::Variant>& headerValues);
    HeaderResult loadHeader(cnt::SafeFullVector<td::Variant>& headerValues, td::MutableString& line,
                            mu::LineLoader& source);
    bool headerOpens(Tokenizer& tok, const char*& key);
    const char* headerToken(HeaderCycle& cycle, Tokenizer& tok, Token t, cnt::SafeFullVector<td::Variant>& headerValues,
                            std::uint32_t line);
    const char* headerParamNamed(HeaderCycle& cycle, const Tokenizer& tok, std::uint32_t line);
    const char* headerValueToken(HeaderCycle& cycle, const Tokenizer& tok, Token t,
                                 cnt::SafeFullVector<td::Variant>& headerValues, std::uint32_t line);
    static td::Variant headerValue(Token paramType, Token t, const char* text);
    void stateHeaderParam(HeaderCycle& cycle);
    void reportHeader(const char* key, std::uint32_t line, std::uint32_t column, ILog::Type type = ILog::Type::Error,
                      const char* name = nullptr, const char* second = nullptr);
    bool isWideText(const unsigned char* first, std::size_t n);
    // name fills the key's "@"; a character the token was refused at names itself.
    HeaderResult headerFailed(const char* key, std::uint32_t line, const Tokenizer& tok, const char* name = nullptr);
    static bool decimalComma(const Tokenizer& tok, std::uint32_t offset = 0);
    static const char* misreadNumber(const Tokenizer& tok, Token t);
    // Every pass begins each line here; lineNo counts from the text's first.
    static void startLine(Tokenizer& tok, const td::MutableString& line, std::uint32_t lineNo);
    // The line just read from a file is lines joined by carriage returns
    // alone; firstLine: it is the file's first.
    static bool joinedByCarriageReturns(const mu::LineLoader& source, const td::MutableString& line, bool firstLine);
    void reportDuplicate(const char* key, const char* name, std::uint32_t line, std::uint32_t column);
    void reportModelInfo(const char* key, std::uint32_t line, std::uint32_t column, ILog::Type type,
                         const char* name = nullptr);
    static const char* iterationLimitKey(const _TokV& val);
    void warnAboutEps(_MI& info, std::uint32_t line, std::uint16_t column);

    // Declaration pass steps.
    void prepareDeclarations();
    void declarationLine(DeclState& st, const td::MutableString& line, std::uint32_t lineNo);
    void declarationEnd(DeclState& st, std::uint32_t lineNo);
    int declarationGroup(DeclState& st, Group group, const char* text, std::uint32_t lineNo, std::uint32_t col);
    Location getLocation(std::uint32_t line) const;
    std::optional<Location> declarationLocation(Group group, int modelLines, std::uint32_t line) const;
    void declare(const Tokenizer& tok, Group group, int modelLines, std::uint32_t line);
    bool refuseName(const Tokenizer& tok, Group group, int modelLines, std::uint32_t line);
    void insertVarPrParam(const char* name, std::uint32_t line, std::uint32_t column, Location location);
    // A sub-model name that the copies of the main model's parameters bring
    // in a second time: reported where it was declared. False when there
    // is none.
    bool reportCopyClash(UserLabel kind, const td::StringExt& name);
    void addTimeDomainParams();
    void closeRange(int group, std::uint32_t line);
    // The domain attribute's value names the complex domain.
    bool isComplexDomain(const char* text) const;
    void readModelAttribute(Tokenizer& tok, Token t, int level, ModelAttribState& st);
    static std::uint32_t countAssignments(const char* text);
    cnt::Array<LineRange, 2>& rangesOf(Group group) const;

    // A word alone on its line that resembles a group name is a misspelt
    // heading: the group it likely means, -1 when it resembles none.
    static bool restReadsAsHeading(const Tokenizer& tok);
    int resembledGroup(std::string_view word) const;
    // A section name of the XML form (MeasEqs, NLEqs): its group, else -1.
    int xmlSectionGroup(std::string_view word) const;
    bool knowsGroup(Group group) const;

    // Where the body pass met a name that no declaration of its level
    // holds: what decides the message that names its likely cause.
    struct UnknownName
    {
        int level;               // 0 main model, 1 sub-model
        int group;               // the current group, -1 for none
        bool beginsExpression;   // the name is the expression's first token
        bool inIfCondition;      // after an if, before its line ends
        bool mayBeHeading;       // nothing of an expression before it, as before a heading
        const char* lateGroup;   // the key of a declaration group that declares nothing, or null
        mu::LineLoader* pSource; // the lines after the name's
    };
    void reportUnknownName(const Tokenizer& tok, std::uint32_t line, const UnknownName& at);
    // A declaration group further down the text declares name: the
    // declarations were written after the equations.
    bool declaredBelow(mu::LineLoader& source, std::string_view name) const;
    // A key with two texts for its "@"s (the same name twice, say).
    void reportError(const char* key, std::uint32_t line, std::uint32_t column, const char* first, const char* second);

    // Body pass steps.
    Step bodyToken(BodyState& st, Tokenizer& tok, Token t, std::uint32_t line);
    Step fail(const char* key, std::uint32_t line, std::uint32_t column, const char* name = nullptr);
    Step openBracket(BodyState& st, std::uint32_t line, std::uint32_t column);
    Step closeBracket(BodyState& st, std::uint32_t line, std::uint32_t column);
    bool makeRecord(BodyState& st, Tokenizer& tok, Token t, std::uint32_t line, _TokV& rec);
    Step mainReference(BodyState& st, Tokenizer& tok, std::uint32_t line);
    bool resolveName(std::string_view name, bool main, unsigned nKinds, _TokV& rec) const;
    bool groupHeading(BodyState& st, Tokenizer& tok, std::uint32_t line);
    static const char* unreadGroup(Group group, std::uint8_t type, int level);
    Step endLine(BodyState& st, Tokenizer& tok, _TokV& rec, std::uint32_t line);
    bool attributeCycle(BodyState& st, Token t, const _TokV& rec, std::uint32_t line);
    void reportAttribExpression(std::uint8_t attrib, std::uint32_t line, std::uint32_t column);
    bool valueOfItsKind(const BodyState& st, Token value, std::uint32_t line, std::uint32_t column);
    bool appendLineRecord(BodyState& st, std::uint32_t line, std::uint32_t column);
    bool endExpression(BodyState& st, std::uint32_t line, std::uint32_t column, const char* emptyKey);
    void closeOpener(BodyState& st, std::uint32_t endColumn);
    bool closedAtTheEnd(const BodyState& st);
    static std::int32_t truncToInt32(double val);
    TokenizedModel::Lines& linesOf(int level) const;
    TokenizedModel::GroupCounts& groupsOf(int level) const;
    std::uint32_t exprTokenCount() const;
    std::uint32_t attribTokenCount() const;

    // The value of a named constant: pi, e, or 0 for the solution flag.
    static double constantValue(std::uint32_t id);
    VarAndParamMap& map(UserLabel kind, bool main) const;
    const td::StringExt* poolCopy(const char* text, std::uint32_t len);

    ILog* _pLog = nullptr;
    // The declaration pass's own: loads in other threads share no tokenizer.
    Tokenizer _tokenizer;
    TokenizedModel& _model;
    Naming& _naming;
    TokenizedModel::TranslateFn _translate;
    // The vocabulary's text, read in place: copying a shared string changes
    // its count of holders, which loads in other threads change too.
    const td::String& _complexDomainText;
    const Tokenizer::FnDict* _pRealFunctions = nullptr;
    const Tokenizer::FnDict* _pCmplxFunctions = nullptr;
    const Tokenizer::ReservedDict* _pReserved = nullptr;
    const Tokenizer::GroupDict* _pGroups = nullptr;
    const Tokenizer::AttribDict* _pAttribs = nullptr;
    const Tokenizer::ConstDict* _pSpecConsts = nullptr;
    const Tokenizer::LogicalDict* _pLogicals = nullptr;
    const Tokenizer::FnDict* _pEmbeddedParams = nullptr;
    // Lines up to the header's "end" (0 without a header): the passes after
    // it count on from there, so that every line number is the text's own.
    std::uint32_t _headerLines = 0;
    std::uint32_t _nErrors = 0;
    std::uint32_t _errorLimit = ~0u;
    std::int32_t _copyCount = 0;
    bool _dynamic = false;
    bool _complex = false;
    // The names of each level, for the body pass.
    NameIndex _names[2];
    // Where each sub-model name of a kind was declared, by its index.
    struct Position
    {
        std::uint32_t line;
        std::uint32_t column;
    };
    std::vector<Position> _subPositions[static_cast<unsigned>(UserLabel::Last)];
};

} // namespace sc
