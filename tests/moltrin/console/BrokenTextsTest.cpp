// Texts a new user gets wrong, and what the console prints for each: the
// sentence names the fault at the line and column where the user made it.
#include <ModelOnConsole.h>
#include <gtest/gtest.h>

#include <complex>
#include <cstdio>
#include <string>

namespace test
{
namespace
{
struct Case
{
    const char* name;
    std::string text;
    Lines first;      // the first lines printed
    bool all = false; // and nothing after them
    Object object = Object::NLE;
    Source source = Source::String;
};

// The first lines printed for the case, and with c.all nothing after them.
void expectPrinted(const Case& c)
{
    const Lines lines = printedFor(c.object, c.text, c.source);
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
         {"Error! line 2, column 10: this character (em space U+2003)" + space},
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
        {"a number setting that is not finite",
         "Header:\n  startTime = inf\nend\nModel [type = NL]" + body,
         {"Error! line 2, column 15: the value of the header setting startTime is not a finite number "
          "[@ML.HeaderNotFinite]"},
         true},
        {"an integer setting beyond every number",
         "Header:\n  maxReps = 1e999\nend\nModel [type = NL]" + body,
         {"Error! line 2, column 13: the value of the header setting maxReps is not a finite number "
          "[@ML.HeaderNotFinite]"},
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

// Faults whose message sent a new user the wrong way: the model line is
// read before the body it governs; a bound of lim that is an expression,
// the time declared as a variable, a number or a derivative the text does
// not read, a group that the model's type never reads, a step that is not
// finite, a file whose lines end in carriage returns alone: each is one
// message at its cause. The counts of equations and variables, and what an
// iteration limit left, are named.
TEST(BrokenTexts, TheMessagePointsAtTheCause)
{
    const std::string head = "Header:\nend\nModel [type = NL]\nVars\n"; // lines 1 to 4
    const std::string daeHead = "Header:\nend\nModel [type = DAE]\nVars\n";
    const std::string odeHead = "Header:\nend\nModel [type = ODE]\nVars\n";
    const std::string body = "\nVars\nx = 1\nNLEs\nx = 2\nend\n";
    const std::string limModel = head + "u = 1\nv = 2\nParams\numax = 1\nNLEs\nv = 3\n"; // the lim on line 11
    const std::string notLeaf = ": a bound of lim is a number or the name of a parameter, not an expression: compute "
                                "the bound into a parameter (in PreProc, say) and write that parameter's name here "
                                "[@ET.LimBoundNotLeaf]";
    const std::string notTree =
        "Error! line 11, column 1: this equation cannot be read as an expression [@SC.CannotMakeExpressionTree]";
    const std::string timeName = " belongs to the DAE or ODE model itself: t is its time and dT its time step, "
                                 "parameters that the solver sets; give the variable another name [@ML.TimeNameInVars]";
    const std::string point = ": a number begins with a digit: write 0.5, not .5 [@ML.LeadingPoint]";
    const std::string derivative = ": a derivative (x') is written only at the start of a line of ODEs, in a model of "
                                   "type DAE or ODE [@ML.DerivativeOutsideODEs]";
    const std::string notFinite = "Error! line 2, column 11: the value of the header setting dTime is not a finite "
                                  "number [@ML.HeaderNotFinite]";
    const std::string limit = "Error! no solution within the iteration limit (maxIter): after the last iteration ";
    const std::string loneCr = ": the lines of this file end in a carriage return alone (the old Mac OS form), which "
                               "ends no line of a model file: convert the carriage returns to line feeds, for example "
                               "with tr '\\r' '\\n' < old.txt > new.txt [@ML.LoneCarriageReturns]";
    const Case cases[] = {
        // "complex" read as a real domain made 4i the undeclared name i
        {"a misspelt domain before a complex number",
         "Header:\nend\nModel [type = NL, domain = complex]\nVars\nZ = 1\nNLEs\nZ = 3 + 4i\nend\n",
         {"Error! line 3, column 28: unknown domain; the domain is real or cmplx [@ML.WrongDomain]"},
         true},
        {"a sub-model line before its body",
         head + "x = 1\nSubModel [type = XY]\nVars\nu = 1\nNLEs\nu = v\nend\nNLEs\nx = 2\nend\n",
         {"Error! line 6, column 18: unknown model type; the type is NL, WLS, ODE or DAE [@ML.WrongModelType]"},
         true},
        // "a group heading stands alone on its line ... begin the group below it"
        {"attributes without their brackets",
         "Header:\nend\nModel type = NL" + body,
         {"Error! line 3, column 7: the attributes of a Model or SubModel line stand in brackets after its word: "
          "Model [type = NL] [@ML.ModelAttribsInBrackets]"},
         true},
        // -umax read as 0 - umax: "lim needs ',' before its third argument"
        {"a negated bound of lim",
         limModel + "u = lim(v, -umax, umax)\nend\n",
         {"Error! line 11, column 12" + notLeaf, notTree}},
        {"a product as a bound of lim",
         limModel + "u = lim(v, 2*umax, umax)\nend\n",
         {"Error! line 11, column 12" + notLeaf, notTree}},
        {"a sum as the upper bound",
         limModel + "u = lim(v, -1, umax + 1)\nend\n",
         {"Error! line 11, column 16" + notLeaf, notTree}},
        {"a function as a bound",
         limModel + "u = lim(v, sqrt(umax), umax)\nend\n",
         {"Error! line 11, column 12" + notLeaf, notTree}},
        // t as a variable had no equation: "the number of equations differs"
        {"the time as a variable",
         daeHead + "x = 1\nt = 0\nODEs\nx' = -x\nend\n",
         {"Error! line 6, column 1: the name t" + timeName},
         true,
         Object::DAE},
        {"the time step as a variable",
         odeHead + "x = 1; dT = 0.1\nODEs\nx' = -x\nend\n",
         {"Error! line 5, column 8: the name dT" + timeName},
         true,
         Object::ODE},
        {"equations and variables that differ in number",
         daeHead + "x = 1\ny = 1\nODEs\nx' = -x\nend\n",
         {"Error! the number of equations differs from the number of variables: 1 equations (ODEs, NLEs and TFs "
          "together) for 2 variables [@SC.Vars!=#Eqs]"},
         false,
         Object::DAE},
        {"differential equations and variables that differ in number",
         odeHead + "x = 1\ny = 1\nODEs\nx' = -x\nend\n",
         {"Error! the number of differential equations differs from the number of variables: 1 differential "
          "equations for 2 variables [@SC.#Vars!=#ODEs]"},
         false,
         Object::ODE},
        // .5 read as '.' and 5: "this cannot be used here", and three lines more
        {"a number without its leading zero",
         head + "x = 1\nNLEs\nx = .5\nend\n",
         {"Error! line 7, column 5" + point},
         true},
        {"a negative start value without it",
         head + "x = -.5\nNLEs\nx = 2\nend\n",
         {"Error! line 5, column 6" + point},
         true},
        {"an attribute without it",
         "Header:\nend\nModel [type = NL, eps = .5]" + body,
         {"Error! line 3, column 25" + point},
         true},
        // there the point was skipped with a warning, and the step was 5
        {"a header setting without it",
         "Header:\n  dTime = .5\nend\nModel [type = NL]" + body,
         {"Error! line 2, column 11" + point},
         true},
        // "this cannot be used here"
        {"a derivative among the equations of a static model",
         head + "x = 1\nNLEs\nx' = 1\nend\n",
         {"Error! line 7, column 2" + derivative},
         true},
        {"a derivative among algebraic equations",
         daeHead + "x = 1\ny = 1\nODEs\nx' = 1\nNLEs\ny' = 1\nend\n",
         {"Error! line 10, column 2" + derivative},
         true,
         Object::DAE},
        {"a derivative in an assignment",
         head + "x = 1\nParams\np = 1\nNLEs\nx = 2\nPostProc\np = x'\nend\n",
         {"Error! line 11, column 6" + derivative},
         true},
        // the count of differential equations was the only sign
        {"algebraic equations in an ODE model",
         odeHead + "x = 1\ny = 1\nODEs\nx' = -x\nNLEs\ny = 2\nend\n",
         {"Error! line 9, column 1: an ODE model takes no algebraic equations (NLEs): make it type = DAE, which "
          "solves its NLEs beside its ODEs [@ML.NLEsInODE]"},
         true,
         Object::ODE},
        {"differential equations in a static model",
         head + "x = 1\nODEs\nx' = 1\nend\n",
         {"Error! line 6, column 1: a model of type NL or WLS has no differential equations: ODEs belong to a model "
          "of type DAE or ODE [@ML.ODEsInStaticModel]"},
         true},
        // "the model text must begin with a header" followed the fault
        {"a misspelt time step",
         "Header:\n  dtime = 0.1\nend\nModel [type = NL]" + body,
         {"Error! line 2, column 3: unknown header setting; the header knows maxIter, startTime, dTime, endTime, "
          "report, maxReps, outToTxt, txtFile, newTab, drawPlots and threads [@ML.HeaderParamUnknown]"},
         true},
        // a warning, and the run stepped at 0.001
        {"a time step that is no number", "Header:\n  dTime = nan\nend\nModel [type = NL]" + body, {notFinite}, true},
        {"an infinite time step",
         "Header:\n  dTime = inf\nend\nModel [type = DAE]\nVars\nx = 1\nODEs\nx' = -x\nend\n",
         {notFinite},
         true,
         Object::DAE},
        {"a time step beyond every number",
         "Header:\n  dTime = 1e999\nend\nModel [type = ODE]\nVars\nx = 1\nODEs\nx' = -x\nend\n",
         {notFinite},
         true,
         Object::ODE},
        // "no solution within the iteration limit" alone; each figure by hand:
        // the double nearest sqrt(10002), squared, misses 10002 by 2^-39
        {"a precision below the round-off of the residual",
         "Header:\nend\nModel [type = NL, eps = 1e-13]\nVars\nx = 1\nNLEs\nx^2 = 10002\nend\n",
         {limit + "the largest residual is 1.82e-12, where the solve asks for less than 1e-13 [@SC.MaxIterLimit]"},
         true},
        // Gauss-Newton on x^2 = 2 from 1: steps of 1/2 and 1/12
        {"an estimate at its limit",
         "Header:\nend\nModel [type = WLS, maxIter = 2]\nVars\nx = 1\nWLSEs\nx^2 = 2\nend\n",
         {limit + "the largest change of a variable is 0.0833, where the solve asks for less than 1e-06 "
                  "[@SC.MaxIterLimit]"},
         true,
         Object::WLS},
        // the constraint fixes each step: x = 3/2, then 17/12, where
        // 1000 x^2 - 2000 = 6.94 while the step 1/12 is below eps
        {"an estimate whose constraint is not met",
         "Header:\nend\nModel [type = WLS, maxIter = 2, eps = 0.1]\nVars\nx = 1\nWLSEs\nx = 1\nECs\n"
         "1000*x^2 = 2000\nend\n",
         {limit + "the sum of the constraints' residuals is 6.94, where the solve asks for less than 1 "
                  "[@SC.MaxIterLimit]"},
         true,
         Object::WLS},
        // the step to t = 0.1 solves y^3 = 8.1 from y = 2: Newton's second
        // iterate 2.0082988508 leaves 7.16e-9
        {"a time step at its limit",
         "Header:\n  dTime = 0.1\nend\nModel [type = DAE, maxIter = 2, eps = 1e-13]\nVars\nx = 0\ny = 2\nODEs\n"
         "x' = 1\nNLEs\ny^3 = 8 + x\nend\n",
         {limit + "the largest residual is 7.16e-09, where the solve asks for less than 1e-13 [@SC.MaxIterLimit]"},
         true,
         Object::DAE},
        // u^3 = 2 from 10: Newton's second iterate 4.4638589 leaves 86.9
        {"a sub-model at its limit",
         head + "x = 1\nSubModel [type = NL, maxIter = 2]\nVars\nu = 10\nNLEs\nu^3 = 2\nend\nNLEs\nx = 2\nend\n",
         {"Error! the sub-model finds no solution within its iteration limit (maxIter): after its last iteration the "
          "largest residual is 86.9, where its solve asks for less than 1e-06 [@SC.MaxIterLimitSubModel]",
          "Error! the sub-model cannot be solved [@SC.CannotSolveSubModel]"},
         true},
        // the whole file read as one line: "only a comment may follow 'Header:'"
        {"lines that end in carriage returns alone",
         "Header:\rend\rModel [type = NL]\rVars\rx = 1\rNLEs\rx = 2\rend\r",
         {"Error! line 1" + loneCr},
         true,
         Object::NLE,
         Source::File},
        {"a body line that ends in a carriage return alone",
         head + "x = 1\ry = 1\nNLEs\nx = 2\ny = 3\nend\n",
         {"Error! line 5" + loneCr},
         true,
         Object::NLE,
         Source::File},
    };
    for (const Case& c : cases)
        expectPrinted(c);
}

// The bytes of an ASCII text in UTF-16 or UTF-32, each character's byte
// first (little end first) or last, after a byte-order mark when bom.
std::string widened(const std::string& ascii, unsigned width, bool littleEnd, bool bom)
{
    std::string out;
    auto put = [&](char c, char high) {
        std::string unit(width, '\0');
        unit[littleEnd ? 0 : width - 1] = c;
        unit[littleEnd ? 1 : width - 2] = high;
        out += unit;
    };
    if (bom)
        put('\xFF', '\xFE'); // U+FEFF: FF FE (00 00), or (00 00) FE FF
    for (char c : ascii)
        put(c, '\0');
    return out;
}

// A file in UTF-16 or UTF-32 is named by its encoding and the conversion
// that mends it, not by its line ends, whatever they are; only a file whose
// lines end in carriage returns alone is named as such, while one carriage
// return in a comment or a string is dropped. Each row stands beside its
// nearest valid form, which runs without a message.
TEST(BrokenTexts, AFileIsNamedByItsEncodingAndByItsLineEnds)
{
    const std::string lf = "Header:\nend\nModel [type = NL]\nVars\nx = 1\nNLEs\nx = 2\nend\n";
    auto replaced = [](std::string text, const std::string& from, const std::string& to) {
        for (std::size_t at = 0; (at = text.find(from, at)) != std::string::npos; at += to.size())
            text.replace(at, from.size(), to);
        return text;
    };
    const std::string crlf = replaced(lf, "\n", "\r\n");
    const std::string cr = replaced(lf, "\n", "\r");
    auto wide = [](const char* encoding) {
        return "Error! line 1: the text is saved in " + std::string(encoding) +
               ", not in UTF-8: convert it, for example with iconv -f " + encoding +
               " -t UTF-8 old.txt > new.txt [@ML.WideEncoding]";
    };
    const std::string loneCr = "Error! line 1: the lines of this file end in a carriage return alone (the old Mac OS "
                               "form), which ends no line of a model file: convert the carriage returns to line "
                               "feeds, for example with tr '\\r' '\\n' < old.txt > new.txt [@ML.LoneCarriageReturns]";
    const Case cases[] = {
        // What a Windows editor writes for "Unicode": was "lines that end in
        // a carriage return alone", with the advice to replace them.
        {"UTF-16LE with a byte-order mark",
         widened(crlf, 2, true, true),
         {wide("UTF-16LE")},
         true,
         Object::NLE,
         Source::File},
        {"UTF-16LE with a byte-order mark, from a string", widened(crlf, 2, true, true), {wide("UTF-16LE")}, true},
        {"UTF-16BE with a byte-order mark",
         widened(lf, 2, false, true),
         {wide("UTF-16BE")},
         true,
         Object::NLE,
         Source::File},
        {"UTF-16LE without one", widened(lf, 2, true, false), {wide("UTF-16LE")}, true, Object::NLE, Source::File},
        {"UTF-16BE without one", widened(crlf, 2, false, false), {wide("UTF-16BE")}, true, Object::NLE, Source::File},
        {"UTF-32LE with a byte-order mark",
         widened(crlf, 4, true, true),
         {wide("UTF-32LE")},
         true,
         Object::NLE,
         Source::File},
        {"UTF-32BE without one", widened(lf, 4, false, false), {wide("UTF-32BE")}, true, Object::NLE, Source::File},
        {"UTF-8 with a byte-order mark and CRLF", "\xEF\xBB\xBF" + crlf, {}, true, Object::NLE, Source::File},
        // Carriage returns alone, also after a first line of comment that
        // would hold the whole file.
        {"CR line ends", cr, {loneCr}, true, Object::NLE, Source::File},
        {"CR line ends after a comment", "// the model\r" + cr, {loneCr}, true, Object::NLE, Source::File},
        {"CR line ends in a string", cr, {}, true},
        // One carriage return in a comment or a string: was refused as above.
        {"a CR in a comment", replaced(lf, "x = 2\n", "x = 2 // a\rb\n"), {}, true, Object::NLE, Source::File},
        {"a CR in a comment of CRLF lines",
         replaced(crlf, "x = 2\r\n", "x = 2 // \r\r\r\n"),
         {},
         true,
         Object::NLE,
         Source::File},
        {"a CR in a string",
         replaced(lf, "type = NL]", "type = NL, name = \"a\rb\"]"),
         {},
         true,
         Object::NLE,
         Source::File},
        {"a CR in a comment of the header",
         replaced(lf, "Header:\n", "Header: // a\rb\n"),
         {},
         true,
         Object::NLE,
         Source::File},
        // A line that a CR ends before a comment that holds one.
        {"a CR line end before a comment",
         replaced(lf, "x = 1\n", "x = 1\ry = 1 // a\rb\n"),
         {"Error! line 5" + loneCr.substr(std::string("Error! line 1").size())},
         true,
         Object::NLE,
         Source::File},
    };
    for (const Case& c : cases)
        expectPrinted(c);
}

// The texts nearest those refused above load and run without a message:
// the domain cmplx with its complex number, bounds of lim that are numbers
// and parameters, the time among the parameters and a derivative among the
// ODEs, numbers with their leading zero, a finite time step, a precision
// the residual can meet, and files whose lines end in line feeds, with or
// without carriage returns before them (a string's lines also end in a
// carriage return alone).
TEST(BrokenTexts, TheNearestValidTextsRunWithoutAMessage)
{
    const std::string head = "Header:\nend\nModel [type = NL]\nVars\n";
    const std::string lf = head + "x = 1\nNLEs\nx = 2\nend\n";
    std::string crlf;
    for (char ch : lf)
        crlf += ch == '\n' ? std::string("\r\n") : std::string(1, ch);
    std::string cr = lf;
    for (char& ch : cr)
        ch = ch == '\n' ? '\r' : ch;
    const Case cases[] = {
        {"the complex domain",
         "Header:\nend\nModel [type = NL, domain = cmplx]\nVars [conj = false]\nZ = 1\nNLEs\nZ = 3 + 4i\nend\n",
         {},
         true,
         Object::ComplexNLE},
        {"bounds of lim",
         head + "u = 1\nv = 2\nParams\numin = -1\numax = 1\nNLEs\nv = 3\nu = lim(v, umin, umax)\nend\n",
         {},
         true},
        {"negative numbers as bounds of lim", head + "u = 1\nv = 2\nNLEs\nv = 3\nu = lim(v, -1, 0.5)\nend\n", {}, true},
        {"the time among the parameters",
         "Header:\nend\nModel [type = DAE]\nVars\nx = 1\nParams\nt = 0\nODEs\nx' = 1\nend\n",
         {},
         true,
         Object::DAE},
        {"numbers with their leading zero", head + "x = -0.5 [out = true]\nNLEs\nx = 0.5\nend\n", {}, true},
        {"a finite time step",
         "Header:\n  dTime = 0.5\nend\nModel [type = ODE]\nVars\nx = 1\nODEs\nx' = -x\nend\n",
         {},
         true,
         Object::ODE},
        {"a precision the residual meets",
         "Header:\nend\nModel [type = NL, eps = 1e-11]\nVars\nx = 1\nNLEs\nx^2 = 10002\nend\n",
         {},
         true},
        {"lines that end in line feeds", lf, {}, true, Object::NLE, Source::File},
        {"lines that end in carriage returns and line feeds", crlf, {}, true, Object::NLE, Source::File},
        {"a string whose lines end in carriage returns", cr, {}, true},
    };
    for (const Case& c : cases)
        expectPrinted(c);
}

// What the nearest valid texts compute, against the closed forms.
TEST(BrokenTexts, TheNearestValidTextsGiveTheirNumbers)
{
    const std::string head = "Header:\nend\nModel [type = NL]\nVars\nu = 0\nv = 0\nParams\numin = -1\numax = 1\n";
    // lim clamps v to [umin, umax]
    for (auto [v, u] : {std::pair {3.0, 1.0}, {-3.0, -1.0}, {0.25, 0.25}})
    {
        sc::IRealStaticModel* pModel = sc::createRealStaticModel(sc::IStatic::Problem::NLE, nullptr, 100);
        const std::string text = head + "NLEs\nv = " + std::to_string(v) + "\nu = lim(v, umin, umax)\nend\n";
        ASSERT_TRUE(pModel->initFromString(td::String(text.c_str())));
        EXPECT_EQ(pModel->getSolverInterface()->solve(), sc::Solution::OK);
        cnt::SafeFullVector<double> values;
        pModel->getVariableValues(values);
        EXPECT_EQ(values[0], u) << v;
        pModel->release();
    }

    sc::ICmplxStaticModel* pComplex = sc::createCmplxStaticModel(sc::IStatic::Problem::NLE, nullptr, 100);
    ASSERT_TRUE(pComplex->initFromString(
        "Header:\nend\nModel [type = NL, domain = cmplx]\nVars [conj = false]\nZ = 1\nNLEs\nZ = 3 + 4i\nend\n"));
    EXPECT_EQ(pComplex->getSolverInterface()->solve(), sc::Solution::OK);
    cnt::SafeFullVector<std::complex<double>> z;
    pComplex->getVariableValues(z);
    EXPECT_EQ(z[0], std::complex<double>(3, 4));
    pComplex->release();

    // x' = 1 with the declared parameter t as the time: two steps of 0.5
    sc::IRealDynamicModel* pDynamic = sc::createRealDynamicModel(sc::IDynamic::Problem::DAE, nullptr, 100);
    ASSERT_TRUE(pDynamic->initFromString(
        "Header:\n  dTime = 0.5\nend\nModel [type = DAE]\nVars\nx = 1\nParams\nt = 0\nODEs\nx' = 1\nend\n"));
    EXPECT_EQ(pDynamic->getSolverInterface()->getStepSize(), 0.5);
    ASSERT_TRUE(pDynamic->getSolverInterface()->reset(0));
    EXPECT_EQ(pDynamic->getSolverInterface()->step(2), sc::Solution::OK);
    cnt::SafeFullVector<double> x, p;
    pDynamic->getVariableValues(x);
    pDynamic->getParameterValues(p);
    EXPECT_NEAR(x[0], 2.0, 1e-12);
    EXPECT_EQ(p[std::size_t(pDynamic->getParameterIndex("t"))], 1.0);
    pDynamic->release();

    // an eps above the round-off 1.82e-12 of the squares near 10002
    sc::IRealStaticModel* pRoot = sc::createRealStaticModel(sc::IStatic::Problem::NLE, nullptr, 100);
    ASSERT_TRUE(
        pRoot->initFromString("Header:\nend\nModel [type = NL, eps = 1e-11]\nVars\nx = 1\nNLEs\nx^2 = 10002\nend\n"));
    EXPECT_EQ(pRoot->getSolverInterface()->solve(), sc::Solution::OK);
    cnt::SafeFullVector<double> root;
    pRoot->getVariableValues(root);
    EXPECT_NEAR(root[0], 100.00999950005, 1e-10);
    pRoot->release();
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
          "[@ML.DecimalComma]"},
         true},
        {"a misspelt header setting",
         "Header:\n  maxiter = 3\nend\nModel [type = NL]\nVars\nx = 1\nNLEs\nx = 2\nend\n",
         {"Error! line 2, column 3: unknown header setting; the header knows maxIter, startTime, dTime, endTime, "
          "report, maxReps, outToTxt, txtFile, newTab, drawPlots and threads [@ML.HeaderParamUnknown]"},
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
