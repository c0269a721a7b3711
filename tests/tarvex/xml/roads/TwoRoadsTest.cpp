// The two roads into the solvers side by side (TwoRoads.h): every model
// text of the examples and of the tests' fixtures that XML can say is
// written as XML (from its lines, without the engine), and both forms are
// read by a solver of the model's kind. The XML form is read twice: as
// written, and with each blank of its expressions a line break or a tab.
#include <TwoRoads.h>
#include <XmlFromModelText.h>
#include <XmlModelSupport.h>

#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <vector>

namespace test
{
namespace
{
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

RoadSettings settingsOf(const XmlFromText& form)
{
    return {form.type, form.complex, form.maxIter, form.dTime, form.method == "RK4" || form.method == "RK6"};
}

// The XML form as written, and with its expressions over many lines.
template <typename T>
void compareForms(const std::string& text, const XmlFromText& form)
{
    const RoadSettings settings = settingsOf(form);
    const RoadOutcome<T> fromText = byModelText<T>(text, settings);
    EXPECT_EQ(roadDifference(fromText, byXml<T>(form.xml, settings), settings.stages), "") << form.xml;
    SCOPED_TRACE("over many lines");
    EXPECT_EQ(roadDifference(fromText, byXml<T>(spreadOverLines(form.xml), settings), settings.stages), "");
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
        compareForms<std::complex<double>>(text, form);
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
