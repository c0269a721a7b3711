// Characters a reader cannot see, or cannot tell from a blank or a sign of
// the model text, in a name or an expression: each refused at its column
// with its name and code point, on both roads, in XML also when written as
// a character reference. Each once made a name of its own: with p = 3 and
// p followed by a zero-width joiner = 7, x = p (and the joiner) solved to 7.
// Beside each, its nearest valid forms: the character in a comment, and
// names of letters of other scripts.
#include <TwoRoads.h>
#include <XmlEscape.h>
#include <XmlModelSupport.h>

#include <gtest/gtest.h>

#include <cstdio>

namespace test
{
namespace
{
const char* const space = "@ML.UnicodeSpace";
const char* const dash = "@ML.UnicodeDash";
const char* const sign = "@ML.UnicodeSign";

struct Refused
{
    std::uint32_t codePoint;
    const char* name; // as the message names it
    const char* key;
};

const Refused s_refused[] = {
    {0x200D, "zero-width joiner U+200D", space},
    {0x200C, "zero-width non-joiner U+200C", space},
    {0x00AD, "soft hyphen U+00AD", space},
    {0x061C, "Arabic letter mark U+061C", space},
    {0x200E, "left-to-right mark U+200E", space},
    {0x200F, "right-to-left mark U+200F", space},
    {0x202A, "left-to-right embedding U+202A", space},
    {0x202E, "right-to-left override U+202E", space},
    {0x2066, "left-to-right isolate U+2066", space},
    {0x2069, "pop directional isolate U+2069", space},
    {0x2061, "invisible function application U+2061", space},
    {0x2062, "invisible times U+2062", space},
    {0x2064, "invisible plus U+2064", space},
    {0x034F, "combining grapheme joiner U+034F", space},
    {0x180E, "Mongolian vowel separator U+180E", space},
    {0xFE0F, "variation selector U+FE0F", space},
    {0x3164, "Hangul filler U+3164", space},
    {0xFFA0, "halfwidth Hangul filler U+FFA0", space},
    {0x2800, "Braille pattern blank U+2800", space},
    {0x0085, "control character U+0085", space},
    {0xE0041, "tag character U+E0041", space},
    {0xE0100, "variation selector U+E0100", space},
    {0x1D173, "musical format control U+1D173", space},
    {0x02D7, "modifier letter minus sign U+02D7", dash},
    {0x2796, "heavy minus sign U+2796", dash},
    {0xFF1D, "fullwidth equals sign U+FF1D", sign},
    {0xFE66, "small equals sign U+FE66", sign},
    {0xFF0B, "fullwidth plus sign U+FF0B", sign},
    {0x2795, "heavy plus sign U+2795", sign},
    {0xFF0F, "fullwidth solidus U+FF0F", sign},
    {0x2215, "division slash U+2215", sign},
    {0xFF0A, "fullwidth asterisk U+FF0A", sign},
    {0x2217, "asterisk operator U+2217", sign},
    {0x00D7, "multiplication sign U+00D7", sign},
};

std::string utf8(std::uint32_t c)
{
    std::string out;
    if (c < 0x80)
        return std::string(1, char(c));
    if (c < 0x800)
        return {char(0xC0 | c >> 6), char(0x80 | (c & 0x3F))};
    if (c < 0x10000)
        return {char(0xE0 | c >> 12), char(0x80 | (c >> 6 & 0x3F)), char(0x80 | (c & 0x3F))};
    return {char(0xF0 | c >> 18), char(0x80 | (c >> 12 & 0x3F)), char(0x80 | (c >> 6 & 0x3F)), char(0x80 | (c & 0x3F))};
}

std::string reference(std::uint32_t c)
{
    char text[16];
    std::snprintf(text, sizeof text, "&#x%X;", unsigned(c));
    return text;
}

// p = 3 and a second parameter declared as written, x = the expression.
struct Forms
{
    std::string text, xml;
};

Forms model(const std::string& second, const std::string& expression, const std::string& secondXml,
            const std::string& expressionXml)
{
    return {"Header:\nend\nModel [type = NL]\nVars\nx = 1\nParams\np = 3\n" + second + " = 7\nNLEs\nx = " + expression +
                "\nend\n",
            xmlModel("type=\"NR\"", "<Vars><Var name=\"x\" val=\"1\"/></Vars><Params><Param name=\"p\" val=\"3\"/>"
                                    "<Param name=\"" +
                                        secondXml + "\" val=\"7\"/></Params><NLEqs><Eq fx=\"x = " + expressionXml +
                                        "\"/></NLEqs>")};
}

const RoadSettings nr {"NR", false, 0, 0, false};

// The XML form's entry, and the first of the text's (textLine 0: the text
// is valid), name the character at the column.
void expectRefused(const Forms& forms, const Refused& r, unsigned textLine, unsigned column)
{
    const RoadOutcome<double> fromXml = byXml<double>(forms.xml, nr);
    EXPECT_FALSE(fromXml.loaded);
    if (textLine)
    {
        const RoadOutcome<double> fromText = byModelText<double>(forms.text, nr);
        EXPECT_FALSE(fromText.loaded);
        const std::string entry =
            std::string(r.key) + ":" + r.name + " at " + std::to_string(textLine) + ":" + std::to_string(column) + "\n";
        EXPECT_EQ(fromText.errors, entry);
    }
    EXPECT_NE(fromXml.errors.find(std::string(" (") + r.name + ") [" + r.key + "], column " + std::to_string(column)),
              std::string::npos)
        << fromXml.errors;
}

TEST(RefusedCharacters, EachIsNamedWithItsCodePointInANameAndInAnExpression)
{
    for (const Refused& r : s_refused)
    {
        SCOPED_TRACE(r.name);
        const std::string c = utf8(r.codePoint);
        // In a declared name: "q" followed by the character.
        expectRefused(model("q" + c, "p", "q" + c, "p"), r, 8, 2);
        // In an expression, after p, and in XML as a reference too.
        expectRefused(model("q", "p" + c, "q", "p" + c), r, 10, 6);
        expectRefused(model("q", "p", "q", "p" + reference(r.codePoint)), r, 0, 6);
        // In a comment it is text of no meaning: x = p = 3.
        const Forms valid = model("q", "p // " + c, "q", "p // " + c);
        const RoadOutcome<double> fromText = byModelText<double>(valid.text, nr);
        ASSERT_TRUE(fromText.loaded) << fromText.errors;
        EXPECT_EQ(fromText.values[0].second, 3.0);
        EXPECT_EQ(roadDifference(fromText, byXml<double>(valid.xml, nr), false), "");
    }
}

// The neighbours of the refused ranges, and letters of other scripts, are
// letters of a name: x reads the second parameter, 7, on both roads, whose
// XML form may write the name's characters as references.
TEST(RefusedCharacters, LettersOfOtherScriptsStayLettersOfAName)
{
    const std::uint32_t letters[][2] = {
        {0xE9, '1'},      // é1
        {0x3A9, 0},       // Ω
        {0x3B1, 0x3B2},   // αβ
        {0x6E29, 0x5EA6}, // 温度
        {0x3042, 0},      // あ, as &#12354;
        {0xD55C, 0xAD6D}, // 한국
        {0x115E, 0},      // a Hangul letter below the choseong filler
        {0x3163, 0x3165}, // the Hangul letters beside the filler
        {0x17B3, 0},      // a Khmer letter below the inherent vowels
        {0x2202, 0},      // partial differential, beside the minus sign
        {0x02D5, 0},      // a modifier letter below the plus sign's
        // the well-formed neighbours of the ill-formed sequences below
        {0x800, 0},       // the first of three bytes
        {0xD7FF, 0xE000}, // around the surrogates
        {0x10000, 0},     // the first of four bytes
        {0x1D465, 0},     // mathematical italic x
        {0x10FFFF, 0},    // the last code point
    };
    for (const auto& l : letters)
    {
        const std::string name = "q" + utf8(l[0]) + (l[1] ? utf8(l[1]) : "");
        const std::string asReferences = "q" + reference(l[0]) + (l[1] ? reference(l[1]) : "");
        SCOPED_TRACE(name);
        const Forms forms = model(name, name, asReferences, asReferences);
        const RoadOutcome<double> fromText = byModelText<double>(forms.text, nr);
        ASSERT_TRUE(fromText.loaded) << fromText.errors;
        EXPECT_EQ(fromText.values[0].second, 7.0);
        EXPECT_EQ(roadDifference(fromText, byXml<double>(forms.xml, nr), false), "");
    }
    // naïve_2 written as itself
    const Forms forms = model("na\u00EFve_2", "na\u00EFve_2", "na\u00EFve_2", "na\u00EFve_2");
    const RoadOutcome<double> fromText = byModelText<double>(forms.text, nr);
    ASSERT_TRUE(fromText.loaded) << fromText.errors;
    EXPECT_EQ(fromText.values[0].second, 7.0);
    EXPECT_EQ(roadDifference(fromText, byXml<double>(forms.xml, nr), false), "");
}

// Bytes that no reader of UTF-8 (Python's str among them) takes for a
// character, though each lead byte announces its length and trailing bytes
// follow: overlong forms, surrogates, code points past U+10FFFF. Each was a
// letter of a name that then had no text in Python, and an overlong form of
// a look-alike was named as the look-alike.
const char* const s_illFormed[] = {
    "\xC0\xAF",         // '/' in two bytes
    "\xC1\xBF",         // DEL in two bytes
    "\xE0\x80\xAF",     // '/' in three bytes
    "\xE0\x82\xA0",     // a no-break space in three bytes
    "\xED\xA0\x80",     // the surrogate U+D800
    "\xED\xBF\xBF",     // the surrogate U+DFFF
    "\xF0\x80\x80\xAF", // '/' in four bytes
    "\xF0\x82\x88\x92", // the minus sign U+2212 in four bytes
    "\xF4\x90\x80\x80", // U+110000
    "\xF5\x80\x80\x80", // a lead byte past F4
};

std::string hex(const std::string& bytes)
{
    std::string out;
    char byte[4];
    for (unsigned char b : bytes)
    {
        std::snprintf(byte, sizeof byte, "%02X ", unsigned(b));
        out += byte;
    }
    return out;
}

// Refused at the column, after a letter of several bytes, on both roads.
void expectNotUtf8(const Forms& forms, unsigned line, unsigned column)
{
    const RoadOutcome<double> fromText = byModelText<double>(forms.text, nr);
    EXPECT_EQ(fromText.errors, "@ML.NotUTF8 at " + std::to_string(line) + ":" + std::to_string(column) + "\n");
    const RoadOutcome<double> fromXml = byXml<double>(forms.xml, nr);
    EXPECT_FALSE(fromXml.loaded);
    EXPECT_NE(fromXml.errors.find("[@ML.NotUTF8], column " + std::to_string(column) + ":"), std::string::npos)
        << fromXml.errors;
}

TEST(RefusedCharacters, IllFormedUtf8IsRefusedInANameAndAStringButNotInAComment)
{
    const std::string wen = "\xE6\xB8\xA9"; // 温
    const std::string italicX = "\xF0\x9D\x91\xA5";
    for (const char* illFormed : s_illFormed)
    {
        const std::string bad = illFormed;
        SCOPED_TRACE(hex(bad));
        expectNotUtf8(model("q" + wen + bad, "p", "q" + wen + bad, "p"), 8, 3);
        expectNotUtf8(model("q", italicX + bad, "q", italicX + bad), 10, 6);
        // The model's name, a string: after "name = "é
        const RoadOutcome<double> named = byModelText<double>(
            "Header:\nend\nModel [type = NL, name = \"\xC3\xA9" + bad + "\"]\nVars\nx = 1\nNLEs\nx = 2\nend\n", nr);
        EXPECT_EQ(named.errors, "@ML.NotUTF8 at 3:28\n");
        // A comment keeps any bytes (a file written in another encoding
        // holds such comments): x = p = 3.
        const Forms commented = model("q", "p // " + wen + bad, "q", "p // " + wen + bad);
        const RoadOutcome<double> fromText = byModelText<double>(commented.text, nr);
        ASSERT_TRUE(fromText.loaded) << fromText.errors;
        EXPECT_EQ(fromText.values[0].second, 3.0);
        EXPECT_EQ(roadDifference(fromText, byXml<double>(commented.xml, nr), false), "");
    }
}
} // namespace
} // namespace test
