#include <gtest/gtest.h>

#include <xml/DOMParser.h>

#include <XmlSupport.h>

#include "TestApplication.h"

#include <string>

using test::declaration;
using test::Outcome;

namespace
{
// The messages of a document in another encoding and of a wrong character
// reference.
std::string unsupported(const std::string& encoding)
{
    return "Unsupported file encoding " + encoding + ": convert the file to UTF-8, for example with iconv -f " +
           encoding + " -t UTF-8 old.xml > new.xml";
}

const std::string wrongForm = "Wrong unicode formating! A character reference is &#, decimal digits and ';', or "
                              "&#x, hexadecimal digits and ';'";
const std::string noCharacter =
    "Wrong unicode formating! The reference names no character that XML allows: not 0, a surrogate (D800 to DFFF), a "
    "control character other than tab, line feed and carriage return, FFFE, FFFF, or a code point above 10FFFF";

struct TreeCase
{
    std::string text;
    std::string tree;
};

void expectTree(const std::string& text, const std::string& tree)
{
    const Outcome fromMemory = test::parseInMemory(text);
    EXPECT_TRUE(fromMemory.ok) << fromMemory.message;
    EXPECT_EQ(fromMemory.tree, tree) << "memory";
    const Outcome fromFile = test::parseAsFile(text);
    EXPECT_TRUE(fromFile.ok) << fromFile.message;
    EXPECT_EQ(fromFile.tree, tree) << "file";
}
} // namespace

TEST(XmlParserTest, DocumentsBecomeTheSameTreeFromMemoryAndFromFiles)
{
    const TreeCase cases[] = {
        {declaration + "<a/>", "a"},
        {declaration + "<a x=\"1\" y='two' empty=\"\"/>", "a{x=1;y=two;empty=;}"},
        {declaration + "<a  x = \"1\" ></a >", "a{x=1;}"},
        // Names may hold "-", "." and ":".
        {declaration + "<a:b-c.d e_f.g=\"h\"/>", "a:b-c.d{e_f.g=h;}"},
        // References in values and in text; the other quote, "<", ">" and
        // line feeds are ordinary characters of a value.
        {declaration + "<a v=\"&lt;&gt;&amp;&quot;&apos;\">a&amp;b</a>", "a{v=<>&\"';}'a&b'"},
        {declaration + "<a v=\"1\n' < >2\" w='\"'/>", "a{v=1\n' < >2;w=\";}"},
        {declaration + "<a>&#233;&#65;&#8364;&nbsp;</a>", "a'\xC3\xA9"
                                                          "A\xE2\x82\xAC\xC2\xA0'"},
        // CDATA bodies are taken as they stand; a body may end in "]".
        {declaration + "<a><![CDATA[a]]b]]></a>", "a'a]]b'"},
        {declaration + "<a><![CDATA[x]]]></a>", "a'x]'"},
        {declaration + "<a><![CDATA[<b>&amp;</b>]]></a>", "a'<b>&amp;</b>'"},
        {declaration + "<a><![CDATA[]]><![CDATA[ \n ]]></a>", "a"},
        // Mixed content: the last piece of text wins, and a text that
        // begins with a sign keeps it.
        {declaration + "<a>a<b/>b</a>", "a'b'(b)"},
        {declaration + "<a><b/>-5</a>", "a'-5'(b)"},
        {declaration + "<a><b/>(x)</a>", "a'(x)'(b)"},
        // White space alone is no text; around other text it is kept.
        {declaration + "<a>\n\t<b> </b>\n</a>", "a(b)"},
        {declaration + "<a>\n  x </a>", "a'\n  x '"},
        {declaration + "<r><i/><i>1</i><j/><i/></r>", "r(i i'1' j i)"},
        // Comments, processing instructions and the document type anywhere
        // before the end of the root, comments after it too.
        {declaration + "<!DOCTYPE r>\n<?pi a=\"1\" b='2'?><!-- c --><r><!-- a - b --><!----></r><!-- end -->\n", "r"},
        // The declaration's variants.
        {"\xEF\xBB\xBF" + declaration + "<a/>", "a"},
        {"<?xml version='1.0' encoding='utf8'?><a/>", "a"},
        {"<?xml version=\"1.0\"?><a/>", "a"},
        {"  < ? xml version = \"1.0\" ? >\n<a/>", "a"},
    };
    for (const TreeCase& c : cases)
    {
        SCOPED_TRACE(c.text);
        expectTree(c.text, c.tree);
    }
}

// Where white space may be a value, it is kept as text, but never in place
// of other text of the same element.
TEST(XmlParserTest, WhiteSpaceTextIsKeptWhenAsked)
{
    const std::string text = declaration + "<a>\n\t<b> </b><c>\t\r\n</c><d>x<!-- c -->\n</d><e> <f/>y</e>"
                                           "<g><![CDATA[ ]]></g><h></h></a>";
    const std::string tree = "a'\n\t'(b' ' c'\t\r\n' d'x' e'y'(f) g' ' h)";
    test::MemoryParser inMemory;
    inMemory.setKeepWhiteSpaceText(true);
    ASSERT_TRUE(inMemory.parseMemory(text.c_str(), nullptr, true));
    EXPECT_EQ(test::dump(inMemory.getRootNode()), tree);
    const test::TempFile file(text);
    test::FileParser fromFile;
    fromFile.setKeepWhiteSpaceText(true);
    ASSERT_TRUE(fromFile.parseFile(td::String(file.path().c_str())));
    EXPECT_EQ(test::dump(fromFile.getRootNode()), tree);
}

TEST(XmlParserTest, InMemoryTextWithoutHeaderStartsWithTheContent)
{
    EXPECT_EQ(test::parseInMemory("<a/>", false).tree, "a");
    EXPECT_EQ(test::parseInMemory("\xEF\xBB\xBF<a>x</a>", false).tree, "a'x'");
    // A declaration is then an ordinary processing instruction.
    EXPECT_TRUE(test::parseInMemory(declaration + "<a/>", false).ok);
    EXPECT_FALSE(test::parseInMemory("", false).ok);
    EXPECT_EQ(test::parseInMemory("\xEF", false).message, "Not an XML file");
    EXPECT_EQ(test::parseInMemory("\xFE\xFF<a/>", false).message, unsupported("UTF-16BE"));
}

TEST(XmlParserTest, TheDocumentTypeIsKeptUnlessBlank)
{
    test::MemoryParser parser;
    ASSERT_TRUE(parser.parseMemory((declaration + "<!DOCTYPE plist PUBLIC \"x\"><plist/>").c_str(), nullptr, true));
    EXPECT_STREQ(parser.getDocType().c_str(), " plist PUBLIC \"x\"");
    test::MemoryParser blank;
    ASSERT_TRUE(blank.parseMemory((declaration + "<!DOCTYPE  ><plist/>").c_str(), nullptr, true));
    EXPECT_TRUE(blank.getDocType().isEmpty());
}

namespace
{
struct ErrorCase
{
    std::string text;
    std::string message;
    int line;
    mu::ExceptionType type;
};

using T = mu::ExceptionType;

void expectError(const ErrorCase& c, const Outcome& o, const char* road)
{
    EXPECT_FALSE(o.ok) << road;
    EXPECT_EQ(o.message, c.message) << road;
    EXPECT_EQ(o.line, c.line) << road;
    EXPECT_EQ(o.type, c.type) << road;
}
} // namespace

// Every message a document can cause, with the 0-based line of the fault.
TEST(XmlParserTest, MalformedDocumentsFailWithTheirMessageAndLine)
{
    const std::string d = declaration; // line 0
    const ErrorCase cases[] = {
        // The file as a whole and its declaration: no line.
        {"<a/>", "Not an XML file", -1, T::NotXML},
        {"\xEF\xBB<?xml version=\"1.0\"?><a/>", "Not an XML file", -1, T::NotXML},
        {"\xFF\xFF<?xml version=\"1.0\"?><a/>", "Not an XML file", -1, T::NotXML},
        {"\xFF\xFE<?xml version=\"1.0\"?><a/>", unsupported("UTF-16LE"), -1, T::UnsupportedEncoding},
        {"\xFE\xFF<?xml version=\"1.0\"?><a/>", unsupported("UTF-16BE"), -1, T::UnsupportedEncoding},
        {"x<?xml version=\"1.0\"?><a/>", "Wrong header file", -1, T::Header},
        {"<a version=\"1.0\"?><a/>", "Wrong XML header", -1, T::Header},
        {"<?xmlx version=\"1.0\"?><a/>", "Wrong XML header", -1, T::Header},
        {"<?xml encoding=\"UTF-8\"?><a/>", "XML version expected", -1, T::Header},
        {"<?xml version \"1.0\"?><a/>", "Wrong XML header: Expected '=' after 'version'", -1, T::Header},
        {"<?xml version=1.0?><a/>", "Wrong XML header: Expected version number", -1, T::Header},
        {"<?xml version=\"1.1\"?><a/>", "Unsupported XML version", -1, T::Header},
        {"<?xml version=\"1.0\" standalone=\"yes\"?><a/>", "Unsupported XML version", -1, T::Header},
        {"<?xml version=\"1.0\" =?><a/>", "Wrong XML header", -1, T::Header},
        {"<?xml version=\"1.0\" encoding \"UTF-8\"?><a/>", "Wrong XML header: Expected '=' after 'version'", -1,
         T::Header},
        {"<?xml version=\"1.0\" encoding=UTF-8?><a/>", "Wrong XML header: Expected version number", -1, T::Header},
        {"<?xml version=\"1.0\" encoding=\"latin1\"?><a/>", "Unsupported XML encoding", -1, T::Header},
        {"<?xml version=\"1.0\" encoding=\"UTF-8\" x=\"1\"?><a/>",
         "Wrong XML header: Expected xml header closing sign '?'", -1, T::Header},
        {"<?xml version=\"1.0\"?x<a/>", "Wrong XML header: Expected xml header closing sign '>'", -1, T::Header},
        // Elements.
        {d + "<a>\n<b></c>\n</a>", "Unexpected closing element name: 'c'. Expected: 'b'", 2, T::Syntax},
        {d + "<a></zz>", "Unexpected closing element name: 'zz'. Expected: 'a'", 1, T::Syntax},
        {d + "\n</a>", "Unexpected token", 2, T::Syntax},
        {d + "<a></ >", "Unexpected token", 1, T::Syntax},
        {d + "<a></a x>", "Unexpected token", 1, T::Syntax},
        {d + "<1a/>", "Invalid element name", 1, T::Syntax},
        {d + "<a&/>", "Unexpected token", 1, T::Syntax},
        {d + "<a/x>", "Unexpected token", 1, T::Syntax},
        {d + "<a x/>", "Unexpected token", 1, T::Syntax},
        {d + "<a x=1/>", "Unexpected token", 1, T::Syntax},
        {d + "<a x=\"1\" &/>", "Unexpected token", 1, T::Syntax},
        {d + "<a x=\"1\"/x>", "Unexpected token! Expected '>'", 1, T::Syntax},
        // "<!" constructs.
        {d + "<a><!-x --></a>", "Unexpected token", 1, T::Syntax},
        {d + "<a><![CDAT[x]]></a>", "Unexpected token", 1, T::Syntax},
        {d + "<a><!ELEMENT x></a>", "Unexpected token", 1, T::Syntax},
        {d + "<a>\n<!-- a -- b --></a>", "Unexpected token! Comments are not closed with '>'", 2, T::Syntax},
        // Processing instructions.
        {d + "<?1?><a/>", "Unexpected token. Expected working instructions name", 1, T::Syntax},
        {d + "<?pi a?><a/>", "Unexpected token while parsing working instructions attribute. Expected '='", 1,
         T::Syntax},
        {d + "<?pi a=1?><a/>", "Unexpected token while parsing working instructions attribute. Expected '\"' or \"'\"",
         1, T::Syntax},
        {d + "<?pi a=\"1\"?x<a/>", "Unexpected token while parsing working instructions attribute. Expected '>'", 1,
         T::Syntax},
        {d + "<?pi &?><a/>", "Unexpected token while parsing working instructions name", 1, T::Syntax},
        // References.
        {d + "<a>&foo;</a>", "Unexpected character while parsing special character in string", 1, T::Syntax},
        {d + "<a>&amp</a>", "Unexpected character while parsing special character in string", 1, T::Syntax},
        {d + "<a x='&lt'/>", "Unexpected character while parsing special character in string", 1, T::Syntax},
        {d + "<a>&;</a>", "Unexpected character while parsing special character in string", 1, T::Syntax},
        {d + "<a>\n&nbxp;</a>", "Unexpected character while parsing special character in string nbsp", 2, T::Syntax},
        {d + "<a>&#;</a>", wrongForm, 1, T::Syntax},
        {d + "<a>&#0;</a>", noCharacter, 1, T::Syntax},
        {d + "<a x=\"&#1\"/>", wrongForm, 1, T::Syntax},
        // After the root element only comments.
        {d + "<a/>\ntext", "Unexpected token at the end of xml", 2, T::TrailingToken},
        {d + "<a>\n</a>\n</a>", "Unexpected token at the end of xml", 3, T::TrailingToken},
        {d + "<a/><?pi?>", "Unexpected token at the end of xml", 1, T::TrailingToken},
        {d + "<a/><!DOCTYPE a>", "Unexpected token at the end of xml", 1, T::TrailingToken},
        {d + "<a/><b/>", "Unexpected token at the end of xml", 1, T::TrailingToken},
        {d + "<a/>\n<!-- a -- b -->", "Unexpected token! Trailing comments are not closed with '>'", 2, T::Syntax},
        // The input ends too early: no element, inside an element, a tag, a
        // comment, or a trailing comment.
        {d, "End of input detected", 1, T::EndOfInput},
        {d + "<a>\n<b>\n", "End of input detected", 3, T::EndOfInput},
        {d + "<a>\n<b x='1'\n", "End of input detected", 3, T::EndOfInput},
        {d + "<a>\n<!-- never closed", "End of input detected", 2, T::EndOfInput},
        {d + "<a/><!-- never closed\n", "End of input detected", 2, T::EndOfInput},
    };
    for (const ErrorCase& c : cases)
    {
        SCOPED_TRACE(c.text);
        expectError(c, test::parseInMemory(c.text), "memory");
        expectError(c, test::parseAsFile(c.text), "file");
    }
}

// Every character reference to a character XML allows is read, decimal or
// hexadecimal, of any length and with leading zeros, in a value and in text,
// beside the bytes of its character written as UTF-8.
TEST(XmlParserTest, EveryCharacterReferenceIsReadAsItsCharacter)
{
    const std::pair<const char*, const char*> cases[] = {
        {"&#x2D;", "-"},
        {"&#x78;&#120;", "xx"},
        {"&#65279;", "\xEF\xBB\xBF"},
        {"&#12354;", "\xE3\x81\x82"},
        {"&#xFEFF;&#x3042;", "\xEF\xBB\xBF\xE3\x81\x82"},
        {"&#x1F600;", "\xF0\x9F\x98\x80"},
        {"&#1114111;", "\xF4\x8F\xBF\xBF"},
        {"&#x10FFFF;", "\xF4\x8F\xBF\xBF"},
        {"&#000000065;&#x0000041;", "AA"},
        {"&#9;&#xA;&#13;", "\t\n\r"},
        {"&#xD7FF;&#xE000;&#xFFFD;", "\xED\x9F\xBF\xEE\x80\x80\xEF\xBF\xBD"},
        {"&#xab;&#xAB;", "\xC2\xAB\xC2\xAB"},
    };
    for (const auto& [reference, bytes] : cases)
    {
        SCOPED_TRACE(reference);
        const std::string r = reference, b = bytes;
        expectTree(declaration + "<a v=\"" + r + "\">x" + r + "</a>", "a{v=" + b + ";}'x" + b + "'");
    }
}

// Any other reference is refused at its "&", with its line and column
// (in characters) on both roads, also where it spans the file's read blocks.
TEST(XmlParserTest, AWrongReferenceIsRefusedAtItsLineAndColumn)
{
    struct Wrong
    {
        std::string reference;
        std::string message;
    };
    const std::string unnamed = "Unexpected character while parsing special character in string";
    const Wrong cases[] = {
        {"&#;", wrongForm},
        {"&#x;", wrongForm},
        {"&#X41;", wrongForm},
        {"&#12a;", wrongForm},
        {"&#x12g;", wrongForm},
        {"&# 65;", wrongForm},
        {"&#65", wrongForm},
        {"&#0;", noCharacter},
        {"&#x0;", noCharacter},
        {"&#xD800;", noCharacter},
        {"&#xDFFF;", noCharacter},
        {"&#55296;", noCharacter},
        {"&#x110000;", noCharacter},
        {"&#1114112;", noCharacter},
        {"&#99999999999999999999;", noCharacter},
        {"&#1;", noCharacter},
        {"&#x1F;", noCharacter},
        {"&#xFFFE;", noCharacter},
        {"&#xFFFF;", noCharacter},
        {"&foo;", unnamed},
        {"&amp", unnamed},
        {"&nbxp;", unnamed + " nbsp"},
    };
    // é takes two bytes and one column.
    for (const Wrong& w : cases)
    {
        SCOPED_TRACE(w.reference);
        const std::string text = declaration + "<a>\n<b v=\"\xC3\xA9" + w.reference + "\"/></a>";
        for (const Outcome& o : {test::parseInMemory(text), test::parseAsFile(text)})
        {
            EXPECT_FALSE(o.ok);
            EXPECT_EQ(o.message, w.message);
            EXPECT_EQ(o.line, 2);
            EXPECT_EQ(o.column, 8);
            EXPECT_EQ(o.type, T::Syntax);
        }
        // A reference over the end of a file's first read block of 4096 bytes.
        const std::string head = declaration + "<a>";
        for (std::size_t cut = 1; cut < w.reference.size(); ++cut)
        {
            const std::string padded = head + std::string(4096 - head.size() - cut, ' ') + w.reference + "</a>";
            const Outcome o = test::parseAsFile(padded);
            EXPECT_EQ(o.message, w.message) << cut;
            EXPECT_EQ(o.line, 1) << cut;
            EXPECT_EQ(o.column, int(4096 - declaration.size() - cut + 1)) << cut;
        }
    }
}

// Signatures with zero bytes, which a NUL-terminated text cannot hold, and
// texts in UTF-16 and UTF-32 without one.
TEST(XmlParserTest, FilesInUtf16AndUtf32AreRefusedByName)
{
    using namespace std::string_literals;
    const ErrorCase cases[] = {
        {"\xFF\xFE\0\0<\0\0\0?\0\0\0x\0\0\0"s, unsupported("UTF-32LE"), -1, T::UnsupportedEncoding},
        {"\0\0\xFE\xFF\0\0\0<\0\0\0?\0\0\0x"s, unsupported("UTF-32BE"), -1, T::UnsupportedEncoding},
        // Without a signature, by the zero bytes of the first characters.
        {"<\0?\0x\0m\0l\0"s, unsupported("UTF-16LE"), -1, T::UnsupportedEncoding},
        {"\0<\0?\0x\0m\0l"s, unsupported("UTF-16BE"), -1, T::UnsupportedEncoding},
        {"<\0\0\0?\0\0\0x\0\0\0"s, unsupported("UTF-32LE"), -1, T::UnsupportedEncoding},
        {"\0\0\0<\0\0\0?\0\0\0x"s, unsupported("UTF-32BE"), -1, T::UnsupportedEncoding},
        {"\xFF\xFE\0x<?xml version=\"1.0\"?><a/>"s, "Not an XML file", -1, T::NotXML},
        {"\0<?xml version=\"1.0\"?><a/>"s, "Not an XML file", -1, T::NotXML},
    };
    for (const ErrorCase& c : cases)
        expectError(c, test::parseAsFile(c.text), "file");
}

// End tags are matched, and children looked up, by name: "bA" and "ca"
// share a hash.
TEST(XmlParserTest, NamesWithOneHashStayApart)
{
    ASSERT_EQ(td::nameHash("bA", 2), td::nameHash("ca", 2));
    const Outcome o = test::parseInMemory(declaration + "<bA></ca>");
    EXPECT_EQ(o.message, "Unexpected closing element name: 'ca'. Expected: 'bA'");

    test::MemoryParser parser;
    ASSERT_TRUE(parser.parseMemory((declaration + "<r><bA v='1'/><ca v='2'/><bA v='3'/></r>").c_str(), nullptr, true));
    auto ca = parser.getRoot().getChildNode("ca");
    ASSERT_FALSE(ca.isEnd());
    EXPECT_STREQ(ca.getAttribValueStrPtr("v")->c_str(), "2");
    EXPECT_EQ(ca.getCounter(), 1u);
    auto bA = parser.getRoot().getChildNode("bA");
    EXPECT_EQ(bA.getCounter(), 2u);
    EXPECT_STREQ((++bA).getAttribValueStrPtr("v")->c_str(), "3");
}

TEST(XmlParserTest, IteratorsWalkChildrenByName)
{
    test::MemoryParser parser;
    const std::string text = declaration + "<r><item v='1'/><other/><item v=''/><item/><other/></r>";
    ASSERT_TRUE(parser.parseMemory(text.c_str(), nullptr, true));
    auto root = parser.getRoot();
    EXPECT_EQ(root.getCounter(), 1u);

    auto item = root.getChildNode("item");
    EXPECT_EQ(item.getCounter(), 3u);
    double value = -1;
    EXPECT_TRUE(item.getAttribValue("v", value));
    EXPECT_EQ(value, 1.0);
    ++item;
    // An empty value is there and reads as 0; an absent one is not.
    ASSERT_NE(item.getAttribValueStrPtr("v"), nullptr);
    EXPECT_TRUE(item.getAttribValueStrPtr("v")->isEmpty());
    EXPECT_TRUE(item.getAttribValue("v", value));
    EXPECT_EQ(value, 0.0);
    ++item;
    EXPECT_EQ(item.getAttribValueStrPtr("v"), nullptr);
    value = -1;
    EXPECT_FALSE(item.getAttribValue("v", value));
    EXPECT_EQ(value, -1);
    EXPECT_EQ(item.getCounter(), 1u);
    EXPECT_TRUE((++item).isEnd());
    EXPECT_EQ(item.getCounter(), 0u);

    // Without a filter every sibling counts.
    test::MemoryParser::node_iterator all(&parser, parser.getRootNode()->pFirstChild);
    EXPECT_EQ(all.getCounter(), 5u);
    // Names never seen, and children of the end, give the end.
    EXPECT_TRUE(root.getChildNode("missing").isEnd());
    EXPECT_TRUE(root.getChildNode("r").isEnd());
    EXPECT_TRUE(item.getChildNode("item").isEnd());
}

TEST(XmlParserTest, AnElementHoldsAtMost4095Attributes)
{
    auto element = [](int n) {
        std::string text = declaration + "<r><before a='1' b='2'/><e";
        for (int i = 0; i < n; ++i)
            text += " a" + std::to_string(i) + "='" + std::to_string(i) + "'";
        return text + "/><after c='3'/></r>";
    };
    test::MemoryParser parser;
    ASSERT_TRUE(parser.parseMemory(element(4095).c_str(), nullptr, true));
    auto e = parser.getRoot().getChildNode("e");
    ASSERT_EQ(e->nAttribs, 4095u);
    // The pairs stay contiguous across the chunk they outgrew.
    for (unsigned i = 0; i < 4095; ++i)
        ASSERT_STREQ(e->pAttribs[i].pValue->c_str(), std::to_string(i).c_str());
    EXPECT_STREQ(parser.getRoot().getChildNode("after").getAttribValueStrPtr("c")->c_str(), "3");
    EXPECT_STREQ(parser.getRoot().getChildNode("before").getAttribValueStrPtr("b")->c_str(), "2");

    const Outcome tooMany = test::parseInMemory(element(4096));
    EXPECT_EQ(tooMany.message, "Too many attributes in one element");
    EXPECT_EQ(tooMany.type, T::Syntax);
}

// Of an attribute given twice a reader would take one value and drop the
// other unseen: the second is refused at its line and its column (in
// characters, from 1), also where a file's line spans blocks of 4096 bytes.
TEST(XmlParserTest, AnAttributeGivenTwiceIsRefusedAtItsColumn)
{
    struct Case
    {
        std::string text;
        std::string message;
        int line;
        int column;
    };
    const std::string d = declaration; // line 0
    const Case cases[] = {
        {d + "<a x='1' x='2'/>", "Attribute 'x' is given twice in element 'a'", 1, 10},
        {d + "<r>\n  <Eq fx=\"x = 2\"\n      fx=\"x = 7\"/></r>", "Attribute 'fx' is given twice in element 'Eq'", 3,
         7},
        {d + "<a x='1' y='2' z='3' y='4'>", "Attribute 'y' is given twice in element 'a'", 1, 22},
        // é and − are one character each.
        {d + "<a v='\xC3\xA9\xE2\x88\x92' w='1' v='2'/>", "Attribute 'v' is given twice in element 'a'", 1, 17},
        // A line over three blocks, and one that begins after a line feed
        // of the block before.
        {d + "<a" + std::string(9000, ' ') + "x='1' x='2'/>", "Attribute 'x' is given twice in element 'a'", 1, 9009},
        {d + "<r>" + std::string(4000, '\n') + "<a" + std::string(300, ' ') + "x='1' x='2'/></r>",
         "Attribute 'x' is given twice in element 'a'", 4001, 309},
    };
    for (const Case& c : cases)
    {
        for (const Outcome& o : {test::parseInMemory(c.text), test::parseAsFile(c.text)})
        {
            EXPECT_FALSE(o.ok);
            EXPECT_EQ(o.message, c.message);
            EXPECT_EQ(o.type, T::Syntax);
            EXPECT_EQ(o.line, c.line);
            EXPECT_EQ(o.column, c.column);
        }
    }
    // The last of 3000 attributes repeats the first: found however large
    // the element (and the table of its names) grew.
    std::string many = d + "<r><a";
    for (int i = 0; i < 3000; ++i)
        many += " a" + std::to_string(i) + "='1'";
    const int column = int(many.size() - d.size()) + 2;
    many += " a0='2'/></r>";
    for (const Outcome& o : {test::parseInMemory(many), test::parseAsFile(many)})
    {
        EXPECT_EQ(o.message, "Attribute 'a0' is given twice in element 'a'");
        EXPECT_EQ(o.line, 1);
        EXPECT_EQ(o.column, column);
    }
    // Names that differ in case or share a hash, and a name again in
    // another element, are other attributes.
    const std::string apart = d + "<r a='1' A='2' bA='3' ca='4'><s a='5'/></r>";
    for (const Outcome& o : {test::parseInMemory(apart), test::parseAsFile(apart)})
    {
        EXPECT_TRUE(o.ok) << o.message;
        EXPECT_EQ(o.tree, "r{a=1;A=2;bA=3;ca=4;}(s{a=5;})");
    }
}

TEST(XmlParserTest, FailuresAreShownToTheGivenOrTheApplicationsLogger)
{
    const std::string bad = declaration + "<a>\n</b>";
    test::CollectingLogger given;
    test::MemoryParser inMemory;
    EXPECT_FALSE(inMemory.parseMemory(bad.c_str(), &given, true));
    ASSERT_EQ(given.entries.size(), 1u);
    EXPECT_EQ(given.entries[0].type, 2);
    EXPECT_EQ(given.entries[0].title, "SAXParser::parseMemory");
    EXPECT_EQ(given.entries[0].message, "Unexpected closing element name: 'b'. Expected: 'a'");

    test::TestApplication app;
    test::CollectingLogger appLogger;
    app.getSettings()->setLogger(&appLogger);
    test::TempFile file(bad);
    test::FileParser fromFile;
    EXPECT_FALSE(fromFile.parseFile(td::String(file.path().c_str()), nullptr));
    ASSERT_EQ(appLogger.entries.size(), 1u);
    EXPECT_EQ(appLogger.entries[0].title, "XmlFileParser::parseFile");
    EXPECT_EQ(appLogger.entries[0].message,
              "Cannot parse xml file: " + file.path() + "\nUnexpected closing element name: 'b'. Expected: 'a'");
    EXPECT_EQ(fromFile.getLastError().getLine(), 2);

    const std::string missing = file.path() + ".missing";
    test::FileParser none;
    EXPECT_FALSE(none.parseFile(td::String(missing.c_str()), nullptr));
    ASSERT_EQ(appLogger.entries.size(), 2u);
    EXPECT_EQ(appLogger.entries[1].message, "Cannot open xml file: " + missing);
    EXPECT_EQ(none.getLastError().getLine(), -1);

    // A good parse is not reported and leaves no error.
    test::MemoryParser good;
    EXPECT_TRUE(good.parseMemory((declaration + "<a/>").c_str(), nullptr, true));
    EXPECT_EQ(appLogger.entries.size(), 2u);
    EXPECT_TRUE(good.getLastError().getMessage().isEmpty());
}

// The XML form of a model, read as the model reader will: sections by name,
// equations by iteration, numbers from attributes.
TEST(XmlParserTest, AModelFileReadsThroughIterators)
{
    test::FileParser parser;
    ASSERT_TRUE(parser.parseFile(std::filesystem::path(TEST_DATA_DIR) / "model.xml"));
    auto model = parser.getRoot();
    EXPECT_STREQ(model->pName->pStr->c_str(), "Model");
    EXPECT_STREQ(model.getAttribValueStrPtr("type")->c_str(), "NR");
    auto vars = model.getChildNode("Vars").getChildNode("Var");
    ASSERT_EQ(vars.getCounter(), 2u);
    double x = 0;
    EXPECT_TRUE(vars.getAttribValue("val", x));
    EXPECT_EQ(x, 1.5);
    EXPECT_TRUE((++vars).getAttribValue("val", x));
    EXPECT_EQ(x, -2e-3);
    auto eqs = model.getChildNode("NLEqs").getChildNode("Eq");
    ASSERT_EQ(eqs.getCounter(), 2u);
    EXPECT_STREQ(eqs.getAttribValueStrPtr("fx")->c_str(), "x^2 + y < 4 && x > 0");
    EXPECT_STREQ((++eqs).getAttribValueStrPtr("fx")->c_str(), "x - y = 1");
}

// Deep nesting uses no recursion: a hundred thousand levels parse.
TEST(XmlParserTest, DeepNestingParses)
{
    constexpr int depth = 100000;
    std::string text = declaration;
    for (int i = 0; i < depth; ++i)
        text += "<n>";
    text += "x";
    for (int i = 0; i < depth; ++i)
        text += "</n>";
    test::MemoryParser parser;
    ASSERT_TRUE(parser.parseMemory(text.c_str(), nullptr, true));
    const auto* pNode = parser.getRootNode();
    int levels = 1;
    while (pNode->pFirstChild)
    {
        pNode = pNode->pFirstChild;
        ++levels;
    }
    EXPECT_EQ(levels, depth);
    EXPECT_STREQ(pNode->pText->c_str(), "x");
}
