// Texts a new user gets wrong, and what the console prints for each: the
// sentence names the fault at the line and column where the user made it.
#include <PrintedLines.h>
#include <gtest/gtest.h>
#include <sc/ModelFactory.h>

#include <string>

namespace test
{
namespace
{
enum class Object
{
    NLE,
    WLS,
    DAE
};

struct Case
{
    const char* name;
    std::string text;
    Lines first;      // the first lines printed
    bool all = false; // and nothing after them
    Object object = Object::NLE;
};

// Loads the text into a model object with the console logger and, when it
// loads, solves it or makes one time step from 0; the lines printed on the
// way.
Lines printedFor(const Case& c)
{
    return printedLines([&c](sc::ILog& log) {
        const td::String text(c.text.c_str(), c.text.size());
        if (c.object == Object::DAE)
        {
            sc::IRealDynamicModel* pModel = sc::createRealDynamicModel(sc::IDynamic::Problem::DAE, &log, 100);
            if (pModel->initFromString(text) && pModel->getSolverInterface()->reset(0))
                pModel->getSolverInterface()->step(1);
            pModel->release();
            return;
        }
        const auto problem = c.object == Object::WLS ? sc::IStatic::Problem::WLS : sc::IStatic::Problem::NLE;
        sc::IRealStaticModel* pModel = sc::createRealStaticModel(problem, &log, 100);
        if (pModel->initFromString(text))
            pModel->getSolverInterface()->solve();
        pModel->release();
    });
}

// The first lines printed for the case, and with c.all nothing after them.
void expectPrinted(const Case& c)
{
    const Lines lines = printedFor(c);
    ASSERT_GE(lines.size(), c.first.size()) << c.name;
    EXPECT_EQ(Lines(lines.begin(), lines.begin() + std::ptrdiff_t(c.first.size())), c.first) << c.name;
    if (c.all)
    {
        EXPECT_EQ(lines.size(), c.first.size()) << c.name;
    }
}

// Faults whose message used to point away from them: a character that only
// looks like a blank or a minus sign, a setting whose value is lost or
// ignored, an operator the user did not write, an XML section name as a
// heading. Comments and strings hold any character.
TEST(BrokenTexts, TheMessageNamesWhatTheUserWrote)
{
    const std::string head = "Header:\nend\nModel [type = NL]\nVars\n";               // lines 1 to 4
    const std::string withP = head + "x = 1\nParams\np = 5\nNLEs\nx = 2\nPostProc\n"; // PostProc on line 10
    const std::string body = "\nVars\nx = 1\nNLEs\nx = 2\nend\n";
    const std::string noHeader = "Error! the model text must begin with a header: a line 'Header:', settings and 'end' "
                                 "[@ML.HeaderIncorrectOrMissing]";
    const std::string space = " is invisible or looks like a blank, but the model text does not read it as one: "
                              "write a space or a tab, or delete it [@ML.UnicodeSpace]";
    const std::string dash = " is not the minus sign of the model text, which is '-' [@ML.UnicodeDash]";
    const std::string alone = ": a group heading stands alone on its line, with its attributes and a comment at "
                              "most; begin the first line of the group below it [@ML.ExprAfterHeading]";
    const std::string kind = ": this value is not of the kind its attribute takes: ";
    const Case cases[] = {
        // a no-break space would end up in the name x, and x be undeclared
        {"no-break space",
         head + "x\u00A0= 1\nNLEs\nx = 2\nend\n",
         {"Error! line 5, column 2: this character (no-break space U+00A0)" + space},
         true},
        {"zero-width space",
         head + "x = 1\nNLEs\nx =\u200B2\nend\n",
         {"Error! line 7, column 4: this character (zero-width space U+200B)" + space},
         true},
        {"Unicode space in the header",
         "Header:\n  maxIter\u2003= 3\nend\nModel [type = NL]" + body,
         {"Error! line 2, column 10: this character (em space U+2003)" + space, noHeader},
         true},
        {"Unicode minus",
         head + "x = 1\nNLEs\nx = \u22122\nend\n",
         {"Error! line 7, column 5: this character (Unicode minus sign U+2212)" + dash},
         true},
        {"en dash in an exponent",
         head + "x = 1\nNLEs\nx = 2e\u20133\nend\n",
         {"Error! line 7, column 7: this character (en dash U+2013)" + dash},
         true},
        {"look-alikes in comments and strings",
         "Header:\nend\nModel [type = NL, name = \"a\u00A0\u2212b\"]  // \u2013\u00A0\nVars\nx = 1\nNLEs\nx = 2\nend\n",
         {},
         true},
        {"a word that is no finite number for a time step",
         "Header:\n  dTime = nan\nend\nModel [type = NL]" + body,
         {"Warning! line 2, column 11: the time step dTime must be positive and finite; the value is ignored and the "
          "step stays as it was (0.001 by default) [@ML.HeaderDTimeNotPositive]"},
         true},
        {"a number setting that is not finite",
         "Header:\n  startTime = inf\nend\nModel [type = NL]" + body,
         {"Error! line 2, column 15: the value of the header setting startTime is not a finite number "
          "[@ML.HeaderNotFinite]",
          noHeader},
         true},
        {"an integer setting beyond every number",
         "Header:\n  maxReps = 1e999\nend\nModel [type = NL]" + body,
         {"Error! line 2, column 13: the value of the header setting maxReps is not a finite number "
          "[@ML.HeaderNotFinite]",
          noHeader},
         true},
        {"a setting given twice",
         "Header:\n  maxIter = 3 maxIter = 50\nend\nModel [type = NL]" + body,
         {"Warning! line 2, column 15: the header setting maxIter is given a second time; this value replaces the one "
          "before [@ML.HeaderParamTwice]"},
         true},
        {"an expression as an attribute value",
         "Header:\nend\nModel [type = NL, eps = 1/0]" + body,
         {"Error! line 3, column 26: an attribute takes a single value, not an expression: eps takes a number "
          "[@ML.AttribValueNotSingle]"},
         true},
        {"a precision met at the start",
         "Header:\nend\nModel [type = NL, eps = 1e300]" + body,
         {"Warning! line 3, column 25: eps is 1 or more: the start values may meet it already, and a solve then ends "
          "with OK before any iteration [@ML.EpsMetAtStart]"},
         true},
        // the solvers hold 16 bits: 65537 would run one iteration
        {"an iteration limit too large",
         "Header:\nend\nModel [type = NL, maxIter = 65537]" + body,
         {"Error! line 3, column 29: the iteration limit (maxIter) is above 65535, the largest a solver holds "
          "[MS.MaxIterTooLarge]"},
         true},
        {"a negative iteration limit",
         "Header:\nend\nModel [type = NL, maxIter = -1]" + body,
         {"Error! line 3, column 29: the iteration limit (maxIter) cannot be negative [@ML.MaxIterNegative]"},
         true},
        {"a declaration with two '='",
         head + "x = = 2\nNLEs\nx = 2\nend\n",
         {"Error! line 5, column 5: the operator = stands where an operand is expected [@ET.OperAfterOper]"}},
        {"a comparison as an assignment",
         withP + "p == 3\nend\n",
         {"Error! line 11, column 3: '==' compares; an assignment gives a value with '=' (or +=, -=, *=, /=, ^=) "
          "[@SC.EqualInAssignment]"}},
        {"an assignment to an expression",
         withP + "-p = 3\nend\n",
         {"Error! line 11, column 1: an assignment begins with the name it assigns to, a variable or a parameter "
          "[@SC.AssignTargetNotName]"}},
        {"'=>' in a condition",
         withP + "if x => 1\np = 3\nend\nend\n",
         {"Error! line 11, column 6: '=>' and '=<' are no operators: greater or equal is written '>=', less or equal "
          "'<=' [@ML.=>InCond]"},
         true},
        // what stood beside a heading belonged to no group: the equation was
        // counted out, the assignment never made, the name never declared
        {"an equation beside its heading",
         head + "x = 1\nNLEs x = 2\nend\n",
         {"Error! line 6, column 6" + alone},
         true},
        {"an assignment beside its heading",
         head + "x = 1\nParams\np = 5\nNLEs\nx = 2\nPostProc p = 3\nend\n",
         {"Error! line 10, column 10" + alone},
         true},
        {"a declaration beside its heading",
         head + "x = 1\nParams: p = 5\nNLEs\nx = 2\nend\n",
         {"Error! line 6, column 9" + alone},
         true},
        {"a sub-model's assignment beside its heading",
         head + "x = 1\nSubModel [type = NL]\nVars\ny = 1\nNLEs\ny = 2\nPostProc @main.x = y\nend\nNLEs\nx = 2\nend\n",
         {"Error! line 11, column 10" + alone},
         true},
        {"attributes, a colon and comments beside headings",
         "Header:\nend\nModel [type = NL]  // m\nVars [out = true]  // v\nx = 1\nNLEs:\nx = 2\n"
         "IterPostP [alwaysOn = true] // i\nend\n",
         {},
         true},
        // a value of another kind was passed over: the default limit, the
        // default precision, simplification, a solid line, a weight of 1
        {"a word for a whole number",
         "Header:\nend\nModel [type = NL, maxIter = fast]" + body,
         {"Error! line 3, column 29" + kind + "maxIter takes a whole number [@ML.AttribValueKind]"},
         true},
        {"a word for true or false",
         "Header:\nend\nModel [type = NL, simplify = no]" + body,
         {"Error! line 3, column 30" + kind + "simplify takes true or false [@ML.AttribValueKind]"},
         true},
        {"a word for a sub-model's precision",
         head + "x = 1\nSubModel [type = NL, eps = small]\nPostProc\n@main.x = 2\nend\nNLEs\nx = 2\nend\n",
         {"Error! line 6, column 28: the model's eps must be a number [@ML.WrongEpsType]"},
         true},
        {"a word for a declaration's switch",
         head + "x = 1 [out = yes]\nNLEs\nx = 2\nend\n",
         {"Error! line 5, column 14" + kind + "out takes true or false [@ML.AttribValueKind]"},
         true},
        {"a string for a weight",
         "Header:\nend\nModel [type = WLS]\nVars\nx = 1\nParams\np = 2\nWLSEs\nx = 2 [w = \"p\"]\nend\n",
         {"Error! line 9, column 13" + kind +
          "w takes a number or the name of a variable or parameter [@ML.AttribValueKind]"},
         true,
         Object::WLS},
        {"a word for a generator's bound",
         "Header:\nend\nModel [type = WLS]\nVars\nx = 1\nDistribs\ng [type = Uniform, min = low, max = 1]\n"
         "WLSEs\nx = 2\nend\n",
         {"Error! line 7, column 26" + kind + "min takes a number [@ML.AttribValueKind]"},
         true,
         Object::WLS},
        {"an XML section name",
         "Header:\nend\nModel [type = WLS]\nVars\nx = 1\nMeasEqs\nx = 2\nend\n",
         {"Error! line 6, column 1: this heading names its group as a model written as XML does; model text names it "
          "WLSEs [@ML.XmlGroupName]"},
         true,
         Object::WLS},
        // "complex" read as a real model, and a sub-model that was never solved
        {"an unknown domain",
         "Header:\nend\nModel [type = NL, domain = complex]" + body,
         {"Error! line 3, column 28: unknown domain; the domain is real or cmplx [@ML.WrongDomain]"},
         true},
        {"a sub-model without variables",
         head + "x = 1\nParams\np = 5\nSubModel [type = NL]\nPostProc\n@main.p = 1\nend\nNLEs\nx = 2\nend\n",
         {"Error! line 8, column 1: this sub-model declares no variables (its Vars group is missing or empty), so it "
          "would never be solved; give it its variables or remove it [@ML.SubModelWithoutVars]"},
         true},
        // its names were never declared: "u is not declared" at its equation
        {"a sub-model after the main model's equations",
         head + "x = 1\nNLEs\nx = 2\nSubModel [type = NL]\nVars\nu = 1\nNLEs\nu = 3\nend\nend\n",
         {"Error! line 8, column 1: the SubModel stands after a group of the main model's expressions, where its "
          "names would never be declared; write it after the main model's declaration groups and before its other "
          "groups [@ML.SubModelAfterGroups]"},
         true},
        {"an XML section name of the same form",
         "Header:\nend\nModel [type = DAE]\nVars\nx = 1\nODEqs:\nx' = -x\nend\n",
         {"Error! line 6, column 1: this heading names its group as a model written as XML does; model text names it "
          "ODEs [@ML.XmlGroupName]"},
         true,
         Object::DAE},
    };
    for (const Case& c : cases)
        expectPrinted(c);
}

TEST(BrokenTexts, EachFaultIsNamedWhereItStands)
{
    const std::string head = "Header:\nend\nModel [type = NL]\nVars\n"; // lines 1 to 4
    const std::string wlsHead = "Header:\nend\nModel [type = WLS]\nVars\n";
    const std::string daeHead = "Header:\nend\nModel [type = DAE]\nVars\n";
    const std::string notFinite = " has no finite value where the solve or the time step starts: a function is "
                                  "outside its domain or a division is by zero [@SC.ResidualNotFinite]";
    const Case cases[] = {
        // the byte-order mark is read past: the first fault is the model's own
        {"byte-order mark",
         "\xEF\xBB\xBF" + head + "x = 1\nNLEs\nx^2 = y\nend\n",
         {"Error! line 7, column 7: the name y is not declared [@ML.UnknownLbl]"},
         true},
        {"= in a condition",
         head + "x = 1\nNLEs\nif x = 5\nx = 2\nelse\nx = 3\nend\nend\n",
         {"Error! line 7, column 6: '=' in a condition; a condition compares with '==' [@ML.=InCond]"},
         true},
        {"a block the model's end closes",
         head + "x = 1\nNLEs\n  if x > 5\n    x = 2\n  else\n    x = 3\nend\n",
         {"Error! line 7, column 3: the block that begins here has no 'end' of its own [@ML.BlockNotClosed]"},
         true},
        {"a text cut short",
         head + "x = 1\nNLEs\nx = 2\n",
         {"Error! line 3, column 1: the text ends before the 'end' of the model that begins here: it may be cut "
          "short [@ML.ModelNotClosed]"},
         true},
        {"a misspelt heading",
         head + "x = 1\nNLE\nx = 2\nend\n",
         {"Error! line 6, column 1: this line reads as a group heading, but its word is no group name; the nearest "
          "is NLEs [@ML.NotAGroupName]"},
         true},
        {"an everyday word for a heading",
         head + "x = 1\nEquations\nx^2 = 2\nend\n",
         {"Error! line 6, column 1: this line reads as a group heading, but its word is no group name; the nearest "
          "is NLEs [@ML.NotAGroupName]"},
         true},
        {"a bracket left open",
         head + "x = 1\nNLEs\nx = (2 + sin(x)\nend\n",
         {"Error! line 7, column 5: the parenthesis opened here is not closed [@ET.FnNeeds_)]"}},
        {"a bracket that closes nothing",
         head + "x = 1\nNLEs\nx = 2) + 1\nend\n",
         {"Error! line 7, column 6: this ')' closes no '(' [@ET.FnParamOr()MM]"}},
        {"a decimal comma in an equation",
         head + "x = 1\nNLEs\nx = 1,5\nend\n",
         {"Error! line 7, column 6: ',' stands outside the arguments of a function; a decimal number is written "
          "with a point, as 1.5 [@ET.,OutsideFn]"}},
        // header faults end the load: no body pass reads the header as names
        {"a decimal comma in the header",
         "Header:\n  dTime = 0,01\nend\nModel [type = NL]\nVars\nx = 1\nNLEs\nx = 2\nend\n",
         {"Error! line 2, column 12: a decimal number is written with a point, as 1.5, not with a comma "
          "[@ML.DecimalComma]",
          "Error! the model text must begin with a header: a line 'Header:', settings and 'end' "
          "[@ML.HeaderIncorrectOrMissing]"},
         true},
        {"a misspelt header setting",
         "Header:\n  maxiter = 3\nend\nModel [type = NL]\nVars\nx = 1\nNLEs\nx = 2\nend\n",
         {"Error! line 2, column 3: unknown header setting; the header knows maxIter, startTime, dTime, endTime, "
          "report, maxReps, outToTxt, txtFile, newTab, drawPlots and threads [@ML.HeaderParamUnknown]",
          "Error! the model text must begin with a header: a line 'Header:', settings and 'end' "
          "[@ML.HeaderIncorrectOrMissing]"},
         true},
        // a name in another encoding, reported once
        {"not UTF-8",
         head + "x\xFF = 1\nNLEs\nx = 2\nend\n",
         {"Error! line 5, column 2: the text is not UTF-8 here: save it in the UTF-8 encoding [@ML.NotUTF8]"},
         true},
        {"a value that is not finite",
         head + "x = 1\nParams\np = 1/0\nNLEs\nx = p\nend\n",
         {"Warning! line 7, column 1: the value of p is not a finite number: a division by zero, a function "
          "outside its domain or a number beyond 1.8e308 [@SC.InitValNotFinite]",
          "Error! line 9: equation 1" + notFinite},
         true},
        // a row that is not finite where the iterations start, of each kind
        {"a residual that is not finite",
         head + "x = -1\ny = 1\nNLEs\ny = 1\nln(x + 1) = 2\nend\n",
         {"Error! line 9: equation 2" + notFinite},
         true},
        {"a measurement that is not finite",
         wlsHead + "x = 0\nWLSEs\nx = 1\nln(x) = 2\nend\n",
         {"Error! line 8: measurement 2" + notFinite},
         true,
         Object::WLS},
        {"a constraint that is not finite",
         wlsHead + "x = 1\ny = -1\nWLSEs\nx = 1\ny = 1\nECs\nx = sqrt(y)\nend\n",
         {"Error! line 11: constraint 1" + notFinite},
         true,
         Object::WLS},
        {"an algebraic equation of a time step that is not finite",
         daeHead + "x = -1\ny = 0\nODEs\nx' = 1\nNLEs\ny = sqrt(x)\nend\n",
         {"Error! line 10: equation 1" + notFinite},
         true,
         Object::DAE},
        {"a differential equation of a time step that is not finite",
         daeHead + "x = 1\ny = 0\nODEs\nx' = -x\ny' = ln(y)\nend\n",
         {"Error! line 9: differential equation 2" + notFinite},
         true,
         Object::DAE},
        {"a text of another kind",
         "Header:\nend\nModel [type = WLS]\nVars\nx = 1\nWLSEs\nx = 2 [w = 1]\nend\n",
         {"Error! the text is a real WLS model: load it into a model made by createRealStaticModel with the problem "
          "WLS [MS.OtherModelKind]"},
         true},
        {"an unknown integration method",
         "Header:\nend\nModel [type = DAE, method = Heun]\nVars\nx = 1\nODEs\nx' = -x\nend\n",
         {"Warning! line 3, column 29: unknown integration method; the method stays as it was [@SC.WrongDAEMethod]"},
         true,
         Object::DAE},
    };
    for (const Case& c : cases)
        expectPrinted(c);
}

// A run that fails names its cause where the text holds it: the row that a
// step takes out of a function's domain (Newton from x = 5 on ln(x) + x =
// 0.1 reaches x = -0.42), in each kind of solve, instead of the linear
// algebra that would fail on it; the constraint that repeats or contradicts
// the others; a variable that the measurements leave undetermined.
TEST(BrokenTexts, EachRunFailureIsNamedAtItsCause)
{
    const std::string afterStep = " has no finite value at the point a step of the iterations reached: a function "
                                  "is outside its domain there or a division is by zero; start nearer the solution "
                                  "[@SC.ResidualNotFiniteAfterStep]";
    const std::string dependent = " depends on the other constraints or contradicts them: the constraints must be "
                                  "independent of each other [@CE.WLSECDependent]";
    const std::string wlsHead = "Header:\nend\nModel [type = WLS]\nVars\na = 0\nb = 0\nWLSEs\n"; // to line 7
    const Case cases[] = {
        {"a step out of the domain",
         "Header:\nend\nModel [type = NL]\nVars\nx = 5\nNLEs\nln(x) + x = 0.1\nend\n",
         {"Error! line 7: equation 1" + afterStep},
         true},
        {"a step of the estimate out of the domain",
         "Header:\nend\nModel [type = WLS]\nVars\nx = 5\nWLSEs\nln(x) + x = 0.1\nend\n",
         {"Error! line 7: measurement 1" + afterStep},
         true,
         Object::WLS},
        {"a step of a time step out of the domain",
         "Header:\nend\nModel [type = DAE]\nVars\nx = 1\ny = 5\nODEs\nx' = -x\nNLEs\nln(y) + y = 0.1\nend\n",
         {"Error! line 10: equation 1" + afterStep},
         true,
         Object::DAE},
        {"constraints that repeat each other",
         wlsHead + "a = 1.1\nb = 2\nECs\na = 1\n2*a = 2\nend\n",
         {"Error! line 12: constraint 2" + dependent},
         true,
         Object::WLS},
        {"constraints that contradict each other",
         wlsHead + "a = 1.1\nb = 2\nECs\na = 1\na = 2\nend\n",
         {"Error! line 12: constraint 2" + dependent},
         true,
         Object::WLS},
        {"measurements of one combination",
         wlsHead + "a + b = 1\n2*a + 2*b = 2.2\nend\n",
         {"Error! the normal equations of the measurement model cannot be solved [@CE.WLSEErrorSolve]",
          "Error! the measurements leave b undetermined: a measurement or constraint that fixes it is missing "
          "[@CE.WLSEUndetermined]"},
         true,
         Object::WLS},
    };
    for (const Case& c : cases)
        expectPrinted(c);
}
} // namespace
} // namespace test
