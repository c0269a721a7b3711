// Every public operation of the solver library called as a careless or
// hostile host calls it: indices out of range, null pointers, values past
// an enumeration, calls out of order. Each call runs in a child process of
// its own, which must survive it and get the answer that the header
// promises (an empty name, -1, false, null, nothing written).
#include <HostSolver.h>
#include <LoaderSupport.h>
#include <HostileCalls.h>
#include <gtest/gtest.h>
#include <cnt/Figure.h>
#include <mu/ILineLoader.h>
#include <sc/SolverFactory.h>

#include <climits>
#include <complex>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <limits>
#include <string>
#include <vector>

namespace test
{
namespace
{
using Z = std::complex<double>;
constexpr double nan = std::numeric_limits<double>::quiet_NaN();

// True only for a non-null pointer to an empty string, so a getter that answers with nullptr fails
// the call just as one that returns a real name.
bool isEmptyName(const char* name) { return name && *name == '\0'; }

// One solver kind: name picks the factory in factoryOf, while type and equations are spliced into
// the model text by textOf.
struct Kind
{
    const char* name;
    bool dynamic;
    const char* type;
    const char* equations;
};

// Each of the four models has the variables x and y and the parameter p; the static ones solve
// equations, the dynamic ones take derivatives.
const Kind kinds[] = {{"NR", false, "NL", "NLEs\nx = p\ny = 2*p\n"},
                      {"WLS", false, "WLS", "WLSEs\nx = p\ny = p\n"},
                      {"DAE", true, "DAE", "ODEs\nx' = p\ny' = -p\n"},
                      {"ODE", true, "ODE", "ODEs\nx' = p\ny' = -p\n"}};

// Builds the model text for a kind; for the real NR kind this gives "Header:\nend\nModel [type =
// NL]\nVars\nx = 1\ny = 1\nParams\np = 2\nNLEs\nx = p\ny = 2*p\nend\n", and a complex solver adds
// the domain and conj attributes.
std::string textOf(const Kind& kind, bool complex)
{
    return std::string("Header:\nend\nModel [type = ") + kind.type + (complex ? ", domain = cmplx]\n" : "]\n") +
           (complex ? "Vars [conj = false]\n" : "Vars\n") + "x = 1\ny = 1\nParams\np = 2\n" + kind.equations + "end\n";
}

// Each captureless lambda converts to the MakeSolver<T> pointer and fixes the factory's second
// argument at 100; the ODE factories already take only the log and are returned as they are.
template <typename T>
MakeSolver<T> factoryOf(const Kind& kind)
{
    const std::string name = kind.name;
    // if constexpr keeps the complex factories out of the double instantiation and the other way
    // round, since their return types differ.
    if constexpr (std::is_same_v<T, double>)
        return name == "NR"    ? [](sc::ILog* p) { return sc::createDblNRSolver(p, 100); }
               : name == "WLS" ? [](sc::ILog* p) { return sc::createDblWLSSolver(p, 100); }
               : name == "DAE" ? [](sc::ILog* p) { return sc::createDblDAESolver(p, 100); }
                               : sc::createDblODESolver;
    else
        return name == "NR"    ? [](sc::ILog* p) { return sc::createCmplxNRSolver(p, 100); }
               : name == "WLS" ? [](sc::ILog* p) { return sc::createCmplxWLSSolver(p, 100); }
               : name == "DAE" ? [](sc::ILog* p) { return sc::createCmplxDAESolver(p, 100); }
                               : sc::createCmplxODESolver;
}

// The calls on one solver; s has read a model of x and p (and, dynamic, of
// t and dT) when loaded, none otherwise.
template <typename T>
void addSolverCalls(std::vector<HostileCall>& calls, const std::string& title, HostSolver<T>& s, bool loaded,
                    const std::string& text)
{
    // The lambdas keep this raw pointer, so the HostSolver must outlive the calls; addSolverKinds
    // keeps every solver in a vector until expectEachSurvives has run.
    sc::ISolver<T>* p = s.p;
    // Prefixes the title so that a failing call names its solver kind and whether a model was
    // read.
    auto add = [&](const std::string& what, std::function<bool()> answers) {
        calls.push_back({title + ": " + what, std::move(answers)});
    };
    // The first symbol index past the variables and parameters; a fresh solver counts none, so
    // even index 0 lies past the end there.
    const int nSymbols = loaded ? p->getNumberVariables() + p->getNumberParameters() : 0;
    // Below the range, one past its end, and both int extremes: every name getter must give an
    // empty name and every value getter must refuse.
    for (int index : {-1, nSymbols, INT_MAX, INT_MIN})
    {
        const std::string i = std::to_string(index);
        add("getSymbolName(" + i + ")", [p, index] { return isEmptyName(p->getSymbolName(index)); });
        add("getVariableName(" + i + ")", [p, index] { return isEmptyName(p->getVariableName(index)); });
        add("getParameterName(" + i + ")", [p, index] { return isEmptyName(p->getParameterName(index)); });
        add("getVariableValue(" + i + ")", [p, index] {
            T v {};
            return !p->getVariableValue(index, v);
        });
        add("getSymbolValue(" + i + ")", [p, index] {
            T v {};
            return !p->getSymbolValue(index, v);
        });
    }
    // The index equal to the variable count must not reach into the next symbols: the name must be
    // empty, not the first parameter's.
    add("getVariableName(nVars) is not the first parameter's",
        [p] { return isEmptyName(p->getVariableName(p->getNumberVariables())); });
    // Only survival counts for a null output pointer, so the call reports true once getResults
    // returns.
    add("getResults(nullptr)", [p] {
        p->getResults(nullptr);
        return true;
    });
    add("getParams(nullptr)", [p] {
        p->getParams(nullptr);
        return true;
    });
    add("getVariableIndex(nullptr)", [p] { return p->getVariableIndex(nullptr) == -1; });
    // Any negative index is accepted here, while getVariableIndex must answer exactly -1.
    add("getParamIndex(nullptr)", [p] { return p->getParamIndex(nullptr) < 0; });
    // y is a variable in every loaded model, so asking for it as a parameter must fail.
    add("getParamIndex of a variable", [p] { return p->getParamIndex("y") < 0; });
    // All four accessors must refuse a null name; && stops at the first one that does not.
    add("values by a null name", [p] {
        T v {};
        return !p->getVariableValue(nullptr, v) && !p->setVariableValue(nullptr, T(1)) &&
               !p->getParamValue(nullptr, v) && !p->setParamValue(nullptr, T(1));
    });
    add("init(nullptr, nullptr, true)", [p] { return !p->init(nullptr, nullptr, true); });
    // A model that loaded with one of its two pieces null must be refused either way; load.ok
    // keeps a failed load from passing as a refusal.
    add("init with a null naming or model", [p, text] {
        Load load;
        load.fromString(text);
        return load.ok && !p->init(nullptr, load.model.get(), true) && !p->init(&load.naming, nullptr, true);
    });
    // Passing false for the last argument must be refused for a model text that has a main model
    // only.
    add("init(naming, model, false): a sub-model without its main model", [p, text] {
        Load load;
        load.fromString(text);
        return load.ok && !p->init(&load.naming, load.model.get(), false);
    });
    add("init of XML from no file", [p] { return !p->init(td::String("/no/such/file.xml"), sc::SourceType::File); });
    add("init of an empty XML text", [p] { return !p->init(td::String(), sc::SourceType::Memory); });
    // Source type 9 is outside the enumeration, so the XML text is never to be read.
    add("init from a source type past the two",
        [p] { return !p->init(td::String("<Model type=\"NR\"/>"), static_cast<sc::SourceType>(9)); });
    add("getDerDescription(nullptr, 64, 0, 0)", [p] {
        p->getDerDescription(nullptr, 64, 0, 0);
        return true;
    });
    // A zero buffer size permits no writes at all, so the buffer must still hold "abc" afterwards.
    add("getDerDescription(buffer, 0, -1, INT_MAX)", [p] {
        char buffer[4] = "abc";
        p->getDerDescription(buffer, 0, -1, INT_MAX);
        return std::strcmp(buffer, "abc") == 0;
    });
    // Both equation indices lie outside any model; eq and var are not checked, only that the calls
    // return.
    add("getDerivationStr(-1)", [p] {
        int eq = 0, var = 0;
        p->getDerivationStr(-1, eq, var);
        p->getDerivationStr(INT_MAX, eq, var);
        return true;
    });
    add("getModelName(UINT_MAX)", [p] { return p->getModelName(UINT_MAX).length() >= 0; });
    // With no results info set, the solve must still return.
    add("setResultsInfo(nullptr), then a solve", [p] {
        p->setResultsInfo(nullptr);
        p->solve();
        return true;
    });
    // Enumeration values past their ranges, negative and extreme counts, NaN precision and step,
    // null handlers; then solve, reset and step must still return whatever state these left.
    add("odd settings, then a solve and a step", [p] {
        p->setReportResultsPerNRIteration(static_cast<sc::ReportRate>(200));
        p->setOutFilter(static_cast<sc::OutFilter>(200));
        p->setMaxIterations(-5);
        p->setMaxIterations(INT_MAX);
        p->setPrecision(nan);
        p->setPrecision(-1);
        p->setMaxRepetitions(INT_MIN);
        p->setMaxThreads(0);
        p->setMaxThreads(UINT_MAX);
        p->setIntegrationStepSize(nan);
        p->setLogInfo(true, true, true);
        p->setSignalHandler(nullptr);
        p->setConsumer(nullptr);
        p->addLog(sc::ILog::LE {td::String("x"), 0, 0}, static_cast<sc::ILog::Type>(200));
        p->solve();
        p->reset(0);
        p->step(2);
        return true;
    });
    // getITime may give null for a kind with no time, so the setter runs only when there is one;
    // the model is then read again with the bad method in place before stepping.
    add("a time method past the four, then a read and a step", [p, text] {
        if (sc::ITime* pTime = p->getITime())
            pTime->setTimeMethod(static_cast<math::IntMethod>(200));
        Load load;
        load.fromString(text);
        if (load.ok)
            p->init(&load.naming, load.model.get(), true);
        p->setIntegrationStepSize(0.1);
        p->reset(0);
        p->step(2);
        return true;
    });
    // The expression is true whatever setTimes answers: this call checks only that it returns.
    add("setTimes on a solver without a model", [p] {
        sc::ITime* pTime = p->getITime();
        return !pTime || !pTime->setTimes(0, 0.1) || true;
    });
    // Every result is dropped; each query must just answer on a fresh or loaded solver.
    add("the queries of a solver", [p] {
        cnt::SafeFullVector<unsigned> indices;
        p->getOutSymbols(indices);
        p->getNoOfOutSymbols();
        p->getSymbolInfo();
        p->getStatsManager();
        p->getFunctionNames();
        p->getLogicOperators();
        p->getLastErrorStr();
        p->getSolutionStatusStr();
        p->getNumberOfModels();
        return true;
    });
}

// For each of the four kinds a fresh and a loaded solver, eight per number type, all kept in
// solvers so the captured pointers stay valid.
template <typename T>
void addSolverKinds(std::vector<HostileCall>& calls, std::vector<std::unique_ptr<HostSolver<T>>>& solvers)
{
    // Any T other than double is taken as complex and gets the complex model text.
    const bool complex = !std::is_same_v<T, double>;
    for (const Kind& kind : kinds)
        for (bool loaded : {false, true})
        {
            const std::string text = textOf(kind, complex);
            solvers.push_back(std::make_unique<HostSolver<T>>(factoryOf<T>(kind)));
            HostSolver<T>& s = *solvers.back();
            if (loaded)
            {
                // ASSERT_TRUE returns from this void function on failure, so the remaining kinds
                // then get no calls.
                ASSERT_TRUE(s.read(Form::Text, text)) << kind.name << s.errors() << s.log;
            }
            addSolverCalls(calls,
                           std::string(kind.name) + (complex ? " complex" : " real") + (loaded ? " loaded" : " fresh"),
                           s, loaded, text);
        }
}

// Sixteen solvers, eight real and eight complex, and all their calls run by expectEachSurvives.
TEST(HostileCalls, SolversAnswerEveryCall)
{
    std::vector<std::unique_ptr<HostSolver<double>>> real;
    std::vector<std::unique_ptr<HostSolver<Z>>> complex;
    std::vector<HostileCall> calls;
    addSolverKinds(calls, real);
    addSolverKinds(calls, complex);
    expectEachSurvives(calls);
}
// A source of lines that has none.
struct NoLines : mu::ILineLoader
{
    // Returns 0 at the first request, so the loader yields not a single line.
    unsigned loadNextLine(td::MutableString&) override { return 0; }
};

// The calls on a tokenized model (empty, loaded, after a failed load) and
// on its naming.
void addModelCalls(std::vector<HostileCall>& calls, const std::string& title, Load& ld)
{
    auto add = [&](const std::string& what, std::function<bool()> answers) {
        calls.push_back({title + ": " + what, std::move(answers)});
    };
    // m and naming refer into ld, and the lambdas capture them by reference; the Loads are locals
    // of the test, which outlive expectEachSurvives.
    sc::TokenizedModel& m = *ld.model;
    const sc::Naming& naming = ld.naming;
    // NumberOfGroups is the first value past the groups; 255 lies further beyond.
    const auto pastGroups = static_cast<sc::Group>(sc::NumberOfGroups);
    const auto lastGroup = static_cast<sc::Group>(255);
    for (sc::Group g : {pastGroups, lastGroup})
        add("the group " + std::to_string(int(g)), [&m, g] {
            const sc::_CP& cp = m.getGroupCounts(g, sc::ModelLevel::Main);
            return m.getNumberOfExpressions(g, sc::ModelLevel::SubModel) == 0 && cp.nLines == 0 &&
                   !m.getGroupIterator(g, sc::ModelLevel::Main).isValid();
        });
    // The iterator is run past its group's end, then every query on it must give the empty answer;
    // hasDefault starts true so the check shows countSwitchCases clears it.
    add("an iterator past its group's end", [&m] {
        sc::TokenizedModel::iterator it = m.getGroupIterator(sc::Group::NLEs, sc::ModelLevel::Main);
        while (it.isValid())
            ++it;
        bool hasDefault = true;
        double v = 0;
        return m.getExpressionType(it) == sc::ExpressionType::None && it.getLine().nTokens == 0 &&
               it.getToken(3).code == sc::Token::Name && !it.findAttrib(sc::AttribID::w) &&
               !it.getAttribValue(sc::AttribID::w, v) &&
               m.countChildren(it, 0, sc::Group::NLEs, sc::ExpressionType::If) == 0 &&
               m.countSwitchCases(it, 0, sc::Group::NLEs, hasDefault) == 0 && !hasDefault;
    });
    // A default iterator with a large _end, moved on once: it must stay invalid and answer like
    // the one above.
    add("an iterator of no model, moved on", [&m] {
        sc::TokenizedModel::iterator it;
        it._end = 1000;
        ++it;
        bool hasDefault = false;
        return !it.isValid() && it.getToken(0).code == sc::Token::Name &&
               m.getExpressionType(it) == sc::ExpressionType::None &&
               m.countChildren(it, 0, sc::Group::Limits, sc::ExpressionType::Switch) == 0 &&
               m.countSwitchCases(it, 0, static_cast<sc::Group>(255), hasDefault) == 0;
    });
    // Index nTokens is one past the line's last token, which must read as a Name token.
    add("a token past its line's tokens", [&m] {
        sc::TokenizedModel::iterator it = m.getGroupIterator(sc::Group::NLEs, sc::ModelLevel::Main);
        return !it.isValid() || it.getToken(it.getLine().nTokens).code == sc::Token::Name;
    });
    // Colour attributes read as a double or as a bool must both be refused.
    add("a colour attribute read as a number", [&m] {
        sc::TokenizedModel::iterator it = m.getGroupIterator(sc::Group::Vars, sc::ModelLevel::Main);
        double v = 0;
        bool b = false;
        return !it.getAttribValue(sc::AttribID::colorL, v) && !it.getAttribValue(sc::AttribID::backColor, b);
    });
    add("header parameters past the ten", [&m] {
        const auto past = static_cast<sc::HeaderParam>(200);
        td::Variant v;
        double d = 0;
        int i = 0;
        return !m.getHeaderVariantValue(past, v) && m.getHeaderParamValue(past, d) == 0 &&
               m.getHeaderParamValue(past, i) == 0 && m.getHeaderParamString(past).isEmpty() &&
               !m.isHeaderParamStated(past);
    });
    // After reserve(0) on the header, the maxIter lookups must fail and the reporting type must
    // read 2.
    add("the header when the host emptied its vector", [&m, &ld] {
        ld.header.reserve(0);
        td::Variant v;
        int i = 0;
        return !m.getHeaderVariantValue(sc::HeaderParam::maxIter, v) &&
               m.getHeaderParamValue(sc::HeaderParam::maxIter, i) == 0 && m.getReportingType() == 2;
    });
    // The fifth header entry, when present, is replaced by a string; the reporting type must still
    // read 2.
    add("a report of another kind, put there by the host", [&m, &ld] {
        if (ld.header.size() > 4)
            ld.header[4] = td::Variant(td::String("All"));
        return m.getReportingType() == 2;
    });
    // out is prefilled with 7 so the check shows that populateOutVars wrote nothing into its first
    // entry.
    add("the output queries that are not supported", [&m] {
        td::INT4 out[4] = {7, 7, 7, 7};
        cnt::SafeFullVector<sc::SymbolInfo> symbols;
        m.populateOutVars(out);
        m.populateOutParams(out, 4);
        m.populateOutSymbols(symbols, 4);
        m.countOutSymbols();
        return out[0] == 7 && symbols.size() == 0;
    });
    // An empty path, the root directory, an empty string and a null loader are refused; a loader
    // with no lines is accepted and leaves no Model expressions.
    add("loads from no file, no text and no lines", [&m] {
        // An editor's empty text is an empty model.
        NoLines none;
        return !m.loadFromFile(td::String()) && !m.loadFromFile(td::String("/")) && !m.loadFromString(td::String()) &&
               !m.loadFromEditor(nullptr, true, sc::Domain::Real) &&
               m.loadFromEditor(&none, true, sc::Domain::Complex) &&
               m.getNumberOfExpressions(sc::Group::Model, sc::ModelLevel::Main) == 0;
    });
    // Positions five past the variable count and ~0u, at both levels, and a label kind of 200: any
    // non-null name fails the call.
    add("names past the positions and the kinds", [&naming] {
        const auto past = static_cast<sc::UserLabel>(200);
        for (sc::ModelLevel level : {sc::ModelLevel::Main, sc::ModelLevel::SubModel})
            for (td::UINT4 pos : {naming.getNumberOfVars(level) + 5, ~0u})
                if (naming.getVarName(pos, level) || naming.getParamName(pos, level) ||
                    naming.getUserLabelName(sc::UserLabel::Stat, pos, level) || naming.getUserLabelName(past, 0, level))
                    return false;
        return naming.getUserLabelPos(past, nullptr, sc::ModelLevel::Main) == -1 &&
               naming.getNumberOfUserLabels(past, sc::ModelLevel::Main) == 0;
    });
    // An entry is put into the Last map through the non-const naming; the const lookups checked
    // afterwards must still find empty maps.
    add("the maps of kinds that have none", [&ld] {
        const sc::Naming& constNaming = ld.naming;
        sc::VarAndParamMap& none = ld.naming.getUserSymbolMap(sc::UserLabel::Last);
        none.try_emplace(td::StringExt(), 1u);
        return ld.naming.getUserSymbolSubModelMap(static_cast<sc::UserLabel>(200)).empty() &&
               constNaming.getUserSymbolMap(sc::UserLabel::Stat).empty() &&
               constNaming.getUserSymbolMap(sc::UserLabel::Last, sc::ModelLevel::SubModel).empty();
    });
}

// A Load never filled, one with an out variable and a weighted equation, and one whose load must
// fail, each given the same calls.
TEST(HostileCalls, TokenizedModelsAndNamingsAnswerEveryCall)
{
    std::vector<HostileCall> calls;
    Load empty, loaded, failed;
    loaded.fromString("Header:\nend\nModel [type = NL]\nVars [out = true]\nx = 1\nNLEs\nx = 2 [w = 3]\nend\n");
    ASSERT_TRUE(loaded.ok) << loaded.log;
    failed.fromString("Header:\nend\nModel [type = NL]\nVars\nx\nNLEs\nx = y\nend\n");
    ASSERT_FALSE(failed.ok);
    addModelCalls(calls, "empty", empty);
    addModelCalls(calls, "loaded", loaded);
    addModelCalls(calls, "failed", failed);
    expectEachSurvives(calls);
}

// The vocabulary setters with null name arrays: refused while names are to
// come, accepted as empty lists otherwise.
TEST(HostileCalls, VocabularySettersRefuseNullNameArrays)
{
    // The vocabulary is filled first, so the setters below meet names already in place.
    fillVocabulary();
    const sc::_ARFn extra {"myfn", 40};
    // A null name array with a nonzero count must be refused; with a count of 0 it is an empty
    // list and accepted.
    expectEachSurvives({
        {"setCommonFunctions(Real, 0, nullptr, 3)",
         [] { return !sc::setCommonFunctions(sc::FunctionSet::Real, 0, nullptr, 3); }},
        {"setCommonFunctions(Complex, 0, nullptr, 0)",
         [] { return sc::setCommonFunctions(sc::FunctionSet::Complex, 0, nullptr, 0); }},
        {"setCommonRealFunctions(0, nullptr, 2, {myfn})",
         [&extra] { return !sc::setCommonRealFunctions(0, nullptr, 2, {extra}); }},
        {"setCommonComplexFunctions with null arrays",
         [] {
             // One real array paired with a null one in either position, then both null with zero
             // counts.
             const char* const names[] = {"sin"};
             return !sc::setCommonComplexFunctions(0, nullptr, 1, names, 1) &&
                    !sc::setCommonComplexFunctions(0, names, 1, nullptr, 1) &&
                    sc::setCommonComplexFunctions(0, nullptr, 0, nullptr, 0);
         }},
        {"a naming never reserved", [] { return !sc::setCommonFunctions(sc::FunctionSet::Real, 999, nullptr, 2); }},
    });
}

// Selects the real or the complex plot factory at compile time.
template <typename T>
sc::IFigureEvaluator<T>* makePlots(sc::ILog* pLog)
{
    if constexpr (std::is_same_v<T, double>)
        return sc::createDblPlotEvaluator(pLog);
    else
        return sc::createCmplxPlotEvaluator(pLog);
}

// A plot evaluator bound to nothing, or to a solver without a model.
template <typename T>
void addPlotCalls(std::vector<HostileCall>& calls, HostSolver<T>& s, Load& ld)
{
    const std::string title = std::is_same_v<T, double> ? "real plots" : "complex plots";
    // Unbound: init with nulls is refused, evaluate still answers true, populate has nothing to
    // give and fails.
    calls.push_back({title + " bound to nothing", [] {
                         sc::IFigureEvaluator<T>* p = makePlots<T>(nullptr);
                         cnt::Figures figures;
                         const bool answered = !p->init(nullptr, nullptr) && p->evaluate() && !p->populate(figures);
                         p->reset();
                         p->release();
                         return answered;
                     }});
    // init refuses a null model but accepts the empty Load's model with a solver that read none;
    // evaluate answers true and populate still fails.
    calls.push_back({title + " bound to a solver without a model", [&s, &ld] {
                         sc::IFigureEvaluator<T>* p = makePlots<T>(nullptr);
                         cnt::Figures figures;
                         const bool answered = !p->init(nullptr, s.p) && p->init(ld.model.get(), s.p) &&
                                               p->evaluate() && !p->populate(figures);
                         p->release();
                         return answered;
                     }});
}

// One NR solver per number type, never given a model, and an empty Load shared by both sets of
// calls.
TEST(HostileCalls, PlotEvaluatorsAnswerEveryCall)
{
    HostSolver<double> real([](sc::ILog* p) { return sc::createDblNRSolver(p, 100); });
    HostSolver<Z> complex([](sc::ILog* p) { return sc::createCmplxNRSolver(p, 100); });
    Load empty;
    std::vector<HostileCall> calls;
    addPlotCalls(calls, real, empty);
    addPlotCalls(calls, complex, empty);
    expectEachSurvives(calls);
}
} // namespace
} // namespace test
