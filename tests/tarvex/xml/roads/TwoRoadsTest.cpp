// The two roads into the solvers side by side: every model text of the
// examples and of the tests' fixtures that XML can say is written as XML
// (from its lines, without the engine), and both forms are read by a
// solver of the model's kind. They must load alike, end a solve (or a few
// steps) with the same status and give every symbol the same value, bit for
// bit: the two readers lay out the same symbols and equations in the same
// order. A DAE model with stage variables is the exception: XML puts each
// state's stages after it, model text after all declared variables, so
// its Jacobian's columns differ in order and its values in the last bits.
// The XML form is read twice: as written, and with each blank of its
// expressions a line break or a tab.
#include <LoaderSupport.h>
#include <XmlFromModelText.h>
#include <XmlModelSupport.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <vector>

namespace test
{
namespace
{
using Z = std::complex<double>;

// The model texts: the examples, the fixtures of the tests and the seeds of
// the model fuzz target.
std::vector<fs::path> modelTexts()
{
    const fs::path root(SOURCE_DIR);
    std::vector<fs::path> paths;
    for (const char* folder : {"examples/models", "tests", "fuzz/model/corpus"})
        for (const auto& entry : fs::recursive_directory_iterator(root / folder))
        {
            const fs::path& p = entry.path();
            const bool fixture = std::string(folder) != "tests" || p.parent_path().filename() == "data";
            if (entry.is_regular_file() && p.extension() == ".txt" && fixture)
                paths.push_back(p);
        }
    std::sort(paths.begin(), paths.end());
    return paths;
}

std::string contents(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// What one road gave.
template <typename T>
struct Outcome
{
    bool loaded = false;
    sc::Solution status = sc::Solution::OK;
    std::vector<std::pair<std::string, T>> values; // every variable and parameter, by name
    std::string errors;
};

constexpr unsigned steps = 10;

template <typename T>
void run(sc::ISolver<T>* pSolver, Outcome<T>& out)
{
    if (!out.loaded)
    {
        out.errors = pSolver->getLastErrorStr().c_str();
        return;
    }
    if (pSolver->getITime())
        out.status = pSolver->reset(0) ? pSolver->step(steps) : sc::Solution::SolutionError;
    else
        out.status = pSolver->solve();
    const int n = pSolver->getNumberVariables() + pSolver->getNumberParameters();
    for (int i = 0; i < n; ++i)
    {
        T v {};
        pSolver->getSymbolValue(i, v);
        out.values.emplace_back(pSolver->getSymbolName(i), v);
    }
}

template <typename T>
Outcome<T> byModelText(const std::string& text, const XmlFromText& form)
{
    Outcome<T> out;
    sc::ISolver<T>* pSolver = factoryOf<T>(form.type)(nullptr, form.maxIter ? form.maxIter : 100);
    Load load;
    load.fromString(text);
    out.loaded = load.ok && pSolver->init(&load.naming, load.model.get(), true);
    // The model objects give a text's solver the header's step.
    if (out.loaded && form.dTime > 0)
        pSolver->setIntegrationStepSize(form.dTime);
    run(pSolver, out);
    pSolver->release();
    return out;
}

template <typename T>
Outcome<T> byXml(const XmlFromText& form, const std::string& xml)
{
    Outcome<T> out;
    sc::ISolver<T>* pSolver = factoryOf<T>(form.type)(nullptr, form.maxIter ? form.maxIter : 100);
    out.loaded = pSolver->init(td::String(xml.c_str()), sc::SourceType::Memory);
    run(pSolver, out);
    pSolver->release();
    return out;
}

bool sameBits(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }
bool sameBits(Z a, Z b) { return sameBits(a.real(), b.real()) && sameBits(a.imag(), b.imag()); }
bool near(double a, double b) { return std::abs(a - b) <= 1e-12 * std::max(1.0, std::abs(a)); }
bool near(Z a, Z b) { return near(a.real(), b.real()) && near(a.imag(), b.imag()); }

template <typename T>
void compare(const Outcome<T>& fromText, const XmlFromText& form, const std::string& xml)
{
    const Outcome<T> fromXml = byXml<T>(form, xml);
    ASSERT_EQ(fromText.loaded, fromXml.loaded) << fromXml.errors << "\n" << xml;
    if (!fromText.loaded)
        return;
    EXPECT_EQ(fromText.status, fromXml.status);
    const bool stages = form.method == "RK4" || form.method == "RK6";
    for (const auto& [name, value] : fromText.values)
    {
        const auto same = std::find_if(fromXml.values.begin(), fromXml.values.end(),
                                       [&name](const auto& v) { return v.first == name; });
        ASSERT_NE(same, fromXml.values.end()) << name << " is no symbol of the XML form";
        if (stages)
            EXPECT_TRUE(near(value, same->second)) << name << ": " << value << " and " << same->second;
        else
            EXPECT_TRUE(sameBits(value, same->second)) << name << ": " << value << " and " << same->second;
    }
}

// The XML form as written, and with its expressions over many lines.
template <typename T>
void compareForms(const std::string& text, const XmlFromText& form)
{
    const Outcome<T> fromText = byModelText<T>(text, form);
    compare(fromText, form, form.xml);
    SCOPED_TRACE("over many lines");
    compare(fromText, form, spreadOverLines(form.xml));
}

// The model texts of the guide's examples: each ```model block.
std::vector<std::pair<std::string, std::string>> guideModels()
{
    std::ifstream in(fs::path(SOURCE_DIR) / "docs/model-language.md");
    std::vector<std::pair<std::string, std::string>> models;
    bool inModel = false;
    for (std::string line; std::getline(in, line);)
    {
        if (line.rfind("```", 0) == 0)
        {
            inModel = !inModel && line.rfind("```model", 0) == 0;
            if (inModel)
                models.emplace_back("guide: " + line.substr(9), "");
            else if (line == "```")
                continue;
            continue;
        }
        if (inModel)
            models.back().second += line + "\n";
    }
    return models;
}

// A text without an XML form is named with the reason.
void compareRoads(const std::string& what, const std::string& text, unsigned& compared)
{
    SCOPED_TRACE(what);
    const XmlFromText form = xmlFromModelText(text);
    if (form.xml.empty())
    {
        std::cout << "no XML form: " << what << " (" << form.reason << ")\n";
        return;
    }
    if (form.complex)
        compareForms<Z>(text, form);
    else
        compareForms<double>(text, form);
    ++compared;
}

TEST(TwoRoads, EveryModelTextGivesTheSameNumbersAsItsXmlForm)
{
    unsigned compared = 0;
    for (const fs::path& path : modelTexts())
        compareRoads(path.lexically_relative(SOURCE_DIR).string(), contents(path), compared);
    for (const auto& [name, text] : guideModels())
        compareRoads(name, text, compared);
    std::cout << compared << " model texts compared\n";
}

} // namespace
} // namespace test
