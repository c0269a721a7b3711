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

template <std::size_t N>
void expectPrinted(const Case (&cases)[N])
{
    for (const Case& c : cases)
    {
        const Lines lines = printedFor(c);
        ASSERT_GE(lines.size(), c.first.size()) << c.name;
        EXPECT_EQ(Lines(lines.begin(), lines.begin() + std::ptrdiff_t(c.first.size())), c.first) << c.name;
        if (c.all)
        {
            EXPECT_EQ(lines.size(), c.first.size()) << c.name;
        }
    }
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
    expectPrinted(cases);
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
    expectPrinted(cases);
}
} // namespace
} // namespace test
