#pragma once
// XML models through the exported solvers only. A model is read from a file
// and from text: a test runs its checks once per road, and both roads must
// give the same result.
#include <SolverOfKind.h>
#include <TestEnvironment.h>
#include <gtest/gtest.h>

#include <complex>
#include <cstddef>
#include <string>
#include <type_traits>

namespace test
{
enum class Road
{
    File,
    Text
};

inline const char* nameOf(Road road) { return road == Road::File ? "from a file" : "from text"; }

// The XML declaration and the root element around a model's sections.
inline std::string xmlModel(const std::string& rootAttribs, const std::string& sections)
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Model " + rootAttribs + ">\n" + sections + "\n</Model>\n";
}

// One solver that has read one document on one road; released at the end.
template <typename T>
class XmlSolver
{
public:
    XmlSolver(Factory<T> factory, const std::string& document, Road road, sc::ILog* pLog = nullptr)
        : _p(factory(pLog, 100))
    {
        if (_p)
            read(document, road);
    }
    // The solver reads another document (or the same again).
    bool read(const std::string& document, Road road)
    {
        if (road == Road::Text)
            return ok = _p->init(td::String(document.c_str()), sc::SourceType::Memory);
        const fs::path path = _folder / "model.xml";
        writeFile(path, document);
        return ok = _p->init(td::String(path.string().c_str()), sc::SourceType::File);
    }
    ~XmlSolver()
    {
        if (_p)
            _p->release();
    }
    XmlSolver(const XmlSolver&) = delete;
    XmlSolver& operator=(const XmlSolver&) = delete;

    sc::ISolver<T>* operator->() const { return _p; }
    explicit operator bool() const { return _p != nullptr; }

    std::string errors() const
    {
        const td::String text = _p->getLastErrorStr();
        return std::string(text.c_str(), text.length());
    }

    // A variable's or else a parameter's value; NaN when neither has the name.
    T value(const char* name) const
    {
        T v {};
        if (_p->getVariableValue(name, v) || _p->getParamValue(name, v))
            return v;
        return T(std::nan(""));
    }

    bool ok = false;

private:
    TempFolder _folder;
    sc::ISolver<T>* _p = nullptr;
};

// Runs check(solver) for the document read from a file and from text.
template <typename T, typename Check>
void onBothRoads(Factory<T> factory, const std::string& document, Check check)
{
    for (Road road : {Road::File, Road::Text})
    {
        SCOPED_TRACE(nameOf(road));
        XmlSolver<T> solver(factory, document, road);
        ASSERT_TRUE(solver) << "no solver";
        check(solver);
    }
}

// The error text of a document that must not load; the same on both roads.
template <typename T>
std::string loadErrors(Factory<T> factory, const std::string& document)
{
    XmlSolver<T> fromFile(factory, document, Road::File);
    XmlSolver<T> fromText(factory, document, Road::Text);
    EXPECT_FALSE(fromFile.ok);
    EXPECT_FALSE(fromText.ok);
    EXPECT_EQ(fromFile.errors(), fromText.errors());
    return fromText.errors();
}

// The domain attribute of a model for values of type T.
template <typename T>
std::string domainOf()
{
    return std::is_same_v<T, double> ? "real" : "cmplx";
}

// A model of a kind ("NR", "WLS", "ODE" or "DAE") for values of type T:
// its domain, a precision of 1e-12 and, for a DAE model, implicit Euler
// steps; attribs follow on the root.
template <typename T>
std::string kindModel(const std::string& type, const std::string& sections, const std::string& attribs = "")
{
    const std::string method = type == "DAE" ? R"( method="Euler")" : "";
    return xmlModel("type=\"" + type + "\" domain=\"" + domainOf<T>() + "\" eps=\"1e-12\"" + method + attribs,
                    sections);
}

// The sections of a model of a kind that must not load, and the entries
// its error text begins with (those before the solver's own last one).
struct RefusedModel
{
    const char* what;
    const char* type;
    std::string sections;
    std::string entries;
};

template <typename T, std::size_t N>
void expectRefused(const RefusedModel (&cases)[N])
{
    for (const RefusedModel& c : cases)
    {
        SCOPED_TRACE(c.what);
        const std::string errors = loadErrors(factoryOf<T>(c.type), kindModel<T>(c.type, c.sections));
        EXPECT_EQ(errors.substr(0, c.entries.size() + 1), c.entries + "\n") << errors;
    }
}
} // namespace test
