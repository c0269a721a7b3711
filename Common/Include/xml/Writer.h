#pragma once
// Writes an XML document to a file as a stream of calls: start an element,
// add attributes, add text, end the element. Text and attribute values are
// escaped; with layout on, every start tag that does not follow text and
// every end tag of an element with children but no text begins a new line
// indented by one tab per open element, and an empty element is written as
// a self-closing tag.
//
// Failures to open, write or close the file are not reported by each call:
// the stream keeps them, and close() (or isOk() on the way) tells whether
// the whole document reached the file.
//
// Text and attribute values are written so that an XML reader reads back
// what was given: a carriage return in text, and a tab, line feed or
// carriage return in an attribute value, as character references (a reader
// would turn them into a line feed or a blank). What XML 1.0 cannot hold at
// all, even as a reference, is refused: bytes that are not well-formed UTF-8
// and the characters XML leaves out (NUL and the other controls but tab,
// line feed and carriage return; U+FFFE and U+FFFF).
#include <cstddef>
#include <fstream>
#include <string_view>

#include <cnt/Stack.h>
#include <td/String.h>

namespace xml
{
// The offset of the first byte of text that XML 1.0 cannot hold: one that
// begins no well-formed UTF-8 character or a character XML leaves out.
// npos when XML holds the whole text.
std::size_t findUnwritable(std::string_view text);

// What is wrong at an offset that findUnwritable gave, in words: "U+0001 at
// byte 3 is a control character, which XML cannot hold".
td::String describeUnwritable(std::string_view text, std::size_t at);

class Writer
{
public:
    // Opens (truncates) the file. The setting byte is accepted for the
    // property-list writer's sake; nothing of the file writer depends on it.
    Writer(const td::String& fileName, bool newLinesAndTabs, unsigned char setting);
    // Completes an unfinished document and closes the file.
    ~Writer();
    Writer(const Writer&) = delete;
    Writer& operator=(const Writer&) = delete;

    void startElement(const char* name);
    // Throws the td::String "Cannot add attrib! There is no node started!"
    // unless the current start tag is still open.
    // A value or text that XML cannot hold is refused: nothing of it is
    // written, the document fails (close() gives false) and getError() says
    // which value and why. Both give false once the document has failed.
    bool attribute(const char* name, const char* value);
    bool elementText(const char* text);
    // Every byte of the text, a NUL too (which is refused).
    bool elementText(const td::String& text);
    // Precondition: an element is open.
    void endElement();

    // Why a value was refused; empty when none was.
    const td::String& getError() const { return _error; }

    // The open elements.
    unsigned getDepth() const { return _elements.size(); }

    // True while the file is open (or was closed) with every write so far
    // written.
    bool isOk() const { return _out.good(); }

    // Ends every open element and closes the file; true when the file was
    // opened, written and closed without a fault. Later calls give the same.
    bool close();

    // A string literal as it stands.
    template <size_t N>
    void putCStr(const char (&literal)[N])
    {
        writeString(N - 1, literal);
    }

    // Bytes as they stand; a null text puts the stream in its bad state.
    void writeString(const char* text);
    void writeString(unsigned long length, const char* text);
    void writeString(const td::String& text);

    // Text with the five XML special characters and carriage returns
    // escaped, written as it stands otherwise; null writes nothing.
    void writeStringWithChecking(const char* text);

private:
    enum class Place
    {
        Text,
        Attribute
    };

    void newLine(unsigned tabs);
    void closeStartTag();
    // False, with the reason kept, when XML cannot hold the text (of the
    // current element, or of its attribute when a name is given).
    bool accepts(std::string_view text, const char* attributeName);
    bool writeText(std::string_view text);
    void writeEscaped(std::string_view text, Place place);

    std::ofstream _out;
    cnt::Stack<td::String, 16> _elements;
    bool _layout;
    bool _startTagOpen = false; // the current start tag still lacks its ">"
    bool _textWritten = false;  // text went into the current element
    td::String _error;
};
} // namespace xml
