// The expressions of XML attributes are read as model text reads its lines:
// a line break, a carriage return or a tab inside an attribute is a blank,
// never the expression's end, and what model text refuses (an '=' in a
// condition, a second '=' in an equation, a start value or an assignment, a
// NUL byte) is refused with the key that model text logs. Each document
// below once loaded and solved to a number its text does not say. Real and
// complex solvers share the reader: every row runs in both.
#include <XmlModelSupport.h>

#include <cmath>

namespace test
{
namespace
{
using Z = std::complex<double>;

// x from 1 and the equations given; p from 0.
std::string nr(const std::string& equations, const std::string& groups = "")
{
    return R"(<Vars><Var name="x" val="1"/></Vars><Params><Param name="p"/></Params><NLEqs>)" + equations + "</NLEqs>" +
           groups;
}

struct Solved
{
    const char* what;
    const char* type;
    std::string sections;
    const char* name;
    double value; // worked out by hand
};

// Steps of 0.1 from x = 1 (ODE) and y = 0 (DAE, Euler).
const std::string state = R"(<Vars><Var name="x" val="1"/></Vars><Params dT="0.1"/>)";
const std::string plant = R"(<Vars><Var name="y"/><Var name="u"/></Vars><Params dT="0.1"/>)";

const Solved s_solved[] = {
    {"line break before the sign", "NR", nr("<Eq fx=\"x\n= 2\"/>"), "x", 2},
    {"line break after a product", "NR", nr("<Eq fx=\"2*x\n= 2\"/>"), "x", 1},
    {"line break after a sum", "NR", nr("<Eq fx=\"x + 0\n= 2\"/>"), "x", 2},
    {"line break in the right side", "NR", nr("<Eq fx=\"x = 2\n+5\"/>"), "x", 7},
    {"carriage return and line feed", "NR", nr("<Eq fx=\"x = 2\r\n+ 5\"/>"), "x", 7},
    {"tabs", "NR", nr("<Eq fx=\"x\t=\t2\t+\t5\"/>"), "x", 7},
    {"line feed as a character reference", "NR", nr("<Eq fx=\"x = 2&#10;+ 5\"/>"), "x", 7},
    {"carriage return as a character reference", "NR", nr("<Eq fx=\"x = 2&#13;+ 5\"/>"), "x", 7},
    {"an assignment over two lines", "NR", nr("<Eq fx=\"x = p\"/>", "<PreProc><Eq fx=\"p = 2\n+ 3\"/></PreProc>"), "x",
     5},
    // x = 1 is not below 0: the Else branch holds, at every iteration.
    {"a condition over two lines", "NR", nr("<Eq cond=\"x\n&lt; 0\"><Then fx=\"x = 5\"/><Else fx=\"x = 7\"/></Eq>"),
     "x", 7},
    // Heun: x' = 10 - x gives slopes 9 and 8.1: x = 1 + 0.05 (9 + 8.1).
    {"a differential equation over two lines", "ODE", state + "<ODEqs><Eq fx=\"x' = -x\n + 10\"/></ODEqs>", "x", 1.855},
    // 2/(s + 1): y' = 2u - y; one implicit Euler step from 0 gives 0.2/1.1
    // (cut at the break, y = 2u = 2).
    {"a transfer function over two lines", "DAE",
     plant + "<TFs><Eq fx=\"y / u = 2\n/(s + 1)\"/></TFs><NLEqs><Eq fx=\"u = 1\"/></NLEqs>", "y", 0.2 / 1.1},
    // A comment ends the expression, as it ends a line of model text; an
    // equation's closed the bracket of its residual x - (2 // two).
    {"a comment after an equation", "NR", nr("<Eq fx=\"x = 2 // two\"/>"), "x", 2},
    {"a comment after a measurement", "WLS",
     R"(<Vars><Var name="m"/></Vars><MeasEqs><Eq fx="m = 3 // three"/></MeasEqs>)", "m", 3},
    {"comments in a conditional equation", "NR",
     nr("<Eq cond=\"x &lt; 0 // below\"><Then fx=\"x = 5 // five\"/><Else fx=\"x = 7 // seven\"/></Eq>"), "x", 7},
    {"a comment after an assignment", "NR", nr("<Eq fx=\"x = p\"/>", "<PreProc><Eq fx=\"p = 3 // three\"/></PreProc>"),
     "x", 3},
    {"a comment after a start value", "NR",
     R"(<Vars><Var name="x" val="1"/></Vars><Params><Param name="p" val="2 + 1 // three"/></Params>)"
     R"(<NLEqs><Eq fx="x = p"/></NLEqs>)",
     "x", 3},
    {"a comment after a differential equation", "ODE", state + "<ODEqs><Eq fx=\"x' = -x + 10 // c\"/></ODEqs>", "x",
     1.855},
    // Beside the operators refused below: comparisons in a start value (1
    // + 1 + 0) and a statistic's feed of two expressions.
    {"comparisons in a start value", "NR",
     R"x(<Vars><Var name="x" val="1"/></Vars><Params><Param name="p" val="(1 &lt; 2) + (2 &lt;= 2) + (3 &gt; 4)"/>)x"
     R"(</Params><NLEqs><Eq fx="x = p"/></NLEqs>)",
     "x", 2},
    {"a feed of two expressions", "NR",
     nr("<Eq fx=\"x = 3\"/>", "<Stats name=\"st\"/><PostProc><Eq fx=\"st &lt;&lt; x &lt;&lt; 2*x\"/>"
                              "<Eq fx=\"p = avg(st)\"/></PostProc>"),
     "p", 4.5},
    {"comments after a transfer function and its input", "DAE",
     plant + "<TFs><Eq fx=\"y / u = 2/(s + 1) // lag\"/></TFs><NLEqs><Eq fx=\"u = 1 // step\"/></NLEqs>", "y",
     0.2 / 1.1},
};

template <typename T>
void expectSolved()
{
    for (const Solved& c : s_solved)
    {
        SCOPED_TRACE(c.what);
        onBothRoads(factoryOf<T>(c.type), kindModel<T>(c.type, c.sections), [&c](XmlSolver<T>& s) {
            ASSERT_TRUE(s.ok) << s.errors();
            if (s->getITime())
            {
                ASSERT_TRUE(s->reset(0));
                EXPECT_EQ(s->step(1), sc::Solution::OK) << s.errors();
            }
            else
                EXPECT_EQ(s->solve(), sc::Solution::OK) << s.errors();
            EXPECT_NEAR(std::real(s.value(c.name)), c.value, 1e-9);
        });
    }
}

TEST(XmlAttributeTexts, ALineBreakOrATabIsABlank)
{
    expectSolved<double>();
    expectSolved<Z>();
}

// A measurement model of m with the sections given before and after its
// declarations.
std::string wls(const std::string& before, const std::string& after = "",
                const std::string& params = "<Params><Param name=\"p\"/></Params>")
{
    return before + "<Vars><Var name=\"m\"/></Vars>" + params + "<MeasEqs><Eq fx=\"m = 1\"/></MeasEqs>" + after;
}

const std::string gen = "<RndGens><RndGen name=\"g\" type=\"Uniform\" min=\"1\" max=\"1\"/></RndGens>";
const std::string operand = "The operator = stands where an operand is expected [@ET.OperAfterOper]";

const RefusedModel s_refused[] = {
    // An '=' in a condition: x - 1 would hold whenever x is not 1.
    {"'=' in the condition of an equation", "NR",
     nr("<Eq cond=\"x = 1\"><Then fx=\"x = 5\"/><Else fx=\"x = 7\"/></Eq>"),
     "(0,NLEqs):'=' in a condition [@ML.=InCond], column 3: x = 1\n"
     "(0,NLEqs):Cannot parse if-then-else equation with condition: x = 1\n(0,NLEqs):Eq#: 0"},
    {"'=' in the condition of a limit", "NR",
     nr("<Eq fx=\"x = 1\"/>", "<Limits><Group><Eq cond=\"x = 5\"><Then fx=\"p = 1\"/></Eq></Group></Limits>"),
     "(0,Limits):'=' in a condition [@ML.=InCond], column 3: x = 5\n(0,Limits):Group#: 0; Eq#: 0"},
    {"'=' in the condition of an assignment", "NR",
     nr("<Eq fx=\"x = 1\"/>", "<PreProc><Eq cond=\"p = 0\"><Then fx=\"p = 1\"/></Eq></PreProc>"),
     "(0,PreProc):'=' in a condition [@ML.=InCond], column 3: p = 0\n(0,PreProc):Eq#: 0"},
    {"'+=' in a condition", "NR", nr("<Eq cond=\"x += 1\"><Then fx=\"x = 5\"/><Else fx=\"x = 7\"/></Eq>"),
     "(0,NLEqs):'=' in a condition [@ML.=InCond], column 3: x += 1\n"
     "(0,NLEqs):Cannot parse if-then-else equation with condition: x += 1\n(0,NLEqs):Eq#: 0"},
    {"'=>' in a condition", "NR", nr("<Eq cond=\"x => 1\"><Then fx=\"x = 5\"/><Else fx=\"x = 7\"/></Eq>"),
     "(0,NLEqs):'=>' or '=<' in a condition, where '>=' or '<=' compares [@ML.=>InCond], column 3: x => 1\n"
     "(0,NLEqs):Cannot parse if-then-else equation with condition: x => 1\n(0,NLEqs):Eq#: 0"},
    // A second '=' read as an operator: x = 2 = 3 gave x = 3.
    {"second '=' in an equation", "NR", nr("<Eq fx=\"x = 2 = 3\"/>"),
     "(0,NLEqs):A second '=' in one equation [@SC.Double=], column 7: x = 2 = 3\n"
     "(0,NLEqs):Cannot parse equation: x = 2 = 3\n(0,NLEqs):Eq#: 0"},
    {"second '=' in brackets", "NR", nr("<Eq fx=\"x = (2 = 3)\"/>"),
     "(0,NLEqs):A second '=' in one equation [@SC.Double=], column 8: x = (2 = 3)\n"
     "(0,NLEqs):Cannot parse equation: x = (2 = 3)\n(0,NLEqs):Eq#: 0"},
    {"'+=' after an equation's '='", "NR", nr("<Eq fx=\"x = 2 += 3\"/>"),
     "(0,NLEqs):A second '=' in one equation [@SC.Double=], column 7: x = 2 += 3\n"
     "(0,NLEqs):Cannot parse equation: x = 2 += 3\n(0,NLEqs):Eq#: 0"},
    {"'+=' as an equation's sign", "NR", nr("<Eq fx=\"x += 2\"/>"),
     "(0,NLEqs):An assignment operator in an equation, which is written with '=' [@SC.AssignSignInEquation], "
     "column 3: x += 2\n"
     "(0,NLEqs):Cannot parse equation: x += 2\n(0,NLEqs):Eq#: 0"},
    {"second '=' in an assignment", "NR", nr("<Eq fx=\"x = 1\"/>", "<PreProc><Eq fx=\"p = 2 = 3\"/></PreProc>"),
     "(0,PreProc):A second assignment operator in one assignment [@SC.TwoAssignmentOperators], column 7: p = 2 = 3\n"
     "(0,PreProc):Eq#: 0"},
    {"'=' after a statistic's feed", "WLS",
     wls("<Stats name=\"st\"/>", "<PostProc><Eq fx=\"st &lt;&lt; m = 1\"/></PostProc>"),
     "(0,PostProc):A second assignment operator in one assignment [@SC.TwoAssignmentOperators], column 9: "
     "st << m = 1\n(0,PostProc):Eq#: 0"},
    {"'=' in a start value", "NR",
     "<Vars><Var name=\"x\"/></Vars><Params><Param name=\"p\" val=\"5 = 3\"/></Params><NLEqs><Eq fx=\"x = "
     "p\"/></NLEqs>",
     "(0,Params):'=' in a start value [@SC.=InStartValue], column 3: 5 = 3\n(0,Params):Par#: 0"},
    {"'+=' in a start value", "NR", "<Vars><Var name=\"x\" val=\"1 += 2\"/></Vars><NLEqs><Eq fx=\"x = 1\"/></NLEqs>",
     "(0,Vars):'=' in a start value [@SC.=InStartValue], column 3: 1 += 2\n(0,Vars):Var#: 0"},
    // << and -> stand between expressions, >> nowhere and <- only as a
    // comparison with a negative operand (x<-2); inside one each would read
    // as '=' (model text gave x = -1 for 1 -> 2).
    {"'->' in a start value", "NR", "<Vars><Var name=\"x\" val=\"1 -&gt; 2\"/></Vars><NLEqs><Eq fx=\"x = 1\"/></NLEqs>",
     "(0,Vars):'->' in an expression, where it has no meaning [@ML.OperatorOutOfPlace], column 3: 1 -> 2\n"
     "(0,Vars):Var#: 0"},
    {"'<<' as an equation's sign", "NR", nr("<Eq fx=\"x &lt;&lt; 2\"/>"),
     "(0,NLEqs):'<<' in an expression, where it has no meaning [@ML.OperatorOutOfPlace], column 3: x << 2\n"
     "(0,NLEqs):Cannot parse equation: x << 2\n(0,NLEqs):Eq#: 0"},
    {"'>>' in an assignment's value", "NR",
     nr("<Eq fx=\"x = 1\"/>", "<PreProc><Eq fx=\"p = x &gt;&gt; 2\"/></PreProc>"),
     "(0,PreProc):'>>' in an expression, where it has no meaning [@ML.OperatorOutOfPlace], column 7: p = x >> 2\n"
     "(0,PreProc):Eq#: 0"},
    {"'<-' in a condition", "NR", nr("<Eq cond=\"x &lt;- 2\"><Then fx=\"x = 5\"/><Else fx=\"x = 7\"/></Eq>"),
     "(0,NLEqs):'<-' where no comparison can stand (x less than minus one is x < -1) [@ML.OperatorOutOfPlace], "
     "column 3: x <- 2\n"
     "(0,NLEqs):Cannot parse if-then-else equation with condition: x <- 2\n(0,NLEqs):Eq#: 0"},
    {"'->' after a statistic's feed", "WLS",
     wls("<Stats name=\"st\"/>", "<PostProc><Eq fx=\"st &lt;&lt; m -&gt; 1\"/></PostProc>"),
     "(0,PostProc):'->' in an expression, where it has no meaning [@ML.OperatorOutOfPlace], column 9: st << m -> 1\n"
     "(0,PostProc):Eq#: 0"},
    {"'->' in a differential equation", "ODE", state + "<ODEqs><Eq fx=\"x' = -x -&gt; 1\"/></ODEqs>",
     "(0,ODEqs):'->' in an expression, where it has no meaning [@ML.OperatorOutOfPlace], column 9: x' = -x -> 1\n"
     "(0,ODEqs):Eq#: 0"},
    // An '=' before any operand: = 2 read as the residual -2 ended with
    // status 7, = x - 2 solved as x = 2.
    {"'=' before an equation's left side", "NR", nr("<Eq fx=\"= 2\"/>"),
     "(0,NLEqs):" + operand + ", column 1: = 2\n(0,NLEqs):Cannot parse equation: = 2\n(0,NLEqs):Eq#: 0"},
    {"'=' before a constraint's left side", "WLS", wls("", "<ECs><Eq fx=\"= m - 1\"/></ECs>"),
     "(0,ECs):" + operand + ", column 1: = m - 1\n(0,ECs):Cannot parse equation: = m - 1\n(0,ECs):Eq#: 0"},
    {"'=' before a differential equation's left side", "ODE", state + "<ODEqs><Eq fx=\"= -x\"/></ODEqs>",
     "(0,ODEqs):" + operand + ", column 1: = -x\n(0,ODEqs):Eq#: 0"},
    {"'=' before a start value", "NR",
     R"(<Vars><Var name="x"/></Vars><Params><Param name="p" val=" = 2"/></Params><NLEqs><Eq fx="x = p"/></NLEqs>)",
     "(0,Params):" + operand + ", column 2:  = 2\n(0,Params):Par#: 0"},
    // A line comment of model text runs to the line's end; in an attribute
    // it would take the next lines with it.
    {"comment before a line break", "NR", nr("<Eq fx=\"x = 2 // two\n+ 5\"/>"),
     "(0,NLEqs):A comment ('//') before a line break, where model text would end the expression, column 7: "
     "x = 2 // two + 5\n(0,NLEqs):Cannot parse equation: x = 2 // two + 5\n(0,NLEqs):Eq#: 0"},
    // Read whole, the transfer function is no ratio of polynomials, as in model text.
    {"transfer function over two lines", "DAE",
     plant + "<TFs><Eq fx=\"y / u = 1/(s + 1)\n + 1\"/></TFs><NLEqs><Eq fx=\"u = 1\"/></NLEqs>",
     "(0,TFs):Badly formatted transfer function: y / u = 1/(s + 1)  + 1\n(0,TFs):Eq#: 0"},
    // An expression reads the symbol, never the generator of its name.
    {"generator named like a variable", "WLS",
     "<RndGens><RndGen name=\"m\" type=\"Uniform\" min=\"1\" max=\"1\"/></RndGens>" + wls(""),
     "(0,RndGens):The random generator m has the name of a variable [@ML.DistDDInVars]\n(0,RndGens):RndGen#: 0"},
    {"generator named like a parameter", "WLS",
     "<RndGens><RndGen name=\"p\" type=\"Uniform\" min=\"1\" max=\"1\"/></RndGens>" + wls(""),
     "(0,RndGens):The random generator p has the name of a parameter [@ML.DistDDInPars]\n(0,RndGens):RndGen#: 0"},
    {"generator named like a statistic", "WLS", wls("<Stats name=\"g\"/>" + gen),
     "(0,RndGens):The random generator g has the name of a statistic [@ML.DistDDInDists]\n(0,RndGens):RndGen#: 0"},
    {"generator's argument over two lines", "WLS",
     wls("<RndGens><RndGen name=\"g\" type=\"Gauss\" mean=\"1\n+5\" dev=\"1\"/></RndGens>"),
     "(0,RndGens):Wrong mean value in Gauss RndGen entry with name=g!\n(0,RndGens):RndGen#: 0"},
    {"step over two lines", "ODE",
     "<Vars><Var name=\"x\" val=\"1\"/></Vars><Params dT=\"0.1\n0.2\"/><ODEqs><Eq fx=\"x' = -x\"/></ODEqs>",
     "(0,Params):The dT of Params is not a number: 0.1 0.2"},
};

TEST(XmlAttributeTexts, WhatModelTextRefusesIsRefusedWithItsKey)
{
    expectRefused<double>(s_refused);
    expectRefused<Z>(s_refused);
}

// The precision is a number too: 1e-6 and a line more was read as 1e-6.
TEST(XmlAttributeTexts, APrecisionIsANumberWhole)
{
    const std::string body = "<Vars><Var name=\"x\"/></Vars><NLEqs><Eq fx=\"x = 1\"/></NLEqs>";
    EXPECT_EQ(loadErrors(sc::createDblNRSolver, xmlModel("type=\"NR\" eps=\"1e-6\n5\"", body)),
              "(0,Other):The eps of the model is not a number: 1e-6 5\n(0,ReadModel):Cannot read the data..");
    onBothRoads(sc::createDblNRSolver, xmlModel("type=\"NR\" eps=\" 1e-9\n\"", body),
                [](XmlSolver<double>& s) { EXPECT_TRUE(s.ok) << s.errors(); });
}

// A NUL byte fails the load from a file and from memory, wherever it stands:
// the text after it would go unread.
TEST(XmlAttributeTexts, ANulByteFailsTheLoad)
{
    const std::string doc = kindModel<double>("NR", nr(std::string("<Eq fx=\"x = 2\0+5\"/>", 19)));
    XmlSolver<double> fromFile(sc::createDblNRSolver, doc, Road::File);
    EXPECT_FALSE(fromFile.ok);
    EXPECT_EQ(fromFile.errors(), "(0,NLEqs):A NUL byte (character code 0) in the text [@ML.NulInText], column 6: "
                                 "x = 2 +5\n(0,NLEqs):Cannot parse equation: x = 2 +5\n(0,NLEqs):Eq#: 0\n"
                                 "(0,ReadModel):Cannot read the data..");

    // The sections stand on the document's third line.
    sc::ISolver<double>* pSolver = sc::createDblNRSolver(nullptr, 100);
    EXPECT_FALSE(pSolver->init(td::String(doc.data(), int(doc.size())), sc::SourceType::Memory));
    EXPECT_STREQ(pSolver->getLastErrorStr().c_str(),
                 "(0,Other):Cannot parse xml input data\n"
                 "(0,Other):Line no=3: A NUL byte (character code 0) in the text [@ML.NulInText]\n"
                 "(0,ReadModel):Cannot read the data..");
    pSolver->release();
}
} // namespace
} // namespace test
