#pragma once
// A model as the random generator describes it, in terms that model text and
// XML both have: each form is written from this description by a writer of
// its own (RandomModelText.h, RandomModelXml.h), so that a fault of one
// reader cannot hide behind a conversion of the other form.
//
// Expressions are texts of the language both forms share. In a sub-model a
// name marked with mainMark ("$p") is the main model's p: model text reads
// it as @main.p (or as p when the sub-model copies the main model's
// parameters), XML as p, a parameter every child shares with its parent; as
// a target, @main.p and base.p.
#include <string>
#include <utility>
#include <vector>

namespace test
{
constexpr char mainMark = '$';

enum class ModelKind
{
    NL,
    WLS,
    ODE,
    DAE
};

struct Declaration
{
    std::string name;
    std::string value; // empty for none (0)
    bool out = false;
    std::string comment; // after the line, and at the end of a value
};

enum class Distribution
{
    Uniform,
    UniformInteger,
    Bernoulli,
    Gauss,
    LogGauss,
    Expo,
    Poisson,
    Gamma,
    ChiSqr,
    Student
};

struct RandomGenerator
{
    std::string name;
    Distribution type;
    // By the names of model text; Bernoulli's p is XML's probTrue.
    std::vector<std::pair<std::string, std::string>> parameters;
};

// An equation, a measurement or a constraint: fx, or a condition with an
// equation in each branch.
struct Equation
{
    std::string fx;
    std::string condition;
    std::vector<Equation> branches; // then, else
    std::string weight;             // a measurement's w; empty for none
    std::string comment;            // after the line, and at the end of the fx
    bool compact = false;           // XML: a branch's equation as its fx, not as an Eq
};

// An assignment ("target sign value"), a statistic's feed ("s << a << b")
// or an if with its branches.
struct Statement
{
    std::string target; // empty for an if
    std::string sign;   // =, +=, -=, *=, /=, ^=, or << for a feed
    std::string value;
    std::string condition;
    std::vector<Statement> then, otherwise;
    bool hasElse = false;
    std::string thenSignal, elseSignal; // limits: empty for none
    std::string comment;
    bool compact = false; // XML: a branch of one assignment as its fx
};

inline Equation plainEquation(std::string fx, std::string comment = {}, bool compact = false)
{
    Equation e;
    e.fx = std::move(fx);
    e.comment = std::move(comment);
    e.compact = compact;
    return e;
}

inline Equation conditionalEquation(std::string condition, Equation then, Equation otherwise, std::string comment = {})
{
    Equation e;
    e.condition = std::move(condition);
    e.branches = {std::move(then), std::move(otherwise)};
    e.comment = std::move(comment);
    return e;
}

inline Statement assignment(std::string target, std::string sign, std::string value, std::string comment = {})
{
    Statement s;
    s.target = std::move(target);
    s.sign = std::move(sign);
    s.value = std::move(value);
    s.comment = std::move(comment);
    return s;
}

// An if with its then branch, and its else branch when hasElse.
inline Statement ifStatement(std::string condition, std::vector<Statement> then, std::vector<Statement> otherwise = {},
                             bool hasElse = false)
{
    Statement s;
    s.condition = std::move(condition);
    s.then = std::move(then);
    s.otherwise = std::move(otherwise);
    s.hasElse = hasElse;
    return s;
}

// How a model spells its flags (out, conj, enabled, alwaysOn, and a
// generator's integer, which XML writes as real): in one of the spellings
// that model text reads (true, 1, 2.5; false, 0, 0.0) and XML reads alike,
// or in XML, where given, in the True and False of stored documents.
struct FlagSpelling
{
    std::string on = "true", off = "false";
    std::string xmlOn, xmlOff; // empty: as in model text
    bool written = false;      // a flag at its default is written out too

    const std::string& text(bool isOn) const { return isOn ? on : off; }
    const std::string& xml(bool isOn) const
    {
        const std::string& stored = isOn ? xmlOn : xmlOff;
        return stored.empty() ? text(isOn) : stored;
    }
};

struct LimitGroup
{
    std::string enabled; // "true", "false", or empty for the default (on)
    std::vector<Statement> statements;
};

struct RandomModel
{
    ModelKind kind = ModelKind::NL;
    bool complex = false;
    bool conjugates = false;         // complex static models: variables and their conjugates
    std::string eps;                 // empty for the default
    int maxIter = 0;                 // for both roads' solvers; 0 for the default
    bool maxIterOnModelLine = false; // in model text: on the Model line, not in the header
    std::string method;              // DAE; empty for the default
    std::string step;                // dynamic: the time step
    bool allOut = false;             // every variable an output
    std::string title;               // the Model line's name, XML's desc: any text but '"'; empty for none
    std::vector<Declaration> vars, params;
    std::vector<RandomGenerator> generators;
    std::vector<std::string> statistics;
    std::vector<Equation> equations;   // NLEs, or WLSEs
    std::vector<Equation> constraints; // ECs
    std::vector<std::string> differential;
    std::vector<std::string> transferFunctions;
    std::vector<Statement> preProc, postProc;
    std::vector<LimitGroup> limits;
    // A sub-model: at most one, of kind NL, whose own eps and maxIter are
    // empty and 0 for the defaults.
    std::vector<RandomModel> subModels;
    bool copiesParams = false; // the sub-model reads the main parameters as its own
    std::string subModelName;
    bool alwaysOn = false; // a dynamic model's sub-model: solved before every step
    FlagSpelling flags;    // a sub-model's are its main model's
    // Parameters whose start values read one another, with the values they
    // must come to: computed in the order of their reads, whatever the order
    // of their declarations. No group sets them.
    std::vector<std::pair<std::string, double>> startValues;
};

inline bool isDynamic(const RandomModel& m) { return m.kind == ModelKind::ODE || m.kind == ModelKind::DAE; }

// The solver kind of the XML root and the factories.
inline const char* solverType(ModelKind kind)
{
    switch (kind)
    {
    case ModelKind::WLS: return "WLS";
    case ModelKind::ODE: return "ODE";
    case ModelKind::DAE: return "DAE";
    default: return "NR";
    }
}
} // namespace test
