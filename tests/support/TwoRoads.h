#pragma once
// One model read on both roads into the solvers, model text and XML, each by
// a solver of the model's kind: both must load alike, end a solve (or a few
// steps) with the same status and give every symbol the same value, bit for
// bit, as the two readers lay out the same symbols and equations in the same
// order. A DAE model with stage variables (RK4, RK6) is the exception: XML
// puts each state's stages after it, model text after all declared
// variables, so its Jacobian's columns differ in order and its values in
// the last bits (1e-12 apart at most).
#include <LoaderSupport.h>
#include <SolverOfKind.h>
#include <TestEnvironment.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstring>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace test
{
// What a solver of each road is given besides the model: its kind, the
// iteration limit of its factory and, for a text, the time step that the
// model objects take from the header.
struct RoadSettings
{
    std::string type; // NR, WLS, ODE or DAE
    bool complex = false;
    int maxIter = 0; // 0 for the default
    double dTime = 0;
    bool stages = false;   // a DAE model of RK4 or RK6
    bool fromFile = false; // the text is read from a file, as a user's is, not from a string
};

// What one road gave.
template <typename T>
struct RoadOutcome
{
    bool loaded = false;
    sc::Solution status = sc::Solution::OK;
    std::vector<std::pair<std::string, T>> values; // every variable and parameter, by name
    int nVariables = 0;
    int nOutputs = 0; // output symbols
    std::string errors;
};

namespace roads
{
constexpr unsigned steps = 10;

template <typename T>
sc::ISolver<T>* solverFor(const RoadSettings& settings, sc::ILog* pLog = nullptr)
{
    return factoryOf<T>(settings.type)(pLog, settings.maxIter ? settings.maxIter : 100);
}

template <typename T>
void run(sc::ISolver<T>* pSolver, RoadOutcome<T>& out)
{
    if (!out.loaded)
        return;
    if (pSolver->getITime())
        out.status = pSolver->reset(0) ? pSolver->step(steps) : sc::Solution::SolutionError;
    else
        out.status = pSolver->solve();
    out.nVariables = pSolver->getNumberVariables();
    out.nOutputs = pSolver->getNoOfOutSymbols();
    const int n = out.nVariables + pSolver->getNumberParameters();
    for (int i = 0; i < n; ++i)
    {
        T v {};
        pSolver->getSymbolValue(i, v);
        out.values.emplace_back(pSolver->getSymbolName(i), v);
    }
}

// Loads a text as a road reads it: from a file where the settings say so.
inline void loadText(Load& load, const std::string& text, const RoadSettings& settings)
{
    if (!settings.fromFile)
    {
        load.fromString(text);
        return;
    }
    const TempFolder folder;
    writeFile(folder / "model.txt", text);
    load.fromFile((folder / "model.txt").string());
}

inline bool sameBits(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }
inline bool sameBits(std::complex<double> a, std::complex<double> b)
{
    return sameBits(a.real(), b.real()) && sameBits(a.imag(), b.imag());
}
inline bool near(double a, double b) { return std::abs(a - b) <= 1e-12 * std::max(1.0, std::abs(a)); }
inline bool near(std::complex<double> a, std::complex<double> b)
{
    return near(a.real(), b.real()) && near(a.imag(), b.imag());
}
} // namespace roads

template <typename T>
RoadOutcome<T> byModelText(const std::string& text, const RoadSettings& settings)
{
    RoadOutcome<T> out;
    Load load;
    sc::ISolver<T>* pSolver = roads::solverFor<T>(settings, &load.log);
    roads::loadText(load, text, settings);
    out.loaded = load.ok && pSolver->init(&load.naming, load.model.get(), true);
    for (const auto& e : load.log.entries)
        out.errors += e.text + " at " + std::to_string(e.line) + ":" + std::to_string(e.column) + "\n";
    // The model objects give a text's solver the header's step.
    if (out.loaded && settings.dTime > 0)
        pSolver->setIntegrationStepSize(settings.dTime);
    roads::run(pSolver, out);
    pSolver->release();
    return out;
}

template <typename T>
RoadOutcome<T> byXml(const std::string& xml, const RoadSettings& settings)
{
    RoadOutcome<T> out;
    sc::ISolver<T>* pSolver = roads::solverFor<T>(settings);
    out.loaded = pSolver->init(td::String(xml.c_str()), sc::SourceType::Memory);
    out.errors = pSolver->getLastErrorStr().c_str();
    roads::run(pSolver, out);
    pSolver->release();
    return out;
}

// How the XML road's outcome differs from the text road's; empty when alike.
template <typename T>
std::string roadDifference(const RoadOutcome<T>& fromText, const RoadOutcome<T>& fromXml, bool stages)
{
    std::ostringstream out;
    out.precision(17);
    if (fromText.loaded != fromXml.loaded)
    {
        out << (fromText.loaded ? "only the text loads: " + fromXml.errors : "only the XML loads: " + fromText.errors);
        return out.str();
    }
    if (fromText.status != fromXml.status)
        out << "status " << int(fromText.status) << " by text, " << int(fromXml.status) << " by XML\n";
    if (fromText.values.size() != fromXml.values.size())
        out << fromText.values.size() << " symbols by text, " << fromXml.values.size() << " by XML\n";
    for (const auto& [name, value] : fromText.values)
    {
        const auto same = std::find_if(fromXml.values.begin(), fromXml.values.end(),
                                       [&name](const auto& v) { return v.first == name; });
        if (same == fromXml.values.end())
            out << name << " is no symbol of the XML form\n";
        else if (stages ? !roads::near(value, same->second) : !roads::sameBits(value, same->second))
            out << name << ": " << value << " by text, " << same->second << " by XML\n";
    }
    return out.str();
}

// The difference of the two roads for one model; empty when alike.
template <typename T>
std::string roadDifference(const std::string& text, const std::string& xml, const RoadSettings& settings)
{
    return roadDifference(byModelText<T>(text, settings), byXml<T>(xml, settings), settings.stages);
}
} // namespace test
