#pragma once
// A generated model (RandomModelGenerator.h) on both roads (TwoRoads.h): its
// model text and its XML form, each written from the generator's
// description, must load alike and give the same numbers, and as the model
// is well posed, its text must load and solve. The XML form is read as
// written and with its expressions over many lines.
#include <RandomChoices.h>
#include <RandomModel.h>
#include <RandomModelGenerator.h>
#include <RandomModelText.h>
#include <RandomModelXml.h>
#include <TwoRoads.h>
#include <XmlFromModelText.h>

#include <algorithm>
#include <complex>
#include <sstream>
#include <string>

namespace test
{
// How many models a test generates: a few hundred, a fraction of a second;
// a sanitizer build, some thirty times slower, a hundred.
#if defined(__SANITIZE_ADDRESS__)
constexpr unsigned generatedModels = 100;
#else
constexpr unsigned generatedModels = 400;
#endif

struct GeneratedCase
{
    RandomModel model;
    std::string text, xml;
    RoadSettings settings;
};

inline GeneratedCase generateCase(Choices& choices)
{
    GeneratedCase g {randomModel(choices), {}, {}, {}};
    const RandomModel& m = g.model;
    g.text = modelTextOf(m);
    g.xml = xmlOf(m);
    g.settings = {solverType(m.kind), m.complex, m.maxIter, m.step.empty() ? 0.0 : std::stod(m.step),
                  m.method == "RK4" || m.method == "RK6"};
    // A string's lines end at a carriage return, which a file's comment and
    // string hold.
    g.settings.fromFile = g.text.find('\r') != std::string::npos;
    return g;
}

namespace generated
{
// The start values the generator computed in the order of their reads,
// against those of the text (whose bits the XML form must give); empty
// when alike.
template <typename T>
std::string startValueFault(const RandomModel& m, const RoadOutcome<T>& fromText)
{
    std::ostringstream out;
    out.precision(17);
    for (const auto& [name, expected] : m.startValues)
    {
        const auto given = std::find_if(fromText.values.begin(), fromText.values.end(),
                                        [&name](const auto& v) { return v.first == name; });
        if (given == fromText.values.end())
            out << name << " is no symbol of the text\n";
        else if (!roads::near(given->second, T(expected)))
            out << name << ": " << given->second << " by text, " << expected << " computed in the order of its reads\n";
    }
    return out.str();
}

template <typename T>
std::string fault(const GeneratedCase& g)
{
    const RoadOutcome<T> fromText = byModelText<T>(g.text, g.settings);
    if (!fromText.loaded || fromText.status != sc::Solution::OK)
        return "the text does not solve (status " + std::to_string(int(fromText.status)) + "): " + fromText.errors;
    if (std::string wrong = startValueFault(g.model, fromText); !wrong.empty())
        return wrong;
    std::string out = roadDifference(fromText, byXml<T>(g.xml, g.settings), g.settings.stages);
    if (out.empty())
        out = roadDifference(fromText, byXml<T>(spreadOverLines(g.xml), g.settings), g.settings.stages);
    return out.empty() ? out : "XML road: " + out;
}
} // namespace generated

// What is wrong with the model on the two roads; empty when nothing.
inline std::string generatedModelFault(const GeneratedCase& g)
{
    return g.model.complex ? generated::fault<std::complex<double>>(g) : generated::fault<double>(g);
}
} // namespace test
