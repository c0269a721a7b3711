// What a Newton-Raphson model in XML that cannot be read leaves in the
// solver's error text: one entry per message, "(model number,section):",
// the item entry naming the failing element, and the solver's own last line.
// In a processing group every failing Eq is named, not only a conditional one.
#include <XmlModelSupport.h>

namespace test
{
namespace
{
using Z = std::complex<double>;

// The real Newton-Raphson factory that expectErrors loads every case with; cnr is used only by
// ComplexDomain, where real documents and words of the real domain must be refused by a complex
// solver.
constexpr Factory<double> nr = sc::createDblNRSolver;
constexpr Factory<Z> cnr = sc::createCmplxNRSolver;
// The solver's own closing entry follows every case's entries; it begins with the newline, so each
// case writes its expected text without a trailing one.
const std::string readFailed = "\n(0,ReadModel):Cannot read the data..";
// Shared head of the reserved-name entry; a case appends the refused name and then its own Var#
// item entry.
const std::string reserved = "(0,Vars):A word of the model language (a function, constant, group name or reserved "
                             "word), which cannot be declared [@ML.NameIsReserved], column 1: ";

// Wraps sections in a real NR root, so a case varies only what lies inside the model.
std::string real(const std::string& sections) { return xmlModel(R"(type="NR" domain="real")", sections); }

// One variable x from 1 and the equation x = 1 around the sections given.
std::string withX(const std::string& sections)
{
    // A model that reads and solves by itself, so any error comes from the sections a case adds
    // after it.
    return real(R"(<Vars><Var name="x" val="1"/></Vars><NLEqs><Eq fx="x = 1"/></NLEqs>)" + sections);
}

// what labels a failure in the test output; errors is the full expected text minus readFailed,
// entries joined by newlines.
struct Case
{
    const char* what;
    std::string document;
    std::string errors;
};

// Taking the array by reference keeps its size N, so each test passes its whole case list; the
// comparison is of the entire text, so the order and number of entries are part of each
// expectation.
template <std::size_t N>
void expectErrors(const Case (&cases)[N])
{
    for (const Case& c : cases)
        EXPECT_EQ(loadErrors(nr, c.document), c.errors + readFailed) << c.what;
}

// Faults of the root or of the counts carry only the (0,Other) prefix and no item entry, since no
// single element is at fault.
TEST(XmlNRModelErrors, RootAndCounts)
{
    // The type is matched case for case ("nr" is refused), a complex document names the factory
    // that reads it while an empty domain does not, and with three variables and two equations the
    // count entry is followed by one naming c, the variable left without an equation.
    const Case cases[] = {
        {"lower-case type", xmlModel(R"(type="nr")", R"(<Vars><Var name="x"/></Vars>)"),
         "(0,Other):Model type is not NR: the type of a model is NR, WLS, ODE or DAE, not nr [@ML.WrongModelType]"},
        {"no attributes", xmlModel("", ""), "(0,Other):Undefined model type!"},
        {"complex domain", xmlModel(R"(type="NR" domain="cmplx")", ""),
         "(0,Other):Numeric type is not 'real'. The document is a complex NR model: read it with a solver made by "
         "sc::createCmplxNRSolver [MS.OtherModelKind]"},
        {"empty domain", xmlModel(R"(type="NR" domain="")", ""), "(0,Other):Numeric type is not 'real'"},
        {"3 variables, 2 equations", real(R"(<Vars><Var name="a"/><Var name="b"/><Var name="c"/></Vars>
                 <NLEqs><Eq fx="a = 1"/><Eq fx="b = 1"/></NLEqs>)"),
         "(0,Other):Detected 3 variables and 2 equations!\n(0,Other):No equation determines c: write an equation for "
         "each such variable, or declare as a Param one whose value is given [@CS.VarsWithoutEquation]"},
        {"no NLEqs", real(R"(<Vars><Var name="x"/></Vars>)"), "(0,Other):Missing NLEqs node!"},
        {"NLEqs without Eq", real(R"(<Vars><Var name="x"/></Vars><NLEqs/>)"), "(0,Other):Missing Eq node in NLEqs!"},
        {"no Vars", real(R"(<NLEqs><Eq fx="1 = 1"/></NLEqs>)"), "(0,Other):Missing declation of variables!"},
        {"Vars without Var", real(R"(<Vars/>)"), "(0,Other):There is no any variable declared!"},
    };
    expectErrors(cases);
}

TEST(XmlNRModelErrors, Declarations)
{
    // One character over the 32 that the length messages give as the maximum.
    const std::string longName(33, 'v');
    // Var# and Par# count from 0 within their own section: the repeated x is Var# 1, the second
    // declaration. A parameter named like a variable is reported as declared twice, so variables
    // and parameters share one set of names.
    const Case cases[] = {
        {"33-character variable name", real(R"(<Vars><Var name="x"/><Var name=")" + longName + R"("/></Vars>)"),
         "(0,Vars):Variable name is too long! Maximum allowed variable name length is 32 chars! Var name=" + longName +
             "\n(0,Vars):Var#: 1"},
        {"variable twice", real(R"(<Vars><Var name="x"/><Var name="x"/></Vars>)"),
         "(0,Vars):Variable declared twice: x\n(0,Vars):Var#: 1"},
        {"empty variable name", real(R"(<Vars><Var name=""/></Vars>)"),
         "(0,Vars):Empty variable name!\n(0,Vars):Var#: 0"},
        {"open group name", real(R"(<Vars><Var name="x"/></Vars><Params><Param name="k{a"/></Params>)"),
         "(0,Params):Parameter name is not formatted properly! Par name=k{a\n(0,Params):Par#: 0"},
        {"grouped name",
         real(R"(<Vars><Var name="x"/></Vars><Params><Param name="p"/><Param name="k{a,b}"/></Params>)"),
         "(0,Params):Parameter name is not formatted properly! Par name=k{a,b}\n(0,Params):Par#: 1"},
        {"parameter named as a variable", real(R"(<Vars><Var name="x"/></Vars><Params><Param name="x"/></Params>)"),
         "(0,Params):Parameter declared twice: x\n(0,Params):Par#: 0"},
        // an equation would read the function, constant or operator instead
        {"variable named as a function", real(R"(<Vars><Var name="x"/><Var name="sin"/></Vars>)"),
         reserved + "sin\n(0,Vars):Var#: 1"},
        {"variable named as a constant", real(R"(<Vars><Var name="e"/></Vars>)"), reserved + "e\n(0,Vars):Var#: 0"},
        {"variable named as a logical operator", real(R"(<Vars><Var name="and"/></Vars>)"),
         reserved + "and\n(0,Vars):Var#: 0"},
        {"parameter without name", real(R"(<Vars><Var name="x"/></Vars><Params><Param val="1"/></Params>)"),
         "(0,Params):Empty parameter name!\n(0,Params):Par#: 0"},
        {"33-character parameter name",
         real(R"(<Vars><Var name="x"/></Vars><Params><Param name=")" + longName + R"("/></Params>)"),
         "(0,Params):Parameter name is too long! Maximum allowed parameter name length is 32 chars! Par name=" +
             longName + "\n(0,Params):Par#: 0"},
        {"value naming nothing", real(R"(<Vars><Var name="x" val="2*w"/></Vars>)"),
         "(0,Vars):Unknown variable or parameter: w\n(0,Vars):Error in initial value expression: 2*w\n(0,Vars):Var#: "
         "0"},
    };
    expectErrors(cases);
}

TEST(XmlNRModelErrors, Equations)
{
    // Four variables, the first three fixed by the first three equations, so the fourth Eq, at
    // index 3, is the one under test and every case ends with Eq#: 3.
    const std::string vars = R"(<Vars><Var name="a"/><Var name="b"/><Var name="c"/><Var name="d"/></Vars>)";
    auto eqs = [&vars](const std::string& fourth) {
        return real(vars + R"(<NLEqs><Eq fx="a = 1"/><Eq fx="b = 1"/><Eq fx="c = 1"/>)" + fourth + "</NLEqs>");
    };
    // Left open on purpose: each case appends its branches and the closing </Eq>.
    const std::string cond = R"(<Eq cond="d > 1">)";
    // A conditional's entries run from the innermost reason outward: the parser's token, then the
    // branch, then the wrapper naming the condition, then Eq#. The bad Else case shows all four
    // levels.
    const Case cases[] = {
        {"unknown symbol", eqs(R"(<Eq fx="d = w"/>)"),
         "(0,NLEqs):Unknown variable or parameter: w\n(0,NLEqs):Syntax error in equation: d = w\n"
         "(0,NLEqs):Cannot parse equation: d = w\n(0,NLEqs):Eq#: 3"},
        {"neither fx nor cond", eqs("<Eq/>"),
         "(0,NLEqs):Equation is neither condition (missing cond) nor normal (missing fx)\n(0,NLEqs):Eq#: 3"},
        {"no Then", eqs(cond + R"(<Else fx="d = 2"/></Eq>)"),
         "(0,NLEqs):Missing Then statement in conditional equation!\n"
         "(0,NLEqs):Cannot parse if-then-else equation with condition: d > 1\n(0,NLEqs):Eq#: 3"},
        {"no Else", eqs(cond + R"(<Then fx="d = 2"/></Eq>)"),
         "(0,NLEqs):Missing Else statement in conditional equation!\n"
         "(0,NLEqs):Cannot parse if-then-else equation with condition: d > 1\n(0,NLEqs):Eq#: 3"},
        {"empty Then", eqs(cond + R"(<Then/><Else fx="d = 2"/></Eq>)"),
         "(0,NLEqs):Missing Then Equation for condition!\n"
         "(0,NLEqs):Cannot parse if-then-else equation with condition: d > 1\n(0,NLEqs):Eq#: 3"},
        {"two equations in Else", eqs(cond + R"(<Then fx="d = 2"/><Else><Eq fx="d = 3"/><Eq fx="d = 4"/></Else></Eq>)"),
         "(0,NLEqs):More than one Eq in Else statement for condition: d > 1\n"
         "(0,NLEqs):Cannot parse if-then-else equation with condition: d > 1\n(0,NLEqs):Eq#: 3"},
        {"fx and Eq in Then", eqs(cond + R"(<Then fx="d = 2"><Eq fx="d = 3"/></Then><Else fx="d = 2"/></Eq>)"),
         "(0,NLEqs):If-then equation for condition: d > 1 has specified fx in Then and Eq as child of Then!!\n"
         "(0,NLEqs):Cannot parse if-then-else equation with condition: d > 1\n(0,NLEqs):Eq#: 3"},
        // An undeclared name is a branch's whole fault; other faults name the branch.
        {"unknown symbol in Then", eqs(cond + R"(<Then fx="d = w"/><Else fx="d = 2"/></Eq>)"),
         "(0,NLEqs):Unknown variable or parameter=w\n"
         "(0,NLEqs):Cannot parse if-then-else equation with condition: d > 1\n(0,NLEqs):Eq#: 3"},
        {"unknown symbol in a nested Else", eqs(cond + R"(<Then fx="d = 2"/><Else><Eq fx="d = 2*w"/></Else></Eq>)"),
         "(0,NLEqs):Unknown variable or parameter=w\n"
         "(0,NLEqs):Cannot parse if-then-else equation with condition: d > 1\n(0,NLEqs):Eq#: 3"},
        {"bad Else", eqs(cond + R"(<Then fx="d = 2"/><Else fx="d = 2 ?"/></Eq>)"),
         "(0,NLEqs):Unexpected token: ?\n(0,NLEqs):Syntax error in equation: d = 2 ?\n"
         "(0,NLEqs):Syntax error in Else statement:d = 2 ?\n"
         "(0,NLEqs):Cannot parse if-then-else equation with condition: d > 1\n(0,NLEqs):Eq#: 3"},
        {"bad condition", eqs(R"(<Eq cond="d >"><Then fx="d = 2"/><Else fx="d = 3"/></Eq>)"),
         "(0,NLEqs):Syntax error in conditition statement: d >\n"
         "(0,NLEqs):Cannot parse if-then-else equation with condition: d >\n(0,NLEqs):Eq#: 3"},
    };
    expectErrors(cases);
}

// Entries of PreProc and PostProc give the reason and the Eq# alone, with no wrapper naming the
// condition; Eq# is the position inside the group, so the second Eq reports 1.
TEST(XmlNRModelErrors, ProcessingGroups)
{
    // base.x is undeclared in a main model, since only a child's assignment target reaches a
    // parent; &lt;&lt; is the escaped << that marks a statistics assignment, which fails here
    // because the model has no statistics object s.
    const Case cases[] = {
        {"no sign", withX(R"(<PreProc><Eq fx="x + 1"/></PreProc>)"),
         "(0,PreProc):Missing missing '=' for numeric assignment eq or '<<' for stats assignment equation. Eq:x + 1\n"
         "(0,PreProc):Eq#: 0"},
        {"unknown target", withX(R"(<PostProc><Eq fx="x = 2"/><Eq fx="w = 1"/></PostProc>)"),
         "(0,PostProc):Variable was not declared:w\n(0,PostProc):Eq#: 1"},
        {"parent in a main model", withX(R"(<PostProc><Eq fx="base.x = 1"/></PostProc>)"),
         "(0,PostProc):Variable was not declared:base.x\n(0,PostProc):Eq#: 0"},
        {"bad right side", withX(R"(<PreProc><Eq fx="x = 2 + w"/></PreProc>)"),
         "(0,PreProc):Unknown variable or parameter: w\n(0,PreProc):Error in assignment part: 2 + w\n"
         "(0,PreProc):Eq#: 0"},
        {"empty", withX(R"(<PostProc><Eq/></PostProc>)"),
         "(0,PostProc):Empty Equation (missing fx and cond)! Assignment equation requires either fx or cond "
         "attribute!\n(0,PostProc):Eq#: 0"},
        {"statistics in a model without them", withX(R"(<PostProc><Eq fx="s &lt;&lt; x"/></PostProc>)"),
         "(0,PostProc):Cannot find stats object with name=s\n"
         "(0,PostProc):Canot parse stats assignment to stats object name=s\n(0,PostProc):Eq#: 0"},
        {"conditional without Then", withX(R"(<PostProc><Eq fx="x = 1"/><Eq cond="x > 1"/></PostProc>)"),
         "(0,PostProc):Missing Then statement in conditional equation!\n(0,PostProc):Eq#: 1"},
    };
    expectErrors(cases);
}

TEST(XmlNRModelErrors, Limits)
{
    // Puts the entries in one Group, so their item entries read Group#: 0 with the Eq# inside that
    // group.
    auto group = [](const std::string& entries) { return withX("<Limits><Group>" + entries + "</Group></Limits>"); };
    // Only the ungrouped case has no item entry: it fails before any Group or Eq is counted.
    const Case cases[] = {
        {"ungrouped", withX(R"(<Limits><Eq fx="x = 1"/></Limits>)"),
         "(0,Limits):Limits have to be grouped! Missing Group node in Limits section!"},
        {"unknown signal", group(R"(<Eq cond="x > 2"><Then signal="High" fx="x = 2"/></Eq>)"),
         "(0,Limits):Wrong signal for Then equations for condition: x > 2. Signal=High\n"
         "(0,Limits):Group#: 0; Eq#: 0"},
        {"unknown target", group(R"(<Eq fx="x = 1"/><Eq fx="w = 1"/>)"),
         "(0,Limits):Assignment parameter name wasn't declared:w, fx=w = 1\n(0,Limits):Group#: 0; Eq#: 1"},
        {"empty entry", group("<Eq/>"),
         "(0,Limits):Empty Equation (fx) in assignment part\n(0,Limits):Group#: 0; Eq#: 0"},
        {"no Then", group(R"(<Eq cond="x > 2"><Else fx="x = 1"/></Eq>)"),
         "(0,Limits):Missing Then in condition eq: x > 2\n(0,Limits):Group#: 0; Eq#: 0"},
        {"empty Else", group(R"(<Eq cond="x > 2"><Then fx="x = 2"/><Else/></Eq>)"),
         "(0,Limits):Missing Else equations for condition: x > 2\n(0,Limits):Group#: 0; Eq#: 0"},
        {"fx and Eq in Then", group(R"(<Eq cond="x > 2"><Then fx="x = 2"><Eq fx="x = 3"/></Then></Eq>)"),
         "(0,Limits):If-then equation for condition: x > 2 has specified fx in Then and Eq as child of Then!!\n"
         "(0,Limits):Group#: 0; Eq#: 0"},
    };
    expectErrors(cases);
}

// base. begins only a child's assignment target: an expression of the
// child reads its parent's parameters under their own names, and none of
// its variables. The text read base.a as the unknown word base.
TEST(XmlNRModelErrors, AChildReadsItsParentsParametersByTheirNames)
{
    // The parent has a = 5 and p, and x = p + 1; the child c solves u from the given equation and
    // hands it to the parent as base.p, so only the equation differs between cases.
    auto child = [](const std::string& equation) {
        return real(R"(<Vars><Var name="x"/></Vars><Params><Param name="a" val="5"/><Param name="p"/></Params>
                       <NLEqs><Eq fx="x = p + 1"/></NLEqs><Init><Model name="c" type="NR" domain="real">
                       <Vars><Var name="u" val="1"/></Vars><NLEqs><Eq fx=")" +
                    equation + R"("/></NLEqs><PostProc><Eq fx="base.p = u"/></PostProc></Model></Init>)");
    };
    // After the child's own entries at model number 1 come its Eq# and then the parent's Init
    // entries at model 0, naming child c and its position 0 among the Init models.
    const std::string childFailed = "\n(1,NLEqs):Eq#: 0\n(0,Init):Cannot initialize child solver of type='NR' for "
                                    "model name= 'c'\n(0,Init):Eq#: 0";
    const Case cases[] = {
        {"a parent's parameter as base.a", child("u^2 = base.a + 4"),
         "(1,NLEqs):Write a for base.a: a child reads its parent's parameters under their own names, and base. begins "
         "only the target of an assignment, which sets the parent's symbol (base.a = ...)\n"
         "(1,NLEqs):Syntax error in equation: u^2 = base.a + 4\n(1,NLEqs):Cannot parse equation: u^2 = base.a + 4" +
             childFailed},
        {"a parent's variable as base.x", child("u^2 = base.x + 4"),
         "(1,NLEqs):A child reads none of its parent's variables (base.x): base. begins only the target of an "
         "assignment, which sets the parent's symbol (base.x = ...); a child reads its parent's parameters under "
         "their own names\n(1,NLEqs):Syntax error in equation: u^2 = base.x + 4\n(1,NLEqs):Cannot parse equation: "
         "u^2 = base.x + 4" +
             childFailed},
    };
    expectErrors(cases);
    // u^2 = 9 from u = 1, to the child's precision of 1e-6, handed to the
    // parent as p: x = p + 1.
    onBothRoads(nr, child("u^2 = a + 4"), [](XmlSolver<double>& s) {
        ASSERT_TRUE(s.ok) << s.errors();
        // The child runs before the parent's equations are solved: x = 4 holds only if p was
        // already 3.
        EXPECT_EQ(s->solve(), sc::Solution::OK);
        EXPECT_NEAR(s.value("p"), 3, 1e-6);
        EXPECT_NEAR(s.value("x"), 4, 1e-6);
    });
}

TEST(XmlNRModelErrors, ChildModels)
{
    // Wraps the given child models in the Init of the withX parent, which reads on its own.
    auto init = [](const std::string& models) { return withX("<Init>" + models + "</Init>"); };
    // A child body that reads without fault, so what fails is the attribute or kind a case
    // changes.
    const std::string body = R"(<Vars><Var name="y"/></Vars><NLEqs><Eq fx="y = 2"/></NLEqs>)";
    // Child models are numbered below their parent, so their entries carry 1 or 2 in front of the
    // section, while the parent's Init entries stay at 0. A WLS child with a valid body still
    // fails, with only the parent's entries; type NL reads as NR for child a.
    const Case cases[] = {
        {"no name", init(R"(<Model type="NR" domain="real"/>)"),
         "(0,Init):Init (child) model without name\n(0,Init):Eq#: 0"},
        {"no type", init(R"(<Model name="c" domain="real"/>)"),
         "(0,Init):Missing type for init (child) model with name= 'c'\n(0,Init):Eq#: 0"},
        {"no domain", init(R"(<Model name="c" type="NR"/>)"),
         "(0,Init):Missing domain for init (child) model with type='NR' and name= 'c'\n(0,Init):Eq#: 0"},
        {"unknown type", init(R"(<Model name="c" type="LP" domain="real"/>)"),
         "(0,Init):Cannot create solver of type='LP' for model name= 'c': the type of a model is NR (or NL), WLS, "
         "ODE or DAE [@ML.WrongModelType]\n(0,Init):Eq#: 0"},
        {"kind without a child reader", init(R"(<Model name="c" type="WLS" domain="real">)" + body + "</Model>"),
         "(0,Init):Cannot initialize child solver of type='WLS' for model name= 'c'\n(0,Init):Eq#: 0"},
        // A child's declaration names a symbol of its own: base.y would be
        // written as the parent's y, and read by no expression.
        {"variable named base.",
         init(R"(<Model name="c" type="NR" domain="real">)"
              R"(<Vars><Var name="base.y"/></Vars><NLEqs><Eq fx="1 = 1"/></NLEqs></Model>)"),
         "(1,Vars):Variable name base.y begins with base., which names a symbol of the parent model: a declaration "
         "names a symbol of its own model\n(1,Vars):Var#: 0\n(0,Init):Cannot initialize child solver of type='NR' "
         "for model name= 'c'\n(0,Init):Eq#: 0"},
        {"parameter named base.",
         init(R"(<Model name="c" type="NR" domain="real">)" + body +
              R"(<Params><Param name="base.x"/></Params></Model>)"),
         "(1,Params):Parameter name base.x begins with base., which names a symbol of the parent model: a "
         "declaration names a symbol of its own model\n(1,Params):Par#: 0\n(0,Init):Cannot initialize child solver "
         "of type='NR' for model name= 'c'\n(0,Init):Eq#: 0"},
        // the parent's a is the child's first parameter
        {"variable named as a shared parameter",
         real(R"(<Vars><Var name="x"/></Vars><Params><Param name="a" val="1"/></Params><NLEqs><Eq fx="x = a"/></NLEqs>
                 <Init><Model name="c" type="NR" domain="real"><Vars><Var name="a"/></Vars>
                 <NLEqs><Eq fx="a = 2"/></NLEqs></Model></Init>)"),
         "(1,Vars):Variable a has the name of a parameter that the parent model shares with this model, which it "
         "would hide\n(1,Vars):Var#: 0\n(0,Init):Cannot initialize child solver of type='NR' for model name= "
         "'c'\n(0,Init):Eq#: 0"},
        // The children are models 1 and 2; the second fails its own read,
        // whose entries come first.
        {"second child fails", init(R"(<Model name="a" type="NL" domain="real">)" + body + R"(</Model>
                 <Model name="b" type="NR" domain="real">
                   <Vars><Var name="y"/><Var name="z"/></Vars><NLEqs><Eq fx="y = 2"/></NLEqs>
                 </Model>)"),
         "(2,Other):Detected 2 variables and 1 equations!\n(2,Other):No equation determines z: write an equation "
         "for each such variable, or declare as a Param one whose value is given [@CS.VarsWithoutEquation]\n"
         "(0,Init):Cannot initialize child solver of type='NR' for model name= 'b'\n(0,Init):Eq#: 1"},
    };
    expectErrors(cases);
}

// levels conditions, each in the Then branch of the one before, around x = 1.
std::string nestedConditions(int levels)
{
    // The innermost equation; at 0 levels it is returned alone.
    std::string text = R"(<Eq fx="x = 1"/>)";
    // Built from the inside out: each pass wraps what has been built so far in the Then branch of
    // a new condition. With x from 3, every x > -5 holds, so the Then chain is taken at each level
    // down to x = 1.
    for (int i = 0; i < levels; ++i)
        text = R"(<Eq cond="x > -5"><Then>)" + text + R"(</Then><Else fx="x = 2"/></Eq>)";
    return text;
}

// levels Init sections, each holding one model with the next.
std::string nestedChildren(int levels)
{
    // Starts empty, so the innermost model has no Init; each pass wraps the text in a new Init
    // holding one child named c, which solves its own y = 1.
    std::string text;
    for (int i = 0; i < levels; ++i)
        text = R"(<Init><Model name="c" type="NR" domain="real"><Vars><Var name="y"/></Vars>)"
               R"(<NLEqs><Eq fx="y = 1"/></NLEqs>)" +
               text + "</Model></Init>";
    return text;
}

TEST(XmlNRModelErrors, NestingIsBounded)
{
    // Conditions nest as deep as in model text, Init models 32 levels; one
    // level more is refused before the reader goes deeper.
    auto equation = [](int levels) {
        // x starts at 3 so every condition is true when the solve begins.
        return real(R"(<Vars><Var name="x" val="3"/></Vars><NLEqs>)" + nestedConditions(levels) + "</NLEqs>");
    };
    auto assignment = [](int levels) { return withX("<PostProc>" + nestedConditions(levels) + "</PostProc>"); };
    // The deepest nesting accepted: 1000 levels of conditions in an equation or in an assignment
    // group, and 32 of Init models; only the text road is taken here.
    for (const std::string& doc : {equation(1000), assignment(1000), withX(nestedChildren(32))})
    {
        XmlSolver<double> s(nr, doc, Road::Text);
        ASSERT_TRUE(s.ok) << s.errors();
        EXPECT_EQ(s->solve(), sc::Solution::OK);
        EXPECT_NEAR(s.value("x"), 1, 1e-9);
    }
    // The same refusal text for both kinds of condition; the assignment group gives no wrapper
    // entry, as in ProcessingGroups.
    const std::string tooDeep = "Conditions nested deeper than 1000 levels: x > -5";
    EXPECT_EQ(loadErrors(nr, equation(1001)),
              "(0,NLEqs):" + tooDeep + "\n(0,NLEqs):Cannot parse if-then-else equation with condition: x > -5\n" +
                  "(0,NLEqs):Eq#: 0" + readFailed);
    EXPECT_EQ(loadErrors(nr, assignment(1001)), "(0,PostProc):" + tooDeep + "\n(0,PostProc):Eq#: 0" + readFailed);
    // The deepest child refuses an Init of its own; every level above names
    // the child that failed.
    const std::string errors = loadErrors(nr, withX(nestedChildren(33)));
    // rfind at position 0 only matches at the start, so this checks that the text begins with the
    // deepest child's refusal, model 32, and its parent's entries at 31; the entries of shallower
    // levels follow and are not compared.
    EXPECT_EQ(
        errors.rfind("(32,Init):Init (child) models nested deeper than 32 levels!\n"
                     "(31,Init):Cannot initialize child solver of type='NR' for model name= 'c'\n(31,Init):Eq#: 0\n",
                     0),
        0u)
        << errors;
}

TEST(XmlNRModelErrors, ComplexDomain)
{
    const std::string body = R"(<Vars><Var name="z"/></Vars><NLEqs><Eq fx="z = 1"/></NLEqs>)";
    // A document with no domain is taken as real, and the message names the real factory.
    EXPECT_EQ(loadErrors(cnr, xmlModel(R"(type="NR")", body)),
              "(0,Other):Numeric domain is not specified! The document is a real NR model: read it with a solver made "
              "by sc::createDblNRSolver [MS.OtherModelKind]" +
                  readFailed);
    EXPECT_EQ(loadErrors(cnr, xmlModel(R"(type="NR" domain="real")", body)),
              "(0,Other):Numeric type is not 'cmplx'. The document is a real NR model: read it with a solver made by "
              "sc::createDblNRSolver [MS.OtherModelKind]" +
                  readFailed);
    // The complex functions are words of complex expressions alone.
    const std::string namedReal = R"(<Vars><Var name="real" val="1"/></Vars><NLEqs><Eq fx="real = 2"/></NLEqs>)";
    // real is a word of complex expressions only: refused as a name by the complex solver, while
    // the real solver below accepts it and solves real = 2.
    EXPECT_EQ(loadErrors(cnr, xmlModel(R"(type="NR" domain="cmplx")", namedReal)),
              reserved + "real\n(0,Vars):Var#: 0" + readFailed);
    onBothRoads(nr, real(namedReal), [](XmlSolver<double>& solver) {
        ASSERT_TRUE(solver.ok) << solver.errors();
        EXPECT_EQ(solver->solve(), sc::Solution::OK);
        EXPECT_DOUBLE_EQ(solver.value("real"), 2.0);
    });
    // Conjugate variables double the unknowns: z and its conjugate.
    EXPECT_EQ(loadErrors(cnr, xmlModel(R"(type="NR" domain="cmplx")",
                                       R"(<Vars conj="True"><Var name="z"/></Vars><NLEqs><Eq fx="z = 1"/></NLEqs>)")),
              "(0,Other):Detected 2 variables and 1 equations!\n(0,Other):With conjugate variables each variable z "
              "is two unknowns, z and #z, and no equation determines #z: write the conjugates of the equations that "
              "fix z, or Vars conj=\"false\" when no equation uses conj [@CS.ConjugatesWithoutEquation]" +
                  readFailed);
}

TEST(XmlNRModelErrors, DocumentThatDoesNotParse)
{
    // Each road words the failure its own way; the parser's reason follows,
    // at the document's line when it has one.
    const std::string noDeclaration = R"(<Model type="NR" domain="real"><Vars><Var name="x"/></Vars></Model>)";
    // The Var element is not closed, so the parser meets </Vars> while Var is still open. The line
    // it reports counts the lines real() puts before the sections, so it is 5, not the third line
    // of this string.
    const std::string unclosed = real("<Vars>\n<Var name=\"x\">\n</Vars>");
    for (Road road : {Road::File, Road::Text})
    {
        // Only the first entry depends on the road; the parser's reason and the closing entry are
        // the same on both.
        const std::string failed =
            road == Road::File ? "(0,Other):Cannot parse the file\n" : "(0,Other):Cannot parse xml input data\n";
        EXPECT_EQ(XmlSolver<double>(nr, noDeclaration, road).errors(),
                  failed + "(0,Other):Wrong XML header" + readFailed);
        EXPECT_EQ(XmlSolver<double>(nr, unclosed, road).errors(),
                  failed + "(0,Other):Line no=5: Unexpected closing element name: 'Vars'. Expected: 'Var'" +
                      readFailed);
    }

    // Calls init with a file path directly, without XmlSolver; the file cannot be opened, so init
    // returns false and the error text holds the open failure between the road's first entry and
    // readFailed.
    sc::ISolver<double>* pSolver = nr(nullptr, 100);
    EXPECT_FALSE(pSolver->init(td::String("/no/such/model.xml"), sc::SourceType::File));
    const td::String text = pSolver->getLastErrorStr();
    EXPECT_STREQ(
        text.c_str(),
        ("(0,Other):Cannot parse the file\n(0,Other):Cannot open xml file: /no/such/model.xml" + readFailed).c_str());
    // The factory's solver is freed through release, as each direct use in these tests does.
    pSolver->release();
}
} // namespace
} // namespace test
