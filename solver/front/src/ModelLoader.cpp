#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <strings.h>
#include <sc/ExpressionRules.h>
#include <sc/ModelLoader.h>
#include <mu/LineLoader.h>
#include <mu/NumberParser.h>
#include <mu/TextEncoding.h>

namespace sc
{

ModelLoader::ModelLoader(TokenizedModel& model, bool resetNaming)
    : _model(model)
    , _naming(model._naming)
    , _translate(model._translate)
    , _complexDomainText(s_strComplexAttribValue)
{
    // The body's tokens point at names of the naming: both start over.
    _model.clearBody();
    if (resetNaming)
        _naming.clean();
}

// Errors are counted even without a logger, so that a load that met one
// never reports success; only the forwarding of errors is limited.
void ModelLoader::addLogEntry(const char* key, std::uint32_t line, std::uint32_t column, const char* name,
                              bool nameInBrackets, const char* second)
{
    ++_nErrors;
    if (!_pLog || _pLog->getNoOfErrors() >= _errorLimit)
        return;
    addKey(*_pLog, _translate, key, line, column, ILog::Type::Error, name, nameInBrackets, second);
}

void ModelLoader::reportError(const char* key, std::uint32_t line, std::uint32_t column, const char* name)
{
    addLogEntry(key, line, column, name, false);
}

void ModelLoader::reportError(const char* key, std::uint32_t line, std::uint32_t column, const char* first,
                              const char* second)
{
    addLogEntry(key, line, column, first, false, second);
}

void ModelLoader::reportDuplicate(const char* key, const char* name, std::uint32_t line, std::uint32_t column)
{
    addLogEntry(key, line, column, name, true);
}

void ModelLoader::reportHeader(const char* key, std::uint32_t line, std::uint32_t column, ILog::Type type,
                               const char* name, const char* second)
{
    if (type == ILog::Type::Error)
        ++_nErrors;
    if (!_pLog)
        return;
    if (name)
        _pLog->translateAndAdd(key, line, column, type, name, second, nullptr);
    else
        _pLog->translateAndAdd(key, line, column, type);
}

// A header error at the tokenizer's current token. A token refused at a
// byte or character the text must not hold has a key of its own, and is
// pointed at itself, after what its word read.
ModelLoader::HeaderResult ModelLoader::headerFailed(const char* key, std::uint32_t line, const Tokenizer& tok,
                                                    const char* name)
{
    if (const ExpressionCheck refused = refusedCharacter(tok); refused.fault)
        reportHeader(refused.fault->key, line, refused.column, ILog::Type::Error, name ? name : refused.argumentText());
    else
        reportHeader(key, line, tok._firstColumn + 1, ILog::Type::Error, name);
    return {};
}

// The comma just read (or, with the offset 1, the one that follows the token
// just read) stands between two digits, as in 1,5 for 1.5.
bool ModelLoader::decimalComma(const Tokenizer& tok, std::uint32_t offset)
{
    const auto isDigit = [](char c) { return c >= '0' && c <= '9'; };
    const std::uint32_t comma = tok._position + offset - 1;
    return comma >= 1 && comma < tok._lineLength && tok._line[comma] == ',' && isDigit(tok._line[comma - 1]) &&
           isDigit(tok._line[comma + 1]);
}

// A comma, point or minus just read that belongs to a number the user wrote
// in a form the model text does not read: 1,5 for 1.5, or .5 and -.5 for
// 0.5 and -0.5 (a point and the whole number 5). The key that says so, or
// null.
const char* ModelLoader::misreadNumber(const Tokenizer& tok, Token t)
{
    if (t == Token::Comma)
        return decimalComma(tok) ? "@ML.DecimalComma" : nullptr;
    const ExpressionFault* fault = leadingPoint(t, tok._line + tok._position);
    return fault ? fault->key : nullptr;
}

// In a file whose lines end in carriage returns alone, a carriage return
// before text stands where a line would end, outside a comment and a
// string, unless the whole file is one line that begins with a comment. One
// inside a comment or a string of a file whose lines end in line feeds is
// text of no meaning, dropped.
bool ModelLoader::joinedByCarriageReturns(const mu::LineLoader& source, const td::MutableString& line, bool firstLine)
{
    const std::vector<unsigned>& lone = source.loneCarriageReturns();
    if (lone.empty())
        return false;
    if (firstLine && source.endsFile())
        return true;
    const char* text = line.c_str();
    const std::size_t length = line.length();
    bool inString = false;
    std::size_t next = 0;
    for (std::size_t i = 0; i < length && next < lone.size(); ++i)
    {
        if (i == lone[next])
        {
            if (!inString)
                return true;
            ++next;
        }
        if (text[i] == '"')
            inString = !inString;
        else if (!inString && text[i] == '/' && text[i + 1] == '/')
            return false;
    }
    return false;
}

// Editors on some systems begin UTF-8 text with a byte-order mark: it is no
// character of the text's first line.
void ModelLoader::startLine(Tokenizer& tok, const td::MutableString& line, std::uint32_t lineNo)
{
    static constexpr char byteOrderMark[] = "\xEF\xBB\xBF";
    const char* text = line.c_str();
    auto length = static_cast<std::uint32_t>(line.length());
    if (lineNo == 1 && length >= 3 && std::memcmp(text, byteOrderMark, 3) == 0)
    {
        text += 3;
        length -= 3;
    }
    tok.startLine(text, length);
}

void ModelLoader::reportNoPosition(const char* key)
{
    ++_nErrors;
    if (_pLog)
        _pLog->translateAndAdd(key, ILog::Type::Error);
}

// A text saved in UTF-16 or UTF-32 is named by its encoding and refused
// before its line ends or its bytes are: its carriage returns would read as
// lone ones, its zero bytes as NULs.
bool ModelLoader::isWideText(const unsigned char* first, std::size_t n)
{
    const char* encoding = mu::wideEncodingOf(first, n);
    if (encoding)
        reportHeader("@ML.WideEncoding", 1, 0, ILog::Type::Error, encoding, encoding);
    return encoding != nullptr;
}

std::uint32_t ModelLoader::loadHeaders(td::MutableString& line, std::ifstream& source,
                                       cnt::SafeFullVector<td::Variant>& headerValues)
{
    _nErrors = 0;
    char first[4] = {};
    source.read(first, sizeof first);
    const auto n = static_cast<std::size_t>(source.gcount());
    source.clear();
    if (isWideText(reinterpret_cast<const unsigned char*>(first), n))
        return 0;
    mu::LineLoader loader(0, mu::LineLoader::Source::File);
    loader.setSource(&source);
    return loadHeaders(loader, line, headerValues);
}

std::uint32_t ModelLoader::loadHeaders(td::MutableString& line, const td::String& source,
                                       cnt::SafeFullVector<td::Variant>& headerValues)
{
    if (_pLog)
        _pLog->clean();
    _nErrors = 0;
    if (isWideText(reinterpret_cast<const unsigned char*>(source.c_str()), source.length()))
        return 0;
    mu::LineLoader loader(0, mu::LineLoader::Source::String);
    loader.setSource(&source);
    return loadHeaders(loader, line, headerValues);
}

std::uint32_t ModelLoader::loadHeaders(mu::LineLoader& source, td::MutableString& line,
                                       cnt::SafeFullVector<td::Variant>& headerValues)
{
    _nErrors = 0;
    const HeaderResult res = loadHeader(headerValues, line, source);
    _headerLines = res.headerLines;
    if (res.headerLines == 0 || res.bodyPosition == 0)
    {
        // A fault the header reported is the one message: the text has a header.
        if (_nErrors == 0)
            reportNoPosition("@ML.HeaderIncorrectOrMissing");
        return 0;
    }
    loadVarsAndParams(source, line);
    return res.bodyPosition;
}

namespace
{
// The header's setting beyond its ten parameters, numbered after them.
constexpr int ThreadsSetting = static_cast<int>(NumberOfHeaderParams);

int findHeaderParam(const char* name)
{
    for (unsigned i = 0; i < NumberOfHeaderParams; ++i)
        if (std::strcmp(name, getHeaderParamName(static_cast<HeaderParam>(i))) == 0)
            return static_cast<int>(i);
    return std::strcmp(name, "threads") == 0 ? ThreadsSetting : -1;
}

Token headerParamType(int param) { return param == ThreadsSetting ? Token::Integer : HeaderParamTypes[param]; }

bool isNumberType(Token type) { return type == Token::Integer || type == Token::Real; }

// Its "@" takes the setting's name.
constexpr const char* HeaderNotFinite = "@ML.HeaderNotFinite";

const char* headerParamName(int param)
{
    return param == ThreadsSetting ? "threads" : getHeaderParamName(static_cast<HeaderParam>(param));
}

// The words that C's number reading takes for a value that is not finite.
bool namesNonFinite(const char* word)
{
    return strcasecmp(word, "nan") == 0 || strcasecmp(word, "inf") == 0 || strcasecmp(word, "infinity") == 0;
}

// The word that text begins with, after blanks, is one of those: a '-'
// before it is the sign of that value (dTime = -inf).
bool beginsNonFinite(const char* text)
{
    while (*text == ' ' || *text == '\t')
        ++text;
    const char* end = text;
    while ((*end >= 'a' && *end <= 'z') || (*end >= 'A' && *end <= 'Z'))
        ++end;
    const std::string word(text, end);
    return namesNonFinite(word.c_str());
}

bool endsLine(Token t) { return t == Token::EndOfLine || t == Token::Comment; }

bool timeStepPositive(const td::Variant& v)
{
    double dT = 0;
    v.getValue(dT);
    return dT > 0;
}

// The parameter's type decides which values it takes: any number for a
// number, true or false for a switch, a string for a text.
bool acceptsValue(Token paramType, Token t)
{
    switch (t)
    {
    case Token::Integer:
    case Token::SpecialConst:
    case Token::Real: return paramType == Token::Integer || paramType == Token::Real;
    case Token::True:
    case Token::False: return paramType == Token::Switch;
    case Token::String: return paramType == Token::String;
    default: return false;
    }
}

// "Solved" 0, "All" 1, any other word 2.
td::INT4 reportingType(const char* word)
{
    if (std::strcmp(word, "Solved") == 0)
        return 0;
    return std::strcmp(word, "All") == 0 ? 1 : 2;
}
} // namespace

// A number read as an integer: truncated toward zero and kept within 32
// bits, so that 1e3 is 1000 and 2.5 is 2.
std::int32_t ModelLoader::truncToInt32(double val)
{
    val = std::trunc(val);
    if (std::isnan(val))
        return 0;
    if (val >= static_cast<double>(std::numeric_limits<std::int32_t>::max()))
        return std::numeric_limits<std::int32_t>::max();
    if (val <= static_cast<double>(std::numeric_limits<std::int32_t>::min()))
        return std::numeric_limits<std::int32_t>::min();
    return static_cast<std::int32_t>(val);
}

// A value converted by the parameter's type, whatever the token's own kind.
td::Variant ModelLoader::headerValue(Token paramType, Token t, const char* text)
{
    switch (paramType)
    {
    case Token::Integer: return td::Variant(truncToInt32(mu::toDouble(text)));
    case Token::Real: return td::Variant(mu::toDouble(text));
    case Token::Switch: return td::Variant(t == Token::True);
    default: return td::Variant(td::String(text));
    }
}

// A line before the header: true when it opens the header; a key names
// what is wrong with it, an empty line or a comment gives false and no key.
bool ModelLoader::headerOpens(Tokenizer& tok, const char*& key)
{
    const Token first = tok.getNextToken();
    if (endsLine(first))
        return false;
    if (first == Token::Error)
        key = "@ML.HeaderTokError";
    else if (first != Token::Name || std::strcmp(tok.text(), "Header") != 0)
        key = "@ML.HeaderFirstTokenErr";
    else if (tok.getNextToken() != Token::Colon)
        key = "@ML.HeaderWithout:";
    else if (!endsLine(tok.getNextToken()))
        key = "@ML.HeaderTokenAfter:";
    return key == nullptr;
}

// One token of the cycle name "=" value inside the header; the key of an
// error, or null.
const char* ModelLoader::headerToken(HeaderCycle& cycle, Tokenizer& tok, Token t,
                                     cnt::SafeFullVector<td::Variant>& headerValues, std::uint32_t line)
{
    switch (t)
    {
    case Token::Name:
        if (cycle.step == HeaderCycle::Name)
            return headerParamNamed(cycle, tok, line);
        if (cycle.step == HeaderCycle::Assign)
            return "@ML.HeaderParamExp=";
        // dTime = inf: a number, though not one a setting can hold
        if (namesNonFinite(tok.text()) && isNumberType(headerParamType(cycle.param)))
            return headerValueToken(cycle, tok, Token::Real, headerValues, line);
        if (static_cast<HeaderParam>(cycle.param) != HeaderParam::report)
            return "@ML.HeaderReportExp";
        headerValues[cycle.param] = td::Variant(reportingType(tok.text()));
        stateHeaderParam(cycle);
        return nullptr;
    case Token::Assign:
        if (cycle.step != HeaderCycle::Assign)
            return "@ML.HeaderWrong=Pos";
        cycle.step = HeaderCycle::Value;
        return nullptr;
    case Token::Integer:
    case Token::SpecialConst:
    case Token::Real:
    case Token::True:
    case Token::False:
    case Token::String:
        if (cycle.step != HeaderCycle::Value)
            return "@ML.HeaderWrongConstPos";
        return headerValueToken(cycle, tok, t, headerValues, line);
    case Token::Error: return "@ML.HeaderTokError";
    case Token::Comma:
    case Token::Dot:
    case Token::Minus:
        // dTime = .5 would read as dTime = 5
        if (const char* key = misreadNumber(tok, t))
            return key;
        // the value that follows is named as not finite, once
        if (t == Token::Minus && cycle.step == HeaderCycle::Value && beginsNonFinite(tok._line + tok._position))
            return nullptr;
        [[fallthrough]];
    default:
        reportHeader("@ML.HeaderUnknownParamType", line, tok._firstColumn + 1, ILog::Type::Warning);
        return nullptr;
    }
}

// A setting's name: a second one warns, and the later value holds.
const char* ModelLoader::headerParamNamed(HeaderCycle& cycle, const Tokenizer& tok, std::uint32_t line)
{
    cycle.param = findHeaderParam(tok.text());
    cycle.step = HeaderCycle::Assign;
    if (cycle.param < 0)
        return "@ML.HeaderParamUnknown";
    const std::uint32_t bit = 1u << cycle.param;
    if (cycle.named & bit)
        reportHeader("@ML.HeaderParamTwice", line, tok._firstColumn + 1, ILog::Type::Warning,
                     headerParamName(cycle.param));
    cycle.named |= bit;
    return nullptr;
}

// The value of the cycle's setting; the key of an error, or null.
const char* ModelLoader::headerValueToken(HeaderCycle& cycle, const Tokenizer& tok, Token t,
                                          cnt::SafeFullVector<td::Variant>& headerValues, std::uint32_t line)
{
    const Token type = headerParamType(cycle.param);
    if (!acceptsValue(type, t))
        return "@ML.HeaderWrongParamType";
    if (isNumberType(type) && !std::isfinite(mu::toDouble(tok.text())))
        return HeaderNotFinite;
    const td::Variant value = headerValue(type, t, tok.text());
    if (cycle.param == ThreadsSetting)
    {
        td::INT4 n = 0;
        value.getValue(n);
        if (n < 1 || n > maxThreadsSetting)
            return "@ML.HeaderThreadsRange";
        _model._threads = static_cast<std::uint16_t>(n);
        cycle.step = HeaderCycle::Name;
        return nullptr;
    }
    // dTime = 0,01 is a decimal comma, reported at the comma, not a step of 0.
    if (cycle.param == static_cast<int>(HeaderParam::dTime) && !timeStepPositive(value) && !decimalComma(tok, 1))
    {
        // No model can step by it: the step stays as it was, said where.
        reportHeader("@ML.HeaderDTimeNotPositive", line, tok._firstColumn + 1, ILog::Type::Warning);
        cycle.step = HeaderCycle::Name;
        return nullptr;
    }
    headerValues[cycle.param] = value;
    stateHeaderParam(cycle);
    return nullptr;
}

// The cycle's parameter has its value from the text.
void ModelLoader::stateHeaderParam(HeaderCycle& cycle)
{
    _model._statedHeaderParams |= static_cast<std::uint16_t>(1u << cycle.param);
    cycle.step = HeaderCycle::Name;
}

ModelLoader::HeaderResult ModelLoader::loadHeader(cnt::SafeFullVector<td::Variant>& headerValues,
                                                  td::MutableString& line, mu::LineLoader& source)
{
    _model.clearHeader();
    // no dictionaries: every word but true and false is a name
    Tokenizer tok;
    HeaderCycle cycle;
    bool inHeader = false;
    std::uint32_t lineNo = 0;
    while (source.getLine(line))
    {
        ++lineNo;
        if (joinedByCarriageReturns(source, line, lineNo == 1))
        {
            reportHeader("@ML.LoneCarriageReturns", lineNo, 0, ILog::Type::Error);
            return {};
        }
        startLine(tok, line, lineNo);
        if (!inHeader)
        {
            const char* key = nullptr;
            inHeader = headerOpens(tok, key);
            if (key)
                return headerFailed(key, lineNo, tok);
            continue;
        }
        for (Token t = tok.getNextToken(); !endsLine(t); t = tok.getNextToken())
        {
            if (t == Token::Name && cycle.step == HeaderCycle::Name && std::strcmp(tok.text(), "end") == 0)
            {
                if (!endsLine(tok.getNextToken()))
                    return headerFailed("@ML.HeaderEndAfter", lineNo, tok);
                return {source.getCurrentPosition(), lineNo};
            }
            if (const char* key = headerToken(cycle, tok, t, headerValues, lineNo))
                return headerFailed(key, lineNo, tok, key == HeaderNotFinite ? headerParamName(cycle.param) : nullptr);
        }
        if (cycle.step != HeaderCycle::Name)
            return headerFailed("@ML.HeaderParamIncomplete", lineNo, tok);
    }
    return {}; // the text ended before the header's "end"
}

void ModelLoader::setDefaultHeader(cnt::SafeFullVector<td::Variant>& headerValues)
{
    headerValues.reserve(NumberOfHeaderParams);
    for (unsigned i = 0; i < NumberOfHeaderParams; ++i)
        headerValues[i] = HeaderDefaultValues[i];
}

} // namespace sc
