// A flag and a statistic's feed mean the same on both roads. XML once read
// a flag as on only when it said true or True: enabled="1" left a limit
// group off that model text's enabled = 1 runs, alwaysOn="1" solved a child
// at the reset alone, and TRUE or yes were off where model text refuses
// them. A feed split its XML text at every <<, its comment's too: x << 3 //
// was: << 100 fed 100 as well. Each flag is written in every spelling; each
// feed beside its form without the comment; the numbers are worked out by
// hand.
#include <TwoRoads.h>
#include <XmlEscape.h>
#include <XmlModelSupport.h>

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <string>

namespace test
{
namespace
{
// What a road read: x after a solve or ten steps of 0.1 (NaN when it did
// not load), and the counts.
struct Read
{
    bool loaded = false;
    std::string errors;
    double x = std::nan("");
    int nVars = 0;
    int nOut = 0;
};

template <typename T>
Read readOf(const RoadOutcome<T>& outcome)
{
    Read read {outcome.loaded, outcome.errors, std::nan(""), outcome.nVariables, outcome.nOutputs};
    for (const auto& [name, value] : outcome.values)
        if (name == "x" && outcome.status == sc::Solution::OK)
            read.x = std::real(value);
    return read;
}

template <typename T>
RoadSettings settingsOf(const char* type)
{
    return {type, !std::is_same_v<T, double>, 0, 0.1, false};
}

template <typename T>
Read byText(const std::string& text, const char* type)
{
    return readOf(byModelText<T>(text, settingsOf<T>(type)));
}

template <typename T>
Read byXmlText(const std::string& xml, const char* type)
{
    return readOf(byXml<T>(xml, settingsOf<T>(type)));
}

// A place where a flag stands, written both ways with the flag's value
// given, and how each road's result shows the flag on.
struct Site
{
    const char* attribute;
    const char* element; // as the XML entry names it
    const char* type;
    bool complex; // the site is a complex model's
    std::string (*text)(const std::string& value);
    std::string (*xml)(const std::string& value);
    bool (*onByText)(const Read&);
    bool (*onByXml)(const Read&);
};

const std::string header = "Header:\n  dTime = 0.1\nend\n";

// x = p = 3 unless the group holds x at 2.
std::string groupText(const std::string& v)
{
    return header +
           "Model [type = NL]\nVars\n  x = 1\nParams\n  p = 3\nNLEs\n  x = p\nLimits\n  group [enabled = " + v +
           "]\n    if x > 2\n      x = 2\n    end\n  end\nend\n";
}

std::string groupXml(const std::string& v)
{
    return xmlModel(R"(type="NR")", R"(<Vars><Var name="x" val="1"/></Vars><Params><Param name="p" val="3"/></Params>
        <NLEqs><Eq fx="x = p"/></NLEqs><Limits><Group enabled=")" +
                                        v + R"("><Eq cond="x &gt; 2"><Then fx="x = 2"/></Eq></Group></Limits>)");
}

bool heldAt2(const Read& r) { return r.x == 2; }

std::string varOutText(const std::string& v)
{
    return header + "Model [type = NL]\nVars\n  x = 1 [out = " + v + "]\nNLEs\n  x = 2\nend\n";
}

std::string varOutXml(const std::string& v)
{
    return xmlModel(R"(type="NR")",
                    R"(<Vars><Var name="x" val="1" out=")" + v + R"("/></Vars><NLEqs><Eq fx="x = 2"/></NLEqs>)");
}

std::string varsOutText(const std::string& v)
{
    return header + "Model [type = NL]\nVars [out = " + v + "]\n  x = 1\nNLEs\n  x = 2\nend\n";
}

std::string varsOutXml(const std::string& v)
{
    return xmlModel(R"(type="NR")",
                    R"(<Vars out=")" + v + R"("><Var name="x" val="1"/></Vars><NLEqs><Eq fx="x = 2"/></NLEqs>)");
}

// A dynamic model's parameter as an output.
std::string paramOutText(const std::string& v)
{
    return header + "Model [type = ODE]\nVars\n  x = 0\nParams\n  k = 1 [out = " + v + "]\nODEs\n  x' = k\nend\n";
}

std::string paramOutXml(const std::string& v)
{
    return xmlModel(R"(type="ODE")", R"(<Vars><Var name="x"/></Vars><Params dT="0.1"><Param name="k" val="1" out=")" +
                                         v + R"("/></Params><ODEqs><Eq fx="x' = k"/></ODEqs>)");
}

bool oneOutput(const Read& r) { return r.nOut == 1; }

// x' = k with k = sqrt(4 + t) from the sub-model: at the reset alone, 2 for
// ten steps (x = 2); before every step, x = 0.1 (sqrt(4) + ... + sqrt(4.9)).
std::string alwaysOnText(const std::string& v)
{
    return header +
           "Model [type = ODE]\nVars\n  x = 0\nParams\n  k = 0\nSubModel [type = NL, eps = 1e-12, alwaysOn = " + v +
           "]\nVars\n  z = 1\nNLEs\n  z^2 = 4 + @main.t\nPostProc\n  @main.k = z\nend\nODEs\n  x' = k\nend\n";
}

std::string alwaysOnXml(const std::string& v)
{
    return xmlModel(R"(type="ODE")", R"(<Vars><Var name="x"/></Vars><Params dT="0.1"><Param name="k"/></Params>
        <ODEqs><Eq fx="x' = k"/></ODEqs>
        <Init><Model name="c" type="NR" domain="real" eps="1e-12" alwaysOn=")" +
                                         v + R"(">
          <Vars><Var name="z" val="1"/></Vars><NLEqs><Eq fx="z^2 = 4 + t"/></NLEqs>
          <PostProc><Eq fx="base.k = z"/></PostProc></Model></Init>)");
}

double sumOfRoots()
{
    double sum = 0;
    for (int n = 0; n < 10; ++n)
        sum += 0.1 * std::sqrt(4 + 0.1 * n);
    return sum;
}

bool followsTheTime(const Read& r) { return std::abs(r.x - sumOfRoots()) < 1e-9; }

// A uniform generator on [1.5, 1.5]: 1.5 as a real draw, 1 as a whole one.
// Model text's flag asks for whole numbers, XML's for real ones.
std::string generatorText(const std::string& v)
{
    return header +
           "Model [type = NL]\nVars\n  x = 0\nParams\n  p = 0\nDistribs\n"
           "  g [type = Uniform, min = 1.5, max = 1.5, integer = " +
           v + "]\nPreProc\n  p = rnd(g)\nNLEs\n  x = p\nend\n";
}

std::string generatorXml(const std::string& v)
{
    return xmlModel(R"(type="NR")",
                    R"(<RndGens><RndGen name="g" type="Uniform" min="1.5" max="1.5" real=")" + v +
                        R"xml("/></RndGens><Vars><Var name="x"/></Vars><Params><Param name="p"/></Params>
        <NLEqs><Eq fx="x = p"/></NLEqs><PreProc><Eq fx="p = rnd(g)"/></PreProc>)xml");
}

bool wholeDraw(const Read& r) { return r.x == 1; }
bool realDraw(const Read& r) { return r.x == 1.5; }

// A complex variable and its conjugate, which needs the conjugate's equation.
std::string conjText(const std::string& v)
{
    return header + "Model [type = NL, domain = cmplx]\nVars [conj = " + v +
           "]\n  x = 1\nNLEs\n  x = 2i\n  conj(x) = -2i\nend\n";
}

std::string conjXml(const std::string& v)
{
    return xmlModel(R"(type="NR" domain="cmplx")", R"(<Vars conj=")" + v +
                                                       R"("><Var name="x" val="1"/></Vars>
        <NLEqs><Eq fx="x = 2i"/><Eq fx="conj(x) = -2i"/></NLEqs>)");
}

bool twoVariables(const Read& r) { return r.loaded && r.nVars == 2; }

const Site s_sites[] = {
    {"enabled", "Group", "NR", false, groupText, groupXml, heldAt2, heldAt2},
    {"out", "Var", "NR", false, varOutText, varOutXml, oneOutput, oneOutput},
    {"out", "Vars", "NR", false, varsOutText, varsOutXml, oneOutput, oneOutput},
    {"out", "Param", "ODE", false, paramOutText, paramOutXml, oneOutput, oneOutput},
    {"alwaysOn", "Model", "ODE", false, alwaysOnText, alwaysOnXml, followsTheTime, followsTheTime},
    {"real", "RndGen", "NR", false, generatorText, generatorXml, wholeDraw, realDraw},
    {"conj", "Vars", "NR", true, conjText, conjXml, twoVariables, twoVariables},
};

enum class Reads
{
    On,
    Off,
    Refused,
    Unwritten // model text has no such value: its blanks part tokens
};

struct Spelling
{
    const char* value;
    Reads byText;
    Reads byXml;
};

constexpr Reads on = Reads::On, off = Reads::Off, refused = Reads::Refused, unwritten = Reads::Unwritten;

const Spelling s_spellings[] = {
    // Model text's: true, false, and a number, on unless 0.
    {"true", on, on},
    {"false", off, off},
    {"1", on, on},
    {"0", off, off},
    {"2.5", on, on},
    {"-1", on, on},
    {"0.0", off, off},
    {"-0", off, off},
    {"1e3", on, on},
    {"2.", on, on},
    // What stored documents say besides.
    {"True", refused, on},
    {"False", refused, off},
    // Neither road's.
    {"TRUE", refused, refused},
    {"FALSE", refused, refused},
    {"yes", refused, refused},
    {"no", refused, refused},
    {"on", refused, refused},
    {"t", refused, refused},
    {".5", refused, refused},
    {"+1", refused, refused},
    {"0x1", refused, refused},
    {"1 0", refused, refused},
    {"", unwritten, refused},
    {" true", unwritten, refused},
    {"true ", unwritten, refused},
};

template <typename T>
void expectFlagRead(const Site& site, const Spelling& s)
{
    SCOPED_TRACE(std::string(site.attribute) + " of " + site.element + " = '" + s.value + "'");
    if (s.byText != unwritten)
    {
        const Read text = byText<T>(site.text(s.value), site.type);
        if (s.byText == refused)
            EXPECT_FALSE(text.loaded) << "x = " << text.x;
        else
            EXPECT_EQ(site.onByText(text), s.byText == on) << text.errors << "x = " << text.x;
    }
    const Read xml = byXmlText<T>(site.xml(s.value), site.type);
    if (s.byXml != refused)
    {
        EXPECT_EQ(site.onByXml(xml), s.byXml == on) << xml.errors << "x = " << xml.x;
        return;
    }
    EXPECT_FALSE(xml.loaded);
    const std::string entry = std::string("The flag ") + site.attribute + " of " + site.element +
                              " is true or false, or a number that is 0 for false, not \"" + s.value +
                              "\" [@ML.AttribValueKind]";
    EXPECT_NE(xml.errors.find(entry), std::string::npos) << xml.errors;
}

TEST(FlagsAndFeeds, AFlagReadsAsModelTextReadsItOnBothRoads)
{
    for (const Site& site : s_sites)
        for (const Spelling& s : s_spellings)
        {
            if (site.complex)
                expectFlagRead<std::complex<double>>(site, s);
            else
                expectFlagRead<double>(site, s);
        }
}

// x = 2 and a statistic st fed by the line given; q = avg(st), and r = the
// assignment's target where the line assigns.
std::string feedText(const std::string& line)
{
    return header +
           "Model [type = NL]\nVars\n  x = 1\nParams\n  q = 0\n  r = 0\nStats\n  st\nNLEs\n  x = 2\n"
           "PostProc\n  " +
           line + "\n  q = avg(st)\nend\n";
}

std::string feedXml(const std::string& line)
{
    return xmlModel(R"(type="NR")", R"(<Stats name="st"/><Vars><Var name="x" val="1"/></Vars>
        <Params><Param name="q"/><Param name="r"/></Params><NLEqs><Eq fx="x = 2"/></NLEqs>
        <PostProc><Eq fx=")" + xmlEscaped(line) +
                                        R"xml("/><Eq fx="q = avg(st)"/></PostProc>)xml");
}

TEST(FlagsAndFeeds, AFeedLosesItsCommentBeforeItIsSplit)
{
    struct Case
    {
        const char* line;
        double q; // the mean of what st was fed
        double r;
    };
    const Case cases[] = {
        {"st << x << 3", 2.5, 0},
        {"st << x << 3 // was: << 100", 2.5, 0},
        {"st << x // << 100 << 7", 2, 0},
        // An odd count of < in the comment made the line badly formed.
        {"st << x << 3 // a < b", 2.5, 0},
        {"st << x << 3 // r = 5", 2.5, 0},
        {"st << x << 3 //", 2.5, 0},
        // An assignment's comment may hold a << too.
        {"r = x + 1 // was: st << 100", std::nan(""), 3},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.line);
        const RoadSettings settings {"NR", false, 0, 0, false};
        const RoadOutcome<double> fromText = byModelText<double>(feedText(c.line), settings);
        ASSERT_TRUE(fromText.loaded) << fromText.errors;
        EXPECT_EQ(roadDifference(fromText, byXml<double>(feedXml(c.line), settings), false), "");
        for (const auto& [name, value] : fromText.values)
        {
            if (name == "q" && !std::isnan(c.q))
            {
                EXPECT_EQ(value, c.q);
            }
            else if (name == "r")
            {
                EXPECT_EQ(value, c.r);
            }
        }
    }
}
} // namespace
} // namespace test
