#include <sc/ExpressionRules.h>
#include <sc/LookAlike.h>
#include <sc/TokenizerBase.h>

namespace sc
{
namespace
{
const ExpressionFault equalsInCondition {"@ML.=InCond", "'=' in a condition"};
const ExpressionFault swappedComparison {"@ML.=>InCond", "'=>' or '=<' in a condition, where '>=' or '<=' compares"};
const ExpressionFault secondEquals {"@SC.Double=", "A second '=' in one equation"};
const ExpressionFault signInEquation {"@SC.AssignSignInEquation", "An assignment operator in an equation, which is "
                                                                  "written with '='"};
const ExpressionFault secondSign {"@SC.TwoAssignmentOperators", "A second assignment operator in one assignment"};
const ExpressionFault equalsInStartValue {"@SC.=InStartValue", "'=' in a start value"};
const ExpressionFault signInPlotItem {"@SC.SignInPlotItem", "An assignment sign in a plot item"};
const ExpressionFault equalsForOperand {"@ET.OperAfterOper", "The operator = stands where an operand is expected", "="};
const ExpressionFault minusAfterOperator {"@ET.OperAfterOper",
                                          "The operator - stands where an operand is expected: a minus after an "
                                          "operator is written in brackets, 2*(-p) and a < (-b)",
                                          "-"};
const ExpressionFault notUtf8 {"@ML.NotUTF8", "A byte that is not UTF-8"};
const ExpressionFault operatorBeforeEquals {"@SC.OperatorAfter=", "An operator right before '='"};
const ExpressionFault unicodeSpace {"@ML.UnicodeSpace", "A character that is invisible or looks like a blank, which "
                                                        "model text does not read as one"};
const ExpressionFault unicodeDash {"@ML.UnicodeDash", "A character that looks like the minus sign '-' but is not it"};
const ExpressionFault unicodeSign {"@ML.UnicodeSign", "A character that looks like a sign of the model text (such as "
                                                      "+ * / = < >) but is not one"};
const ExpressionFault repeatedInFeed {"@CS.StatsStrWrongExpr", "Two tokens of one kind in a row in a statistic's feed"};
const ExpressionFault commentBeforeBreak {nullptr, "A comment ('//') before a line break, where model text would end "
                                                   "the expression"};

// << and -> stand between expressions, never inside one: << before a
// statistic's feed, -> after a case's condition (and either after a plot
// item's word); >> stands nowhere, nor does <- where it is no comparison
// with a negative operand (x<-1). Inside an expression each would read as
// '='.
const ExpressionFault feedOutOfPlace {"@ML.OperatorOutOfPlace", "'<<' in an expression, where it has no meaning", "<<"};
const ExpressionFault caseArrowOutOfPlace {"@ML.OperatorOutOfPlace", "'->' in an expression, where it has no meaning",
                                           "->"};
const ExpressionFault shiftRight {"@ML.OperatorOutOfPlace", "'>>' in an expression, where it has no meaning", ">>"};
const ExpressionFault leftArrow {"@ML.OperatorOutOfPlace",
                                 "'<-' where no comparison can stand (x less than minus one is x < -1)", "<-"};

// An assignment's own sign may be <<, which a feed repeats before each of
// its expressions.
const ExpressionFault* misplacedOperator(Token t, ExpressionRole role, Token own)
{
    switch (t)
    {
    case Token::ShiftLeft:
        return role == ExpressionRole::Assignment && (own == Token::Error || own == Token::ShiftLeft) ? nullptr
                                                                                                      : &feedOutOfPlace;
    case Token::RightArrow: return &caseArrowOutOfPlace;
    case Token::ShiftRight: return &shiftRight;
    case Token::LeftArrow: return &leftArrow;
    default: return nullptr;
    }
}

bool isCompound(Token t) { return t >= Token::MultAssign && t <= Token::PowerAssign; }

// The arithmetic, logical and comparison operators.
bool isOperator(Token t)
{
    return (t >= Token::Plus && t <= Token::Power) || (t >= Token::Not && t <= Token::NotEqual);
}

// The operators that the expression reader takes between two operands: a
// minus right after one is no sign (the tokenizer reads a number's minus
// with its digits, 2*-3). 'not' has a message of its own there, and '%' is
// no operator of the language.
bool wantsOperand(Token t) { return isOperator(t) && t != Token::Not && t != Token::Modulo; }

bool isAsciiLetterOrDigit(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}

// Steps over blanks and then letters and digits; true when there were some.
bool skipOperand(TokenizerBase<true>& tok, const char* text)
{
    while (text[tok._position] == ' ')
    {
        ++tok._position;
        ++tok._column;
    }
    const std::uint32_t start = tok._position;
    while (isAsciiLetterOrDigit(text[tok._position]))
    {
        ++tok._position;
        ++tok._column;
    }
    return tok._position > start;
}

// After a comment that begins at byte start, the text goes on past a line break.
bool goesOnAfterBreak(std::string_view text, std::size_t start)
{
    const std::size_t lineBreak = text.find_first_of("\r\n", start);
    return lineBreak != std::string_view::npos &&
           text.find_first_not_of(" \t\r\n", lineBreak) != std::string_view::npos;
}
} // namespace

const ExpressionFault nulInText {"@ML.NulInText", "A NUL byte (character code 0) in the text"};
const ExpressionFault leadingPointFault {"@ML.LeadingPoint", "A number that begins with its point"};
const ExpressionFault shortTransferFunction {"@SC.TFsWrongFormat", "A transfer function is written y / u = "
                                                                   "numerator / denominator"};

const ExpressionFault* leadingPoint(Token t, const char* next)
{
    if (t == Token::Minus && *next == '.')
        ++next;
    else if (t != Token::Dot)
        return nullptr;
    return *next >= '0' && *next <= '9' ? &leadingPointFault : nullptr;
}

std::string_view stateOfDerivativeRatio(std::string_view text)
{
    const auto isBlank = [](char c) { return c == ' ' || c == '\t'; };
    std::size_t i = 1;
    while (i < text.size() && isAsciiLetterOrDigit(text[i]))
        ++i;
    const std::string_view state = text.substr(std::min<std::size_t>(1, text.size()), i - 1);
    while (i < text.size() && isBlank(text[i]))
        ++i;
    if (text.empty() || text[0] != 'd' || state.empty() || i == text.size() || text[i] != '/')
        return {};
    for (++i; i < text.size() && isBlank(text[i]);)
        ++i;
    const std::string_view overDt = text.substr(i);
    const bool dt = overDt.starts_with("dt") && (overDt.size() == 2 || !isAsciiLetterOrDigit(overDt[2]));
    return dt ? state : std::string_view {};
}

ExpressionCheck refusedCharacter(const TokenizerBase<true>& tok)
{
    if (tok.refusedNul())
        return {&nulInText, tok._firstColumn + 1};
    // Such a byte or character is pointed at itself, after what its word read.
    if (tok.refusedNonUtf8())
        return {&notUtf8, tok._column + 1};
    const LookAlike* pLookAlike = tok.refusedLookAlike();
    if (!pLookAlike)
        return {};
    static constexpr const ExpressionFault* byKind[] = {&unicodeSpace, &unicodeDash, &unicodeSign};
    ExpressionCheck check {byKind[static_cast<int>(pLookAlike->kind)], tok._column + 1};
    nameLookAlikeAt(tok._line + tok._position, check.character.data(), check.character.size());
    return check;
}

const ExpressionFault* SignRules::next(Token t, char after)
{
    const Token previous = _previous, earlier = _earlier;
    _earlier = previous;
    _previous = t;
    if (const ExpressionFault* fault = misplacedOperator(t, _role, _own))
        return fault;
    // A feed reads no two tokens of one kind in a row: "s << << x", and
    // the "))" of sin(cos(x)).
    if (_own == Token::ShiftLeft && t == previous)
        return &repeatedInFeed;
    // "2*-p", and "a<-b", which reads a < -b. A point after the minus is a
    // number's leading point, named as such (2*-.5); an operator that itself
    // follows one (x**-p) is the expression reader's to name first.
    if (t == Token::Minus && after != '.' && wantsOperand(previous) && !isOperator(earlier))
        return &minusAfterOperator;
    const bool sign =
        t == Token::Assign || isCompound(t) || (t == Token::ShiftLeft && _role == ExpressionRole::Assignment);
    if (!sign)
    {
        _begun = true;
        return nullptr;
    }
    switch (_role)
    {
    // "if x => 1" means x >= 1 with its signs swapped, not an assignment.
    case ExpressionRole::Condition:
        return t == Token::Assign && (after == '>' || after == '<') ? &swappedComparison : &equalsInCondition;
    // "x = = 2": the value begins with the second '='.
    case ExpressionRole::StartValue:
        if (_begun)
            return &equalsInStartValue;
        return t == Token::Assign ? &equalsForOperand : nullptr;
    case ExpressionRole::Equation:
        if (_own != Token::Error)
            return &secondEquals;
        if (isCompound(t))
            return &signInEquation;
        // An equation begins with its left side: "= x - 2" has none, and
        // "x + (= 2)" or "max(1, = x)" opens a bracket or an argument with it.
        if (!_begun || previous == Token::LeftParen || previous == Token::Comma)
            return &equalsForOperand;
        // "y - x- = 1": the residual would join the '-' to the right side's sign.
        if (isOperator(previous))
            return &operatorBeforeEquals;
        break;
    // "@y << x = 2" would plot x - 2.
    case ExpressionRole::PlotItem: return &signInPlotItem;
    case ExpressionRole::Assignment:
        // A statistic's feed separates its expressions by <<.
        if (_own == Token::ShiftLeft && t == Token::ShiftLeft)
            return nullptr;
        if (_own != Token::Error)
            return &secondSign;
        break;
    }
    _own = t;
    return nullptr;
}

namespace
{
// XML reads a line break or a tab in an attribute as a blank.
void readAsOneLine(std::string_view text, std::string& scratch, TokenizerBase<true>& tok)
{
    scratch.assign(text);
    for (char& c : scratch)
        if (c == '\n' || c == '\r' || c == '\t')
            c = ' ';
    tok.startLine(scratch.c_str(), static_cast<std::uint32_t>(scratch.size()));
}
} // namespace

std::uint32_t countTokens(std::string_view text, std::string& scratch)
{
    TokenizerBase<true> tok;
    readAsOneLine(text, scratch, tok);
    std::uint32_t n = 0;
    for (Token t = tok.getNextToken(); t != Token::EndOfLine && t != Token::Comment && t != Token::Error;
         t = tok.getNextToken())
        ++n;
    return n;
}

ExpressionCheck checkExpressionText(std::string_view text, ExpressionRole role, std::string& scratch)
{
    TokenizerBase<true> tok;
    readAsOneLine(text, scratch, tok);
    SignRules signs(role);
    for (;;)
    {
        // A run of letters and digits (a name, a number) holds no sign: it is
        // passed over as one operand, faster than read as a token.
        const bool skipped = skipOperand(tok, scratch.c_str());
        if (skipped)
        {
            signs.next(Token::Name);
            tok._lastToken = Token::Name; // what follows reads it as an operand: x<-1
        }
        const std::uint32_t runEnd = tok._column;
        const std::uint32_t before = tok._position;
        const Token t = tok.getNextToken();
        const std::uint32_t column = tok._firstColumn + 1;
        if (t == Token::EndOfLine)
            return {};
        // The rest of a name that goes on in another script ("Tä1").
        const bool goesOn = skipped && tok._firstColumn == runEnd;
        if (goesOn && t == Token::Name)
            continue;
        // A point before a digit begins a number (.5), unless a run of digits
        // ends right before it (2.5).
        const bool decimalPoint = goesOn && scratch[before - 1] >= '0' && scratch[before - 1] <= '9';
        if (t == Token::Dot && !decimalPoint)
            if (const ExpressionFault* fault = leadingPoint(t, scratch.c_str() + tok._position))
                return {fault, column};
        if (t == Token::Comment)
        {
            const std::size_t start = scratch.size() - tok._text.length();
            if (goesOnAfterBreak(text, start))
                return {&commentBeforeBreak, column};
            ExpressionCheck sound;
            sound.end = start;
            return sound;
        }
        if (t == Token::Error)
        {
            if (const ExpressionCheck refused = refusedCharacter(tok); refused.fault)
                return refused;
            // Other characters are the expression reader's to name; one it
            // does not step over ends the look here.
            if (tok._position == before)
                return {};
            continue;
        }
        if (const ExpressionFault* fault = signs.next(t, scratch[tok._position]))
            return {fault, column};
    }
}
} // namespace sc
