// The console logger's lines, captured from the standard output of a child
// process (the logger is process-wide, and the test's own output stays
// apart).
#include <PrintedLines.h>
#include <gtest/gtest.h>
#include <sc/ModelFactory.h>

#include <string>

namespace test
{
namespace
{
using Type = sc::ILog::Type;

// Each case is one entry added to the console logger in turn, and the expected output is built
// from the same cases. Adding a case therefore updates both sides of the comparison at once.
TEST(ConsoleLog, OneLinePerEntry)
{
    struct Case
    {
        // The entry's text, line and column. A zero line drops the whole position prefix, even
        // with a nonzero column (third case). A zero column drops only the ", column N" part
        // (second case).
        sc::ILog::LE entry;
        Type type;
        const char* line; // null: nothing is printed
    };
    // The cases cover the position forms and empty texts, where the prefix with its colon and
    // space still prints. They also cover the largest unsigned 32-bit line, printed as 4294967295,
    // and a text whose embedded NUL ends what is printed. A type value past the three named ones
    // prints no line at all.
    const Case cases[] = {
        // the stored line is printed as it is: the line an editor shows
        {{td::String("bad"), 5, 7}, Type::Error, "Error! line 5, column 7: bad"},
        {{td::String("careful"), 1, 0}, Type::Warning, "Warning! line 1: careful"},
        {{td::String("no line"), 0, 4}, Type::Error, "Error! no line"},
        {{td::String("no line"), 0, 0}, Type::Warning, "Warning! no line"},
        {{td::String("just this"), 9, 9}, Type::Info, "just this"},
        {{td::String(), 5, 7}, Type::Error, "Error! line 5, column 7: "},
        {{td::String(), 0, 0}, Type::Warning, "Warning! "},
        {{td::String("largest"), 0xFFFFFFFFu, 3}, Type::Error, "Error! line 4294967295, column 3: largest"},
        {{td::String("cut\0off", 7), 0, 0}, Type::Error, "Error! cut"},
        {{td::String("unknown type"), 1, 1}, static_cast<Type>(3), nullptr},
    };
    // Only cases with a line expect output. The unknown type leaves no gap, because whole lists of
    // lines are compared.
    Lines expected;
    for (const Case& c : cases)
        if (c.line)
            expected.push_back(c.line);
    // printedLines runs the lambda in a child process with the process-wide console logger. It
    // returns that child's standard output, split at newlines.
    EXPECT_EQ(printedLines([&](sc::ILog& log) {
                  for (const Case& c : cases)
                      log.add(c.entry, c.type);
              }),
              expected);
}

// Tags each key with "T:", so the test can tell the host's text from the logger's own English
// sentences.
td::String tagged(const char* key) { return td::String((std::string("T:") + key).c_str()); }

// translateAndAdd looks the key up among the built-in English sentences and fills each "@"
// placeholder from the null-terminated list of texts. It then appends the key in brackets. A key
// without a sentence prints as it stands, with no bracketed key.
TEST(ConsoleLog, EnglishByDefault)
{
    const Lines lines = printedLines([](sc::ILog& log) {
        // The overload without line and column prints no position, just as a zero line does.
        log.translateAndAdd("MS.UndefindeModelType", Type::Error);
        log.translateAndAdd("@ML.UnknownLbl", 5, 7, Type::Error, "y", nullptr);
        log.translateAndAdd("@CS.#Vars!=#Eqs", 0, 0, Type::Error, "3", "2", nullptr);
        // A sentence without placeholders takes no texts, and the bracketed key is still appended.
        log.translateAndAdd("@ML.NegativeEpsUseDefault", 1, 20, Type::Warning);
        // Texts beyond the sentence's placeholders are not printed.
        log.translateAndAdd("@ET.FnNeeds_)", 6, 1, Type::Error, "smin", nullptr);
        // A key without a sentence is its own text.
        log.translateAndAdd("@SC.Key", 4, 2, Type::Warning);
        // In the logger's own texts an "@" followed by a letter is kept, not filled. That is why
        // "@SC.Key" with "x" prints unchanged.
        log.translateAndAdd("@SC.Key", 4, 2, Type::Warning, "x", nullptr);
        // "@main" in a sentence is a word, not a placeholder.
        log.translateAndAdd("@SC.NoParentSolver", 3, 1, Type::Error, "x", nullptr);
        // addWoTranslation prints the text as given under the type's prefix. An Info entry gets no
        // prefix at all.
        log.addWoTranslation(td::String("as is"), Type::Info);
        // An unknown key with bare "@" placeholders is still filled, in order. It prints "first
        // and second" with no bracketed key.
        log.translateAndAdd("@ and @", 0, 0, Type::Error, "first", "second", nullptr);
        // The list of texts ends at the null pointer: a "@" past it stays.
        log.translateAndAdd("@ and @", 0, 0, Type::Error, "only", nullptr);
        // With an empty list of texts, every "@" stays in the line.
        log.translateAndAdd("@ and @", 0, 0, Type::Error, nullptr);
        // The empty key, the null key and the empty key without position print nothing. Fifteen
        // calls therefore yield the twelve expected lines.
        log.translateAndAdd("", 1, 1, Type::Error, "unused", nullptr);
        log.translateAndAdd(nullptr, 1, 1, Type::Error, "unused", nullptr);
        log.translateAndAdd("", Type::Error);
    });
    EXPECT_EQ(lines,
              (Lines {
                  "Error! the Model line needs a type attribute: NL, WLS, ODE or DAE [MS.UndefindeModelType]",
                  "Error! line 5, column 7: the name y is not declared [@ML.UnknownLbl]",
                  "Error! 3 equations for 2 variables [@CS.#Vars!=#Eqs]",
                  "Warning! line 1, column 20: eps is not positive; 1e-6 is used instead [@ML.NegativeEpsUseDefault]",
                  "Error! line 6, column 1: the parenthesis opened here is not closed [@ET.FnNeeds_)]",
                  "Warning! line 4, column 2: @SC.Key",
                  "Warning! line 4, column 2: @SC.Key",
                  "Error! line 3, column 1: @main refers to the main model, and this is the main model "
                  "[@SC.NoParentSolver]",
                  "as is",
                  "Error! first and second",
                  "Error! only and @",
                  "Error! @ and @",
              }));
}

// Once a translation function is set, its returned text replaces both the sentence and the
// bracketed key.
TEST(ConsoleLog, TheHostsTranslationWins)
{
    const Lines lines = printedLines([](sc::ILog& log) {
        log.setTranslationFn(tagged);
        log.translateAndAdd("MS.UndefindeModelType", Type::Error);
        // The host returns "T:@ here", and its "@" takes "name", giving "T:name here".
        log.translateAndAdd("@ here", 2, 5, Type::Error, "name", nullptr);
        // Every "@" of the host's text is filled, also one before a letter.
        log.translateAndAdd("bad @value", 1, 3, Type::Error, "x", nullptr);
        // addWoTranslation bypasses the translation function, so this line carries no "T:" tag.
        log.addWoTranslation(td::String("untranslated"), Type::Warning);
        // Nothing is counted.
        if (log.getNoOfErrors() != 0)
            log.addWoTranslation(td::String("errors counted"), Type::Info);
        // Without a function the logger speaks English again.
        log.setTranslationFn(nullptr);
        // With the function cleared, the English sentence and its bracketed key come back.
        log.translateAndAdd("@SC.Oscillation", Type::Error);
    });
    // The "errors counted" line is absent from the list, and that absence checks the zero count.
    EXPECT_EQ(lines, (Lines {
                         "Error! T:MS.UndefindeModelType",
                         "Error! line 2, column 5: T:name here",
                         "Error! line 1, column 3: T:bad xvalue",
                         "Warning! untranslated",
                         "Error! the iterations oscillate and do not converge [@SC.Oscillation]",
                     }));
}

// Models made by the factory write to the log they are given. Their messages go through the same
// console formatting as direct calls.
TEST(ConsoleLog, ModelsReportThroughIt)
{
    const Lines lines = printedLines([](sc::ILog& log) {
        sc::IRealStaticModel* pModel = sc::createRealStaticModel(sc::IStatic::Problem::NLE, &log, 100);
        // A Model line without a type attribute prints the MS.UndefindeModelType sentence, with no
        // position.
        pModel->initFromString(td::String("Header:\nend\nModel\nVars\nx = 1\nNLEs\nx = 2\nend\n"));
        // maxIter = 1 prints the second expected line, a warning written without translation and
        // without a key.
        pModel->initFromString(td::String("Header:\nmaxIter = 1\nend\nModel [type = NL]\nVars\nx = 1\nNLEs\n"
                                          "x = 2\nend\n"));
        pModel->release();
        // The problem value 2 is none of the dynamic kinds, so the factory itself reports
        // MS.UnknownProblem through the log.
        sc::createRealDynamicModel(static_cast<sc::IDynamic::Problem>(2), &log, 100);
    });
    EXPECT_EQ(lines, (Lines {
                         "Error! the Model line needs a type attribute: NL, WLS, ODE or DAE [MS.UndefindeModelType]",
                         "Warning! Too small value for maxIter! Using default value for maxIter!",
                         "Error! the problem kind is none of the factory's: NLE or WLS, ODE or DAE "
                         "[MS.UnknownProblem]",
                     }));
}
// Each model's first printed line: the sentence with what the model wrote,
// at the line and column of the model text (the header takes lines 1 and 2).
TEST(ConsoleLog, FailingModelsPrintTheirSentence)
{
    const std::string head = "Header:\nend\nModel [type = NL]\nVars\n";
    const std::pair<std::string, const char*> cases[] = {
        {head + "x = 1\ny = 1\nz = 1\nNLEs\nx = 1\ny = 2\nend\n",
         "Error! 2 equations for 3 variables [@CS.#Vars!=#Eqs]"},
        {head + "x = 1\nx = 2\nNLEs\nx = 1\nend\n",
         "Error! line 6, column 1: the variable x is declared twice [@ML.VarDDVars]"},
        {head + "x = 1\nNLEs\nx^2 = y\nend\n", "Error! line 7, column 7: the name y is not declared [@ML.UnknownLbl]"},
        {head + "x = 1\nNLEs\nx = round(x, x)\nend\n",
         "Error! line 7, column 14: the second argument of round must be a parameter or a number, not a variable "
         "[@ET.MFnNoVar2]"},
        {head + "x = 1\nNLEs\nx 2 = 1\nend\n",
         "Error! line 7, column 3: the number 2 follows an operand without an operator between them "
         "[@ET.ConstAfterOperand]"},
    };
    // Each text runs in its own child process, so lines from one case cannot reach the next.
    for (const auto& [text, expected] : cases)
    {
        const Lines lines = printedLines([&text](sc::ILog& log) {
            sc::IRealStaticModel* pModel = sc::createRealStaticModel(sc::IStatic::Problem::NLE, &log, 100);
            pModel->initFromString(td::String(text.c_str()));
            pModel->release();
        });
        // ASSERT ends this test when nothing was printed, so lines[0] is never read from an empty
        // list.
        ASSERT_FALSE(lines.empty()) << text;
        EXPECT_EQ(lines[0], expected) << text;
    }
}
} // namespace
} // namespace test
