#pragma once
// A solver from the exported factories, real or complex, that reads a model
// written as model text or as XML, as a host program does; the messages go
// to a collecting log.
#include <CollectingLog.h>
#include <LoaderSupport.h>
#include <sc/SolverFactory.h>

#include <complex>
#include <string>

namespace test
{
enum class Form
{
    Text,
    Xml
};

inline const char* nameOf(Form form) { return form == Form::Text ? "model text" : "XML"; }

template <typename T>
using MakeSolver = sc::ISolver<T>* (*)(sc::ILog*);

template <typename T>
class HostSolver
{
public:
    explicit HostSolver(MakeSolver<T> make)
        : p(make(&log))
    {
    }
    ~HostSolver() { p->release(); }
    HostSolver(const HostSolver&) = delete;
    HostSolver& operator=(const HostSolver&) = delete;

    bool read(Form form, const std::string& model)
    {
        if (form == Form::Xml)
            return p->init(td::String(model.c_str()), sc::SourceType::Memory);
        _load.fromString(model);
        return _load.ok && p->init(&_load.naming, _load.model.get(), true);
    }

    // A variable's or else a parameter's value.
    T value(const char* name) const
    {
        T v {};
        if (!p->getVariableValue(name, v))
            p->getParamValue(name, v);
        return v;
    }

    std::string errors() const
    {
        const td::String text = p->getLastErrorStr();
        return std::string(text.c_str(), text.length());
    }

    CollectingLog log;
    sc::ISolver<T>* p;

private:
    Load _load;
};
} // namespace test
