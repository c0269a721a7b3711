// The XML examples of the model-language guide: every ```xml NAME block is
// read, from a file and from text, by the solver that its root's type and
// domain name, and the ```result block after it must hold. The statements
// are those of the guide's other examples: "load fails", "status: NAME",
// "NAME = VALUE [± TOL]", "steps: N" (a dynamic model: reset(0), then
// step(N) instead of solve(); 1 step when absent), and "error: ENTRY" for an
// entry of the solver's error text after the read and the run.
#include <XmlModelSupport.h>

#include <cmath>
#include <fstream>
#include <regex>
#include <sstream>
#include <vector>

namespace test
{
namespace
{
using Z = std::complex<double>;

// One guide example: the words after its xml fence, where the fence sits, the XML text and the
// trimmed statements of the result block that follows it.
struct Example
{
    std::string name;
    int line; // of the opening fence
    std::string xml;
    std::vector<std::string> result;
};

// The fenced blocks of the guide: their words after the fence, the line
// of the fence and their text.
std::vector<Example> readExamples()
{
    std::ifstream in(GUIDE_FILE);
    std::vector<Example> examples;
    std::string line;
    // Lines are counted from 1, so start holds the line number of the opening fence.
    int number = 0;
    std::string kind, name, text;
    int start = 0;
    bool inBlock = false;
    // Set only when an xml block closes, so only the block directly after it is read as its
    // result; any other closing block clears it.
    bool wantResult = false;
    while (std::getline(in, line))
    {
        ++number;
        // A line opens or closes a block only when it starts with three backticks; any other line
        // is block text or prose.
        if (line.rfind("```", 0) != 0)
        {
            if (inBlock)
                text += line + "\n";
            continue;
        }
        if (!inBlock)
        {
            // After the opening fence, the first word is the kind and the second the name, so
            // "```xml NAME" gives kind "xml" and name "NAME"; a missing word leaves that string
            // empty.
            std::istringstream words(line.substr(3));
            kind.clear();
            name.clear();
            words >> kind >> name;
            text.clear();
            start = number;
            inBlock = true;
            continue;
        }
        // While inside a block, every fence line closes it, whatever words follow it.
        inBlock = false;
        if (kind == "xml")
        {
            examples.push_back({name, start, text, {}});
            wantResult = true;
        }
        else if (kind == "result" && wantResult)
        {
            std::istringstream lines(text);
            for (std::string statement; std::getline(lines, statement);)
            {
                // Drops a trailing "//" remark and the spaces around it, and skips blank lines, so
                // "x = 2  // note" becomes "x = 2".
                statement = statement.substr(0, statement.find("//"));
                const auto first = statement.find_first_not_of(' ');
                if (first != std::string::npos)
                    examples.back().result.push_back(
                        statement.substr(first, statement.find_last_not_of(' ') - first + 1));
            }
            wantResult = false;
        }
        else
            wantResult = false;
    }
    return examples;
}

// "4", "-1.5", "2i", "3 + 2i", "1 - 0.5i".
Z number(std::string text)
{
    // Spaces are removed first, so "3 + 2i" becomes "3+2i".
    text.erase(std::remove(text.begin(), text.end(), ' '), text.end());
    if (text.empty() || text.back() != 'i')
        return Z(std::stod(text), 0);
    text.pop_back();
    auto coefficient = [](const std::string& t) {
        return t.empty() || t == "+" ? 1.0 : t == "-" ? -1.0 : std::stod(t);
    };
    // Scans back for the sign that splits the real and imaginary parts, skipping index 0 so a
    // leading sign stays with the number, and skipping signs after e or E so exponents survive:
    // "3+2" gives (3, 2), "1-0.5" gives (1, -0.5), and "2" or "-" gives (0, 2) or (0, -1).
    for (std::size_t i = text.size(); i-- > 1;)
    {
        if ((text[i] == '+' || text[i] == '-') && text[i - 1] != 'e' && text[i - 1] != 'E')
            return Z(std::stod(text.substr(0, i)), coefficient(text.substr(i)));
    }
    return Z(0, coefficient(text));
}

const char* statusName(sc::Solution status)
{
    static const char* const names[] = {"OK",          "BaseOK",        "Iterating",          "LimitFix",
                                        "NewPass",     "EmptyMatrix",   "FactorizationError", "SolutionError",
                                        "Oscillation", "NoImprovement", "MaximumIteration",   "SubmodelFailed"};
    // Indexes by the enumerator's value, so the names must be listed in the same order as
    // sc::Solution.
    return names[std::size_t(status)];
}

template <typename T>
void check(Factory<T> factory, const Example& example)
{
    onBothRoads(factory, example.xml, [&example](XmlSolver<T>& s) {
        bool failed = false;
        std::string status = "OK";
        unsigned steps = 1;
        // The first pass gathers the expected load outcome, status and step count, which default
        // to a successful load, "OK" and 1 step.
        for (const std::string& statement : example.result)
        {
            if (statement == "load fails")
                failed = true;
            else if (statement.rfind("status: ", 0) == 0)
                status = statement.substr(8);
            else if (statement.rfind("steps: ", 0) == 0)
                steps = unsigned(std::stoul(statement.substr(7)));
        }
        // The error text is printed when the load outcome does not match.
        ASSERT_EQ(s.ok, !failed) << s.errors();
        // A model whose getITime() is nonzero is run as a dynamic model, reset to 0 and then
        // stepped, while any other model is solved once.
        if (s.ok && s->getITime())
        {
            ASSERT_TRUE(s->reset(0));
            EXPECT_STREQ(statusName(s->step(steps)), status.c_str());
        }
        else if (s.ok)
        {
            EXPECT_STREQ(statusName(s->solve()), status.c_str());
        }
        // What the read and the run left.
        const std::string errors = s.errors();
        // The whole statement must match, so the lazy value stops just before an optional " ±
        // TOL": "x = 3 + 2i ± 0.01" gives x, "3 + 2i" and 0.01.
        const std::regex value(R"((\S+) = (.+?)(?: ± (\S+))?)");
        for (const std::string& statement : example.result)
        {
            std::smatch m;
            if (statement == "load fails" || statement.rfind("status: ", 0) == 0 || statement.rfind("steps: ", 0) == 0)
                continue;
            if (statement.rfind("error: ", 0) == 0)
            {
                const std::string entry = statement.substr(7);
                // Putting newlines around both texts means the entry has to match a whole line of
                // the error text, not just part of one.
                EXPECT_NE(("\n" + errors + "\n").find("\n" + entry + "\n"), std::string::npos) << entry << "\n"
                                                                                               << errors;
            }
            else if (std::regex_match(statement, m, value))
            {
                const Z expected = number(m[2]);
                // Without a stated tolerance the check is relative, with a floor of 1e-6: an
                // expected value of 2 allows 2e-6, and one of 0.5 allows 1e-6.
                const double tolerance = m[3].matched ? std::stod(m[3]) : 1e-6 * std::max(1.0, std::abs(expected));
                // Converting to Z lets real and complex solvers be compared the same way.
                EXPECT_LE(std::abs(Z(s.value(m[1].str().c_str())) - expected), tolerance) << statement;
            }
            else
                ADD_FAILURE() << "no such statement: " << statement;
        }
    });
}

TEST(XmlGuide, ExamplesHold)
{
    const std::vector<Example> examples = readExamples();
    ASSERT_FALSE(examples.empty()) << GUIDE_FILE;
    for (const Example& example : examples)
    {
        SCOPED_TRACE(example.name + " at line " + std::to_string(example.line));
        ASSERT_FALSE(example.result.empty()) << "an xml block needs a result block after it";
        // The domain and solver type come from a plain text search of the XML, and the type is
        // checked as WLS, then DAE, then ODE, with NR used otherwise; the ODE lambdas drop the int
        // argument so they fit the shape of the other creators.
        const bool complex = example.xml.find(R"(domain="cmplx")") != std::string::npos;
        const auto kind = [&example](const char* type) {
            return example.xml.find(std::string("type=\"") + type + "\"") != std::string::npos;
        };
        if (complex)
            check<Z>(kind("WLS")   ? sc::createCmplxWLSSolver
                     : kind("DAE") ? sc::createCmplxDAESolver
                     : kind("ODE") ? [](sc::ILog* pLog, int) { return sc::createCmplxODESolver(pLog); }
                                   : sc::createCmplxNRSolver,
                     example);
        else
            check<double>(kind("WLS")   ? sc::createDblWLSSolver
                          : kind("DAE") ? sc::createDblDAESolver
                          : kind("ODE") ? [](sc::ILog* pLog, int) { return sc::createDblODESolver(pLog); }
                                        : sc::createDblNRSolver,
                          example);
    }
}
} // namespace
} // namespace test
