// Models written as XML through the exported solvers: the real and the
// complex Newton-Raphson, least-squares and time solvers read the input
// from text and from a file.
// Both roads must agree on the outcome and on the error text (a document
// that does not parse: each road words the failure its own way, and the
// parser's reason follows alike). A model that loads is solved with a short iteration limit and
// every symbol is read back.
// A document that the real Newton-Raphson solver reads is read again with
// its expressions over many lines (which must change nothing) and with the
// trailing fragment of one expression moved to its front and to its middle;
// the model text of every one of these documents goes to the model-text
// road, and a document whose text that road refuses must never solve with
// OK.
// The input also drives the choices of the model generator of the tests: the
// random valid model it describes, written as model text and as XML, must
// solve on the text road and give the same numbers on both.
#include <Check.h>
#include <GeneratedRoads.h>
#include <LoaderSupport.h>
#include <MemoryFile.h>
#include <ModelTextFromXml.h>
#include <XmlFromModelText.h>
#include <sc/SolverFactory.h>

#include <complex>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

namespace
{
template <typename T>
using Factory = sc::ISolver<T>* (*)(sc::ILog*, int);

bool startsWith(const td::String& text, const char* prefix)
{
    return std::strncmp(text.c_str(), prefix, std::strlen(prefix)) == 0;
}

// The entries after the first one.
const char* laterEntries(const td::String& text)
{
    const char* lineEnd = std::strchr(text.c_str(), '\n');
    return lineEnd ? lineEnd + 1 : "";
}

template <typename T>
void readSymbols(sc::ISolver<T>& solver)
{
    const int nVars = solver.getNumberVariables();
    const int nParams = solver.getNumberParameters();
    FUZZ_CHECK(nVars > 0 && nParams >= 0);
    for (int i = 0; i < nVars + nParams; ++i)
    {
        T value {};
        FUZZ_CHECK(solver.getSymbolValue(i, value));
        if (const char* name = solver.getSymbolName(i))
            FUZZ_CHECK(solver.getVariableIndex(name) >= 0);
    }
}

template <typename T>
void run(Factory<T> factory, const char* text, const std::string& path)
{
    sc::ISolver<T>* pText = factory(nullptr, 8);
    sc::ISolver<T>* pFile = factory(nullptr, 8);
    const bool textOk = pText->init(td::String(text), sc::SourceType::Memory);
    const bool fileOk = pFile->init(td::String(path.c_str()), sc::SourceType::File);
    FUZZ_CHECK(textOk == fileOk);
    const td::String textErrors = pText->getLastErrorStr();
    const td::String fileErrors = pFile->getLastErrorStr();
    // A document the parser refuses: each road words that its own way in its
    // first entry, and the parser's line and reason follow alike.
    if (startsWith(textErrors, "(0,Other):Cannot parse xml input data"))
        FUZZ_CHECK(std::strcmp(laterEntries(textErrors), laterEntries(fileErrors)) == 0);
    else
        FUZZ_CHECK(std::strcmp(textErrors.c_str(), fileErrors.c_str()) == 0);
    if (textOk)
    {
        // A time solver takes a step from the start.
        pText->reset(0);
        pText->solve();
        readSymbols(*pText);
    }
    pText->release();
    pFile->release();
}
// What a real Newton-Raphson solver makes of a document: whether it loads,
// the status of a solve, and the bits of every symbol.
struct Outcome
{
    bool loaded = false;
    sc::Solution status = sc::Solution::OK;
    std::string bits;

    bool operator==(const Outcome&) const = default;
};

Outcome solveXml(const std::string& xml)
{
    Outcome out;
    sc::ISolver<double>* pSolver = sc::createDblNRSolver(nullptr, 8);
    out.loaded = pSolver->init(td::String(xml.c_str()), sc::SourceType::Memory);
    if (out.loaded)
    {
        out.status = pSolver->solve();
        for (int i = 0; i < pSolver->getNumberVariables() + pSolver->getNumberParameters(); ++i)
        {
            double v = 0;
            pSolver->getSymbolValue(i, v);
            out.bits.append(reinterpret_cast<const char*>(&v), sizeof v);
        }
    }
    pSolver->release();
    return out;
}

// The model-text road refuses the document's model text (a document
// without one is refused by neither).
bool textRoadRefuses(const std::string& xml)
{
    const std::string text = fuzz::ModelTextFromXml().convert(xml);
    if (text.empty())
        return false;
    test::Load load;
    load.fromString(text);
    sc::ISolver<double>* pSolver = sc::createDblNRSolver(nullptr, 8);
    const bool loaded = load.ok && pSolver->init(&load.naming, load.model.get(), true);
    pSolver->release();
    return !loaded;
}

void neverOkWhereModelTextRefuses(const std::string& xml)
{
    const Outcome xmlRoad = solveXml(xml);
    if (xmlRoad.loaded && xmlRoad.status == sc::Solution::OK)
        FUZZ_CHECK(!textRoadRefuses(xml));
}

// The values of the expression attributes (fx, cond, val): where each
// stands in the document.
std::vector<std::pair<std::size_t, std::size_t>> expressionValues(const std::string& xml)
{
    std::vector<std::pair<std::size_t, std::size_t>> values;
    for (const char* name : {" fx=\"", " cond=\"", " val=\""})
        for (std::size_t at = xml.find(name); at != std::string::npos; at = xml.find(name, at + 1))
        {
            const std::size_t start = at + std::strlen(name);
            const std::size_t end = xml.find('"', start);
            if (end != std::string::npos)
                values.emplace_back(start, end);
        }
    return values;
}

// One expression, chosen by the document's bytes, with the fragment after
// its last blank moved to its front and into its middle.
std::vector<std::string> movedFragments(const std::string& xml)
{
    const auto values = expressionValues(xml);
    if (values.empty())
        return {};
    std::size_t sum = 0;
    for (unsigned char c : xml)
        sum += c;
    const auto [start, end] = values[sum % values.size()];
    const std::string value = xml.substr(start, end - start);
    const std::size_t blank = value.find_last_of(" \t\r\n");
    if (blank == std::string::npos || blank == 0)
        return {};
    const std::string head = value.substr(0, blank);
    const std::string tail = value.substr(blank + 1);
    const std::size_t middle = head.find(' ');
    std::vector<std::string> moved {tail + " " + head};
    if (middle != std::string::npos)
        moved.push_back(head.substr(0, middle) + " " + tail + head.substr(middle));
    for (std::string& m : moved)
        m = xml.substr(0, start) + m + xml.substr(end);
    return moved;
}

void checkAgainstModelText(const std::string& xml)
{
    const Outcome asWritten = solveXml(xml);
    if (!asWritten.loaded)
        return;
    const std::string spread = test::spreadOverLines(xml);
    FUZZ_CHECK(solveXml(spread) == asWritten);
    neverOkWhereModelTextRefuses(xml);
    neverOkWhereModelTextRefuses(spread);
    for (const std::string& moved : movedFragments(xml))
        neverOkWhereModelTextRefuses(moved);
}

void checkGeneratedModel(const std::uint8_t* data, std::size_t size)
{
    test::Choices choices(data, size);
    const test::GeneratedCase generated = test::generateCase(choices);
    const std::string fault = test::generatedModelFault(generated);
    if (!fault.empty())
        std::fprintf(stderr, "%s\n%s\n%s\n", fault.c_str(), generated.text.c_str(), generated.xml.c_str());
    FUZZ_CHECK(fault.empty());
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // The text road reads up to the first NUL; the file holds the same.
    const std::string input(reinterpret_cast<const char*>(data), size);
    const char* text = input.c_str();
    fuzz::MemoryFile file("xmlmodel");
    file.write(text, std::strlen(text));
    run<double>(sc::createDblNRSolver, text, file.path());
    run<std::complex<double>>(sc::createCmplxNRSolver, text, file.path());
    run<double>(sc::createDblWLSSolver, text, file.path());
    run<std::complex<double>>(sc::createCmplxWLSSolver, text, file.path());
    run<double>(sc::createDblDAESolver, text, file.path());
    run<std::complex<double>>(sc::createCmplxDAESolver, text, file.path());
    run<double>([](sc::ILog* pLog, int) { return sc::createDblODESolver(pLog); }, text, file.path());
    run<std::complex<double>>([](sc::ILog* pLog, int) { return sc::createCmplxODESolver(pLog); }, text, file.path());
    checkAgainstModelText(input.c_str());
    checkGeneratedModel(data, size);
    return 0;
}
