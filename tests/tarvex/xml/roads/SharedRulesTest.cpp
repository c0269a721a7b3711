// What model text refuses in an expression, XML refuses with the same key at
// the same column: each row is one fault written both ways, in a model
// whose every other line both roads read. Each XML form once loaded (most
// solved to a number nobody wrote: x <- 1 read as x < -1 by XML and as
// x - 1 by model text, x + (= 2) as x - 2), or refused what model text reads.
// The nearest valid texts load alike and give the same bits.
#include <TwoRoads.h>
#include <XmlEscape.h>
#include <XmlModelSupport.h>

#include <gtest/gtest.h>

#include <algorithm>

namespace test
{
namespace
{
// One model written both ways: x from 1, p = 2, a statistic st.
struct Forms
{
    std::string text;
    std::string xml;
    unsigned offset; // of the expression on its model-text line
    const char* type = "NR";
};

std::string textModel(const char* type, const std::string& params, const std::string& groups)
{
    return std::string("Header:\nend\nModel [type = ") + type + "]\nVars [conj = false]\nx = 1\nParams\np = 2" +
           params + "\nStats\nst\n" + groups + "end\n";
}

std::string xmlOf(const char* type, const std::string& paramValue, const std::string& sections)
{
    return xmlModel(
        std::string("type=\"") + type + "\"",
        "<Stats name=\"st\"/><Vars><Var name=\"x\" val=\"1\"/></Vars><Params><Param name=\"p\" val=\"2\"/>" +
            paramValue + "</Params>" + sections);
}

// The model's one equation.
Forms equation(const std::string& e)
{
    return {textModel("NL", "", "NLEs\n" + e + "\n"),
            xmlOf("NR", "", "<NLEqs><Eq fx=\"" + xmlEscaped(e) + "\"/></NLEqs>"), 0};
}

Forms condition(const std::string& c)
{
    return {textModel("NL", "", "NLEs\nif " + c + "\nx = 1\nelse\nx = 2\nend\n"),
            xmlOf("NR", "",
                  "<NLEqs><Eq cond=\"" + xmlEscaped(c) + "\"><Then fx=\"x = 1\"/><Else fx=\"x = 2\"/></Eq></NLEqs>"),
            3};
}

Forms assignment(const std::string& a)
{
    return {textModel("NL", "", "NLEs\nx = 3\nPostProc\n" + a + "\n"),
            xmlOf("NR", "", "<NLEqs><Eq fx=\"x = 3\"/></NLEqs><PostProc><Eq fx=\"" + xmlEscaped(a) + "\"/></PostProc>"),
            0};
}

Forms startValue(const std::string& v)
{
    return {textModel("NL", "\nq = " + v, "NLEs\nx = q\n"),
            xmlOf("NR", "<Param name=\"q\" val=\"" + xmlEscaped(v) + "\"/>", "<NLEqs><Eq fx=\"x = q\"/></NLEqs>"), 4};
}

// A measurement of x taken twice, the second as the one given, with an if.
Forms measurement(const char* group, const char* section)
{
    return {textModel("WLS", "",
                      std::string("WLSEs\nx = 1\n") + (group == std::string("ECs") ? "ECs\n" : "") +
                          "if p > 1\nx = 2\nelse\nx = 3\nend\n"),
            xmlOf("WLS", "",
                  std::string("<MeasEqs><Eq fx=\"x = 1\"/>") +
                      (section == std::string("ECs") ? "</MeasEqs><ECs>" : "") +
                      "<Eq cond=\"p &gt; 1\"><Then fx=\"x = 2\"/><Else fx=\"x = 3\"/></Eq></" + section + ">"),
            0, "WLS"};
}

// A transfer function from u = 1 to y, stepped by implicit Euler.
Forms transferFunction(const std::string& tf)
{
    return {"Header:\nend\nModel [type = DAE, method = Euler]\nVars [conj = false]\ny\nu\nTFs\n" + tf +
                "\nNLEs\nu = 1\nend\n",
            xmlModel("type=\"DAE\" method=\"Euler\"",
                     "<Vars><Var name=\"y\"/><Var name=\"u\"/></Vars><Params dT=\"0.1\"/><TFs><Eq fx=\"" +
                         xmlEscaped(tf) + "\"/></TFs><NLEqs><Eq fx=\"u = 1\"/></NLEqs>"),
            0, "DAE"};
}

// The same model in the domain of T.
template <typename T>
Forms inDomainOf(const Forms& forms)
{
    if constexpr (std::is_same_v<T, double>)
        return forms;
    Forms out = forms;
    out.text.insert(out.text.find(']', out.text.find("Model [")), ", domain = cmplx");
    out.xml.insert(out.xml.find("<Model ") + 7, "domain=\"cmplx\" ");
    return out;
}

struct Fault
{
    const char* what;
    Forms forms;
    const char* key;
    unsigned column; // in the expression, from 1; 0 where the key names the line
};

const Fault s_faults[] = {
    // An operator that stands between expressions, or nowhere: x <- 1 was
    // x - 1 in model text, x < -1 in XML.
    {"'<-' in a condition", condition("p <- 1"), "@ML.OperatorOutOfPlace", 3},
    {"'->' in an equation", equation("x = p->1"), "@ML.OperatorOutOfPlace", 6},
    {"'<<' in an equation", equation("x = p << 1"), "@ML.OperatorOutOfPlace", 7},
    {"'<-' in a start value", startValue("p <- 1"), "@ML.OperatorOutOfPlace", 3},
    // An '=' that opens a bracket or an argument: XML read x + (= 2) as x - 2.
    {"'=' after '('", equation("x + (= 2)"), "@ET.OperAfterOper", 6},
    {"'=' after ','", equation("max(1, = x)"), "@ET.OperAfterOper", 8},
    // A statistic's feed reads no two tokens of one kind in a row.
    {"nested calls in a feed", assignment("st << sin(cos(x))"), "@CS.StatsStrWrongExpr", 17},
    {"'<<' twice in a feed", assignment("st << << x"), "@CS.StatsStrWrongExpr", 7},
    // A measurement or a constraint takes one form.
    {"an if among measurements", measurement("WLSEs", "MeasEqs"), "@SC.IfInUnsupportedGroup", 0},
    {"an if among constraints", measurement("ECs", "ECs"), "@SC.IfInUnsupportedGroup", 0},
    // A number begins with a digit: XML read a val of .5 as 0.5.
    {"a leading point in an equation", equation("x = -.5"), "@ML.LeadingPoint", 6},
    {"a leading point in a start value", startValue(".5"), "@ML.LeadingPoint", 1},
    // A fraction of one token: XML read y / u = s as y = u'.
    {"a transfer function of one token", transferFunction("y / u = s"), "@SC.TFsWrongFormat", 0},
};

template <typename T>
RoadSettings settingsOf(const Forms& forms)
{
    return {forms.type, !std::is_same_v<T, double>, 0, 0.1, false};
}

template <typename T>
void expectRefusedAlike(const Fault& f)
{
    const RoadSettings settings = settingsOf<T>(f.forms);
    const Forms forms = inDomainOf<T>(f.forms);
    const RoadOutcome<T> fromText = byModelText<T>(forms.text, settings);
    const RoadOutcome<T> fromXml = byXml<T>(forms.xml, settings);
    ASSERT_FALSE(fromText.loaded);
    ASSERT_FALSE(fromXml.loaded);
    EXPECT_EQ(fromText.errors.rfind(f.key, 0), 0u) << fromText.errors;
    const std::string textColumn = ":" + std::to_string(f.column + forms.offset) + "\n";
    EXPECT_TRUE(!f.column || fromText.errors.find(textColumn) != std::string::npos) << fromText.errors;
    const std::string keyed = std::string("[") + f.key + "]" + (f.column ? ", column " + std::to_string(f.column) : "");
    EXPECT_NE(fromXml.errors.find(keyed), std::string::npos) << fromXml.errors;
}

TEST(SharedRules, WhatModelTextRefusesInAnExpressionXmlRefusesWithItsKey)
{
    for (const Fault& f : s_faults)
    {
        SCOPED_TRACE(f.what);
        expectRefusedAlike<double>(f);
        expectRefusedAlike<std::complex<double>>(f);
    }
}

struct Valid
{
    const char* what;
    Forms forms;
};

const Valid s_valid[] = {
    {"a comparison with a negative number", condition("p < -1")},
    {"a difference in an equation", equation("x = p - 1")},
    {"'=' inside brackets", equation("(x = 3)")},
    {"one call in a feed", assignment("st << sin(x) << (x)")},
    {"model text's spellings of and, or, xor", condition("p > 1 && p < 3 || p ## 1")},
    {"a backslash divides", equation("x = p \\ 4")},
    {"a number that ends with its point", startValue("2.")},
    {"a transfer function of one token over 1", transferFunction("y / u = s/1")},
};

template <typename T>
void expectReadAlike(const Forms& written)
{
    const RoadSettings settings = settingsOf<T>(written);
    const Forms forms = inDomainOf<T>(written);
    const RoadOutcome<T> fromText = byModelText<T>(forms.text, settings);
    ASSERT_TRUE(fromText.loaded) << fromText.errors;
    EXPECT_EQ(fromText.status, sc::Solution::OK);
    EXPECT_EQ(roadDifference(fromText, byXml<T>(forms.xml, settings), false), "");
}

TEST(SharedRules, TheNearestValidTextsReadAlike)
{
    for (const Valid& v : s_valid)
    {
        SCOPED_TRACE(v.what);
        expectReadAlike<double>(v.forms);
        expectReadAlike<std::complex<double>>(v.forms);
    }
}

// x<-1 is x < -1 wherever a comparison can stand, on both roads: the
// model reads n = -3 and p = 2, and each row's comparison is true or false,
// or refused with the key of the form written with blanks, at the same
// column on both roads. Where no comparison can stand, <- is refused and its
// message says how to write one.
struct Comparison
{
    const char* written;
    const char* key;    // null for a comparison read
    unsigned column;    // of the fault, in the text written
    bool holds = false; // the comparison's value with n = -3
};

const Comparison s_comparisons[] = {
    {"n<-1", nullptr, 0, true},
    {"n<-4", nullptr, 0, false},
    {"n< -1", nullptr, 0, true},
    {"n <-1", nullptr, 0, true},
    {"(n)<-1", nullptr, 0, true},
    {"n<=-3", nullptr, 0, true},
    {"n<-0.5*4", nullptr, 0, true},
    {"n <- 1", "@ML.OperatorOutOfPlace", 3},
    {"<-1", "@ML.OperatorOutOfPlace", 1},
    {"n<--1", "@ML.OperatorOutOfPlace", 2},
    {"n<-.5", "@ML.LeadingPoint", 4},
    // A minus before a name wants brackets, with or without blanks: a<-b
    // is a < -b, a minus right after an operator.
    {"n<-p", "@ET.OperAfterOper", 3},
    {"n < -p", "@ET.OperAfterOper", 5},
    {"n <= -p", "@ET.OperAfterOper", 6},
    {"n<-(p)", "@ET.OperAfterOper", 3},
    {"n<-p*2", "@ET.OperAfterOper", 3},
    {"n<(-p)", nullptr, 0, true},
    {"n <= (-p)", nullptr, 0, true},
    {"n<(-p)*2", nullptr, 0, false},
};

// Where the comparison stands, what it gives, and the text before it.
struct Role
{
    const char* what;
    Forms (*make)(const std::string&);
    std::string prefix; // before the comparison in the expression
    const char* symbol; // that the comparison sets
    double ifTrue, ifFalse;
};

// The forms with n = -3 declared after p.
Forms withNegative(Forms forms)
{
    forms.text.insert(forms.text.find("p = 2") + 5, "\nn = -3");
    forms.xml.insert(forms.xml.find("<Param name=\"p\" val=\"2\"/>") + 25, "<Param name=\"n\" val=\"-3\"/>");
    return forms;
}

const Role s_roles[] = {
    {"a condition", [](const std::string& c) { return withNegative(condition(c)); }, "", "x", 1, 2},
    {"an equation", [](const std::string& c) { return withNegative(equation(c)); }, "x = ", "x", 1, 0},
    {"an assignment", [](const std::string& c) { return withNegative(assignment(c)); }, "p = ", "p", 1, 0},
    {"a start value", [](const std::string& c) { return withNegative(startValue(c)); }, "", "x", 1, 0},
};

template <typename T>
void expectComparison(const Role& role, const Comparison& c)
{
    const Forms forms = inDomainOf<T>(role.make(role.prefix + c.written));
    const RoadSettings settings = settingsOf<T>(forms);
    const RoadOutcome<T> fromText = byModelText<T>(forms.text, settings);
    const RoadOutcome<T> fromXml = byXml<T>(forms.xml, settings);
    if (c.key)
    {
        ASSERT_FALSE(fromText.loaded);
        ASSERT_FALSE(fromXml.loaded);
        const unsigned column = unsigned(role.prefix.size()) + c.column;
        EXPECT_EQ(fromText.errors.rfind(c.key, 0), 0u) << fromText.errors;
        EXPECT_NE(fromText.errors.find(":" + std::to_string(column + forms.offset) + "\n"), std::string::npos)
            << fromText.errors;
        const std::string keyed = std::string("[") + c.key + "], column " + std::to_string(column) + ":";
        EXPECT_NE(fromXml.errors.find(keyed), std::string::npos) << fromXml.errors;
        return;
    }
    ASSERT_TRUE(fromText.loaded) << fromText.errors;
    EXPECT_EQ(fromText.status, sc::Solution::OK);
    const auto value = std::find_if(fromText.values.begin(), fromText.values.end(),
                                    [&role](const auto& v) { return v.first == role.symbol; });
    ASSERT_NE(value, fromText.values.end());
    EXPECT_EQ(value->second, T(c.holds ? role.ifTrue : role.ifFalse));
    EXPECT_EQ(roadDifference(fromText, fromXml, false), "");
}

TEST(SharedRules, ALessThanANegativeOperandIsAComparisonInEveryRole)
{
    for (const Role& role : s_roles)
        for (const Comparison& c : s_comparisons)
        {
            SCOPED_TRACE(std::string(role.what) + ": " + c.written);
            expectComparison<double>(role, c);
            expectComparison<std::complex<double>>(role, c);
        }
}

// A case's label is a condition of model text alone: case n<-1 -> ...
TEST(SharedRules, ACaseLabelComparesWithANegativeOperand)
{
    const RoadSettings settings {"NR", false, 0, 0, false};
    for (const Comparison& c : s_comparisons)
    {
        SCOPED_TRACE(c.written);
        const std::string text = textModel("NL", "\nn = -3; r = 0",
                                           std::string("NLEs\nx = 3\nPostProc\nswitch\ncase ") + c.written +
                                               " -> r = 1\ndefault -> r = 2\nend\n");
        const RoadOutcome<double> out = byModelText<double>(text, settings);
        if (c.key)
        {
            EXPECT_FALSE(out.loaded);
            EXPECT_EQ(out.errors.rfind(c.key, 0), 0u) << out.errors;
            EXPECT_NE(out.errors.find(":" + std::to_string(5 + c.column) + "\n"), std::string::npos) << out.errors;
            continue;
        }
        ASSERT_TRUE(out.loaded) << out.errors;
        ASSERT_EQ(out.status, sc::Solution::OK);
        const auto r = std::find_if(out.values.begin(), out.values.end(), [](const auto& v) { return v.first == "r"; });
        ASSERT_NE(r, out.values.end());
        EXPECT_EQ(r->second, c.holds ? 1.0 : 2.0);
    }
}

// Of two operators in a row the second is named, and a minus after them
// waits for it: x**-p is named at its second '*', as x**2 is.
TEST(SharedRules, AnOperatorAfterAnOperatorIsNamedBeforeAMinusAfterIt)
{
    const std::pair<const char*, unsigned> cases[] = {
        {"x = 2*-p", 7}, {"x = 2**-p", 7}, {"x = 2 - -p", 9}, {"x = 2 < - -p", 9}};
    for (const auto& [written, column] : cases)
    {
        SCOPED_TRACE(written);
        const Forms forms = equation(written);
        const RoadOutcome<double> out = byModelText<double>(forms.text, settingsOf<double>(forms));
        ASSERT_FALSE(out.loaded);
        const std::string first = out.errors.substr(0, out.errors.find('\n'));
        EXPECT_TRUE(first.ends_with(":" + std::to_string(column))) << out.errors;
    }
}

// A number attribute reads as a number of model text does: [min = 2.] drew 2
// there, where XML refused the generator.
TEST(SharedRules, ANumberThatEndsWithItsPointIsANumberInEveryAttribute)
{
    const std::string text = "Header:\nend\nModel [type = NL]\nVars\nx = 1\nParams\np\nDistribs\n"
                             "g [type = Uniform, min = 2., max = 2.]\nPreProc\np = rnd(g)\nNLEs\nx = p\nend\n";
    const std::string xml = xmlModel("type=\"NR\" eps=\"1e-6\"",
                                     "<RndGens><RndGen name=\"g\" type=\"Uniform\" min=\"2.\" max=\"2.\"/></RndGens>"
                                     "<Vars><Var name=\"x\" val=\"1\"/></Vars><Params><Param name=\"p\"/></Params>"
                                     "<NLEqs><Eq fx=\"x = p\"/></NLEqs><PreProc><Eq fx=\"p = rnd(g)\"/></PreProc>");
    const RoadSettings settings {"NR", false, 0, 0, false};
    const RoadOutcome<double> fromText = byModelText<double>(text, settings);
    ASSERT_TRUE(fromText.loaded) << fromText.errors;
    EXPECT_EQ(roadDifference(fromText, byXml<double>(xml, settings), false), "");
    onBothRoads(sc::createDblNRSolver, xml, [](XmlSolver<double>& s) {
        ASSERT_TRUE(s.ok) << s.errors();
        EXPECT_EQ(s->solve(), sc::Solution::OK);
        EXPECT_EQ(s.value("x"), 2.0);
    });
}
} // namespace
} // namespace test
