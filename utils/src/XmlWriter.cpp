/*
 * Writes XML to a file through a sequence of calls and keeps a stack of open element names for
 * closing tags and indenting. After startElement the start tag stays open so attributes can be
 * added. The next child, text or endElement closes it, and endElement writes "<name/>" when
 * nothing followed. Text and attribute values are first checked by findUnwritable. A rejected
 * value stores a message in _error and sets the stream's fail bit, after which every later text or
 * attribute is refused.
 */
#include <xml/Writer.h>

#include <cstring>

#include <mu/UTFConverter.h>

namespace xml
{
namespace
{
// The length of the well-formed UTF-8 character at the start of text, 0
// when none begins there.
std::size_t characterLength(std::string_view text)
{
    const auto* p = reinterpret_cast<const unsigned char*>(text.data());
    // An n larger than the remaining text means the sequence is cut off at the end of the text.
    const unsigned n = td::utf8SequenceLength(p[0]);
    if (n == 0 || n > text.size() || !mu::UTFConverter::isLegalUTF8(p, static_cast<int>(n)))
        return 0;
    return n;
}

// Controls but tab, line feed and carriage return; U+FFFE and U+FFFF (EF BF
// BE, EF BF BF). Everything else well-formed lies in XML 1.0's range.
bool isLeftOut(std::string_view character)
{
    const auto first = static_cast<unsigned char>(character[0]);
    // A single byte is left out only when it is a control character below 0x20 other than tab,
    // line feed or carriage return.
    if (character.size() == 1)
        return first < 0x20 && first != '\t' && first != '\n' && first != '\r';
    return character.size() == 3 && character.compare(0, 2, "\xEF\xBF") == 0 &&
           (character[2] == '\xBE' || character[2] == '\xBF');
}
} // namespace

std::size_t findUnwritable(std::string_view text)
{
    for (std::size_t at = 0; at < text.size();)
    {
        // Runs of printable ASCII, most of any text, are passed in one step.
        const auto c = static_cast<unsigned char>(text[at]);
        if (c >= 0x20 && c < 0x80)
        {
            ++at;
            continue;
        }
        // Control bytes and bytes from 0x80 up get the full UTF-8 check. Example: for "a\x01", the
        // byte at 1 fails isLeftOut and 1 is returned.
        const std::size_t n = characterLength(text.substr(at));
        if (n == 0 || isLeftOut(text.substr(at, n)))
            return at;
        at += n;
    }
    return std::string_view::npos;
}

td::String describeUnwritable(std::string_view text, std::size_t at)
{
    const auto byte = static_cast<unsigned>(static_cast<unsigned char>(text[at]));
    td::String words;
    // The cases follow findUnwritable. Length 0 is ill-formed. Length 1 can only be a control
    // character, because printable ASCII never stops the scan. Any other length is U+FFFE or
    // U+FFFF.
    switch (characterLength(text.substr(at)))
    {
    // Positions are reported counting from 1, so at = 0 reads "byte 1".
    case 0: words.format("the byte 0x%02X at byte %zu begins no well-formed UTF-8 character", byte, at + 1); break;
    case 1: words.format("U+%04X at byte %zu is a control character, which XML cannot hold", byte, at + 1); break;
    default:
        words.format("U+FFF%c at byte %zu is a non-character, which XML cannot hold",
                     text[at + 2] == '\xBE' ? 'E' : 'F', at + 1);
        break;
    }
    return words;
}

// Opened in binary mode so each line feed written by newLine stays one byte. trunc discards any
// existing content.
Writer::Writer(const td::String& fileName, bool newLinesAndTabs, unsigned char)
    : _out(fileName.c_str(), std::ios::binary | std::ios::trunc)
    , _layout(newLinesAndTabs)
{
}

Writer::~Writer() { close(); }

bool Writer::close()
{
    if (_out.is_open())
    {
        // Every element still open is closed, innermost first, so the file ends balanced.
        while (!_elements.isEmpty())
            endElement();
        _out.close(); // flushes; a failure sets the fail bit
    }
    // Also false after a refused text or attribute, since accepts sets the fail bit.
    return !_out.fail();
}

void Writer::newLine(unsigned tabs)
{
    _out.put('\n');
    for (unsigned i = 0; i < tabs; ++i)
        _out.put('\t');
}

void Writer::closeStartTag()
{
    if (_startTagOpen)
    {
        _out.put('>');
        _startTagOpen = false;
    }
}

void Writer::startElement(const char* name)
{
    closeStartTag();
    // Indentation is added only when no text came before, so whitespace is never inserted next to
    // text content.
    if (!_textWritten && _layout)
        newLine(getDepth());
    _textWritten = false;
    _out.put('<');
    writeString(name);
    _startTagOpen = true;
    _elements.push(td::String(name));
}

bool Writer::accepts(std::string_view text, const char* attributeName)
{
    // Once the stream has failed, including after an earlier refusal, nothing more is accepted.
    if (!_out.good())
        return false;
    const std::size_t at = findUnwritable(text);
    if (at == std::string_view::npos)
        return true;
    const char* element = _elements.isEmpty() ? "" : _elements.top().c_str();
    const td::String why = describeUnwritable(text, at);
    if (attributeName)
        _error.format("the value of attribute '%s' of element '%s': %s", attributeName, element, why.c_str());
    else
        _error.format("the text of element '%s': %s", element, why.c_str());
    _out.setstate(std::ios::failbit);
    return false;
}

bool Writer::attribute(const char* name, const char* value)
{
    // The error is thrown as a td::String, so callers must catch that type.
    if (!_startTagOpen)
        throw td::String("Cannot add attrib! There is no node started!");
    // A null value writes an empty attribute value.
    const std::string_view text = value ? std::string_view(value) : std::string_view();
    if (!accepts(text, name))
        return false;
    _out.put(' ');
    writeString(name);
    _out.write("=\"", 2);
    writeEscaped(text, Place::Attribute);
    _out.put('"');
    return _out.good();
}

bool Writer::elementText(const char* text) { return writeText(text ? std::string_view(text) : std::string_view()); }

bool Writer::elementText(const td::String& text) { return writeText(std::string_view(text.c_str(), text.length())); }

bool Writer::writeText(std::string_view text)
{
    if (!accepts(text, nullptr))
        return false;
    // The tag is closed only after the check, so refused text leaves the start tag open and writes
    // nothing.
    closeStartTag();
    writeEscaped(text, Place::Text);
    // _textWritten stops the next sibling and the closing tag from being indented, since that
    // would add whitespace to the text.
    _textWritten = true;
    return _out.good();
}

void Writer::endElement()
{
    if (_startTagOpen)
    {
        _out.write("/>", 2);
        _startTagOpen = false;
        _elements.pop();
        return;
    }
    // Requires an open element, because top() is read from the stack.
    const td::String& name = _elements.top();
    if (!_textWritten && _layout)
        newLine(getDepth() - 1);
    _out.write("</", 2);
    writeString(name);
    _out.put('>');
    _elements.pop();
    _textWritten = false;
}

void Writer::writeString(const char* text)
{
    if (!text)
    {
        // A null name sets badbit, so good() turns false and close reports a failure.
        _out.setstate(std::ios::badbit);
        return;
    }
    writeString(std::strlen(text), text);
}

void Writer::writeString(unsigned long length, const char* text)
{
    _out.write(text, static_cast<std::streamsize>(length));
}

void Writer::writeString(const td::String& text) { writeString(text.length(), text.c_str()); }

void Writer::writeStringWithChecking(const char* text)
{
    // Escapes the text but skips the UTF-8 and character check that accepts performs.
    if (text)
        writeEscaped(text, Place::Text);
}

// A reader turns a carriage return in text, and a tab, line feed or carriage
// return in an attribute value, into a line feed or a blank; a character
// reference (decimal, which every reader reads) keeps them.
void Writer::writeEscaped(std::string_view text, Place place)
{
    // Example: "a<b" is written as "a", then "&lt;", then "b". A line feed in text is written as
    // is, but in an attribute value it becomes "&#10;".
    const bool attribute = place == Place::Attribute;
    std::size_t run = 0;
    for (std::size_t i = 0; i < text.size(); ++i)
    {
        const char* entity = nullptr;
        switch (text[i])
        {
        case '"': entity = "&quot;"; break;
        case '&': entity = "&amp;"; break;
        case '\'': entity = "&apos;"; break;
        case '<': entity = "&lt;"; break;
        case '>': entity = "&gt;"; break;
        case '\r': entity = "&#13;"; break;
        case '\t': entity = attribute ? "&#9;" : nullptr; break;
        case '\n': entity = attribute ? "&#10;" : nullptr; break;
        default: break;
        }
        if (!entity)
            continue;
        // The plain run before the entity is written first so the output keeps the source order.
        writeString(static_cast<unsigned long>(i - run), text.data() + run);
        writeString(entity);
        run = i + 1;
    }
    // Writes whatever follows the last entity, or the whole text if no entity was needed.
    writeString(static_cast<unsigned long>(text.size() - run), text.data() + run);
}
} // namespace xml
