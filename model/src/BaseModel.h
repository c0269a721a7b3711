#pragma once
// What the three model kinds share: one owned solver, the names of the model
// it read, loading, and values read and written by index and by name. The
// kinds add their solver side (StaticSolver, DynamicSolver).
#include <sc/IModel.h>
#include <sc/ISolver.h>
#include <sc/IterationLimit.h>
#include <sc/Naming.h>

#include <cstdint>

namespace sc
{
class TokenizedModel;
struct _MI;
} // namespace sc

// The iteration limit where neither the text nor the factory gives one.
constexpr unsigned defaultIterationLimit = 200;
template <typename T, typename X>
class BaseModel : public sc::IModel<T, X>
{
public:
    using Solver = sc::ISolver<T>;
    using typename sc::IModel<T, X>::Values;
    using typename sc::IModel<T, X>::Indices;
    using typename sc::IModel<T, X>::Names;
    // Makes a solver of the model's kind, at creation and before a load
    // that follows another.
    using SolverMaker = Solver* (*)(sc::ILog* pLog, unsigned maxIter);

    // maxIter: the factory's iteration limit, which every new solver starts
    // from; modelType: the type of the Model line of the texts it reads
    // (sc::modeltype).
    BaseModel(SolverMaker makeSolver, Solver* pSolver, unsigned maxIter, std::uint8_t modelType);
    BaseModel(const BaseModel&) = delete;
    BaseModel& operator=(const BaseModel&) = delete;

    void setSolutionOptions(const sc::so& options) override { _pSolver->setOptions(options); }
    void setLogger(sc::ILog* pLog) override { _pSolver->setLogger(pLog); }
    bool initFromFile(const td::String& path) override { return load(path, true); }
    bool initFromString(const td::String& text) override { return load(text, false); }
    std::size_t getNumberOfVariables() const override;
    std::size_t getNumberOfParameters() const override;
    long getVariableIndex(const td::String& name) const override;
    long getParameterIndex(const td::String& name) const override;
    Names getVariableNames() const override;
    Names getParameterNames() const override;
    Indices getOutputSymbolIndices() const override;
    Names getOutputSymbolNames(const Indices& indices) const override;
    void getParameterValues(Values& values) const override;
    bool getParameterValues(const Indices& indices, Values& values) const override;
    void getVariableValues(Values& values) const override;
    bool getOutputSymbolValues(const Indices& indices, Values& values) const override;
    bool setVariableValues(const Values& values) override;
    bool setParameterValues(const Indices& indices, const Values& values) override;
    void release() override { delete this; }

protected:
    virtual ~BaseModel();

    Solver& solver() const { return *_pSolver; }
    // The texts, when given, fill the "@" of the key's translation in order.
    void logKey(const char* key, const char* text = nullptr, const char* second = nullptr) const;

private:
    static bool isSymbolName(const td::String& name);
    bool load(const td::String& source, bool isFile);
    bool init(const sc::TokenizedModel& model);
    // A text of another type or domain would fail its compile with counts
    // that hide the cause, or run by another method than its author chose
    // (an ODE text stepped by the trapezoid): false, naming the text's kind
    // and the factory it needs.
    bool readsKindOf(const sc::_MI& info) const;
    // The maxIter that the header states as the new limit; 0 keeps the
    // solver's limit (the Model line's or the factory's). False for a limit
    // the solver cannot hold.
    bool readIterationLimit(const sc::TokenizedModel& model, int& limit) const;
    void renewSolver();
    void log(const char* text, sc::ILog::Type type) const;
    void logError(const char* text) const;

    Solver* _pSolver;
    sc::Naming _naming;
    SolverMaker _makeSolver;
    unsigned _maxIter;
    std::uint8_t _modelType;
    // The solver has read (or tried to read) a model: a later load needs a
    // fresh one, since a solver is not made to read twice.
    bool _solverUsed = false;
};
