/*
 * Checks and compares the attribute values of an XML model. It trims blanks off a view, tests
 * whether a view holds exactly one number in the model text's form, and compares a stored string
 * with a view byte for byte. The helpers work on positions inside the view and copy nothing.
 */
#include <xml/XmlText.h>

namespace SL_NS
{
namespace
{
bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }
bool isDigit(char c) { return c >= '0' && c <= '9'; }

// Returns the first position at or after pos that holds no digit, or the size when digits run to
// the end.
std::size_t skipDigits(std::string_view text, std::size_t pos)
{
    while (pos < text.size() && isDigit(text[pos]))
        ++pos;
    return pos;
}
} // namespace

bool isNumber(std::string_view text, bool signAllowed)
{
    text = trimmed(text);
    std::size_t pos = 0;
    if (signAllowed && pos < text.size() && (text[pos] == '+' || text[pos] == '-'))
        ++pos;
    // As model text reads a number: digits first (2., 2.5; not .5).
    const std::size_t integerEnd = skipDigits(text, pos);
    // No digit where the number must begin: '.5', a lone '+' and an empty or all-blank text all
    // give false here.
    if (integerEnd == pos)
        return false;
    pos = integerEnd;
    if (pos < text.size() && text[pos] == '.')
        pos = skipDigits(text, pos + 1);
    if (pos < text.size() && (text[pos] == 'e' || text[pos] == 'E'))
    {
        ++pos;
        if (pos < text.size() && (text[pos] == '+' || text[pos] == '-'))
            ++pos;
        const std::size_t exponentEnd = skipDigits(text, pos);
        // An exponent mark with no digit after it, as in '2e' or '2e+', makes the whole text no
        // number.
        if (exponentEnd == pos)
            return false;
        pos = exponentEnd;
    }
    return pos == text.size();
}

std::string_view trimmed(std::string_view text)
{
    while (!text.empty() && isBlank(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && isBlank(text.back()))
        text.remove_suffix(1);
    return text;
}

bool isText(const td::StringExt* pValue, std::string_view text)
{
    // A null pointer never matches, not even an empty text.
    return pValue && std::string_view(pValue->c_str(), pValue->length()) == text;
}
} // namespace SL_NS
