/*
 * Decides whether a word may be declared as a name in a model. checkDeclaredName tokenizes the
 * name alone as a line and refuses it if it is not one word or is a word of the model language.
 * checkSymbolName also refuses the forms the solver adds for states and transfer functions. Each
 * refusal is an ExpressionCheck holding a fault, with its message key and text, and the column it
 * points at, counted from 1.
 */
#include <sc/NameRule.h>
#include <sc/SCLib.h>
#include <sc/TokenizerBase.h>

#include <string>

namespace sc
{
namespace
{
const ExpressionFault notOneWord {"@ML.NameNotOneWord", "Not one name: a name is one word of letters, digits and '_', "
                                                        "and does not begin with a digit"};
const ExpressionFault languageWord {"@ML.NameIsReserved", "A word of the model language (a function, constant, group "
                                                          "name or reserved word), which cannot be declared"};

const ExpressionFault previousValue {"@ML.NameIsPreviousValue",
                                     "The form x@_ of the value a state x had at the previous time point, a parameter "
                                     "that the solver adds"};
const ExpressionFault stageValue {"@ML.NameIsStageValue", "The form x#k1 of the stage values that the RK4 and RK6 "
                                                          "methods add for a state x"};
const ExpressionFault polynomialPart {"@ML.NameIsPolynomialPart",
                                      "The form y#div of the polynomial part that the solver adds for an improper "
                                      "transfer function of y"};

bool isAsciiLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

// The tokenizer read a word there, not a number, a sign or a string.
bool readsWord(Token t, const char* text)
{
    const auto c = static_cast<unsigned char>(text[0]);
    // A word begins with an ASCII letter, '_', '@' or any byte of 0x80 or above; a digit, a sign
    // or a quote does not begin a word.
    return t != Token::String && t != Token::Error && (isAsciiLetter(char(c)) || c == '_' || c == '@' || c >= 0x80);
}
} // namespace

bool isLanguageWord(Token t, std::uint16_t identifier, const char* text, bool assignFollows)
{
    switch (t)
    {
    case Token::Function:
    case Token::SpecialConst:
    case Token::EmbeddedParam:
    case Token::True:
    case Token::False: return true;
    case Token::Not:
    case Token::Or:
    case Token::And:
    case Token::Xor: return isAsciiLetter(*text); // the words, not ! || && ##
    case Token::Reserved:
    {
        const auto id = static_cast<ReservedID>(identifier);
        // End and Main are refused only where an '=' follows, as in a declaration; every other
        // reserved word is refused anywhere.
        return (id != ReservedID::End && id != ReservedID::Main) || assignFollows;
    }
    // A group name counts as a word of the language only where it would be assigned, as a declared
    // name is.
    case Token::Group: return assignFollows;
    default: return false;
    }
}

ExpressionCheck checkDeclaredName(std::string_view name, bool complex)
{
    // The tokenizer reads a NUL-terminated line.
    const std::string line(name);
    TokenizerBase<true> tok;
    tok._complex = complex;
    tok.startLine(line.c_str(), static_cast<std::uint32_t>(line.size()));
    const Token t = tok.getNextToken();
    // A character the tokenizer refuses is reported before anything else, with that refusal's own
    // fault and column.
    if (const ExpressionCheck refused = refusedCharacter(tok); refused.fault)
        return refused;
    // The word is the whole name: no blank before it, nothing after it.
    if (tok._firstColumn != 0 || !readsWord(t, tok.text()))
        return {&notOneWord, 1};
    std::uint16_t identifier = tok._identifier;
    // defaultWordKind may give a plain name a kind for this real or complex setting, and that kind
    // decides below whether the word belongs to the language.
    const Token kind = t == Token::Name ? defaultWordKind(tok.text(), complex, identifier) : t;
    // Declared, the name is followed by "=" and its value.
    const bool reserved = isLanguageWord(kind, identifier, tok.text(), true);
    // Text left after the first word, as in "x y", makes the name more than one word; the fault
    // points at the column where the tokenizer stopped, counted from 1, unless the next token
    // holds a refused character.
    if (tok._position < line.size())
    {
        const std::uint32_t column = tok._column + 1;
        tok.getNextToken();
        const ExpressionCheck refused = refusedCharacter(tok);
        return refused.fault ? refused : ExpressionCheck {&notOneWord, column};
    }
    // Only a lone word that is not the language's passes, with an empty check.
    return reserved ? ExpressionCheck {&languageWord, 1} : ExpressionCheck {};
}

const ExpressionFault* generatedNameFault(std::string_view name)
{
    // Each form needs a name before its suffix.
    auto endsWith = [name](std::string_view suffix) {
        // The name must be longer than the suffix, so "@_" or "#div" on its own is not taken for a
        // generated form.
        return name.size() > suffix.size() && name.substr(name.size() - suffix.size()) == suffix;
    };
    if (endsWith("@_"))
        return &previousValue;
    if (endsWith("#div"))
        return &polynomialPart;
    // x#k and a number: the k, after a name and "#", before digits only.
    const std::size_t k = name.find_last_not_of("0123456789");
    // For "x#k12", k is 2 (the 'k'): it is at least 2, so a name stands before "#k", and 3 is
    // below 5, so a digit follows. For "#k1", k is 1, so it passes.
    if (k != std::string_view::npos && k >= 2 && k + 1 < name.size() && name.substr(k - 1, 2) == "#k")
        return &stageValue;
    return nullptr;
}

ExpressionCheck checkSymbolName(std::string_view name, bool complex)
{
    // The declared-name check runs first, so a reserved or malformed name is reported as such even
    // if it also ends like a generated form.
    const ExpressionCheck check = checkDeclaredName(name, complex);
    if (check.fault)
        return check;
    const ExpressionFault* generated = generatedNameFault(name);
    // A generated form points at column 1, the start of the whole name.
    return generated ? ExpressionCheck {generated, 1} : ExpressionCheck {};
}

bool isTimeName(std::string_view name) { return name == timeName || name == deltaTimeName; }
} // namespace sc
