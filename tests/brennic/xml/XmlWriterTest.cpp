/*
 * Checks the XML writer by writing into temporary files and reading the bytes back. The tests
 * cover layout with and without indenting, escaping of text and values, errors for misplaced
 * attributes and unwritable targets, the closing of open elements on destruction, round trips
 * through the file parser, and the characters XML cannot hold. Each test writes into an OutFile
 * that deletes its file at the end of its scope. The writer is closed or destroyed before the file
 * is read, so the whole output is there when the file content is compared.
 */
#include <gtest/gtest.h>

#include <xml/Writer.h>

#include <XmlSupport.h>

#include <fstream>
#include <sstream>
#include <string>

namespace
{
// Reads the file as raw bytes, so a carriage return or NUL in the output shows up in the
// comparison.
std::string readFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream content;
    content << in.rdbuf();
    return content.str();
}

// A file the test removes; the writer creates it.
class OutFile : public test::TempFile
{
public:
    // TempFile first writes an empty file; the writer then overwrites it, and the destructor
    // removes it.
    OutFile()
        : test::TempFile("")
    {
    }
    td::String name() const { return td::String(path().c_str()); }
};
} // namespace

TEST(XmlWriterTest, LayoutPutsTagsOnTabbedLinesAndTextInline)
{
    OutFile file;
    {
        // With the second argument true, each start tag goes on a new line indented by one tab per
        // depth, an element holding only text keeps that text inline, and the output begins with a
        // line break.
        xml::Writer w(file.name(), true, 2);
        w.startElement("a");
        w.startElement("b");
        w.elementText("x");
        w.endElement();
        w.startElement("c");
        w.attribute("k", "v");
        w.endElement();
        w.startElement("d");
        w.startElement("e");
        w.endElement();
        w.endElement();
        w.endElement();
        // Each of the five startElement calls is matched by an endElement, so the depth is back to
        // zero.
        EXPECT_EQ(w.getDepth(), 0u);
        EXPECT_TRUE(w.close());
    }
    // Elements with no content, c with its attribute and e, close as empty tags.
    EXPECT_EQ(readFile(file.path()), "\n<a>\n\t<b>x</b>\n\t<c k=\"v\"/>\n\t<d>\n\t\t<e/>\n\t</d>\n</a>");

    {
        // The same path is written again. Flat output has no breaks or tabs, and text that comes
        // after a closed child follows that child's end tag directly.
        xml::Writer flat(file.name(), false, 2);
        flat.startElement("a");
        flat.startElement("b");
        flat.endElement();
        flat.elementText("t");
        flat.endElement();
    }
    EXPECT_EQ(readFile(file.path()), "<a><b/>t</a>");
}

TEST(XmlWriterTest, TextAndValuesAreEscapedLiteralsAreNot)
{
    OutFile file;
    {
        xml::Writer w(file.name(), false, 2);
        // putCStr writes its text as given, without escaping.
        w.putCStr("<?xml version=\"1.0\"?>");
        w.startElement("a");
        w.attribute("v", "a & b < c");
        w.attribute("q", "\"'>");
        w.elementText("1 < 2 & \"x\"\n\r'y' > 0");
        // A null string here adds nothing, and writeString(3, ...) writes only the first three
        // bytes, unescaped, as "raw" in the expected output shows.
        w.writeStringWithChecking(nullptr);
        w.writeString(3, "raw&more");
        w.endElement();
    }
    // In both values and text, &, <, > and both quotes become entities. A line feed in text stays
    // as it is, while a carriage return becomes &#13;.
    EXPECT_EQ(readFile(file.path()), "<?xml version=\"1.0\"?><a v=\"a &amp; b &lt; c\" q=\"&quot;&apos;&gt;\">"
                                     "1 &lt; 2 &amp; &quot;x&quot;\n&#13;&apos;y&apos; &gt; 0raw</a>");
}

TEST(XmlWriterTest, AnAttributeNeedsAnOpenStartTag)
{
    OutFile file;
    xml::Writer w(file.name(), true, 2);
    w.startElement("a");
    w.elementText("x");
    try
    {
        // Writing text has already closed the start tag, so adding an attribute now throws a
        // td::String with the message below.
        w.attribute("k", "v");
        FAIL() << "no exception";
    }
    catch (const td::String& message)
    {
        EXPECT_STREQ(message.c_str(), "Cannot add attrib! There is no node started!");
    }
}

TEST(XmlWriterTest, DestroyingTheWriterClosesOpenElements)
{
    OutFile file;
    {
        xml::Writer w(file.name(), true, 2);
        w.startElement("a");
        w.startElement("b");
        w.startElement("c");
        w.elementText("x");
        // The writer is destroyed with three elements still open, and the destructor writes all
        // three end tags in layout.
        EXPECT_EQ(w.getDepth(), 3u);
    }
    EXPECT_EQ(readFile(file.path()), "\n<a>\n\t<b>\n\t\t<c>x</c>\n\t</b>\n</a>");
}

// A save on a full disk, or into a folder that does not exist, reports
// failure when the writer is closed.
TEST(XmlWriterTest, FailedOpensWritesAndClosesAreReported)
{
    {
        // A path that cannot be opened leaves the writer not ok. Later calls are still accepted,
        // and every close keeps reporting failure.
        xml::Writer missing(td::String("/nonexistent-folder/settings.plist"), true, 2);
        EXPECT_FALSE(missing.isOk());
        missing.startElement("a");
        EXPECT_FALSE(missing.close());
        EXPECT_FALSE(missing.close());
    }
    {
        // /dev/full opens successfully, so the failed writes show up by the time close reports
        // them.
        xml::Writer full(td::String("/dev/full"), true, 2);
        EXPECT_TRUE(full.isOk());
        full.startElement("plist");
        full.elementText("data");
        EXPECT_FALSE(full.close());
    }
    OutFile file;
    xml::Writer bad(file.name(), true, 2);
    // A null string passed to writeString puts the writer into the failed state, unlike
    // writeStringWithChecking above.
    bad.writeString(static_cast<const char*>(nullptr));
    EXPECT_FALSE(bad.isOk());
    EXPECT_FALSE(bad.close());
}

// What the writer writes, the parser reads back: the same tree of names,
// attributes and values.
TEST(XmlWriterTest, AWrittenDocumentParsesBackToTheSameTree)
{
    OutFile file;
    {
        xml::Writer w(file.name(), true, 2);
        w.putCStr("<?xml version=\"1.0\" encoding=\"utf-8\"?>");
        w.startElement("plist");
        w.attribute("version", "1.0");
        w.startElement("dict");
        w.startElement("key");
        w.elementText("a/b & <c>");
        w.endElement();
        w.startElement("string");
        w.elementText("'quoted' \"text\"\nsecond line");
        w.endElement();
        w.startElement("true");
        w.endElement();
        w.startElement("empty");
        w.attribute("x", "");
        w.attribute("y", "1 > 0");
        w.endElement();
        ASSERT_TRUE(w.close());
    }
    test::FileParser parser;
    // The parser reads back what the writer wrote: the escaped & and < in the key come back
    // decoded, and x comes back as an empty value.
    ASSERT_TRUE(parser.parseFile(file.name()));
    EXPECT_EQ(test::dump(parser.getRootNode()),
              "plist{version=1.0;}(dict(key'a/b & <c>' string''quoted' \"text\"\nsecond line' true "
              "empty{x=;y=1 > 0;}))");
}

// What XML 1.0 holds comes back through the parser as it was written, in
// text and in attribute values, where a reader would turn a tab, a line feed
// or a carriage return into a blank (and a carriage return in text into a
// line feed) unless they are references.
TEST(XmlWriterTest, TextsAndValuesReadBackAsWritten)
{
    const char* const texts[] = {"\t",
                                 "\n",
                                 "\r",
                                 "\r\n",
                                 " a\tb\nc\rd ",
                                 "\x7F",
                                 "\xC2\x80\xC2\x85",
                                 "\xED\x9F\xBF",
                                 "\xEE\x80\x80",
                                 "\xEF\xBF\xBD",
                                 "\xF0\x90\x80\x80",
                                 "\xF4\x8F\xBF\xBF"};
    for (const char* text : texts)
    {
        OutFile file;
        {
            xml::Writer w(file.name(), true, 2);
            w.putCStr("<?xml version=\"1.0\" encoding=\"utf-8\"?>");
            w.startElement("a");
            EXPECT_TRUE(w.attribute("v", text));
            EXPECT_TRUE(w.elementText(text));
            ASSERT_TRUE(w.close());
        }
        const std::string written = readFile(file.path());
        // value is the index just after v=", where the attribute value starts.
        const std::size_t value = written.find("v=\"") + 3;
        // The raw value must hold no tab, line feed or carriage return, so the writer must have
        // written them as references.
        EXPECT_EQ(written.substr(value, written.find('"', value) - value).find_first_of("\t\n\r"), std::string::npos)
            << written;
        // No raw carriage return may appear anywhere in the file, in the value or in the text.
        EXPECT_EQ(written.find('\r'), std::string::npos) << written;
        test::FileParser parser;
        parser.setKeepWhiteSpaceText(true);
        ASSERT_TRUE(parser.parseFile(file.name())) << written;
        const auto* pRoot = parser.getRootNode();
        ASSERT_EQ(pRoot->nAttribs, 1u);
        EXPECT_STREQ(pRoot->pAttribs[0].pValue->c_str(), text) << written;
        ASSERT_NE(pRoot->pText, nullptr) << written;
        EXPECT_STREQ(pRoot->pText->c_str(), text) << written;
    }
}

// What XML 1.0 cannot hold, even as a reference: controls but tab, line feed
// and carriage return (NUL among them), U+FFFE and U+FFFF, and bytes that
// are not well-formed UTF-8. Nothing of it is written, the document fails,
// and the error names the value and where it goes wrong.
TEST(XmlWriterTest, WhatXmlCannotHoldIsRefused)
{
    struct Case
    {
        std::string text;
        std::string why;
    };
    // Byte positions count from 1: in "a\0b" the NUL is byte 2.
    const Case cases[] = {
        {std::string("a\0b", 3), "U+0000 at byte 2 is a control character, which XML cannot hold"},
        {"\x01", "U+0001 at byte 1 is a control character, which XML cannot hold"},
        {"ab\x0B", "U+000B at byte 3 is a control character, which XML cannot hold"},
        {"\x1F", "U+001F at byte 1 is a control character, which XML cannot hold"},
        {"\xC3\xA9\xEF\xBF\xBE", "U+FFFE at byte 3 is a non-character, which XML cannot hold"},
        {"\xEF\xBF\xBF", "U+FFFF at byte 1 is a non-character, which XML cannot hold"},
        {"a\x80", "the byte 0x80 at byte 2 begins no well-formed UTF-8 character"},
        {"\xC0\x80", "the byte 0xC0 at byte 1 begins no well-formed UTF-8 character"},
        {"\xED\xA0\x80", "the byte 0xED at byte 1 begins no well-formed UTF-8 character"},
        {"\xED\x3C\x80", "the byte 0xED at byte 1 begins no well-formed UTF-8 character"},
        {"x\xE2\x82", "the byte 0xE2 at byte 2 begins no well-formed UTF-8 character"},
        {"\xF4\x90\x80\x80", "the byte 0xF4 at byte 1 begins no well-formed UTF-8 character"},
    };
    for (const Case& c : cases)
    {
        // The string is built with an explicit length so that the NUL in the first case is kept.
        const td::String text(c.text.data(), c.text.size());
        OutFile file;
        xml::Writer inText(file.name(), false, 2);
        inText.startElement("a");
        EXPECT_FALSE(inText.elementText(text)) << c.why;
        EXPECT_EQ(inText.getError().c_str(), "the text of element 'a': " + c.why);
        // Once a text has been refused, the writer stays failed: even an acceptable text is
        // refused, and close reports failure.
        EXPECT_FALSE(inText.elementText("fine"));
        EXPECT_FALSE(inText.close());

        // Attribute values are passed as C strings, which would end at the NUL, so that case is
        // checked in text only.
        if (c.text.find('\0') != std::string::npos)
            continue;
        xml::Writer inValue(file.name(), false, 2);
        inValue.startElement("a");
        EXPECT_TRUE(inValue.attribute("ok", "1"));
        EXPECT_FALSE(inValue.attribute("v", c.text.c_str())) << c.why;
        EXPECT_EQ(inValue.getError().c_str(), "the value of attribute 'v' of element 'a': " + c.why);
        EXPECT_FALSE(inValue.close());
        // A refused value writes nothing: the file ends after the accepted attribute, with the
        // start tag never closed.
        EXPECT_EQ(readFile(file.path()), "<a ok=\"1\"");
    }
}
