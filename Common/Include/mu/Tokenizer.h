#pragma once
// The character-level reader under the XML parser. It scans the input in
// place, block by block, and collects names, quoted values, text and section
// bodies with their references decoded into one token buffer that is reused
// for every token. Every construct may span blocks: each scanning step loads
// the next block when the cursor reaches the end of the current one, and the
// end of the input is an EndOfInput exception wherever it falls.
//
// TINBUFFER is the block buffer of the file instance (td::BufferString<char,
// 4096, 0>); the in-memory instance (FROM_MEMORY) reads the caller's text in
// place as its one block and has no buffer of its own.
#include <algorithm>
#include <bit>
#include <climits>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <istream>
#include <iterator>
#include <type_traits>

#include <mu/ParserException.h>
#include <mu/UTFConverter.h>
#include <td/BufferString.h>

namespace mu
{
namespace xmlchars
{
enum : unsigned char
{
    WhiteSpace = 1,
    NameStart = 2, // letters and "_"
    NameChar = 4   // letters, digits, "_", "-", ".", ":"
};

constexpr unsigned char classOf(unsigned char c)
{
    if (c == 9 || c == 10 || c == 13 || c == 32)
        return WhiteSpace;
    if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_')
        return NameStart | NameChar;
    if ((c >= '0' && c <= '9') || c == '-' || c == '.' || c == ':')
        return NameChar;
    return 0;
}

struct Table
{
    unsigned char cls[256];
    constexpr Table()
        : cls()
    {
        for (int c = 0; c < 256; ++c)
            cls[c] = classOf(static_cast<unsigned char>(c));
    }
};

inline constexpr Table table;

inline bool is(char c, unsigned char what) { return table.cls[static_cast<unsigned char>(c)] & what; }
} // namespace xmlchars

template <typename TINBUFFER, bool FROM_MEMORY>
class Tokenizer
{
public:
    enum class Token : unsigned char
    {
        Other = 0,
        Less = 1,
        Greater = 2,
        Backslash = 3,
        Slash = 4,
        Plus = 5,
        Minus = 6,
        Star = 7,
        Exclamation = 11,
        Question = 12,
        Ampersand = 13,
        Hash = 15,
        Equal = 16,
        Apostrophe = 17,
        Quote = 18,
        Name = 22,
        OpenParen = 23,
        CloseParen = 24,
        OpenBracket = 25,
        CloseBracket = 26,
        OpenBrace = 27,
        CloseBrace = 28
    };

    // The token of a character that does not start a name.
    static Token isNonAlphaNumToken(char c)
    {
        switch (c)
        {
        case '<': return Token::Less;
        case '>': return Token::Greater;
        case '\\': return Token::Backslash;
        case '/': return Token::Slash;
        case '+': return Token::Plus;
        case '-': return Token::Minus;
        case '*': return Token::Star;
        case '!': return Token::Exclamation;
        case '?': return Token::Question;
        case '&': return Token::Ampersand;
        case '#': return Token::Hash;
        case '=': return Token::Equal;
        case '\'': return Token::Apostrophe;
        case '"': return Token::Quote;
        case '(': return Token::OpenParen;
        case ')': return Token::CloseParen;
        case '[': return Token::OpenBracket;
        case ']': return Token::CloseBracket;
        case '{': return Token::OpenBrace;
        case '}': return Token::CloseBrace;
        default: return Token::Other;
        }
    }

    static bool isValueToken(Token t) { return t == Token::Apostrophe || t == Token::Quote; }

    Tokenizer() = default;
    Tokenizer(const Tokenizer&) = delete;
    Tokenizer& operator=(const Tokenizer&) = delete;

protected:
    // The text as the one block.
    void setInput(const char* text, size_t length) requires FROM_MEMORY { resetInput(text, text + length); }

    // The stream is read block by block; the caller keeps it open.
    void setInput(std::istream* pStream) requires(!FROM_MEMORY)
    {
        _input.pStream = pStream;
        resetInput(nullptr, nullptr);
    }

    // Reads the first block of a stream without ending the parse when there
    // is none, so that a short file can be told from a cut one.
    void fetchFirstBlock() requires(!FROM_MEMORY) { fetchBlock(); }

    size_t available() const { return static_cast<size_t>(_pEnd - _pCur); }
    // The byte at offset i from the cursor in the current block, -1 past it.
    int byteAt(size_t i) const { return i < available() ? static_cast<unsigned char>(_pCur[i]) : -1; }
    void skipBytes(size_t n) { _pCur += n; }

    // The character under the cursor; the input ends here when there is none.
    char peek()
    {
        if (_pCur == _pEnd)
            reload();
        return *_pCur;
    }
    void step() { ++_pCur; }
    char nextChar()
    {
        const char c = peek();
        step();
        return c;
    }

    // The 0-based line of the cursor: the line feeds before it.
    int getLine() const
    {
        size_t lines = _linesBefore + static_cast<size_t>(std::count(_pBlockStart, _pCur, '\n'));
        return lines > INT_MAX ? INT_MAX : static_cast<int>(lines);
    }

    // The column of the cursor on its line, in characters from 1; counted
    // only when an error asks for it.
    int getColumn() const
    {
        const char* p = _pCur;
        while (p > _pBlockStart && p[-1] != '\n')
            --p;
        const size_t chars = countCharacters(p, _pCur) + (p == _pBlockStart ? _charsBefore : 0);
        return chars >= INT_MAX ? INT_MAX : static_cast<int>(chars + 1);
    }

    [[noreturn]] void throwError(ExceptionType type, int column, const char* message) const
    {
        throw ParserException(getLine(), column, type, message);
    }

    const char* tokenText() const { return _token.c_str(); }
    size_t tokenLength() const { return static_cast<size_t>(_token.length()); }
    bool tokenIs(const char* text) const
    {
        return tokenLength() == std::strlen(text) && std::memcmp(tokenText(), text, tokenLength()) == 0;
    }

    // Skips white space; KEEP stores it in the (erased) token buffer, where
    // element text that follows is appended to it.
    template <bool KEEP>
    void skipWhiteSpaces()
    {
        _token.erase();
        for (;;)
        {
            const char* p = _pCur;
            while (p < _pEnd && xmlchars::is(*p, xmlchars::WhiteSpace))
                ++p;
            if constexpr (KEEP)
                append(_pCur, p);
            _pCur = p;
            if (p < _pEnd)
                return;
            reload();
        }
    }

    // Skips white space; true when the input ends there (the one place
    // where the end of the input is no error: after the root element).
    bool skipWhiteSpacesToEnd()
    {
        for (;;)
        {
            while (_pCur < _pEnd && xmlchars::is(*_pCur, xmlchars::WhiteSpace))
                ++_pCur;
            if (_pCur < _pEnd)
                return false;
            if (!fetchBlock())
                return true;
        }
    }

    // Skips white space and classifies the next character: a name start is
    // left under the cursor, any other character is stepped over.
    Token getNextToken()
    {
        skipWhiteSpaces<false>();
        const char c = *_pCur;
        if (xmlchars::is(c, xmlchars::NameStart))
            return Token::Name;
        ++_pCur;
        return isNonAlphaNumToken(c);
    }

    // Reads a name into the erased buffer and returns its hash (td::nameHash,
    // computed while scanning). The caller has checked the first character,
    // so the name is never empty.
    uint32_t parseName()
    {
        _token.erase();
        uint32_t hash = 0;
        for (;;)
        {
            const char* p = _pCur;
            while (p < _pEnd && xmlchars::is(*p, xmlchars::NameChar))
            {
                hash = std::rotl(hash, 5) ^ static_cast<uint32_t>(static_cast<int32_t>(static_cast<signed char>(*p)));
                ++p;
            }
            append(_pCur, p);
            _pCur = p;
            if (p < _pEnd)
                return hash;
            reload();
        }
    }

    // Reads a value up to its closing quote (stepped over); the other quote,
    // "<", ">" and line feeds are ordinary characters.
    void parseQuotedString(Token quote)
    {
        const char closing = quote == Token::Quote ? '"' : '\'';
        _token.erase();
        for (;;)
        {
            const char* p = _pCur;
            while (p < _pEnd && *p != closing && *p != '&')
                ++p;
            append(_pCur, p);
            _pCur = p;
            if (p == _pEnd)
            {
                reload();
                continue;
            }
            ++_pCur;
            if (*p == closing)
                return;
            parseReservedXMLSign();
        }
    }

    // Appends element text up to the next "<", which stays under the cursor.
    void parseXMLText()
    {
        for (;;)
        {
            const char* p = _pCur;
            while (p < _pEnd && *p != '<' && *p != '&')
                ++p;
            append(_pCur, p);
            _pCur = p;
            if (p == _pEnd)
            {
                reload();
                continue;
            }
            if (*p == '<')
                return;
            ++_pCur;
            parseReservedXMLSign();
        }
    }

    // Reads a section body into the erased buffer up to the terminator of the
    // given length, which is stepped over. A match is found by the
    // terminator's last character and the body read so far, so a character
    // that breaks a partial match may begin the next one ("x]]]>" closes with
    // the body "x]").
    void skipComments(int length, const char* terminator)
    {
        const char last = terminator[length - 1];
        const size_t before = static_cast<size_t>(length - 1);
        _token.erase();
        for (;;)
        {
            const char* p = static_cast<const char*>(std::memchr(_pCur, last, available()));
            if (!p)
            {
                append(_pCur, _pEnd);
                _pCur = _pEnd;
                reload();
                continue;
            }
            append(_pCur, p);
            _pCur = p + 1;
            const size_t n = tokenLength();
            if (n >= before && std::memcmp(tokenText() + n - before, terminator, before) == 0)
            {
                _token.setLength(static_cast<int>(n - before));
                return;
            }
            append(p, p + 1);
        }
    }

    // Steps over a comment body up to and including its first "--".
    void skipToDoubleDash()
    {
        for (;;)
        {
            const char* p = static_cast<const char*>(std::memchr(_pCur, '-', available()));
            _pCur = p ? p + 1 : _pEnd;
            if (p && peek() == '-')
            {
                step();
                return;
            }
            if (!p)
                reload();
        }
    }

    // Decodes one reference after "&" into the buffer: amp, lt, gt, quot,
    // apos or nbsp followed by ";", or "#" and a character reference. A
    // wrong reference is refused at its "&", before a line feed or a closing
    // quote is read as part of it.
    void parseReservedXMLSign()
    {
        static constexpr const char* wrongReference = "Unexpected character while parsing special character in string";
        struct Reference
        {
            const char* rest;    // the name's letters after the ones read
            const char* decoded; // UTF-8
        };
        Reference r;
        const char* wrongLetter = wrongReference;
        int consumed = 0; // characters read after the "&"
        switch (referenceChar(consumed, wrongReference))
        {
        case '#': parseCharacterReference(consumed); return;
        case 'l': r = {"t", "<"}; break;
        case 'g': r = {"t", ">"}; break;
        case 'q': r = {"uot", "\""}; break;
        case 'n':
            r = {"bsp", "\xC2\xA0"};
            wrongLetter = "Unexpected character while parsing special character in string nbsp";
            break;
        case 'a':
            switch (referenceChar(consumed, wrongReference))
            {
            case 'm': r = {"p", "&"}; break;
            case 'p': r = {"os", "'"}; break;
            default: referenceError(consumed, wrongReference);
            }
            break;
        default: referenceError(consumed, wrongReference);
        }
        for (const char* p = r.rest; *p; ++p)
        {
            if (referenceChar(consumed, wrongLetter) != *p)
                referenceError(consumed, wrongLetter);
        }
        if (referenceChar(consumed, wrongReference) != ';')
            referenceError(consumed, wrongReference);
        append(r.decoded, r.decoded + std::strlen(r.decoded));
    }

    // After "&#": decimal digits, or "x" and hexadecimal digits, then ";":
    // the code point, appended as UTF-8. Only a character that XML allows
    // in a document is read; a NUL would cut the text as a C string.
    void parseCharacterReference(int& consumed)
    {
        static constexpr const char* wrongForm =
            "Wrong unicode formating! A character reference is &#, decimal digits and ';', or &#x, hexadecimal "
            "digits and ';'";
        static constexpr const char* noCharacter =
            "Wrong unicode formating! The reference names no character that XML allows: not 0, a surrogate (D800 to "
            "DFFF), a control character other than tab, line feed and carriage return, FFFE, FFFF, or a code point "
            "above 10FFFF";
        const bool hex = peek() == 'x';
        if (hex)
        {
            step();
            ++consumed;
        }
        constexpr unsigned beyond = 0x110000; // past the last code point: larger values stop there
        unsigned value = 0;
        int digits = 0;
        for (;;)
        {
            const char c = referenceChar(consumed, wrongForm);
            if (c == ';' && digits > 0)
                break;
            const int digit = digitValue(c, hex);
            if (digit < 0)
                referenceError(consumed, wrongForm);
            value = std::min(value * (hex ? 16u : 10u) + static_cast<unsigned>(digit), beyond);
            ++digits;
        }
        if (!isXmlCharacter(value))
            referenceError(consumed, noCharacter);
        unsigned char bytes[4];
        const unsigned n = UTFConverter::measureUTF32toUTF8(&value, &value + 1, UTFConverter::Strict);
        if (n > sizeof(bytes) || UTFConverter::convertUTF32toUTF8(&value, &value + 1, bytes, bytes + n,
                                                                  UTFConverter::Strict) != UTFConverter::OK)
            referenceError(consumed, noCharacter);
        append(reinterpret_cast<const char*>(bytes), reinterpret_cast<const char*>(bytes) + n);
    }

    static int digitValue(char c, bool hex)
    {
        if (c >= '0' && c <= '9')
            return c - '0';
        if (hex && c >= 'a' && c <= 'f')
            return c - 'a' + 10;
        if (hex && c >= 'A' && c <= 'F')
            return c - 'A' + 10;
        return -1;
    }

    // The characters of an XML document: tab, the line ends, and the code
    // points from the blank on but the surrogates, FFFE and FFFF.
    static bool isXmlCharacter(unsigned v)
    {
        return v == 0x9 || v == 0xA || v == 0xD || (v >= 0x20 && v <= 0xD7FF) || (v >= 0xE000 && v <= 0xFFFD) ||
               (v >= 0x10000 && v <= 0x10FFFF);
    }

    // The next character of a reference, of which `consumed` were read; a
    // line feed, which no reference holds, is left unread.
    char referenceChar(int& consumed, const char* message)
    {
        const char c = peek();
        if (c == '\n')
            referenceError(consumed, message);
        step();
        ++consumed;
        return c;
    }

    // A wrong reference, at its "&": the characters read after it stand on
    // its line.
    [[noreturn]] void referenceError(int consumed, const char* message) const
    {
        throwError(ExceptionType::Syntax, getColumn() - consumed - 1, message);
    }

private:
    struct MemoryInput
    {
    };
    struct FileInput
    {
        TINBUFFER block;
        std::istream* pStream = nullptr;
    };

    void resetInput(const char* pBegin, const char* pEnd)
    {
        _pBlockStart = _pCur = pBegin;
        _pEnd = pEnd;
        _linesBefore = 0;
        _charsBefore = 0;
        _token.erase();
    }

    // UTF-8 characters: the bytes that continue none.
    static size_t countCharacters(const char* pBegin, const char* pEnd)
    {
        return static_cast<size_t>(
            std::count_if(pBegin, pEnd, [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; }));
    }

    // The next block of a stream; false when the input has ended. The lines
    // of the block left behind are counted first; the in-memory text is one
    // block, whose lines are counted only when an error asks for them.
    bool fetchBlock()
    {
        if constexpr (FROM_MEMORY)
            return false;
        else
        {
            _linesBefore += static_cast<size_t>(std::count(_pBlockStart, _pEnd, '\n'));
            // The line that goes on into the next block.
            const auto lastFeed =
                std::find(std::make_reverse_iterator(_pEnd), std::make_reverse_iterator(_pBlockStart), '\n');
            const char* pLineStart = lastFeed.base();
            _charsBefore = countCharacters(pLineStart, _pEnd) + (pLineStart == _pBlockStart ? _charsBefore : 0);
            _pBlockStart = _pCur = _pEnd;
            std::istream* pStream = _input.pStream;
            if (!pStream || !pStream->good())
                return false;
            char* pBlock = _input.block.data();
            pStream->read(pBlock, _input.block.capacity());
            const std::streamsize n = pStream->gcount();
            if (n < 1)
                return false;
            _pBlockStart = _pCur = pBlock;
            _pEnd = pBlock + n;
            return true;
        }
    }

    void reload()
    {
        if (!fetchBlock())
            throwError(ExceptionType::EndOfInput, -1, "End of input detected");
    }

    // Appends [pBegin, pEnd) to the token buffer, which grows by doubling so
    // that a long token costs linear time. A token must fit a string: texts
    // and names go into pooled strings afterwards.
    void append(const char* pBegin, const char* pEnd)
    {
        const size_t n = static_cast<size_t>(pEnd - pBegin);
        if (n == 0)
            return;
        const size_t length = tokenLength();
        const size_t needed = length + n;
        const size_t capacity = static_cast<size_t>(_token.capacity());
        if (needed > td::String::MaxLength)
            throwError(ExceptionType::Syntax, -1, "Token too long");
        if (needed > capacity)
            _token.reserve(static_cast<int>(std::max(needed, capacity * 2)));
        std::memcpy(_token.data() + length, pBegin, n);
        _token.setLength(static_cast<int>(needed));
    }

    [[no_unique_address]] std::conditional_t<FROM_MEMORY, MemoryInput, FileInput> _input;
    td::BufferString<char, 512, 256> _token;
    const char* _pCur = nullptr;
    const char* _pBlockStart = nullptr;
    const char* _pEnd = nullptr;
    size_t _linesBefore = 0; // line feeds in the blocks before the current one
    size_t _charsBefore = 0; // characters of the current block's first line in the blocks before it
};
} // namespace mu
