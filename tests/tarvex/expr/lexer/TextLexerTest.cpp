// The text path: expressions the model compiler writes itself and those of
// XML models.
#include <LexerFixture.h>

#include <cmath>
#include <numbers>

namespace test
{
namespace
{
// One row of the Table test: the text to parse, and either the expected rendering or the expected
// error.
struct TextCase
{
    const char* text;
    const char* tokens; // the list on success; null when lexing fails
    const char* error;  // the error entry's text after its head
};

class TextLexer : public LexerTest
{
protected:
    void SetUp() override
    {
        LexerTest::SetUp();
        // This declares x, y, a, b, ψ and abcdefghij at indices 0 to 5, and p at 6 after them.
        declare({"x", "y", "a", "b", "ψ", "abcdefghij"}, {"p"});
    }
};

// parse returns 25 on success and 0 on failure, as these cases expect. Each error is written to
// solver._errorStr behind a "(line,location):" head.
TEST_F(TextLexer, Table)
{
    const TextCase cases[] = {
        {"-x", "0 - x", nullptr},
        {"(-2)", "( -2 )", nullptr},
        {"a*-2", "a * -2", nullptr},
        {"a--b", "a - - b", nullptr},
        {"a^-2 + b/-1.5e1", "a ^ -2 + b / -15", nullptr},
        // As in model text, after any operator a '-' before a digit is a sign.
        {"x - -2", "x - -2", nullptr},
        {"x > -5 and y <= -1e1", "x > -5 and y <= -10", nullptr},
        {"sin(-x, y)", "sin ( 0 - x , y )", nullptr},
        {"x // anything after a comment (", "x", nullptr},
        // An XML attribute may span lines.
        {"x\n+\r\n1\t- y", "x + 1 - y", nullptr},
        {"x = y", "x = y", nullptr},
        {"x += 1", "x += 1", nullptr},
        {"e * pi + true - false", "2.71828 * 3.14159 + 1 - 0", nullptr},
        {"x and y or not p xor a", "x and y or not p xor a", nullptr},
        // Model text's other spellings of and, or, xor and of the division.
        {"x && y || p ## a \\ 2", "x and y or p xor a / 2", nullptr},
        {"x >= 1 != (y <= 2) == (a < b) > p", "x >= 1 != ( y <= 2 ) == ( a < b ) > p", nullptr},
        {"atg2(y, x) + round(x, 2)", "atan2 ( y , x ) + round ( x , 2 )", nullptr},
        {"ψ + abcdefghij", "ψ + abcdefghij", nullptr},
        {"99999999999999999999 + 0.5", "1e+20 + 0.5", nullptr},
        {"x 3", "x 3", nullptr}, // order is the tree builder's to check
        {"1e + x", nullptr, "Unexpected token: 1e"},
        {"1e+ * x", nullptr, "Unexpected token: 1e+"},
        {"x % 2", nullptr, "Unexpected token: %"},
        {"x & 2", nullptr, "Unexpected token: &"},
        {"x ^= 2", nullptr, "Unexpected token: ^="},
        {"x $ 2", nullptr, "Unexpected token: $"},
        {"__ + x", nullptr, "Unexpected token: __"},
        {"f(x)", nullptr, "Unknown variable or parameter: f"},
        {"sin x", nullptr, "Missing open bracket after function name!"},
        {"s + x", nullptr, "Unknown variable or parameter: s"},
    };
    for (const TextCase& c : cases)
    {
        // The error buffer is emptied per case so errorText holds only this text's error.
        solver._errorStr.clean();
        const int result = parser.parse(c.text);
        if (c.tokens)
        {
            EXPECT_EQ(result, 25) << c.text << ": " << errorText();
            EXPECT_EQ(render(), c.tokens) << c.text;
        }
        else
        {
            EXPECT_EQ(result, 0) << c.text;
            EXPECT_EQ(errorText(), std::string("(0,Other):") + c.error) << c.text;
        }
    }
}

TEST_F(TextLexer, ValuesAndSymbolIndices)
{
    // In "y + p - e", y is at index 1, p is at 6 after the six variables, and e is read as the
    // constant whose value is std::numbers::e.
    ASSERT_EQ(parser.parse("y + p - e"), 25);
    const std::vector<Token> tokens = lexedTokens();
    ASSERT_EQ(tokens.size(), 5u);
    EXPECT_EQ(tokens[0].type, Token::Type::SYMBOL);
    EXPECT_EQ(tokens[0].index, 1);
    EXPECT_EQ(tokens[2].index, 6); // the parameter follows the six variables
    EXPECT_EQ(tokens[4].type, Token::Type::CONST_E);
    EXPECT_EQ(tokens[4].value, Value(std::numbers::e));
}

TEST_F(TextLexer, BracketsAreCheckedFirst)
{
    // The line number and location set in data become the head of each error, here "(12,NLEqs)".
    data.lineNo = 12;
    data.location = SolutionLocation::NLEqs;
    // This extra closing bracket, the wrongly ordered pair in ")x(" and the unclosed "(x" each
    // fail. The three messages pile up because the buffer is not cleared in between.
    EXPECT_EQ(parser.parse("(x + 1))"), 0);
    EXPECT_EQ(parser.parse(")x("), 0);
    EXPECT_EQ(parser.parse("(x"), 0);
    EXPECT_EQ(errorText(), "(12,NLEqs):Brackets mismatch\n(12,NLEqs):Brackets mismatch\n(12,NLEqs):Brackets mismatch");
    // A null text returns 0 as well.
    EXPECT_EQ(parser.parse(nullptr), 0);
}

TEST_F(TextLexer, UsedVariablesAreReportedToTheCompiler)
{
    // This subclass records every index the parser passes to addLastUsedVar; isClearLastUsed is
    // overridden to return true.
    struct Collecting : RPNParser
    {
        using RPNParser::RPNParser;
        std::vector<int> used;
        bool isClearLastUsed() override { return true; }
        bool addLastUsedVar(int i) override
        {
            used.push_back(i);
            return true;
        }
    } collecting {solver._stringPool.get(), &solver._initialValues};
    // The collecting parser shares the fixture's data and symbol counts so the same names resolve
    // to the same indices.
    collecting.initSolverData(&data);
    collecting._nVars = parser._nVars;
    collecting._nParams = parser._nParams;
    ASSERT_EQ(collecting.parse("p * y + sin(a) - p"), 25);
    // Only variables are reported, y (1) then a (2), in text order. The parameter p is never
    // passed, although it appears twice.
    EXPECT_EQ(collecting.used, (std::vector<int> {1, 2}));
}

// With _tfFlag set and s registered as LAPLACE, the undeclared k is kept as a "?" token instead of
// failing, and s renders as the Laplace token.
TEST_F(TextLexer, TransferFunctionNamesStayOpen)
{
    parser._tfFlag = true;
    parser._specialNames.insert(td::StrKey("s", 1), Token::Type::LAPLACE);
    ASSERT_EQ(parser.parse("k / (s + x)"), 25);
    EXPECT_EQ(render(), "? / ( <4:-1> + x )");
}
} // namespace
} // namespace test
