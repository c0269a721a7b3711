#pragma once
// What one expression may hold, by where it stands: the rules both roads
// into the engine apply, model text to its tokens and XML models to their
// attribute texts, so that a text one road refuses the other never reads
// as something else.
#include <sc/ModelRecords.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace sc
{
// Where an expression stands.
enum class ExpressionRole : std::uint8_t
{
    Equation,   // lhs = rhs
    Condition,  // of an if, a case or an XML cond
    Assignment, // target op expression, or statistic << expression << ...
    StartValue, // the value of a declaration, after its "name ="
    PlotItem    // a plot item's value, after its word and << or ->
};

// A refused expression: the key that model text logs (its sentence is the
// logger's), a short text that the error text of an XML model shows before
// the key, and what fills the "@" of the key's sentence (null for none). A
// fault without a key belongs to XML attributes alone.
struct ExpressionFault
{
    const char* key;
    const char* text;
    const char* argument = nullptr;
};

// The assignment signs (=, *=, /=, +=, -=, ^=, and << of a statistic's
// feed) of one expression, given its tokens in order: an equation holds one
// '=' after its left side, a condition none, an assignment only its own
// sign (a feed more <<, between expressions that hold no two tokens of one
// kind in a row), a start value and a plot item none. Of the operators that stand between
// expressions (<< and ->) or nowhere (>> and <-), no expression holds
// another. No minus follows an operator (2*-p, a<-b), which the expression
// reader would refuse with the same key.
class SignRules
{
public:
    explicit SignRules(ExpressionRole role)
        : _role(role)
    {
    }

    // The fault of token t at this point of the expression; null when it
    // may stand here. after: the character that follows the token in the
    // text, where the text is at hand (a condition's "=>" is told apart, and
    // a minus before a number's leading point).
    const ExpressionFault* next(Token t, char after = '\0');

private:
    ExpressionRole _role;
    Token _own = Token::Error;      // the sign read already; Error for none
    Token _previous = Token::Error; // the token before; Error at the start
    Token _earlier = Token::Error;  // the token before that one
    bool _begun = false;            // a token other than a sign was read
};

// A model-text line holds a NUL byte outside a comment.
extern const ExpressionFault nulInText;

// A number written with its point first (.5, -.5): the fault of token t (a
// '.' or a '-') whose text goes on at next; null for any other.
const ExpressionFault* leadingPoint(Token t, const char* next);

// A derivative written as other texts write it, dx/dt for x' (blanks may
// stand around the '/'): the state's name x, which text begins with; empty
// for any other text.
std::string_view stateOfDerivativeRatio(std::string_view text);

// A transfer function's line holds y / u = and a fraction of three tokens at
// least: y / u = s is written y / u = s/1.
constexpr std::uint32_t minTransferFunctionTokens = 7;
extern const ExpressionFault shortTransferFunction;

// The tokens that model text reads in a text given from outside it, up to a
// comment, with its line breaks and tabs as blanks.
std::uint32_t countTokens(std::string_view text, std::string& scratch);

// A fault found at a column (counted in characters from 1) of a text;
// argument fills the key's "@" where the fault has none of its own, and a
// refused character's name and code point stand in character. No fault: the
// text holds none, and an expression ends at the byte end of it, where its
// comment begins (npos: at the text's end).
struct ExpressionCheck
{
    const ExpressionFault* fault = nullptr;
    std::uint32_t column = 0;
    const char* argument = nullptr;
    std::size_t end = std::string_view::npos;
    std::array<char, 64> character {};

    // What fills the key's "@": the character's name, else the argument.
    const char* argumentText() const { return character[0] ? character.data() : argument; }
};

// The fault of the token the model-text tokenizer refused last when it
// stopped at what no text may hold there: a NUL, a byte that is not UTF-8,
// or a character that is invisible or looks like a blank, a minus sign or
// another sign (named with its code point). No fault for a token refused
// for another reason.
template <bool UTF8>
class TokenizerBase;
ExpressionCheck refusedCharacter(const TokenizerBase<true>& tok);

// The first fault of an expression text given from outside model text (an
// XML attribute), read as one line of model text whose line breaks and tabs
// are blanks: a character refusedCharacter names, a sign its role refuses,
// or a comment after which the text goes on past a line break (it would end
// the expression there). Without a fault, where the expression ends: the
// comment is taken off there, as it never reaches a reader of model text,
// before anything splits the text (a feed at its <<).
ExpressionCheck checkExpressionText(std::string_view text, ExpressionRole role, std::string& scratch);
} // namespace sc
