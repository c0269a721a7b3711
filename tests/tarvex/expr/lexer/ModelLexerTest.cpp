// The model-text path: the tokens a loaded model holds for each expression.
#include <LoaderSupport.h>
#include <LexerFixture.h>

namespace test
{
namespace
{
// Fixture for equations that arrive as model text: the loader stores each equation's tokens, and
// lex hands those stored tokens to the fixture's parser.
class ModelLexer : public LexerTest
{
protected:
    // lex reads load.model, so every test must call loadModel before calling lex or lexed.
    Load load;

    // Loads a model with these declarations and equations and declares its
    // variables and parameters to the parser in the loader's order.
    void loadModel(const std::string& vars, const std::string& params, const std::string& body,
                   const char* domain = isComplexBuild ? "cmplx" : "real")
    {
        std::string text =
            "Header:\nend\nModel [type = NL, domain = " + std::string(domain) + "]\nVars\n" + vars + "\n";
        // An empty params string leaves out the whole Params section, which moves every equation
        // up by two lines.
        if (!params.empty())
            text += "Params\n" + params + "\n";
        text += "NLEs\n" + body + "\nend\n";
        load.fromString(text);
        // An ASSERT inside a helper returns only from the helper, so on a failed load the calling
        // test goes on and then fails on an empty or stale model.
        ASSERT_TRUE(load.ok) << text << load.log;
        const sc::ModelLevel main = sc::ModelLevel::Main;
        // Variables are declared before parameters and in the loader's naming order, so the
        // parser's indices match the ids stored in the tokens. SymbolIndices checks this: x is at
        // 0, y at 1, and a parameter's index starts after all variable slots.
        for (unsigned i = 0; i < load.naming.getNumberOfVars(main); ++i)
        {
            parser.findOrAddSymbol(load.naming.getVarName(i, main), 1);
#if SL_COMPLEX
            // Each variable also gets a conjugate slot, which is why variable indices double in
            // complex builds.
            parser.getConjVariableIndex(load.naming.getVarName(i, main), 1);
#endif
        }
        // The flag is raised only while parameters are added, so findOrAddSymbol files these names
        // after the variables; it is cleared before any later symbol is added.
        parser._paramsFlag = true;
        for (unsigned i = 0; i < load.naming.getNumberOfParams(main); ++i)
            parser.findOrAddSymbol(load.naming.getParamName(i, main), 1);
        parser._paramsFlag = false;
    }

    // Lexes equation i of the NLEs group.
    bool lex(unsigned i, sc::ExpressionType& type)
    {
        // This points at the first NLEs equation and is advanced i times with no bound check, so i
        // must be smaller than the number of equations loaded.
        sc::TokenizedModel::iterator it = load.model->getGroupIterator(sc::Group::NLEs, sc::ModelLevel::Main);
        for (unsigned k = 0; k < i; ++k)
            ++it;
        // The list is cleared first so that render and lexedTokens show only this equation and not
        // tokens left from an earlier call.
        parser.clearTokenList();
        // This returns false when the equation does not lex; the reason then goes to the fixture's
        // log with a line and column.
        return parser.createTokenList(load.model->getExpressionTokens(), it, 0, type, 0xFFFFFFFF);
    }

    // Returns the rendered list, or "failed" when lexing fails, so a failure shows up as a string
    // mismatch in EXPECT_EQ.
    std::string lexed(unsigned i)
    {
        sc::ExpressionType type;
        return lex(i, type) ? render() : "failed";
    }
};

// Each lhs = rhs becomes the residual lhs - rhs. A zero right side adds nothing, a single symbol
// is subtracted bare, and a compound side is bracketed. A leading unary minus becomes 0 - operand,
// a '-' right before a digit after an operator is kept as the number's sign, and 1.5e3 is folded
// to 1500.
TEST_F(ModelLexer, EquationsBecomeResiduals)
{
    struct Case
    {
        const char* equation;
        const char* tokens;
    };
    const Case cases[] = {
        {"x*-2 + 4 = 0", "x * -2 + 4"},
        {"x - (-2) = 0", "x - ( -2 )"},
        {"x - 1.5e3 = 0", "x - 1500"},
        {"x \\ 2 - 1 = 0", "x / 2 - 1"},
        {"x = 10 - 2*x", "x - ( 10 - 2 * x )"},
        {"x = 0", "x"},
        {"x = y", "x - y"},
        {"x = y + 1", "x - ( y + 1 )"},
        {"x = -y", "x - ( 0 - y )"},
        {"-x + y = p", "0 - x + y - p"},
        {"sin(-x) = pi", "sin ( 0 - x ) - 3.14159"},
        {"ψ + abcdefghij = 3", "ψ + abcdefghij - 3"},
    };
    // The Greek letter and the ten-letter name check that non-ASCII and long names resolve like
    // any other variable.
    std::string vars = "x\ny\nψ\nabcdefghij";
    std::string body;
    // One equation per line in table order, so equation i of the NLEs group is cases[i].
    for (const Case& c : cases)
        body += std::string(c.equation) + "\n";
    loadModel(vars, "p", body);
    for (unsigned i = 0; i < std::size(cases); ++i)
        EXPECT_EQ(lexed(i), cases[i].tokens) << cases[i].equation << load.log;
}

TEST_F(ModelLexer, SymbolIndices)
{
    // y + q = x lexes to y + q - x, five tokens. y sits at 1 (or 2 with conjugates), q is the
    // second parameter at _nVars + 1, and x is at 0.
    loadModel("x\ny", "p\nq", "y + q = x");
    sc::ExpressionType type;
    ASSERT_TRUE(lex(0, type));
    EXPECT_EQ(type, sc::ExpressionType::Plain);
    const std::vector<Token> tokens = lexedTokens();
    ASSERT_EQ(tokens.size(), 5u);
    const int conj = isComplexBuild ? 2 : 1; // with conjugates each variable takes two slots
    EXPECT_EQ(tokens[0].index, 1 * conj);
    EXPECT_EQ(tokens[2].index, parser._nVars + 1);
    EXPECT_EQ(tokens[4].index, 0);
}

// Each bad equation must fail with exactly one log entry. The entry carries the key, the
// equation's line and a 1-based column: in "x + = 1" the second operator is character 5.
TEST_F(ModelLexer, Errors)
{
    struct Case
    {
        const char* equation;
        const char* key;
        unsigned column;
    };
    const Case cases[] = {
        {"x + = 1", "@SC.OperatorAfter=", 5},        {"x = y = 1", "@SC.Double=", 7},
        {"x % 2 = 1", "@SC.UnexpectedToken", 3},     {"x ^= 2", "@SC.AssignSignInEquation", 3},
        {"sin x = 1", "@SC.Missing(AfterFnName", 5}, {"x + s = 1", "@SC.UnexpectedToken", 5},
    };
    std::string body;
    for (const Case& c : cases)
        body += std::string(c.equation) + "\n";
    loadModel("x\ny", "", body);
    for (unsigned i = 0; i < std::size(cases); ++i)
    {
        // The fixture's log is emptied before each case so the count of one entry belongs to this
        // equation alone.
        log.clean();
        sc::ExpressionType type;
        EXPECT_FALSE(lex(i, type)) << cases[i].equation;
        ASSERT_EQ(log.entries.size(), 1u) << cases[i].equation;
        EXPECT_EQ(log.entries[0].text, cases[i].key) << cases[i].equation;
        EXPECT_EQ(log.entries[0].line, i + 8) << cases[i].equation; // the first equation is on line 8
        EXPECT_EQ(log.entries[0].column, cases[i].column) << cases[i].equation;
    }
}
} // namespace
} // namespace test

namespace test
{
namespace
{
// Token records made by hand, for the forms the loader never stores.
class HandMadeRecord : public LexerTest
{
protected:
    // Both tables only grow: each lex call appends one record and one line, and tokens from
    // earlier calls in the same test stay in place.
    sc::TokenizedModel::ExprTokens tokens;
    sc::TokenizedModel::Lines lines;

    void SetUp() override
    {
        LexerTest::SetUp();
        // x is the only declared variable, at index 0, so any variable id above 0 lies outside the
        // declared range.
        declare({"x"}, {});
    }

    // Only the code, id and column are set here. Any other field, such as attribID, keeps whatever
    // _TokV gives it unless the caller sets it.
    static sc::_TokV make(sc::Token code, std::uint32_t id, std::uint16_t column)
    {
        sc::_TokV t;
        t.code = code;
        t.id = id;
        t.column = column;
        return t;
    }

    // This wraps the record as a single line numbered 7 and points an iterator at just that line
    // before lexing. offset is passed on, and a value past the record's tokens is rejected.
    bool lex(std::initializer_list<sc::_TokV> record, unsigned offset = 0)
    {
        sc::_tl line;
        line.line = 7;
        // The read happens before the push_back calls, so firstToken indexes the first token of
        // this new record.
        line.firstToken = tokens.size();
        line.nTokens = std::uint32_t(record.size());
        for (const sc::_TokV& t : record)
            tokens.push_back(t);
        lines.push_back(line);
        sc::TokenizedModel::iterator it;
        it._pLines = &lines;
        it._pTokens = &tokens;
        // _current is the line just added and _end is one past it, so the walk covers only this
        // record and no earlier ones.
        it._current = lines.size() - 1;
        it._end = lines.size();
        log.clean();
        parser.clearTokenList();
        sc::ExpressionType type;
        return parser.createTokenList(tokens, it, offset, type, 0xFFFFFFFF);
    }

    void expectError(const char* key, unsigned column)
    {
        ASSERT_EQ(log.entries.size(), 1u);
        EXPECT_EQ(log.entries[0].text, key);
        EXPECT_EQ(log.entries[0].line, 7u);
        EXPECT_EQ(log.entries[0].column, column);
    }
};

using C = sc::Token;

TEST_F(HandMadeRecord, Errors)
{
    // Offset 1 on a one-token record leaves nothing to lex.
    EXPECT_FALSE(lex({make(C::Var, 0, 1)}, 1));
    expectError("@SC.BadExpression", 1);
    // A Case word cannot start a plain expression.
    EXPECT_FALSE(lex({make(C::Reserved, std::uint32_t(sc::ReservedID::Case), 1), make(C::Var, 0, 6)}));
    expectError("@SC.WrongExprType", 1);
    EXPECT_FALSE(lex({make(C::Var, 0, 1), make(C::Colon, 0, 2), make(C::Var, 0, 4)}));
    expectError("@SC.MissingColor", 2);
    EXPECT_FALSE(lex({make(C::Var, 0, 1), make(C::Plus, 0, 3), make(C::Name, 0, 5)}));
    expectError("@SC.UnkownSymbol", 5);
    // Id 3 lies beyond the single declared variable.
    EXPECT_FALSE(lex({make(C::Var, 3, 1)}));
    expectError("@SC.VarOutOfIndex", 1);
    EXPECT_FALSE(lex({make(C::Var, 0, 1), make(C::Assign, 0, 3)}));
    expectError("@SC.EqEndsWith=", 3);
    // A Comment token on its own is rejected instead of being skipped.
    EXPECT_FALSE(lex({make(C::Comment, 0, 1)}));
    expectError("@SC.UnexpectedToken", 1);
}

TEST_F(HandMadeRecord, EndsAndBlocks)
{
    // For an If line only the condition between the keyword and the colon is lexed, so the list is
    // just x.
    EXPECT_TRUE(
        lex({make(C::Reserved, std::uint32_t(sc::ReservedID::If), 1), make(C::Var, 0, 4), make(C::Colon, 0, 5)}));
    EXPECT_EQ(render(), "x");
    // The semicolon ends the expression: the x after it is not lexed into this list.
    EXPECT_TRUE(lex({make(C::Var, 0, 1), make(C::SemiColon, 0, 2), make(C::Var, 0, 4)}));
    EXPECT_EQ(render(), "x");
}

TEST_F(HandMadeRecord, LaplaceOnlyInTransferFunctions)
{
    const sc::_TokV s = make(C::Reserved, std::uint32_t(sc::ReservedID::S), 5);
    EXPECT_FALSE(lex({make(C::Var, 0, 1), make(C::Mult, 0, 3), s}));
    expectError("@SC.UnexpectedToken", 5);
    // The flag persists for the rest of this test only, because gtest builds a new fixture for
    // each test.
    parser._tfFlag = true;
    EXPECT_TRUE(lex({make(C::Var, 0, 1), make(C::Mult, 0, 3), s}));
    EXPECT_EQ(render(), "x * <4:-1>");
}

// A parent's variable stands where the parent keeps it: at 2k when the
// parent keeps conjugates, whatever this model keeps.
TEST_F(HandMadeRecord, ParentSymbols)
{
    // A parent parameter is shifted by _parentOffset, so id 3 becomes @13. A parent variable keeps
    // its id 2, which becomes 4 once _parentConjVars is set.
    parser._parentOffset = 10;
    sc::_TokV parentVar = make(C::Var, 2, 1);
    // attribID 1 marks these tokens as coming from the parent model.
    parentVar.attribID = 1;
    sc::_TokV parentParam = make(C::Param, 3, 5);
    parentParam.attribID = 1;
    ASSERT_TRUE(lex({parentVar, make(C::Plus, 0, 3), parentParam}));
    EXPECT_EQ(render(), "@2 + @13");
    parser._parentConjVars = true;
    ASSERT_TRUE(lex({parentVar, make(C::Plus, 0, 3), parentParam}));
    EXPECT_EQ(render(), "@4 + @13");
}
} // namespace
} // namespace test
