// The body pass: token records and line records of every expression, the
// group counts, and the model information of each level.
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <numbers>
#include <optional>
#include <string>
#include <string_view>
#include <vector>
#include <sc/ExpressionRules.h>
#include <sc/LookAlike.h>
#include <sc/IterationLimit.h>
#include <sc/Precision.h>
#include <sc/ModelLoader.h>
#include <sc/ModelType.h>
#include <sc/SubModelDomain.h>
#include <sc/SCLib.h>
#include <mu/LineLoader.h>
#include <mu/NumberParser.h>

namespace sc
{

namespace
{
constexpr std::uint8_t NoAttrib = static_cast<std::uint8_t>(NumberOfAttributes);
// "lim": its position among the real functions, kept by the complex set.
constexpr std::uint32_t LimFunction = 29;

// The domain of a real model; the complex one's text comes from the vocabulary.
constexpr const char* realDomainText = "real";

constexpr std::uint32_t groupBit(Group group) { return 1u << static_cast<unsigned>(group); }

// The groups of expressions: the declaration pass ends at the main model's
// first, so a sub-model or a declaration group after it would declare no names.
constexpr std::uint32_t expressionGroups =
    ~(groupBit(Group::Model) | groupBit(Group::SubModel) | groupBit(Group::Vars) | groupBit(Group::Params) |
      groupBit(Group::Distribs) | groupBit(Group::Stats));

// Vars, Params, Distribs and Stats: each line declares the name it begins with.
bool isDeclarationGroup(int group)
{
    return group >= static_cast<int>(Group::Vars) && group <= static_cast<int>(Group::Stats);
}

// A token record keeps a column of up to 16 bits, 0 for a larger one.
std::uint16_t recordColumn(std::uint32_t col) { return col <= 0xFFFF ? static_cast<std::uint16_t>(col) : 0; }

// What an attribute's value is, by the kind of token it must be.
const char* valueKindText(Token kind)
{
    switch (kind)
    {
    case Token::Integer: return "a whole number";
    case Token::Real: return "a number";
    case Token::String: return "a text in double quotes";
    case Token::Switch: return "true or false";
    case Token::Color: return "a colour name";
    case Token::LinePattern: return "a line pattern";
    default: return "a word";
    }
}

// An operator or a bracket: what goes on an expression.
bool continuesExpression(Token t) { return t >= Token::LeftParen && t <= Token::NotEqual; }

// A value of the kind an attribute takes, as its readers take it: numbers
// and true or false stand for each other (1 and 0; a whole number is
// truncated), a text and a word either way; a weight may name the
// variable or parameter whose start value it is.
bool isOfKind(AttribID attrib, Token kind, Token value)
{
    const bool number =
        value == Token::Integer || value == Token::Real || value == Token::True || value == Token::False;
    switch (kind)
    {
    case Token::Integer:
    case Token::Real:
    case Token::Switch: return number || (attrib == AttribID::w && value == Token::Identifier);
    case Token::Color: return value == Token::Color;
    case Token::LinePattern: return value == Token::LinePattern || value == Token::String;
    default: return value == Token::Identifier || value == Token::String;
    }
}

// On a Model or SubModel line these take only the kinds given, and say so
// in sentences of their own.
struct ModelLineAttrib
{
    AttribID id;
    Token kinds[2];
    const char* key;
};
constexpr ModelLineAttrib s_modelLineAttribs[] = {
    {AttribID::domain, {Token::Identifier, Token::Identifier}, "@ML.MissDomainEn"},
    {AttribID::type, {Token::Identifier, Token::Identifier}, "@ML.MissModelTypeEn"},
    {AttribID::method, {Token::Identifier, Token::Identifier}, "@ML.WrongMethodType"},
    {AttribID::eps, {Token::Integer, Token::Real}, "@ML.WrongEpsType"},
    {AttribID::name, {Token::String, Token::String}, "@ML.WrongModelNameType"}};

// "maxIter takes a whole number"
std::string takesText(std::uint8_t attrib)
{
    const _AttribDef& def = AtttribNames[attrib];
    const std::string text = std::string(def.name) + " takes " + valueKindText(def.valueType);
    return static_cast<AttribID>(attrib) == AttribID::w ? text + " or the name of a variable or parameter" : text;
}

// Groups that a model of some types never reads: their lines would be
// passed over, and at most the count of equations would hint at it. A
// sub-model reads as a model of its type; its plots nobody reads.
struct UnreadGroup
{
    Group group;
    std::uint8_t types;  // that do not read it: a bit per type of the Model or SubModel line
    std::uint8_t levels; // a bit per level: main model, sub-model
    const char* key;
};
constexpr std::uint8_t NL = 1, WLS = 2, ODE = 4, DAE = 8, everyType = NL | WLS | ODE | DAE;
constexpr std::uint8_t mainLevel = 1, subLevel = 2, bothLevels = mainLevel | subLevel;
constexpr UnreadGroup s_unreadGroups[] = {
    {Group::NLEs, ODE, bothLevels, "@ML.NLEsInODE"},
    {Group::NLEs, WLS, bothLevels, "@ML.NLEsInWLS"},
    {Group::WLSEs, NL | ODE | DAE, bothLevels, "@ML.WLSEsOutsideWLS"},
    {Group::ECs, NL | ODE | DAE, bothLevels, "@ML.WLSEsOutsideWLS"},
    {Group::ODEs, NL | WLS, bothLevels, "@ML.ODEsInStaticModel"},
    {Group::TFs, NL | WLS | ODE, bothLevels, "@ML.TFsOutsideDAE"},
    {Group::PDEs, everyType, bothLevels, "@ML.PDEsNotRead"},
    {Group::Plots, everyType, subLevel, "@ML.PlotsInSubModel"},
};

// After a group heading's word its line holds a ':' right after the word,
// attributes and a comment; ';' begins a line of the group, and an "end"
// is refused by its own rule.
bool standsBesideHeading(Token t, std::uint16_t id, bool colonAllowed)
{
    return (t == Token::Colon && colonAllowed) ||
           (t == Token::Reserved && static_cast<ReservedID>(id) == ReservedID::End);
}

} // namespace

// What the body pass keeps across lines and per expression.
struct ModelLoader::BodyState
{
    enum AttribStep
    {
        ExpectName,
        ExpectAssign,
        ExpectValue
    };

    // A Model or SubModel line, or a block, that its "end" has not closed yet.
    struct Opener
    {
        std::uint32_t line;
        std::uint32_t column;
        bool model;
    };

    // across lines
    mu::LineLoader* pSource = nullptr; // the text, read on by a message that looks ahead
    int level = 0;                     // 0 main model, 1 sub-model
    int currentGroup = -1;
    // The key of a declaration group that stands where nothing is declared.
    const char* lateDeclarations = nullptr;
    int depth = 0;
    std::uint32_t seenGroups[2] = {0, 0}; // a bit per group heading met at each level
    std::vector<Opener> openers;
    std::uint32_t modelColumns[2] = {0, 0}; // of the Model and SubModel words
    // The last block closed by an "end" that stands where its model's own
    // would: when the text ends with its model open, that block lacks its "end".
    std::optional<Opener> closedByModelEnd;

    // per line
    std::uint32_t linePosition = 0;
    bool hasExprToken = false;
    bool caseOpen = false;
    bool lineCounts = true;

    // per expression
    bool hasContent = false;
    bool inCondition = false;   // after if, case or default, up to "->"
    bool caseCondition = false; // the condition is a case's, which "->" ends
    bool inHeading = false;     // a group heading, which holds no expression
    bool colonAllowed = false;  // right after the heading's word, as in "Vars:"

    bool bracketOpen = false;
    bool bracketOpened = false;
    bool bracketClosed = false;
    AttribStep attribStep = ExpectName;
    std::uint8_t currentAttrib = NoAttrib;
    std::uint32_t firstToken = 0;
    std::uint32_t firstAttrib = 0;
    std::uint32_t attribEnd = 0;

    void startExpression(std::uint32_t nTokens, std::uint32_t nAttribs)
    {
        hasContent = inCondition = caseCondition = inHeading = colonAllowed = false;
        bracketOpen = bracketOpened = bracketClosed = false;
        attribStep = ExpectName;
        currentAttrib = NoAttrib;
        firstToken = nTokens;
        firstAttrib = attribEnd = nAttribs;
    }

    // The attributes being read are those of a Model or SubModel line.
    bool onModelLine() const
    {
        return inHeading &&
               (currentGroup == static_cast<int>(Group::Model) || currentGroup == static_cast<int>(Group::SubModel));
    }

    // The next token stored would be the name a declaration line declares.
    bool atDeclaredName(std::uint32_t nTokens) const
    {
        return isDeclarationGroup(currentGroup) && firstToken == nTokens;
    }

    void startLine(std::uint32_t position, std::uint32_t nTokens, std::uint32_t nAttribs)
    {
        linePosition = position;
        hasExprToken = false;
        caseOpen = false;
        lineCounts = true;
        startExpression(nTokens, nAttribs);
    }
};

double ModelLoader::constantValue(std::uint32_t id)
{
    switch (static_cast<SpecialConstant>(id))
    {
    case SpecialConstant::Pi: return std::numbers::pi;
    case SpecialConstant::E: return std::numbers::e;
    default: return 0.0;
    }
}

TokenizedModel::Lines& ModelLoader::linesOf(int level) const
{
    return level == 0 ? _model._mainLines : _model._subLines;
}

TokenizedModel::GroupCounts& ModelLoader::groupsOf(int level) const
{
    return level == 0 ? _model._mainGroups : _model._subGroups;
}

bool ModelLoader::createTokenLists(mu::LineLoader& source, td::MutableString& line, Domain domain)
{
    _names[0].build(_naming.getUserLabels());
    _names[1].build(_naming.getUserSubModelLabels());
    Tokenizer tok;
    tok.setDictionaries(_pRealFunctions, _pCmplxFunctions, _pReserved, _pGroups, _pAttribs, _pSpecConsts, _pLogicals,
                        _pEmbeddedParams);
    tok._complex = domain == Domain::Complex;
    BodyState st;
    st.pSource = &source;
    // a body read after a header starts on the line after it
    std::uint32_t lineNo = _headerLines;
    while (source.getLine(line))
    {
        ++lineNo;
        if (joinedByCarriageReturns(source, line, false))
        {
            reportError("@ML.LoneCarriageReturns", lineNo, 0);
            return false;
        }
        startLine(tok, line, lineNo);
        st.startLine(source.getPreviousPosition(), exprTokenCount(), attribTokenCount());
        for (;;)
        {
            const Step step = bodyToken(st, tok, tok.getNextToken(), lineNo);
            if (step == Step::Fail)
                return false;
            if (step == Step::LineDone)
                break;
        }
    }
    return closedAtTheEnd(st);
}

// A text whose model or block is still open at its end was cut short, or a
// block's "end" is missing and the model's own closed the block instead.
bool ModelLoader::closedAtTheEnd(const BodyState& st)
{
    if (st.openers.empty())
        return true;
    const BodyState::Opener& open = st.openers.back();
    if (open.model && st.closedByModelEnd)
        reportError("@ML.BlockNotClosed", st.closedByModelEnd->line, st.closedByModelEnd->column);
    else
        reportError(open.model ? "@ML.ModelNotClosed" : "@ML.BlockNotClosed", open.line, open.column);
    return false;
}

std::uint32_t ModelLoader::exprTokenCount() const
{
    return static_cast<std::uint32_t>(_model._expressionTokens.size());
}

std::uint32_t ModelLoader::attribTokenCount() const { return static_cast<std::uint32_t>(_model._attribTokens.size()); }

ModelLoader::Step ModelLoader::fail(const char* key, std::uint32_t line, std::uint32_t column, const char* name)
{
    reportError(key, line, column, name);
    return Step::Fail;
}

ModelLoader::Step ModelLoader::bodyToken(BodyState& st, Tokenizer& tok, Token t, std::uint32_t line)
{
    const std::uint32_t col = tok._firstColumn + 1;
    if (t == Token::Function && tok._identifier == LimFunction)
        ++_model._limitUses[st.level];
    if (t == Token::Error)
    {
        if (const ExpressionCheck refused = refusedCharacter(tok); refused.fault)
            return fail(refused.fault->key, line, refused.column, refused.argumentText());
        return fail("@ML.UnexpectedToken", line, col, tok.text());
    }
    // An expression after a heading would belong to no group: "NLEs x = 2"
    // would drop its equation.
    if (st.inHeading && !st.bracketOpen && t != Token::Comment && t != Token::EndOfLine && t != Token::SemiColon &&
        t != Token::AttribStart && t != Token::AttribEnd)
    {
        // "Model type = NL": a model line holds nothing but its attributes
        if (!standsBesideHeading(t, tok._identifier, st.colonAllowed))
            return fail(st.onModelLine() ? "@ML.ModelAttribsInBrackets" : "@ML.ExprAfterHeading", line, col);
        st.colonAllowed = false;
    }
    if (t == Token::Reserved)
    {
        const auto id = static_cast<ReservedID>(tok._identifier);
        if (id == ReservedID::If || id == ReservedID::Case || id == ReservedID::Default)
        {
            st.inCondition = true;
            st.caseCondition = id != ReservedID::If;
        }
        if (st.level == 0)
        {
            if (id == ReservedID::Main)
                return fail("@ML.MainRefInMainModel", line, col);
            if (id == ReservedID::Case || id == ReservedID::Default)
            {
                if (st.caseOpen)
                    return fail("@ML.ConsecCase", line, col);
                st.caseOpen = true;
            }
        }
        else if (id == ReservedID::Main)
            return mainReference(st, tok, line);
    }
    if (t == Token::Comment || t == Token::EndOfLine)
        return endExpression(st, line, col, "@ML.EmptyExpression") ? Step::LineDone : Step::Fail;
    if (t == Token::SemiColon || (t == Token::RightArrow && st.caseOpen))
    {
        if (t == Token::SemiColon && st.caseOpen)
            return fail("@ML.;InCaseCond", line, col);
        st.caseOpen = false;
        return endExpression(st, line, col, "@ML.SemiColNoExpr") ? Step::Next : Step::Fail;
    }
    if (t == Token::AttribStart)
        return openBracket(st, line, col);
    if (t == Token::AttribEnd)
        return closeBracket(st, line, col);
    // "if x = 5" would read as "x - 5 is not 0", the opposite of what it says.
    // In the sub-model a case line is one expression, whose "->" ends its
    // condition.
    const bool endsCase = t == Token::RightArrow && st.caseCondition;
    if (st.inCondition && !st.bracketOpen && !endsCase)
        if (const ExpressionFault* fault = SignRules(ExpressionRole::Condition).next(t, tok._line[tok._position]))
            return fail(fault->key, line, col, fault->argument);
    if (endsCase)
        st.inCondition = false;
    // A comma where a value is read as a number: attributes ("," in an
    // expression is the compiler's to judge, as max(1,5) is two arguments);
    // a point before a digit anywhere.
    if ((t == Token::Comma && st.bracketOpen) || t == Token::Dot)
        if (const char* key = misreadNumber(tok, t))
            return fail(key, line, col);
    // x' is read only where a differential equation begins it
    if ((t == Token::Apostrophe || t == Token::DoubleApostrophe) && !st.bracketOpen &&
        st.currentGroup != static_cast<int>(Group::ODEs))
        return fail("@ML.DerivativeOutsideODEs", line, col);

    // A group word begins its line: after other tokens it would move them
    // into another group, or into the other model level.
    if (t == Token::Group && (st.hasContent || st.hasExprToken))
        return fail("@ML.UnexpectedToken", line, col, tok.text());
    st.hasContent = true;
    const bool ends = t == Token::Reserved && static_cast<ReservedID>(tok._identifier) == ReservedID::End;
    // An expression token is written where it stays: a copy of a record
    // just written field by field would wait for those writes.
    const bool stored = !ends && !st.bracketOpen;
    _TokV other;
    _TokV& rec = stored ? _model._expressionTokens.push_back() : other;
    if (!makeRecord(st, tok, t, line, rec) || (t == Token::Group && !groupHeading(st, tok, line)))
    {
        if (stored)
            _model._expressionTokens.pop_back();
        return Step::Fail;
    }
    if (ends)
        return endLine(st, tok, rec, line);
    if (t == Token::Reserved && TokenizedModel::opensBlock(static_cast<ReservedID>(tok._identifier)))
    {
        ++st.depth;
        st.openers.push_back({line, col, false});
    }
    if (!stored)
        return attributeCycle(st, t, rec, line) ? Step::Next : Step::Fail;
    st.hasExprToken = true;
    return Step::Next;
}

// An expression's attributes stand in one bracket pair, inside a group.
ModelLoader::Step ModelLoader::openBracket(BodyState& st, std::uint32_t line, std::uint32_t col)
{
    if (st.currentGroup < 0)
        return fail("@ML.AttribStartGr", line, col);
    if (st.bracketOpened)
        return fail("@ML.ConsAttribStartToken", line, col);
    st.bracketOpen = st.bracketOpened = true;
    st.firstAttrib = attribTokenCount();
    return Step::Next;
}

ModelLoader::Step ModelLoader::closeBracket(BodyState& st, std::uint32_t line, std::uint32_t col)
{
    if (st.currentGroup < 0)
        return fail("@ML.AttribEndGr", line, col);
    if (st.bracketClosed)
        return fail("@ML.ConsAttribEndToken", line, col);
    st.bracketOpen = false;
    st.bracketClosed = true;
    st.attribEnd = attribTokenCount();
    return Step::Next;
}

bool ModelLoader::makeRecord(BodyState& st, Tokenizer& tok, Token t, std::uint32_t line, _TokV& rec)
{
    const std::uint32_t col = tok._firstColumn + 1;
    rec.column = recordColumn(col);
    rec.code = t;
    rec.id = static_cast<std::uint32_t>(static_cast<std::int32_t>(static_cast<std::int16_t>(tok._identifier)));
    const char* text = tok.text();
    switch (t)
    {
    case Token::Name:
    {
        const std::string_view name(text, tok._text.length());
        if (resolveName(name, st.level == 0, 4, rec))
            return true;
        // A look-alike cut the name short ("p" of p and a zero-width
        // joiner), which the declaration pass does not declare: the
        // character is the fault, not the name.
        if (lookAlikeAt(tok._line + tok._position))
        {
            tok.getNextToken(); // refused at the look-alike
            const ExpressionCheck refused = refusedCharacter(tok);
            reportError(refused.fault ? refused.fault->key : "@ML.UnexpectedToken", line, refused.column,
                        refused.argumentText());
            return false;
        }
        const bool beginsExpression = st.firstToken + 1 == exprTokenCount();
        reportUnknownName(tok, line,
                          {st.level, st.currentGroup, beginsExpression, st.inCondition && !st.caseCondition,
                           !(st.hasExprToken || st.bracketOpen), st.lateDeclarations, st.pSource});
        return false;
    }
    case Token::Identifier:
    case Token::String: rec.pStr = poolCopy(text, static_cast<std::uint32_t>(tok._text.length())); break;
    case Token::Integer:
    {
        // a literal beyond 32 bits is kept as a real rather than wrapped
        errno = 0;
        const long val = std::strtol(text, nullptr, 10);
        if (errno == ERANGE || val > std::numeric_limits<std::int32_t>::max() ||
            val < std::numeric_limits<std::int32_t>::min())
        {
            rec.code = Token::Real;
            rec.dblVal = mu::toDouble(text);
        }
        else
            rec.intVal = static_cast<std::int32_t>(val);
        break;
    }
    case Token::SpecialConst: rec.dblVal = constantValue(tok._identifier); break;
    case Token::Real:
    case Token::Imaginary: rec.dblVal = mu::toDouble(text); break;
    case Token::Color:
    case Token::LinePattern: rec.byteVal = static_cast<std::uint8_t>(tok._identifier); break;
    default: break;
    }
    return true;
}

ModelLoader::Step ModelLoader::mainReference(BodyState& st, Tokenizer& tok, std::uint32_t line)
{
    // A declaration names a symbol of its own level: the compiler would give
    // the main model's number to a sub-model symbol.
    if (st.atDeclaredName(exprTokenCount()))
        return fail("@ML.MainRefInDeclaration", line, tok._firstColumn + 1);
    // "@main" "." name: neither "@main" nor "." is stored
    if (tok.getNextToken() != Token::Dot)
        return fail("@ML.NoDotAfterBase", line, tok._firstColumn + 1);
    if (tok.getNextToken() != Token::Name)
        return fail("@ML.NoDotAfterBase", line, tok._firstColumn + 1);
    const std::uint32_t col = tok._firstColumn + 1;
    _TokV rec;
    if (!resolveName(std::string_view(tok.text(), tok._text.length()), true, 2, rec))
        return fail("@ML.UnknownLblBase", line, col);
    rec.column = recordColumn(col);
    rec.attribID = 1;
    rec.pStr = nullptr; // a name reached through "@main" carries no text
    _model._expressionTokens.push_back(rec);
    st.hasContent = st.hasExprToken = true;
    return Step::Next;
}

// The first of the first nKinds symbol kinds (variables, parameters, random
// generators, statistics) of a level that declares the name: its code, name
// and position go into rec.
bool ModelLoader::resolveName(std::string_view name, bool main, unsigned nKinds, _TokV& rec) const
{
    static constexpr Token codes[] = {Token::Var, Token::Param, Token::Distrib, Token::Stat};
    const NameIndex::Entry* e = _names[main ? 0 : 1].find(name);
    const auto kind = e ? static_cast<unsigned>(e->kind) : nKinds;
    if (kind >= nKinds)
        return false;
    rec.code = codes[kind];
    rec.pStr = e->name;
    rec.id = e->pos;
    return true;
}

bool ModelLoader::groupHeading(BodyState& st, Tokenizer& tok, std::uint32_t line)
{
    const auto group = static_cast<Group>(tok._identifier);
    const std::uint32_t col = tok._firstColumn + 1;
    // a block ends within its group
    if (!st.openers.empty() && !st.openers.back().model)
    {
        reportError("@ML.BlockNotClosed", st.openers.back().line, st.openers.back().column);
        return false;
    }
    if (group == Group::Model || group == Group::SubModel)
    {
        ++st.depth;
        st.openers.push_back({line, col, true});
    }
    if (group == Group::SubModel)
    {
        if (st.seenGroups[0] & expressionGroups)
        {
            reportError("@ML.SubModelAfterGroups", line, col);
            return false;
        }
        st.level = 1;
    }
    if (group == Group::Model || group == Group::SubModel)
        st.modelColumns[st.level] = col;
    if (const char* key = unreadGroup(group, (st.level == 0 ? _model._mainInfo : _model._subInfo).type, st.level))
    {
        reportError(key, line, col);
        return false;
    }
    // a second heading would make the group's range cover other groups' lines
    const std::uint32_t bit = groupBit(group);
    // The declaration pass ends at the main model's first group of
    // expressions and at the end of its sub-model: a declaration group after
    // either declares nothing, refused at its first name (an empty one is
    // harmless), or here when it repeats one.
    st.lateDeclarations = nullptr;
    if (st.level == 0 && isDeclarationGroup(static_cast<int>(group)))
        st.lateDeclarations = (st.seenGroups[0] & expressionGroups)            ? "@ML.DeclarationsAfterEquations"
                              : (st.seenGroups[1] & groupBit(Group::SubModel)) ? "@ML.DeclarationsAfterSubModel"
                                                                               : nullptr;
    if (st.lateDeclarations && (st.seenGroups[0] & bit))
    {
        reportError(st.lateDeclarations, line, col);
        return false;
    }
    if (st.seenGroups[st.level] & bit)
    {
        reportError("@ML.GroupRepeated", line, col);
        return false;
    }
    st.seenGroups[st.level] |= bit;
    groupsOf(st.level)[static_cast<unsigned>(group)].headingLine = static_cast<std::uint32_t>(linesOf(st.level).size());
    st.currentGroup = static_cast<int>(group);
    st.lineCounts = false;
    st.inHeading = st.colonAllowed = true;
    return true;
}

// An "end" in its model's column that closes a block indented further is
// most likely the model's own.
void ModelLoader::closeOpener(BodyState& st, std::uint32_t endColumn)
{
    if (st.openers.empty())
        return; // an "end" that closes nothing, refused when the groups are counted
    const BodyState::Opener closed = st.openers.back();
    st.openers.pop_back();
    if (!closed.model && endColumn == st.modelColumns[st.level] && closed.column > endColumn)
        st.closedByModelEnd = closed;
}

ModelLoader::Step ModelLoader::endLine(BodyState& st, Tokenizer& tok, _TokV& rec, std::uint32_t line)
{
    const std::uint32_t col = tok._firstColumn + 1;
    --st.depth;
    if (st.hasExprToken || st.bracketOpen)
        return fail("@ML.ExprAfterEnd", line, col);
    const Token next = tok.getNextToken();
    if (next != Token::EndOfLine && next != Token::Comment)
        return fail("@ML.ExprAfterEnd", line, tok._firstColumn + 1);
    closeOpener(st, col);

    // Without its Model line the text's depth is one short: an "end" that
    // brings it to 0 closes a block of the current group, and must not count
    // in a Model group whose heading would come after it.
    int group = st.currentGroup;
    if (st.level == 0 && st.depth == 0 && (st.seenGroups[0] & groupBit(Group::Model)))
        group = static_cast<int>(Group::Model);
    else if (st.level == 1 && st.depth == 1)
        group = static_cast<int>(Group::SubModel);
    if (group < 0)
        return fail("@ML.WrongCurrentGroup", line, col);
    ++groupsOf(st.level)[static_cast<unsigned>(group)].nLines;
    const std::uint32_t first = exprTokenCount();
    linesOf(st.level).push_back(_tl {line, st.linePosition, first, 1, attribTokenCount(), 0});
    _model._expressionTokens.push_back(rec);
    if (st.depth < 2 && st.level == 1)
    {
        // back in the main model: no group is current until its next heading
        st.level = 0;
        st.currentGroup = -1;
    }
    return Step::LineDone;
}

bool ModelLoader::attributeCycle(BodyState& st, Token t, const _TokV& rec, std::uint32_t line)
{
    const std::uint32_t col = rec.column;
    switch (st.attribStep)
    {
    case BodyState::ExpectName:
        if (t == Token::Comma)
            return true;
        if (t != Token::AttribName)
        {
            if (continuesExpression(t) && attribTokenCount() > st.firstAttrib)
                reportAttribExpression(_model._attribTokens[attribTokenCount() - 1].attribID, line, col);
            else
                reportError("@ML.ExpectedAttName", line, col);
            return false;
        }
        if (rec.id >= NumberOfAttributes)
        {
            reportError("@ML.UnknownAttName", line, col);
            return false;
        }
        st.currentAttrib = static_cast<std::uint8_t>(rec.id);
        st.attribStep = BodyState::ExpectAssign;
        return true;
    case BodyState::ExpectAssign:
        if (t != Token::Assign)
        {
            reportError("@ML.Expected=InAttDef", line, col);
            return false;
        }
        st.attribStep = BodyState::ExpectValue;
        return true;
    case BodyState::ExpectValue:
        if (continuesExpression(t))
        {
            reportAttribExpression(st.currentAttrib, line, col);
            return false;
        }
        if (!valueOfItsKind(st, t, line, col))
            return false;
        break;
    }
    _TokV value = rec;
    value.attribID = st.currentAttrib;
    _model._attribTokens.push_back(value);
    st.currentAttrib = NoAttrib;
    st.attribStep = BodyState::ExpectName;
    return true;
}

// "[eps = 1/0]": an attribute holds one value, never an expression; the
// message names the attribute and what it takes.
void ModelLoader::reportAttribExpression(std::uint8_t attrib, std::uint32_t line, std::uint32_t column)
{
    reportError("@ML.AttribValueNotSingle", line, column, takesText(attrib).c_str());
}

// A value of another kind would be passed over by its reader: [maxIter =
// fast] solved with the default limit, [simplify = no] simplified.
bool ModelLoader::valueOfItsKind(const BodyState& st, Token value, std::uint32_t line, std::uint32_t column)
{
    if (st.onModelLine())
        for (const ModelLineAttrib& a : s_modelLineAttribs)
            if (static_cast<std::uint8_t>(a.id) == st.currentAttrib)
            {
                if (value == a.kinds[0] || value == a.kinds[1])
                    return true;
                reportError(a.key, line, column);
                return false;
            }
    if (isOfKind(static_cast<AttribID>(st.currentAttrib), AtttribNames[st.currentAttrib].valueType, value))
        return true;
    reportError("@ML.AttribValueKind", line, column, takesText(st.currentAttrib).c_str());
    return false;
}

bool ModelLoader::appendLineRecord(BodyState& st, std::uint32_t line, std::uint32_t column)
{
    if (st.lineCounts)
    {
        if (st.currentGroup < 0)
        {
            reportError("@ML.WrongCurrentGroup", line, column);
            return false;
        }
        ++groupsOf(st.level)[static_cast<unsigned>(st.currentGroup)].nLines;
    }
    const std::uint32_t nAttribs = st.bracketClosed ? st.attribEnd - st.firstAttrib : 0;
    linesOf(st.level).push_back(
        _tl {line, st.linePosition, st.firstToken, exprTokenCount() - st.firstToken, st.firstAttrib, nAttribs});
    // Only the heading's own expression stays out of its group: a record
    // after it on the same line must count, or the group's range would end
    // one line early.
    st.lineCounts = true;
    return true;
}

// An expression ends at ";" (emptyKey "@ML.SemiColNoExpr") or at the end of
// its line ("@ML.EmptyExpression"); one without content leaves no record.
bool ModelLoader::endExpression(BodyState& st, std::uint32_t line, std::uint32_t column, const char* emptyKey)
{
    const bool modelLine = st.hasContent && st.onModelLine();
    if (st.hasContent)
    {
        if (!st.hasExprToken)
        {
            reportError(emptyKey, line, column);
            return false;
        }
        if (!appendLineRecord(st, line, column))
            return false;
    }
    // a bracket closes within its expression, never on a later line
    if (st.bracketOpen)
    {
        reportError("@ML.AttribStartEndMismatch", line, column);
        return false;
    }
    // A fault of the model line comes before the faults it causes in the
    // body: "domain = complex" reads 4i as the name i.
    if (modelLine && !getSolverType(st.level == 0 ? ModelLevel::Main : ModelLevel::SubModel,
                                    st.level == 0 ? _model._mainInfo : _model._subInfo))
        return false;
    st.startExpression(exprTokenCount(), attribTokenCount());
    return true;
}

// Model information of one level from the attributes of its first line.
bool ModelLoader::getSolverType(ModelLevel level, _MI& info)
{
    info = _MI {};
    const TokenizedModel::Lines& lines = _model.getLines(level);
    if (lines.size() == 0)
        return true;
    const _tl& first = lines[0];
    if (first.nAttribs == 0 || first.nTokens == 0)
        return true;
    const _TokV& head = _model._expressionTokens[first.firstToken];
    if (head.code != Token::Group ||
        (head.id != static_cast<std::uint32_t>(Group::Model) && head.id != static_cast<std::uint32_t>(Group::SubModel)))
        return true;
    const _TokV* pEps = nullptr;
    for (std::uint32_t i = 0; i < first.nAttribs; ++i)
    {
        const _TokV& val = _model._attribTokens[first.firstAttrib + i];
        const char* key = nullptr;
        const char* name = nullptr;
        // The body pass took every value only of its attribute's kind.
        switch (static_cast<AttribID>(val.attribID))
        {
        case AttribID::domain:
            info.complex = val.pStr && isComplexDomain(val.pStr->c_str());
            // "complex" would read as a real model, unseen
            if (!info.complex && !(val.pStr && std::strcmp(val.pStr->c_str(), realDomainText) == 0))
                key = "@ML.WrongDomain";
            else if (level == ModelLevel::SubModel)
            {
                // the main model's line has been read: its domain is known
                const bool mainComplex = _model._mainInfo.complex != 0;
                key = subModelDomainFault(mainComplex ? Domain::Complex : Domain::Real,
                                          info.complex ? Domain::Complex : Domain::Real);
                name = mainComplex ? _complexDomainText.c_str() : realDomainText;
            }
            break;
        case AttribID::type:
            if (const int type = modelTypeOf(val.pStr ? val.pStr->c_str() : ""); type < 0)
                key = "@ML.WrongModelType";
            else
                info.type = static_cast<std::uint8_t>(type);
            break;
        case AttribID::method: info.method = val.pStr; break;
        case AttribID::eps:
            val.getValue(info.eps);
            pEps = &val;
            break;
        case AttribID::maxIter: key = iterationLimitKey(val); break;
        case AttribID::name: info.name = val.pStr; break;
        default: break;
        }
        if (key)
        {
            reportModelInfo(key, first.line, val.column, ILog::Type::Error, name);
            return false;
        }
    }
    if (pEps)
        warnAboutEps(info, first.line, pEps->column);
    return true;
}

// The key of a heading whose group a model of this type and level never
// reads, or null.
const char* ModelLoader::unreadGroup(Group group, std::uint8_t type, int level)
{
    // a line without a type (4) names no solver to refuse a group for
    const unsigned typeBit = type < 4 ? 1u << type : 0u;
    for (const UnreadGroup& g : s_unreadGroups)
        if (g.group == group && (g.types & typeBit) && (g.levels & (1u << level)))
            return g.key;
    return nullptr;
}

// A SubModel without variables is never solved: its groups would be dropped
// unseen.
bool ModelLoader::subModelHasVariables()
{
    const TokenizedModel::Lines& lines = _model.getLines(ModelLevel::SubModel);
    if (lines.size() == 0 || _model._subGroups[static_cast<unsigned>(Group::Vars)].nLines > 0)
        return true;
    const _tl& heading = lines[0];
    reportModelInfo("@ML.SubModelWithoutVars", heading.line, _model._expressionTokens[heading.firstToken].column,
                    ILog::Type::Error);
    return false;
}

// A limit a solver would wrap to another; the solvers read it truncated.
const char* ModelLoader::iterationLimitKey(const _TokV& val)
{
    double limit = 0;
    return val.getValue(limit) ? iterationLimitFault(std::trunc(limit)) : nullptr;
}

// No residual falls below a precision of 0 or less: it is replaced. One of
// 1 or more is often met by the start values themselves. Either is warned at
// its value; an explicit integrator reads no eps.
void ModelLoader::warnAboutEps(_MI& info, std::uint32_t line, std::uint16_t column)
{
    const char* key = precisionWarning(info.eps, info.type != modeltype::ODE);
    if (!key)
        return;
    if (!(info.eps > 0))
        info.eps = defaultPrecision;
    reportModelInfo(key, line, column, ILog::Type::Warning);
}

void ModelLoader::reportModelInfo(const char* key, std::uint32_t line, std::uint32_t column, ILog::Type type,
                                  const char* name)
{
    if (type == ILog::Type::Error)
        ++_nErrors;
    if (_pLog)
        addKey(*_pLog, _translate, key, line, column, type, name);
}

} // namespace sc
