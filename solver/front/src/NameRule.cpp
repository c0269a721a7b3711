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

bool isAsciiLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

// The tokenizer read a word there, not a number, a sign or a string.
bool readsWord(Token t, const char* text)
{
    const auto c = static_cast<unsigned char>(text[0]);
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
        return (id != ReservedID::End && id != ReservedID::Main) || assignFollows;
    }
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
    if (const ExpressionCheck refused = refusedCharacter(tok); refused.fault)
        return refused;
    // The word is the whole name: no blank before it, nothing after it.
    if (tok._firstColumn != 0 || !readsWord(t, tok.text()))
        return {&notOneWord, 1};
    std::uint16_t identifier = tok._identifier;
    const Token kind = t == Token::Name ? defaultWordKind(tok.text(), complex, identifier) : t;
    // Declared, the name is followed by "=" and its value.
    const bool reserved = isLanguageWord(kind, identifier, tok.text(), true);
    if (tok._position < line.size())
    {
        const std::uint32_t column = tok._column + 1;
        tok.getNextToken();
        const ExpressionCheck refused = refusedCharacter(tok);
        return refused.fault ? refused : ExpressionCheck {&notOneWord, column};
    }
    return reserved ? ExpressionCheck {&languageWord, 1} : ExpressionCheck {};
}

bool isTimeName(std::string_view name) { return name == timeName || name == deltaTimeName; }
} // namespace sc
