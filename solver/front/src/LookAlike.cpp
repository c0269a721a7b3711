/*
 * Recognizes characters that look like blanks, minus signs or other signs of model text.
 * lookAlikeAt decodes the UTF-8 character at a position and finds its code point among the table's
 * closed ranges by halving. nameLookAlikeAt writes the matching entry's name and code point into a
 * caller's buffer. Only sequences of two to four bytes can match, so an ASCII byte never does.
 */
#include <algorithm>
#include <cstdio>
#include <iterator>
#include <mu/UTFConverter.h>
#include <sc/LookAlike.h>

namespace sc
{

namespace
{
using K = LookAlikeKind;

// Sorted by code point. Every default-ignorable code point of Unicode 14
// (the property Default_Ignorable_Code_Point, which holds the controls of
// the text's direction) is here, beside the spaces, the dashes and the
// look-alikes of the other signs.
constexpr LookAlike s_lookAlikes[] = {
    {0x0080, 0x009F, "control character", K::Blank},
    {0x00A0, 0x00A0, "no-break space", K::Blank},
    {0x00AD, 0x00AD, "soft hyphen", K::Blank},
    {0x00D7, 0x00D7, "multiplication sign", K::Sign},
    {0x00F7, 0x00F7, "division sign", K::Sign},
    {0x02D6, 0x02D6, "modifier letter plus sign", K::Sign},
    {0x02D7, 0x02D7, "modifier letter minus sign", K::Dash},
    {0x034F, 0x034F, "combining grapheme joiner", K::Blank},
    {0x037E, 0x037E, "Greek question mark", K::Sign},
    {0x061C, 0x061C, "Arabic letter mark", K::Blank},
    {0x066D, 0x066D, "Arabic five pointed star", K::Sign},
    {0x115F, 0x1160, "Hangul filler", K::Blank},
    {0x1400, 0x1400, "Canadian syllabics hyphen", K::Sign},
    {0x1680, 0x1680, "ogham space mark", K::Blank},
    {0x17B4, 0x17B5, "Khmer inherent vowel", K::Blank},
    {0x1806, 0x1806, "Mongolian todo soft hyphen", K::Dash},
    {0x180B, 0x180D, "Mongolian free variation selector", K::Blank},
    {0x180E, 0x180E, "Mongolian vowel separator", K::Blank},
    {0x180F, 0x180F, "Mongolian free variation selector", K::Blank},
    {0x2000, 0x2000, "en quad", K::Blank},
    {0x2001, 0x2001, "em quad", K::Blank},
    {0x2002, 0x2002, "en space", K::Blank},
    {0x2003, 0x2003, "em space", K::Blank},
    {0x2004, 0x2004, "three-per-em space", K::Blank},
    {0x2005, 0x2005, "four-per-em space", K::Blank},
    {0x2006, 0x2006, "six-per-em space", K::Blank},
    {0x2007, 0x2007, "figure space", K::Blank},
    {0x2008, 0x2008, "punctuation space", K::Blank},
    {0x2009, 0x2009, "thin space", K::Blank},
    {0x200A, 0x200A, "hair space", K::Blank},
    {0x200B, 0x200B, "zero-width space", K::Blank},
    {0x200C, 0x200C, "zero-width non-joiner", K::Blank},
    {0x200D, 0x200D, "zero-width joiner", K::Blank},
    {0x200E, 0x200E, "left-to-right mark", K::Blank},
    {0x200F, 0x200F, "right-to-left mark", K::Blank},
    {0x2010, 0x2010, "hyphen", K::Dash},
    {0x2011, 0x2011, "non-breaking hyphen", K::Dash},
    {0x2012, 0x2012, "figure dash", K::Dash},
    {0x2013, 0x2013, "en dash", K::Dash},
    {0x2014, 0x2014, "em dash", K::Dash},
    {0x2015, 0x2015, "horizontal bar", K::Dash},
    {0x2028, 0x2028, "line separator", K::Blank},
    {0x2029, 0x2029, "paragraph separator", K::Blank},
    {0x202A, 0x202A, "left-to-right embedding", K::Blank},
    {0x202B, 0x202B, "right-to-left embedding", K::Blank},
    {0x202C, 0x202C, "pop directional formatting", K::Blank},
    {0x202D, 0x202D, "left-to-right override", K::Blank},
    {0x202E, 0x202E, "right-to-left override", K::Blank},
    {0x202F, 0x202F, "narrow no-break space", K::Blank},
    {0x2043, 0x2043, "hyphen bullet", K::Dash},
    {0x2044, 0x2044, "fraction slash", K::Sign},
    {0x204E, 0x204E, "low asterisk", K::Sign},
    {0x205F, 0x205F, "medium mathematical space", K::Blank},
    {0x2060, 0x2060, "word joiner", K::Blank},
    {0x2061, 0x2061, "invisible function application", K::Blank},
    {0x2062, 0x2062, "invisible times", K::Blank},
    {0x2063, 0x2063, "invisible separator", K::Blank},
    {0x2064, 0x2064, "invisible plus", K::Blank},
    {0x2065, 0x2065, "unassigned invisible code point", K::Blank},
    {0x2066, 0x2066, "left-to-right isolate", K::Blank},
    {0x2067, 0x2067, "right-to-left isolate", K::Blank},
    {0x2068, 0x2068, "first strong isolate", K::Blank},
    {0x2069, 0x2069, "pop directional isolate", K::Blank},
    {0x206A, 0x206F, "deprecated format character", K::Blank},
    {0x207A, 0x207A, "superscript plus sign", K::Sign},
    {0x207B, 0x207B, "superscript minus", K::Dash},
    {0x207C, 0x207C, "superscript equals sign", K::Sign},
    {0x208A, 0x208A, "subscript plus sign", K::Sign},
    {0x208B, 0x208B, "subscript minus", K::Dash},
    {0x208C, 0x208C, "subscript equals sign", K::Sign},
    {0x2212, 0x2212, "Unicode minus sign", K::Dash},
    {0x2215, 0x2215, "division slash", K::Sign},
    {0x2217, 0x2217, "asterisk operator", K::Sign},
    {0x2219, 0x2219, "bullet operator", K::Sign},
    {0x22C5, 0x22C5, "dot operator", K::Sign},
    {0x22C6, 0x22C6, "star operator", K::Sign},
    {0x2571, 0x2571, "box drawing diagonal", K::Sign},
    {0x2715, 0x2715, "multiplication x", K::Sign},
    {0x2716, 0x2716, "heavy multiplication x", K::Sign},
    {0x2795, 0x2795, "heavy plus sign", K::Sign},
    {0x2796, 0x2796, "heavy minus sign", K::Dash},
    {0x2797, 0x2797, "heavy division sign", K::Sign},
    {0x27CB, 0x27CB, "mathematical rising diagonal", K::Sign},
    {0x2800, 0x2800, "Braille pattern blank", K::Blank},
    {0x29F8, 0x29F8, "big solidus", K::Sign},
    {0x2A2F, 0x2A2F, "vector or cross product", K::Sign},
    {0x2A75, 0x2A75, "two consecutive equals signs", K::Sign},
    {0x2E3A, 0x2E3A, "two-em dash", K::Dash},
    {0x2E3B, 0x2E3B, "three-em dash", K::Dash},
    {0x2E40, 0x2E40, "double hyphen", K::Sign},
    {0x3000, 0x3000, "ideographic space", K::Blank},
    {0x30A0, 0x30A0, "katakana-hiragana double hyphen", K::Sign},
    {0x3164, 0x3164, "Hangul filler", K::Blank},
    {0xA78A, 0xA78A, "modifier letter short equals sign", K::Sign},
    {0xFE00, 0xFE0F, "variation selector", K::Blank},
    {0xFE31, 0xFE31, "vertical em dash", K::Dash},
    {0xFE32, 0xFE32, "vertical en dash", K::Dash},
    {0xFE58, 0xFE58, "small em dash", K::Dash},
    {0xFE62, 0xFE62, "small plus sign", K::Sign},
    {0xFE63, 0xFE63, "small hyphen-minus", K::Dash},
    {0xFE66, 0xFE66, "small equals sign", K::Sign},
    {0xFEFF, 0xFEFF, "zero-width no-break space", K::Blank},
    // The full-width forms of the ASCII signs; the letters and digits
    // are letters of their own.
    {0xFF01, 0xFF07, "fullwidth sign", K::Sign},
    {0xFF08, 0xFF08, "fullwidth left parenthesis", K::Sign},
    {0xFF09, 0xFF09, "fullwidth right parenthesis", K::Sign},
    {0xFF0A, 0xFF0A, "fullwidth asterisk", K::Sign},
    {0xFF0B, 0xFF0B, "fullwidth plus sign", K::Sign},
    {0xFF0C, 0xFF0C, "fullwidth comma", K::Sign},
    {0xFF0D, 0xFF0D, "fullwidth hyphen-minus", K::Dash},
    {0xFF0E, 0xFF0E, "fullwidth full stop", K::Sign},
    {0xFF0F, 0xFF0F, "fullwidth solidus", K::Sign},
    {0xFF1A, 0xFF1A, "fullwidth colon", K::Sign},
    {0xFF1B, 0xFF1B, "fullwidth semicolon", K::Sign},
    {0xFF1C, 0xFF1C, "fullwidth less-than sign", K::Sign},
    {0xFF1D, 0xFF1D, "fullwidth equals sign", K::Sign},
    {0xFF1E, 0xFF1E, "fullwidth greater-than sign", K::Sign},
    {0xFF1F, 0xFF20, "fullwidth sign", K::Sign},
    {0xFF3B, 0xFF3D, "fullwidth sign", K::Sign},
    {0xFF3E, 0xFF3E, "fullwidth circumflex accent", K::Sign},
    {0xFF3F, 0xFF40, "fullwidth sign", K::Sign},
    {0xFF5B, 0xFF5E, "fullwidth sign", K::Sign},
    {0xFFA0, 0xFFA0, "halfwidth Hangul filler", K::Blank},
    {0xFFF0, 0xFFF8, "unassigned invisible code point", K::Blank},
    {0x1BCA0, 0x1BCA3, "shorthand format control", K::Blank},
    {0x1D173, 0x1D17A, "musical format control", K::Blank},
    {0xE0000, 0xE007F, "tag character", K::Blank},
    {0xE0080, 0xE00FF, "unassigned invisible code point", K::Blank},
    {0xE0100, 0xE01EF, "variation selector", K::Blank},
    {0xE01F0, 0xE0FFF, "unassigned invisible code point", K::Blank},
};

// Each range must be non-empty (first <= last) and must start after the previous range's last.
// Then searching on last finds the single range that can hold a code point. A misordered or
// overlapping entry fails the static_assert below and stops the build.
constexpr bool sortedAndApart()
{
    for (std::size_t i = 0; i < std::size(s_lookAlikes); ++i)
        if (s_lookAlikes[i].first > s_lookAlikes[i].last ||
            (i > 0 && s_lookAlikes[i - 1].last >= s_lookAlikes[i].first))
            return false;
    return true;
}
static_assert(sortedAndApart(), "the look-alikes are searched by halving");

// The code point of a well-formed UTF-8 sequence of two to four bytes, 0
// for any other: every look-alike lies there, and an overlong form of one
// (E0 82 A0 for a no-break space) is no character at all.
std::uint32_t codePointAt(const unsigned char* p)
{
    // Only lengths 2, 3 and 4 are turned into code points; any other length gives 0.
    switch (mu::UTFConverter::legalSequenceLength(p))
    {
    // Two bytes carry 5 + 6 bits: C2 A0 gives (0x02 << 6) | 0x20 = 0xA0.
    case 2: return (p[0] & 0x1Fu) << 6 | (p[1] & 0x3Fu);
    // Three bytes carry 4 + 6 + 6 bits: E2 80 8B gives 0x2000 | 0x00 | 0x0B = 0x200B.
    case 3: return (p[0] & 0x0Fu) << 12 | (p[1] & 0x3Fu) << 6 | (p[2] & 0x3Fu);
    // Four bytes carry 3 + 6 + 6 + 6 bits, which reaches the table's highest ranges.
    case 4: return (p[0] & 0x07u) << 18 | (p[1] & 0x3Fu) << 12 | (p[2] & 0x3Fu) << 6 | (p[3] & 0x3Fu);
    default: return 0;
    }
}
} // namespace

const LookAlike* lookAlikeAt(const char* text, std::uint32_t* pCodePoint)
{
    const std::uint32_t cp = codePointAt(reinterpret_cast<const unsigned char*>(text));
    // Zero lies in no range, so it is refused before the search.
    if (cp == 0)
        return nullptr;
    // The first range that ends at or after the code point.
    const auto* it = std::lower_bound(std::begin(s_lookAlikes), std::end(s_lookAlikes), cp,
                                      [](const LookAlike& la, std::uint32_t v) { return la.last < v; });
    // A code point in a gap lands on the next range, which starts after it: 0xB0 lands on
    // 0xD7..0xD7 and is refused. A code point past the last range gives end.
    if (it == std::end(s_lookAlikes) || it->first > cp)
        return nullptr;
    // The code point is written only on a match; otherwise *pCodePoint keeps what it held.
    if (pCodePoint)
        *pCodePoint = cp;
    return it;
}

void nameLookAlikeAt(const char* text, char* out, std::size_t n)
{
    std::uint32_t cp = 0;
    const LookAlike* pLookAlike = lookAlikeAt(text, &cp);
    // With n == 0 there is no room even for a terminating NUL, so out is left untouched.
    if (n == 0)
        return;
    // No match gives an empty string. A match writes, for example, 'no-break space U+00A0'. %04X
    // pads to at least four hex digits and prints more when needed (E0001), and snprintf cuts a
    // longer result to n - 1 characters.
    if (!pLookAlike)
        out[0] = '\0';
    else
        std::snprintf(out, n, "%s U+%04X", pLookAlike->name, static_cast<unsigned>(cp));
}

} // namespace sc
