/*
 * Turns a flag's text into a bool. The whole value must be a single token: true, false or a
 * number, where a number is true when it is not zero. A leading blank, trailing text or any other
 * token gives no value.
 */
#include <mu/NumberParser.h>
#include <sc/FlagRule.h>
#include <sc/TokenizerBase.h>

#include <string>

namespace sc
{
std::optional<bool> flagValue(std::string_view value)
{
    // The tokenizer reads a NUL-terminated line.
    const std::string line(value);
    TokenizerBase<true> tok;
    tok.startLine(line.c_str(), static_cast<std::uint32_t>(line.size()));
    const Token t = tok.getNextToken();
    // One token, the whole value.
    if (tok._firstColumn != 0 || tok._position != line.size())
        return std::nullopt;
    switch (t)
    {
    case Token::True: return true;
    case Token::False: return false;
    case Token::Integer:
    case Token::Real: return mu::toDouble(tok.text()) != 0;
    default: return std::nullopt;
    }
}
} // namespace sc
