// The model-text path of the expression lexer: the tokens that the model
// loader stored for one expression record.
#include <expr/OpTable.h>
#include <expr/RPNParser.h>
#include <expr/SolverData.h>
#include <expr/TokenMaps.h>
#include <mu/Assert.h>
#include <sc/ExpressionRules.h>
#include <sc/Vocabulary.h>

#include <algorithm>

namespace SL_NS
{
namespace
{
using T = Token::Type;
using C = sc::Token;

// Maps the reserved word that heads a record to its expression type; any other reserved word gives
// None, which createTokenList refuses with "@SC.WrongExprType".
sc::ExpressionType expressionTypeOf(sc::ReservedID id)
{
    switch (id)
    {
    case sc::ReservedID::If: return sc::ExpressionType::If;
    case sc::ReservedID::Else: return sc::ExpressionType::Else;
    case sc::ReservedID::Switch: return sc::ExpressionType::Switch;
    case sc::ReservedID::End: return sc::ExpressionType::End;
    default: return sc::ExpressionType::None;
    }
}
} // namespace

// The state of one model-text expression while it is lexed.
struct RPNParser::ModelLexer
{
    RPNParser& parser;
    const ModelTokens& tokens;
    // The record's source line, given with every message that fail logs.
    std::uint32_t line;
    std::uint32_t first; // index of the first token of the range
    std::uint32_t end;   // one past the last
    // The token being lexed; createTokenList sets it to first, and steps past a leading reserved
    // word.
    std::uint32_t pos;
    // The kind of the last token that run emitted; a MINUS that follows a kind for which
    // startsOperand holds is read as unary.
    T prevType = T::LEXER_START;
    sc::SignRules signs {sc::ExpressionRole::Equation};
    bool closeAtEnd = false; // a residual a - (b) needs its ')'

    // Unchecked read; run only calls it while pos < end.
    const sc::_TokV& current() const { return tokens[pos]; }
    // Past the range (a missing part at its end): its last token.
    std::uint16_t columnAt(std::uint32_t k) const { return tokens[std::min(k, end - 1)].column; }

    // Logs the error, then returns false so that every caller can end with return fail(...).
    bool fail(const char* key, std::uint16_t column)
    {
        parser.translateAndAddLog(key, line, column, sc::ILog::Type::Error);
        return false;
    }
    bool fail(const char* key) { return fail(key, columnAt(pos)); }

    // Checks that the brackets balance, closes the residual's own bracket, then lets the parser
    // finish its token list.
    bool finish()
    {
        // The residual's own brackets, a - (b), would pair with the text's.
        if (parser._parenDepth > 0)
            return fail("@ET.FnNeeds_)", unclosedBracketColumn());
        parser.setSourceColumn(columnAt(pos));
        // Pairs with the "(" that rewriteEquals emitted: a = b + c is lexed as a - ( b + c, and
        // this adds the ")".
        if (closeAtEnd && !parser.emit(Token {0, {0}, T::CLOSE_PARENTHESIS}))
            return fail("@SC.TwoConsOperands");
        parser.finishTokens();
        return true;
    }

    // The innermost "(" of the text that no ")" closes.
    std::uint16_t unclosedBracketColumn() const
    {
        // Scans back from pos and counts each ")"; a "(" met while the count is 0 is unclosed. For
        // ( a ( b ), the ")" makes the count 1, the inner "(" takes it back to 0, and the outer
        // "(" is reported.
        unsigned closing = 0;
        for (std::uint32_t k = std::min(pos, end); k-- > first;)
        {
            if (tokens[k].code == C::RightParen)
                ++closing;
            else if (tokens[k].code == C::LeftParen && closing-- == 0)
                return tokens[k].column;
        }
        // No unclosed "(" lies in the range: the column of the current token, or of the last one.
        return columnAt(pos);
    }

    // The engine's kind of a model-text token; NONE for a refused one.
    T typeOf(const sc::_TokV& tok) const
    {
        // Only s is allowed, and only while the parser lexes a transfer function; every other
        // reserved word is refused here.
        if (tok.code == C::Reserved)
            return tok.id == std::uint32_t(sc::ReservedID::S) && parser._tfFlag ? T::LAPLACE : T::NONE;
        const T type = sTT(tok.code);
        // An operator the machine has no instruction for is refused, as are complex literals in a
        // build without complex values.
        if (Token::isOperator(type) && !opInfo(type).hasInstruction())
            return T::NONE;
        if (!isComplexBuild && (type == T::IMAGINARY || type == T::COMPLEX))
            return T::NONE;
        return type;
    }

    // Symbol indices share one numbering: variables first, then parameters at _nVars + id, then
    // the remaining symbols at _nVars + _nParams + id.
    bool fillSymbol(const sc::_TokV& tok, Token& token)
    {
        token.type = T::SYMBOL;
        const bool parent = tok.isFromMainModel();
        token.symbolOrigin = parent ? sc::SymbolOrigin::ParentModel : sc::SymbolOrigin::ThisModel;
        const int id = int(tok.id);
        switch (tok.code)
        {
        case C::Var:
            // A parent model's variable takes its index from the parent, with no range check and
            // no entry in the set of used variables.
            if (parent)
            {
                token.index = parser.parentVariableIndexOf(id);
                return true;
            }
            token.index = parser.variableIndex(id);
            if (token.index >= parser._nVars)
                return fail("@SC.VarOutOfIndex");
            // While that set is being filled, each variable the expression reads is added to it; a
            // variable that cannot be added is reported as out of range.
            if (parser.isClearLastUsed() && !parser.addLastUsedVar(token.index))
                return fail("@SC.VarOutOfIndex");
            return true;
        case C::Param: token.index = parent ? id + parser._parentOffset : parser._nVars + id; return true;
        default: token.index = parser._nVars + parser._nParams + id; return true;
        }
    }

    bool fillToken(const sc::_TokV& tok, T type, Token& token)
    {
        token.type = type;
        switch (type)
        {
        case T::FUNCTION:
            // The token's id is counted from the first function; isFunction checks the sum.
            token.functionID = int(Token::firstFunction) + int(tok.id);
            if (!Token::isFunction(token.function()))
                return fail("@SC.UnexpectedToken");
            return true;
        case T::SYMBOL:
        // A PARAMETER becomes a SYMBOL too, since fillSymbol overwrites the type.
        case T::PARAMETER: return fillSymbol(tok, token);
        case T::RND_GEN:
        case T::STAT: token.index = int(tok.id); return true;
        case T::LAPLACE: token.index = -1; return true;
        case T::IDENTIFIER: return fail("@SC.UnkownSymbol");
        case T::IMAGINARY: token.value = imaginaryValue(tok.dblVal); return true;
        default: break;
        }
        // The remaining numeric kinds carry their double value; operators and brackets carry only
        // their type.
        if (Token::isNumeric(type))
        {
            double v = 0;
            tok.getValue(v);
            token.value = v;
        }
        return true;
    }

    // The complex build makes 0 + bi; otherwise the value is the plain b.
    static Value imaginaryValue(double b)
    {
#if SL_COMPLEX
        return Value(0, b);
#else
        return b;
#endif
    }

    // The equals sign: a = b becomes a - b, a = b + c becomes a - (b + c) and
    // a = 0 becomes a. True when the expression ended here.
    bool rewriteEquals(bool& ended)
    {
        if (pos + 1 == end)
            return fail("@SC.EqEndsWith=");
        // The tokens after "=": for a = b + c it is 3.
        const std::uint32_t remaining = end - pos - 1;
#if SL_COMPLEX
        std::complex<double> z;
        // Exactly three tokens that form literal, operator, literal are folded into one constant,
        // so a = 1 + 2i emits a - (1+2i) and finishes at once.
        if (remaining == 3 && parser.getComplexValue(tokens, z, pos + 1))
        {
            ended = true;
            return emit(Token {0, {0}, T::MINUS}) && emit(Token {z, {0}, T::COMPLEX}) && finish();
        }
#endif
        if (remaining == 1)
        {
            const sc::_TokV& next = tokens[pos + 1];
            double v = 1;
            // a = 0 leaves the residual a. v starts at 1, so a value that cannot be read never
            // counts as zero, and an imaginary 0 is left out.
            if (Token::isNumeric(typeOf(next)) && next.code != C::Imaginary && next.getValue(v) && v == 0)
            {
                ended = true;
                return finish();
            }
            // A single operand: a = b becomes a - b.
            prevType = T::MINUS;
            return emit(Token {0, {0}, T::MINUS});
        }
        // A longer right side is lexed as if it followed a "(", so a = -b + c is lexed as a - ( -b
        // + c ).
        closeAtEnd = true;
        prevType = T::OPEN_PARENTHESIS;
        return emit(Token {0, {0}, T::MINUS}) && emit(Token {0, {0}, T::OPEN_PARENTHESIS});
    }

    // A token the parser refuses follows an operand with another operand.
    bool emit(const Token& token) { return parser.emit(token) || fail("@SC.TwoConsOperands"); }

    bool run()
    {
        // Set after a function name, whose next token must be "(".
        bool afterFunction = false;
        for (; pos < end; ++pos)
        {
            const sc::_TokV& tok = current();
            // A colon is allowed only as the last token of the range.
            if (tok.code == C::Colon)
            {
                if (pos + 1 == end)
                    return finish();
                return fail("@SC.MissingColor");
            }
            parser.setSourceColumn(tok.column);
            // The sign rules see each token code before its kind is known, and report with their
            // own key and argument.
            if (const sc::ExpressionFault* fault = signs.next(tok.code))
            {
                parser.translateAndAddLog(fault->key, line, tok.column, sc::ILog::Type::Error, fault->argument);
                return false;
            }
            const T type = typeOf(tok);
            if (type == T::NONE)
                return fail("@SC.UnexpectedToken");
            // ";" or the end of the line ends the expression; any tokens after it in the range are
            // not read.
            if (type == T::SEMICOLON || type == T::END_OF_LINE)
                return finish();
            if (afterFunction && type != T::OPEN_PARENTHESIS)
                return fail("@SC.Missing(AfterFnName");
            // When ended is true, rewriteEquals has already finished the expression. Otherwise it
            // has set prevType itself, so the loop continues and skips the update at the end of
            // the body.
            if (type == T::ASSIGN)
            {
                bool ended = false;
                if (!rewriteEquals(ended))
                    return false;
                if (ended)
                    return true;
                continue;
            }
            // A unary minus becomes a binary one: -x is lexed as 0 - x.
            if (type == T::MINUS && startsOperand(prevType) && !emit(integerToken(0)))
                return false;
            Token token;
            if (!fillToken(tok, type, token))
                return false;
            afterFunction = token.type == T::FUNCTION;
            if (!parser.trackConjugates(token))
                return fail("@SC.NestedConjNotAllowed");
            if (parser._parenDepth < 0)
                return fail("@ET.FnParamOr()MM"); // a ")" that closes nothing
            if (!emit(token))
                return false;
            prevType = type;
        }
        return finish();
    }
};

// offset skips tokens at the start of the record, and upperBound caps how many of its tokens are
// lexed.
bool RPNParser::createTokenList(const ModelTokens& tokens, const sc::TokenizedModel::iterator& it, unsigned offset,
                                sc::ExpressionType& exprType, unsigned upperBound)
{
    const sc::_tl& record = it.getLine();
    const std::uint32_t count = std::min<std::uint32_t>(record.nTokens, upperBound);
    ModelLexer lexer {*this, tokens, record.line, record.firstToken + offset, record.firstToken + count, 0};
    exprType = sc::ExpressionType::None;
    // Messages about the expression as a whole point at its line's first token.
    const std::uint16_t firstColumn = record.nTokens ? tokens[record.firstToken].column : 0;
    // A first column of 0 is reported as column 1.
    const std::uint16_t lineColumn = firstColumn ? firstColumn : 1;
    if (_pSolverData)
    {
        _pSolverData->logLine = record.line;
        _pSolverData->logColumn = lineColumn;
    }
    // The offset leaves no tokens to lex.
    if (offset >= count)
        return lexer.fail("@SC.BadExpression", lineColumn);
    lexer.pos = lexer.first;
    // Resets the parser before the first token is emitted.
    startExpression();

    const sc::_TokV& head = tokens[lexer.pos];
    // The s of a transfer function opens its expression like any operand.
    if (head.code == C::Reserved && lexer.typeOf(head) != T::LAPLACE)
    {
        exprType = expressionTypeOf(sc::ReservedID(head.id));
        if (exprType == sc::ExpressionType::None)
            return lexer.fail("@SC.WrongExprType");
        ++lexer.pos;
    }
    else
        exprType = sc::ExpressionType::Plain;
    return lexer.run();
}
} // namespace SL_NS

#if SL_COMPLEX
namespace SL_NS
{
namespace
{
// A token that yields a number is a literal; an imaginary token gives 0 + vi, any other gives v +
// 0i.
bool literalValue(const sc::_TokV& tok, std::complex<double>& z)
{
    double v = 0;
    if (!tok.getValue(v))
        return false;
    z = tok.code == sc::Token::Imaginary ? std::complex<double>(0, v) : std::complex<double>(v, 0);
    return true;
}
} // namespace

// Reads the tokens at pos, pos + 1 and pos + 2 as literal, operator, literal; for 1 + 2i, z
// becomes 1 + 2i.
bool RPNParser::getComplexValue(const ModelTokens& tokens, std::complex<double>& z, unsigned pos) const
{
    std::complex<double> a, b;
    if (!literalValue(tokens[pos], a) || !literalValue(tokens[pos + 2], b))
        return false;
    switch (tokens[pos + 1].code)
    {
    case sc::Token::Plus: z = a + b; return true;
    case sc::Token::Minus: z = a - b; return true;
    case sc::Token::Mult: z = a * b; return true;
    // A backslash divides like "/".
    case sc::Token::Div:
    case sc::Token::Backslash:
        // A zero divisor is left to run time, like any other division.
        if (b == 0.0)
            return false;
        z = a / b;
        return true;
    case sc::Token::Power: z = std::pow(a, b); return true;
    default: return false;
    }
}
} // namespace SL_NS
#endif
