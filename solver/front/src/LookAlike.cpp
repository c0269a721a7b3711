#include <algorithm>
#include <iterator>
#include <sc/LookAlike.h>

namespace sc
{

namespace
{
// The Unicode spaces and the invisible characters between words, then the
// dashes; sorted by code point.
constexpr LookAlike s_lookAlikes[] = {
    {0x00A0, "no-break space U+00A0", false},
    {0x1680, "ogham space mark U+1680", false},
    {0x2000, "en quad U+2000", false},
    {0x2001, "em quad U+2001", false},
    {0x2002, "en space U+2002", false},
    {0x2003, "em space U+2003", false},
    {0x2004, "three-per-em space U+2004", false},
    {0x2005, "four-per-em space U+2005", false},
    {0x2006, "six-per-em space U+2006", false},
    {0x2007, "figure space U+2007", false},
    {0x2008, "punctuation space U+2008", false},
    {0x2009, "thin space U+2009", false},
    {0x200A, "hair space U+200A", false},
    {0x200B, "zero-width space U+200B", false},
    {0x2010, "hyphen U+2010", true},
    {0x2011, "non-breaking hyphen U+2011", true},
    {0x2012, "figure dash U+2012", true},
    {0x2013, "en dash U+2013", true},
    {0x2014, "em dash U+2014", true},
    {0x2015, "horizontal bar U+2015", true},
    {0x2028, "line separator U+2028", false},
    {0x2029, "paragraph separator U+2029", false},
    {0x202F, "narrow no-break space U+202F", false},
    {0x205F, "medium mathematical space U+205F", false},
    {0x2060, "word joiner U+2060", false},
    {0x2212, "Unicode minus sign U+2212", true},
    {0x3000, "ideographic space U+3000", false},
    {0xFE63, "small hyphen-minus U+FE63", true},
    {0xFEFF, "zero-width no-break space U+FEFF", false},
    {0xFF0D, "fullwidth hyphen-minus U+FF0D", true},
};

// The code point of a two- or three-byte sequence, where every look-alike
// lies; 0 for any other.
std::uint32_t codePointAt(const unsigned char* p)
{
    auto follows = [](unsigned char c) { return (c & 0xC0) == 0x80; };
    if ((p[0] & 0xE0) == 0xC0 && follows(p[1]))
        return (p[0] & 0x1Fu) << 6 | (p[1] & 0x3Fu);
    if ((p[0] & 0xF0) == 0xE0 && follows(p[1]) && follows(p[2]))
        return (p[0] & 0x0Fu) << 12 | (p[1] & 0x3Fu) << 6 | (p[2] & 0x3Fu);
    return 0;
}
} // namespace

const LookAlike* lookAlikeAt(const char* text)
{
    const std::uint32_t cp = codePointAt(reinterpret_cast<const unsigned char*>(text));
    const auto* it = std::lower_bound(std::begin(s_lookAlikes), std::end(s_lookAlikes), cp,
                                      [](const LookAlike& la, std::uint32_t v) { return la.codePoint < v; });
    return it != std::end(s_lookAlikes) && it->codePoint == cp ? it : nullptr;
}

} // namespace sc
