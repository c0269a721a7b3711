// Mistakes whose message pointed away from the cause or named no remedy,
// each beside its nearest valid form: model text prints the sentence that
// says what to write instead, the same model written as XML (where XML
// reads the case) names the same key, and the valid form loads on both
// roads to the same numbers, checked against a hand calculation.
#include <ModelOnConsole.h>
#include <SolverOfKind.h>
#include <TwoRoads.h>
#include <XmlFromModelText.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <string>
#include <utility>
#include <vector>

namespace test
{
namespace
{
// The XML road: what the console printed while a solver of the model's
// kind read the document (and solved it, or made steps), then its error
// text, each line after "xml: ".
Lines printedForXml(const XmlFromText& form, unsigned steps = 1)
{
    // The captured lines hold both what the solver's log wrote while reading and solving, and its
    // error text echoed after "xml: ". A key can then be found on either path with holds.
    return printedLines([&](sc::ILog& log) {
        // factoryOf picks the creating function for the form's model kind, and the solver writes
        // to the console logger.
        sc::ISolver<double>* pSolver = factoryOf<double>(form.type)(&log, 100);
        // The document is read from memory. When init fails nothing is solved, but the error text
        // is still printed below.
        if (pSolver->init(td::String(form.xml.c_str()), sc::SourceType::Memory))
        {
            // A solver without a time interface is static and is solved once. A dynamic one is
            // reset to time 0 and steps only when that reset succeeds.
            if (!pSolver->getITime())
                pSolver->solve();
            else if (pSolver->reset(0))
                pSolver->step(steps);
        }
        // The error text may span several lines. Each is printed separately, so each becomes its
        // own entry in the captured list.
        std::string text = pSolver->getLastErrorStr().c_str();
        for (std::size_t at = 0; at < text.size();)
        {
            // find returns npos when no newline is left, and min turns that into the text's end,
            // so a last piece without a newline is still printed. For "a\nb" the pieces are "a"
            // (end 1) and "b" (end 3).
            const std::size_t end = std::min(text.find('\n', at), text.size());
            std::printf("xml: %s\n", text.substr(at, end - at).c_str());
            // Past the last piece, at exceeds the size, which ends the loop. An empty error text
            // prints nothing.
            at = end + 1;
        }
        pSolver->release();
    });
}

// Compares whole lines for equality, not substrings.
bool holds(const Lines& lines, const std::string& line)
{
    return std::find(lines.begin(), lines.end(), line) != lines.end();
}

// Copies the form's kind, domain flag, maxIter and dTime, so the text path runs under the settings
// the XML path uses. The fifth field is false.
RoadSettings settingsOf(const XmlFromText& form) { return {form.type, form.complex, form.maxIter, form.dTime, false}; }

using Values = std::vector<std::pair<const char*, std::complex<double>>>;

// Loads and solves the valid text and compares the named values. Where the text converts to XML,
// it then checks that the XML path reaches the same outcome.
template <typename T>
void expectValues(const std::string& text, const Values& values)
{
    // The conversion runs first because the settings come from it. An empty xml means there is no
    // XML form, and only the text path is checked.
    const XmlFromText form = xmlFromModelText(text);
    RoadSettings settings = settingsOf(form);
    const RoadOutcome<T> fromText = byModelText<T>(text, settings);
    // Stops on a failed load and prints the load errors, so values are never looked up on an
    // unloaded model.
    ASSERT_TRUE(fromText.loaded) << fromText.errors << text;
    EXPECT_EQ(fromText.status, sc::Solution::OK) << text;
    for (const auto& [name, expected] : values)
    {
        // Values are matched by name. An absent name fails through the ASSERT below rather than
        // dereferencing the end iterator.
        const auto it = std::find_if(fromText.values.begin(), fromText.values.end(),
                                     [name](const auto& v) { return v.first == name; });
        ASSERT_NE(it, fromText.values.end()) << name;
        // The bound is 1e-12 times |expected|, but never below 1e-12. So x = 16 allows 1.6e-11,
        // and x = 0 allows 1e-12. Both sides become complex, so one check serves real and complex
        // results.
        EXPECT_LE(std::abs(std::complex<double>(it->second) - expected), 1e-12 * std::max(1.0, std::abs(expected)))
            << name << "\n"
            << text;
    }
    if (!form.xml.empty())
    {
        // roadDifference yields an empty string when the two outcomes agree.
        EXPECT_EQ(roadDifference(fromText, byXml<T>(form.xml, settings), false), "") << text;
    }
}

// One mistake: its model text, the lines it must print, and the nearest valid text with the values
// that text solves to.
struct Remedy
{
    // Shown by SCOPED_TRACE when a check of this case fails.
    const char* what;
    // The kind of model object the text is loaded into. It also picks the value type the valid
    // text is checked in.
    Object object;
    std::string text;
    // Compared as a prefix, so lines printed after these are allowed unless onlyLine is set.
    Lines printed;         // the first lines the console prints for it
    // Each must appear somewhere among the XML path's lines, in any order.
    Lines xml;             // lines printed for its XML form; none where XML does not read the case
    // Must load and solve on both paths, unlike text.
    std::string valid;     // the nearest valid text
    Values values;         // of the valid text
    bool onlyLine = false; // nothing printed after the lines
};

// The text prints its lines, its XML form (where it has the lines) its
// own, and the valid form loads on both roads to its values.
template <std::size_t N>
void expectRemedies(const Remedy (&remedies)[N])
{
    // Every case is checked on the text path first, then on the XML path, then through its valid
    // form.
    for (const Remedy& r : remedies)
    {
        SCOPED_TRACE(r.what);
        // Uses printedFor's defaults: the string source and a single step.
        const Lines lines = printedFor(r.object, r.text);
        // Checked before the prefix is cut, so the iterator arithmetic on the next line stays
        // within the list.
        ASSERT_GE(lines.size(), r.printed.size()) << r.text;
        EXPECT_EQ(Lines(lines.begin(), lines.begin() + std::ptrdiff_t(r.printed.size())), r.printed);
        // With onlyLine, the prefix must be the whole output.
        if (r.onlyLine)
        {
            EXPECT_EQ(lines.size(), r.printed.size());
        }
        // With an empty xml list the XML path is skipped, and the text is never converted here.
        if (!r.xml.empty())
        {
            const XmlFromText form = xmlFromModelText(r.text);
            // A case that lists XML lines must convert. Otherwise the converter's reason is
            // printed and the case stops.
            ASSERT_FALSE(form.xml.empty()) << form.reason;
            const Lines xmlLines = printedForXml(form);
            for (const std::string& line : r.xml)
                EXPECT_TRUE(holds(xmlLines, line)) << line << "\n" << testing::PrintToString(xmlLines);
        }
        // Complex NLE values are checked in std::complex<double>, and every other kind in double.
        if (r.object == Object::ComplexNLE)
            expectValues<std::complex<double>>(r.valid, r.values);
        else
            expectValues<double>(r.valid, r.values);
    }
}

const std::string nl = "Header:\nend\nModel [type = NL]\n"; // lines 1 to 3

std::string ode(const std::string& header, const std::string& equation)
{
    return "Header:\n" + header + "end\nModel [type = ODE]\nVars\n  x = 1\nODEs\n  " + equation + "\nend\n";
}

// Heun's step on x' = -x multiplies x by 1 - h + h^2/2.
const double tenHeunSteps = std::pow(1 - 0.1 + 0.1 * 0.1 / 2, 10);

// Each case pairs a mistake with the sentence naming what to write instead, and where XML reads
// it, the XML line. The fixed text must solve to a hand-computed value.
TEST(Remedies, TheMessageSaysWhatToWriteInstead)
{
    // Left open after T1 so each case appends the operator: "^4" gives x = 2^4 = 16, and " * 4"
    // gives x = 8.
    const std::string power = nl + "Vars\n  x = 1\nParams\n  T1 = 2\nNLEs\n  x = T1";
    // The condition line stays open, so a case adds " then" or goes straight on to the branches.
    const std::string condition = nl + "Vars\n  x = 1\nParams\n  t = 2\nNLEs\n  if t <= 300";
    // The two branches, the if's end and the model's end.
    const std::string branches = "\n    x = 1\n  else\n    x = 2\n  end\nend\n";
    // Left open after "x " so a case writes the sign, "= 2" or "+= 2". In the assignment case, p
    // starts at 1, and p += 2 gives 3.
    const std::string signs = nl + "Vars\n  x = 1\nParams\n  p = 1\nNLEs\n  x ";
    // The sub-model's equation stops after "u = ". Each case then chooses what it reads: a
    // main-model name, an undeclared name, @main.a or a number.
    const std::string subModel = nl + "Vars\n  x = 1\nParams\n  a = 2\nSubModel [type = NL]\n  Vars\n    u = 1\n"
                                      "  NLEs\n    u = ";
    // The weight stays open, so a case writes ".5]" or "0.5]".
    const std::string wls = "Header:\nend\nModel [type = WLS]\nVars\n  x = 0\nWLSEs\n  x = 1 [w = ";
    // The shared tail of the DeclarationsAfterEquations sentence. Each case puts its own "Error!
    // line L, column C" before it.
    const std::string late = ": declarations come first: Vars, Params, Distribs and Stats stand above the groups of "
                             "equations and assignments, and a name declared after them is never declared; move this "
                             "group's lines up, into the declaration groups there [@ML.DeclarationsAfterEquations]";
    // Cases with an empty XML list are the ones XML does not read, so only the text path checks
    // their sentence.
    const Remedy remedies[] = {
        {"a power written **",
         Object::NLE,
         power + "**4\nend\n",
         {"Error! line 9, column 10: '**' is no operator: a power is written with '^', as x^4 [@ET.PowerIsCaret]"},
         {"Error! '**' is no operator: a power is written with '^', as x^4 [@ET.PowerIsCaret]"},
         power + "^4\nend\n",
         {{"x", 16}}},
        // two stars apart are two operators
        {"a star after a star",
         Object::NLE,
         power + " * * 4\nend\n",
         {"Error! line 9, column 12: the operator * stands where an operand is expected [@ET.OperAfterOper]"},
         {"Error! the operator * stands where an operand is expected [@ET.OperAfterOper]"},
         power + " * 4\nend\n",
         {{"x", 8}}},
        {"then after a condition",
         Object::NLE,
         condition + " then" + branches,
         {"Error! line 9, column 15: an if takes no then: its condition ends the line, and the branch begins on the "
          "next line [@ML.ThenInIf]"},
         {"xml: (0,NLEqs):A condition takes no then: its branch is the Then element [@ML.ThenInIf]"},
         condition + branches,
         {{"x", 1}},
         true},
        {"then after an assignment's condition",
         Object::NLE,
         signs + "= 2\nPostProc\n  if p > 0 then\n    p = 3\n  end\nend\n",
         {"Error! line 11, column 12: an if takes no then: its condition ends the line, and the branch begins on the "
          "next line [@ML.ThenInIf]"},
         {"xml: (0,PostProc):A condition takes no then: its branch is the Then element [@ML.ThenInIf]"},
         signs + "= 2\nPostProc\n  if p > 0\n    p = 3\n  end\nend\n",
         {{"x", 2}, {"p", 3}},
         true},
        {"'+=' in an equation",
         Object::NLE,
         signs + "+= 2\nend\n",
         {"Error! line 9, column 5: +=, -=, *=, /= and ^= assign, in the groups of assignments (ReInit, PreProc, "
          "IterPostP, BasePostP, PostProc, Limits, Repeats); an equation is written with '=', as x = 2 "
          "[@SC.AssignSignInEquation]"},
         {"xml: (0,NLEqs):An assignment operator in an equation, which is written with '=' "
          "[@SC.AssignSignInEquation], column 3: x += 2"},
         signs + "= 2\nPostProc\n  p += 2\nend\n",
         {{"x", 2}, {"p", 3}}},
        {"dx/dt in ODEs",
         Object::ODE,
         ode("  dTime = 0.1\n", "dx/dt = -x"),
         {"Error! line 8, column 3: a derivative is written with an apostrophe: write x' = ... for dx/dt "
          "[@ML.DerivativeAsRatio]"},
         {"xml: (0,ODEqs):A derivative is written x' = f, not dx/dt = f [@ML.DerivativeAsRatio]: dx/dt = -x"},
         ode("  dTime = 0.1\n", "x' = -x"),
         {{"x", tenHeunSteps}},
         true},
        {"a main-model name in the sub-model",
         Object::NLE,
         subModel + "a\nend\nNLEs\n  x = a\nend\n",
         {"Error! line 12, column 9: the name a is not declared in the sub-model; the main model declares it, and a "
          "sub-model reads it as @main.a [@ML.MainNameInSubModel]"},
         {},
         subModel + "@main.a\nend\nNLEs\n  x = a\nend\n",
         {{"x", 2}},
         true},
        {"a name neither model declares",
         Object::NLE,
         subModel + "b\nend\nNLEs\n  x = a\nend\n",
         {"Error! line 12, column 9: the name b is not declared in the sub-model [@ML.UnknownLblSM]"},
         {},
         subModel + "@main.a\nend\nNLEs\n  x = a\nend\n",
         {{"x", 2}},
         true},
        // refused at the first name it declares: an empty group harms nothing
        {"a declaration group after the equations",
         Object::NLE,
         nl + "Vars\n  x = 1\nNLEs\n  x = 2\nStats\n  st\nend\n",
         {"Error! line 9, column 3" + late},
         {},
         nl + "Vars\n  x = 1\nStats\n  st\nNLEs\n  x = 2\nend\n",
         {{"x", 2}},
         true},
        {"a second Params after the equations",
         Object::NLE,
         nl + "Vars\n  x = 1\nParams\n  q = 2\nNLEs\n  x = q\nParams\n  p = 3\nend\n",
         {"Error! line 10, column 1" + late},
         {},
         nl + "Vars\n  x = 1\nParams\n  q = 2\n  p = 3\nNLEs\n  x = q\nend\n",
         {{"x", 2}, {"p", 3}},
         true},
        {"a declaration group after the sub-model",
         Object::NLE,
         subModel + "2\nend\nStats\n  st\nNLEs\n  x = a\nend\n",
         {"Error! line 15, column 3: the main model's declarations come first, above its SubModel, and a name declared "
          "after the sub-model is never declared; move this group above the SubModel line "
          "[@ML.DeclarationsAfterSubModel]"},
         {},
         nl + "Vars\n  x = 1\nParams\n  a = 2\nStats\n  st\nSubModel [type = NL]\n  Vars\n    u = 1\n  NLEs\n"
              "    u = 2\nend\nNLEs\n  x = a\nend\n",
         {{"x", 2}},
         true},
        {"a name used above its declaration",
         Object::NLE,
         nl + "Vars\n  x = 1\nNLEs\n  x = p\nParams\n  p = 2\nend\n",
         {"Error! line 7, column 7: the name p is declared below, after the groups of equations, where no name is "
          "declared: declarations come first; move that group up, above the first group of equations or "
          "assignments [@ML.DeclaredBelow]"},
         {},
         nl + "Vars\n  x = 1\nParams\n  p = 2\nNLEs\n  x = p\nend\n",
         {{"x", 2}},
         true},
        {"a weight with a leading point",
         Object::WLS,
         wls + ".5]\n  x = 2 [w = 2]\nend\n",
         {"Error! line 7, column 14: a number begins with a digit: write 0.5, not .5 [@ML.LeadingPoint]"},
         {"xml: (0,MeasEqs):A number that begins with its point [@ML.LeadingPoint], column 1: .5"},
         wls + "0.5]\n  x = 2 [w = 2]\nend\n",
         // (0.5·1 + 2·2) / (0.5 + 2)
         {{"x", 1.8}},
         true},
        {"a negative infinite step",
         Object::ODE,
         ode("  dTime = -inf\n", "x' = -x"),
         {"Error! line 2, column 12: the value of the header setting dTime is not a finite number "
          "[@ML.HeaderNotFinite]"},
         {},
         ode("  dTime = 0.1\n", "x' = -x"),
         {{"x", tenHeunSteps}},
         true},
    };
    // Runs every case in the table.
    expectRemedies(remedies);
    // An empty Params group after the equations declares no name, so the model still loads and
    // solves to x = 2.
    expectValues<double>(nl + "Vars\n  x = 1\nNLEs\n  x = 2\nParams\nend\n", {{"x", 2}});
}
// A count of equations against variables names the variables no equation
// determines, or the equations that add none; so does a square system whose
// Jacobian is singular whatever the values, at its first factorisation.
TEST(Remedies, ACountThatDoesNotMatchNamesWhatIsMissing)
{
    // Two equations in x and y for three variables. A case either ends it there or adds z's
    // equation, which gives z = 1 + 1 = 2.
    const std::string xyz = nl + "Vars\n  x = 1\n  y = 1\n  z = 1\nNLEs\n  x + y = 2\n  x - y = 0\n";
    // Left open after "x " so each case writes its own equations in x and y.
    const std::string xy = nl + "Vars\n  x = 1\n  y = 1\nNLEs\n  x ";
    // A complex model with conjugates on by default, so two equations face four unknowns: x, #x, y
    // and #y. With x = 2 + i, y = 2x = 4 + 2i.
    const std::string cmplx = "Header:\nend\nModel [type = NL, domain = cmplx]\nVars\n  x = 1\n  y = 1\nNLEs\n"
                              "  x = 2 + 1i\n  y = x*2\n";
    // Two states but one differential equation. Adding y' = 0 keeps y at 1, so x falls by 0.1 per
    // step.
    const std::string odeXY = "Header:\n  dTime = 0.1\nend\nModel [type = ODE]\nVars\n  x = 1\n  y = 1\nODEs\n"
                              "  x' = -y\n";
    // An implicit Euler DAE with two equations for three variables. The fixed form gives y = 2x
    // and z = x + y = 3x.
    const std::string dae = "Header:\n  dTime = 0.1\nend\nModel [type = DAE, method = Euler]\nVars\n  x = 1\n  y = 1\n"
                            "  z = 1\nODEs\n  x' = -x + y\nNLEs\n  y = 2*x\n";
    // Two measurements for three variables. x + y = 2 and x - y = 0 give x = y = 1, and z = 5
    // closes the system.
    const std::string wls = "Header:\nend\nModel [type = WLS]\nVars\n  x = 0\n  y = 0\n  z = 0\nWLSEs\n  x + y = 2\n"
                            "  x - y = 0\n";
    // The console's remedy wording. The XML form below says Param where this says parameter.
    const std::string remedy =
        ": write an equation for each such variable, or declare as a parameter one whose value is "
        "given [@CS.VarsWithoutEquation]";
    const std::string xmlRemedy = ": write an equation for each such variable, or declare as a Param one whose value "
                                  "is given [@CS.VarsWithoutEquation]";
    // The shared tail of EqsOverdetermined, following the list of equation lines and variables.
    const std::string tooMany = ", which fewer equations determine: remove the equations too many, or declare as a "
                                "variable a parameter they should determine [@CS.EqsOverdetermined]";
    // Implicit Euler on x' = -x + y with y = 2x: x = x@_ / (1 - dT).
    const double euler = std::pow(1 / 0.9, 10);
    // In the last case both equations read only x, so y's Jacobian column is zero whatever the
    // values. Its XML lines have no "xml: " prefix, because the solver's log printed them while
    // reading the document.
    const Remedy remedies[] = {
        {"a variable in no equation",
         Object::NLE,
         xyz + "end\n",
         {"Error! 2 equations for 3 variables [@CS.#Vars!=#Eqs]", "Error! no equation determines z" + remedy},
         {"xml: (0,Other):No equation determines z" + xmlRemedy},
         xyz + "  z = x + y\nend\n",
         {{"x", 1}, {"y", 1}, {"z", 2}}},
        {"variables that share too few equations",
         Object::NLE,
         xy + "+ y = 2\nend\n",
         {"Error! 1 equations for 2 variables [@CS.#Vars!=#Eqs]",
          "Error! no equation but those of line 8 can determine the variables x and y, and these equations are too "
          "few: write the missing equation, or declare as a parameter a variable whose value is given "
          "[@CS.VarsUnderdetermined]"},
         {"xml: (0,Other):No equation but Eq# 0 of NLEqs can determine the variables x and y, and these equations are "
          "too few: write the missing equation, or declare as a Param a variable whose value is given "
          "[@CS.VarsUnderdetermined]"},
         xy + "+ y = 2\n  x - y = 0\nend\n",
         {{"x", 1}, {"y", 1}}},
        {"an equation too many",
         Object::NLE,
         xy + "= 1\n  y = 2\n  x + y = 3\nend\n",
         {"Error! 3 equations for 2 variables [@CS.#Vars!=#Eqs]",
          "Error! the equations of lines 8, 9 and 10 can determine no variable but x and y" + tooMany},
         {"xml: (0,Other):The equations Eq# 0 of NLEqs, Eq# 1 of NLEqs and Eq# 2 of NLEqs can determine no "
          "variable but x and y, which fewer equations determine: remove the equations too many, or declare as a Var "
          "a parameter they should determine [@CS.EqsOverdetermined]"},
         xy + "= 1\n  y = 2\nend\n",
         {{"x", 1}, {"y", 2}}},
        {"an equation of parameters",
         Object::NLE,
         nl + "Vars\n  x = 1\nParams\n  p = 1\nNLEs\n  x = 1\n  p = 2\nend\n",
         {"Error! 2 equations for 1 variables [@CS.#Vars!=#Eqs]",
          "Error! the equations of line 10 read no variable, so they determine none: remove them, or declare as a "
          "variable what they should determine [@CS.EqsWithoutVariable]"},
         {"xml: (0,Other):The equations Eq# 1 of NLEqs read no variable, so they determine none: remove them, or "
          "declare as a Var what they should determine [@CS.EqsWithoutVariable]"},
         nl + "Vars\n  x = 1\nParams\n  p = 1\nNLEs\n  x = 1\nend\n",
         {{"x", 1}, {"p", 1}}},
        // z and #z are two unknowns: x = 2 + i fixes x, not #x
        {"conjugate equations forgotten",
         Object::ComplexNLE,
         cmplx + "end\n",
         {"Error! 2 equations for 4 variables [@CS.#Vars!=#Eqs]",
          "Error! with conjugate variables (conj = true, the default) each variable z is two unknowns, z and #z, and "
          "no equation determines #x and #y: write the conjugates of the equations that fix x and y (conj(z) for z, "
          "z for conj(z), a - bi for a + bi), or write Vars [conj = false] when no equation uses conj "
          "[@CS.ConjugatesWithoutEquation]"},
         {},
         cmplx + "  conj(x) = 2 - 1i\n  conj(y) = conj(x)*2\nend\n",
         {{"x", {2, 1}}, {"#x", {2, -1}}, {"y", {4, 2}}, {"#y", {4, -2}}}},
        {"a state without its differential equation",
         Object::ODE,
         odeXY + "end\n",
         {"Error! the number of differential equations differs from the number of variables: 1 differential "
          "equations for 2 variables [@SC.#Vars!=#ODEs]",
          "Error! no equation determines y" + remedy},
         {"xml: (0,Other):No equation determines y" + xmlRemedy},
         odeXY + "  y' = 0\nend\n",
         // ten steps of 0.1 at the slope -1
         {{"x", 0}, {"y", 1}}},
        {"an algebraic variable in no equation",
         Object::DAE,
         dae + "end\n",
         {"Error! the number of equations differs from the number of variables: 2 equations (ODEs, NLEs and TFs "
          "together) for 3 variables [@SC.Vars!=#Eqs]",
          "Error! no equation determines z" + remedy},
         {"xml: (0,Other):No equation determines z" + xmlRemedy},
         dae + "  z = x + y\nend\n",
         {{"x", euler}, {"y", 2 * euler}, {"z", 3 * euler}}},
        {"a variable no measurement reads",
         Object::WLS,
         wls + "end\n",
         {"Error! fewer measurements and constraints than variables: 2 measurements and constraints for 3 variables "
          "[@SC.WLSNotEnoughEQs]",
          "Error! no equation determines z" + remedy},
         {"xml: (0,Other):No equation determines z" + xmlRemedy},
         wls + "  z = 5\nend\n",
         {{"x", 1}, {"y", 1}, {"z", 5}}},
        {"a square system singular for any values",
         Object::NLE,
         xy + "= 1\n  2*x = 2\nend\n",
         {"Error! the equations are singular at the starting values: their Jacobian cannot be factorised "
          "[@SC.ErrFactorize]",
          "Error! no equation determines y" + remedy,
          "Error! the equations of lines 8 and 9 can determine no variable but x" + tooMany},
         {"Error! no equation determines y" + remedy,
          "Error! the equations of NLEqs Eq# 0 and NLEqs Eq# 1 can determine no variable but x" + tooMany},
         xy + "= 1\n  y = 2\nend\n",
         {{"x", 1}, {"y", 2}}},
    };
    // Runs every case in the table.
    expectRemedies(remedies);
}

// An explicit step past its stability limit stops the run at the step whose
// state overflows, named by its times, with the remedy.
TEST(Remedies, AnExplicitStepThatBlowsUpNamesItsTimeAndTheRemedy)
{
    // Heun's factor on x' = -1000 x with h = 1 is 1 - 1000 + 1000^2/2 =
    // 499001, and 499001^54 = 4.98e307 is the last finite power.
    const std::string text = ode("  dTime = 1\n", "x' = -1000*x");
    // The same line is expected on both paths.
    const std::string line =
        "Error! a state became infinite or not a number in the step from t = 54 to t = 55, which is not taken: an "
        "explicit method is stable only for a step below about twice the shortest time constant of the model; the "
        "values grew for many steps before, so start again from an earlier point with a smaller dTime, or solve a "
        "stiff model as type = DAE [@SC.ODEStateNotFinite]";
    // Sixty steps reach the step from 54 to 55, where the state overflows, so the run stops there.
    const Lines fromText = printedFor(Object::ODE, text, Source::String, 60);
    EXPECT_TRUE(holds(fromText, line)) << testing::PrintToString(fromText);
    // The XML path makes the same sixty steps from time 0.
    const Lines fromXml = printedForXml(xmlFromModelText(text), 60);
    EXPECT_TRUE(holds(fromXml, line)) << testing::PrintToString(fromXml);
    // A step of a thousandth of a time unit, the time constant: the factor is 1/2.
    expectValues<double>(ode("  dTime = 0.001\n", "x' = -1000*x"), {{"x", std::pow(0.5, 10)}});
}

} // namespace
} // namespace test
