#pragma once
// A generated model (GeneratedRoads.h) offered to every kind of reader: its
// text to every kind of model object and of solver, its XML form to every
// kind of solver.
// Only the object and the solver of the model's type and domain read it,
// and its text solves there; every other refuses it, naming the model's kind
// and the factory of the one that reads it (a real model object says first
// that it reads no complex model, and names nothing for a complex dynamic
// one, which no model object steps).
#include <CollectingLog.h>
#include <GeneratedRoads.h>
#include <sc/ModelFactory.h>

#include <complex>
#include <string>

namespace test
{
namespace generatedkinds
{
// A model object by the type of the texts it reads (NL, WLS, ODE, DAE) and
// its domain.
struct ObjectKind
{
    ModelKind kind;
    bool complex;
};

constexpr ObjectKind s_objects[] = {{ModelKind::NL, false},  {ModelKind::WLS, false}, {ModelKind::ODE, false},
                                    {ModelKind::DAE, false}, {ModelKind::NL, true},   {ModelKind::WLS, true}};

// The factory whose object reads a text of the kind and domain; the nearest
// for a complex dynamic text.
inline std::string objectFactory(ModelKind kind, bool complex)
{
    static const char* const problems[] = {"NLE", "WLS", "ODE", "DAE"};
    if (kind == ModelKind::ODE || kind == ModelKind::DAE)
        return std::string("createRealDynamicModel with the problem ") + problems[int(kind)];
    return std::string(complex ? "createComplexStaticModel (sc::createCmplxStaticModel in C++)"
                               : "createRealStaticModel") +
           " with the problem " + problems[int(kind)];
}

// The text loaded into a model object (from a file as the roads read it),
// solved or stepped as the roads do when it loads; the log's entries.
template <typename Model>
bool loadAndRun(Model* pModel, const std::string& text, bool fromFile)
{
    bool loaded = false;
    if (fromFile)
    {
        const TempFolder folder;
        writeFile(folder / "model.txt", text);
        loaded = pModel->initFromFile(td::String((folder / "model.txt").string().c_str()));
    }
    else
        loaded = pModel->initFromString(td::String(text.c_str(), text.size()));
    sc::Solution status = sc::Solution::OK;
    if constexpr (std::is_same_v<Model, sc::IRealDynamicModel>)
    {
        if (loaded)
            status = pModel->getSolverInterface()->reset(0) ? pModel->getSolverInterface()->step(roads::steps)
                                                            : sc::Solution::SolutionError;
    }
    else if (loaded)
        status = pModel->getSolverInterface()->solve();
    pModel->release();
    return loaded && status == sc::Solution::OK;
}

inline bool readByObject(const ObjectKind& o, const GeneratedCase& g, sc::ILog* pLog)
{
    const std::string& text = g.text;
    const bool fromFile = g.settings.fromFile;
    if (o.kind == ModelKind::ODE || o.kind == ModelKind::DAE)
        return loadAndRun(sc::createRealDynamicModel(o.kind == ModelKind::ODE ? sc::IDynamic::Problem::ODE
                                                                              : sc::IDynamic::Problem::DAE,
                                                     pLog, 100),
                          text, fromFile);
    const sc::IStatic::Problem problem =
        o.kind == ModelKind::NL ? sc::IStatic::Problem::NLE : sc::IStatic::Problem::WLS;
    if (o.complex)
        return loadAndRun(sc::createCmplxStaticModel(problem, pLog, 100), text, fromFile);
    return loadAndRun(sc::createRealStaticModel(problem, pLog, 100), text, fromFile);
}

inline std::string entriesOf(const CollectingLog& log)
{
    std::string out;
    for (const CollectingLog::Entry& e : log.entries)
    {
        out += e.text;
        for (const std::string& a : e.arguments)
            out += " | " + a;
        out += "\n";
    }
    return out;
}

// What the text's model objects did otherwise than said above; empty when
// nothing.
inline std::string objectFault(const GeneratedCase& g)
{
    const RandomModel& m = g.model;
    const bool dynamic = isDynamic(m);
    const std::string kind = std::string(m.complex ? "complex " : "real ") + randomtext::textType(m.kind);
    std::string out;
    for (const ObjectKind& o : s_objects)
    {
        CollectingLog log;
        const bool read = readByObject(o, g, &log);
        const std::string object =
            std::string(o.complex ? "complex " : "real ") + randomtext::textType(o.kind) + " object: ";
        if (o.kind == m.kind && o.complex == m.complex)
        {
            if (!read)
                out += object + "does not solve its own text\n" + entriesOf(log);
            continue;
        }
        std::string expected;
        if (m.complex && !o.complex)
            expected = "Cannot use complex domain model with real domain solver!\n";
        if (!(m.complex && !o.complex && dynamic))
            expected += "MS.OtherModelKind | " + kind + " | " + objectFactory(m.kind, m.complex) + "\n";
        if (read || entriesOf(log) != expected)
            out += object + "expected\n" + expected + "logged\n" + entriesOf(log);
    }
    return out;
}

// What the solvers of other kinds did otherwise than said above, given the
// XML form and, as a C++ host gives it, the tokenized text.
template <typename T>
std::string solverFault(const GeneratedCase& g)
{
    const RandomModel& m = g.model;
    const std::string domain = m.complex ? "complex " : "real ";
    const std::string factory =
        std::string("sc::create") + (m.complex ? "Cmplx" : "Dbl") + solverType(m.kind) + "Solver";
    const std::string document = "The document is a " + domain + solverType(m.kind) +
                                 " model: read it with a solver made by " + factory + " [MS.OtherModelKind]";
    const std::string text = "@SC.OtherModelKind | " + domain + randomtext::textType(m.kind) + " | " + factory + "\n";
    Load load;
    roads::loadText(load, g.text, g.settings);
    std::string out;
    for (const ModelKind kind : {ModelKind::NL, ModelKind::WLS, ModelKind::ODE, ModelKind::DAE})
    {
        // Its own solver reads it: the roads compare what it gives.
        if (kind == m.kind && m.complex == !std::is_same_v<T, double>)
            continue;
        const std::string solver = std::string(std::is_same_v<T, double> ? "real " : "complex ") + solverType(kind);
        sc::ISolver<T>* pSolver = factoryOf<T>(solverType(kind))(nullptr, 100);
        const bool loaded = pSolver->init(td::String(g.xml.c_str()), sc::SourceType::Memory);
        const std::string errors = pSolver->getLastErrorStr().c_str();
        pSolver->release();
        if (loaded || errors.rfind("(0,Other):", 0) != 0 || errors.find(document) == std::string::npos)
            out += solver + " solver: " + (loaded ? "loads" : errors) + "\n";
        CollectingLog log;
        pSolver = factoryOf<T>(solverType(kind))(&log, 100);
        const bool read = load.ok && pSolver->init(&load.naming, load.model.get(), true);
        pSolver->release();
        if (read || entriesOf(log) != text)
            out += solver + " solver of the text: " + (read ? "reads it" : entriesOf(log)) + "\n";
    }
    return out;
}
} // namespace generatedkinds

// What is wrong with the readers of other kinds; empty when nothing.
inline std::string generatedKindFault(const GeneratedCase& g)
{
    return generatedkinds::objectFault(g) + generatedkinds::solverFault<double>(g) +
           generatedkinds::solverFault<std::complex<double>>(g);
}
} // namespace test
