// Every operation of the model objects called as a careless or hostile host
// calls it: positions past the symbols, vectors of the wrong size, files
// that are folders, names with a NUL, steps and times that cannot be taken,
// problem kinds past the enumeration, calls before a load and after a
// failed one. Each call runs in a child process of its own, which must
// survive it and get the answer the headers promise.
#include <ModelSupport.h>
#include <HostileCalls.h>
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <complex>
#include <cstdlib>
#include <functional>
#include <limits>
#include <string>
#include <vector>

namespace test
{
namespace
{
// A quiet NaN, passed below as a step size and as a reset time that must both be refused.
constexpr double nan = std::numeric_limits<double>::quiet_NaN();

// The calls of sc::IModel on a model, loaded or not.
template <typename T, typename X>
void addModelCalls(std::vector<HostileCall>& calls, const std::string& title, sc::IModel<T, X>* m)
{
    using M = sc::IModel<T, X>;
    // Each check becomes a HostileCall named "title: what". The lambdas keep only the raw model
    // pointer, so the Owned objects in the test body must stay alive until expectEachSurvives has
    // run.
    auto add = [&](const std::string& what, std::function<bool()> answers) {
        calls.push_back({title + ": " + what, std::move(answers)});
    };
    // This is counted from the model as it stands when the calls are built, three past the
    // variables plus the parameters. It is never a valid position. The circle model has 2
    // variables and 1 parameter, giving 6; a model with no symbols gives 3.
    const unsigned past = unsigned(m->getNumberOfVariables() + m->getNumberOfParameters()) + 3;
    add("names that are no symbol", [m] {
        // An empty name, a name with a NUL inside ("x" must not match), a parameter name asked as
        // a variable and a variable name asked as a parameter must each give -1.
        return m->getVariableIndex(td::String()) == -1 && m->getParameterIndex(text(std::string("x\0y", 3))) == -1 &&
               m->getVariableIndex(td::String("r")) == -1 && m->getParameterIndex(td::String("x")) == -1;
    });
    add("positions past the parameters", [m, past] {
        typename M::Values values;
        // The parameter getter must fail yet still size the output to the two positions asked for;
        // a set at a bad position must fail too.
        return !m->getParameterValues(vec<unsigned>({past, UINT_MAX}), values) && values.size() == 2 &&
               !m->setParameterValues(vec<unsigned>({past}), vec<T>({T(1)}));
    });
    add("output symbols by positions of no output", [m, past] {
        typename M::Values values;
        const typename M::Indices wrong = vec<unsigned>({past, UINT_MAX});
        // On the output side, unlike the parameter getter, bad positions must give no names and no
        // values at all.
        return m->getOutputSymbolNames(wrong).size() == 0 && !m->getOutputSymbolValues(wrong, values) &&
               values.size() == 0;
    });
    add("fewer values than asked for", [m] {
        // One value for two positions must be refused. The empty variable vector is only checked
        // when the model has variables, because for zero variables an empty vector is the right
        // size.
        return !m->setParameterValues(vec<unsigned>({0, 1}), vec<T>({T(1)})) &&
               (m->getNumberOfVariables() == 0 || !m->setVariableValues(typename M::Values()));
    });
    // The results here are not checked; the call passes when the child reaches the return.
    add("every getter", [m] {
        typename M::Values values;
        m->getParameterValues(values);
        m->getVariableValues(values);
        m->getVariableNames();
        m->getParameterNames();
        m->getOutputSymbolNames(m->getOutputSymbolIndices());
        m->setSolutionOptions(sc::so {});
        return true;
    });
    add("loads of a folder, no text and a text with a NUL", [m] {
        // "/" is a folder; the 14-byte text carries a NUL right after "Header:".
        return !m->initFromFile(td::String("/")) && !m->initFromFile(td::String()) &&
               !m->initFromString(td::String()) && !m->initFromString(text(std::string("Header:\0\nend\n", 14)));
    });
    // The logger is dropped in this child only; a failed load must still answer false without one.
    add("a call without a logger", [m] {
        m->setLogger(nullptr);
        return !m->initFromFile(td::String("/no/such/model.txt"));
    });
}

template <typename T>
void addStaticCalls(std::vector<HostileCall>& calls, const std::string& title, sc::IModel<T, sc::IStatic>* m)
{
    addModelCalls(calls, title, m);
    // The status of solve is not checked: only surviving it counts, loaded or not.
    calls.push_back({title + ": solve", [m] {
                         m->getSolverInterface()->solve();
                         return true;
                     }});
}

void addDynamicCalls(std::vector<HostileCall>& calls, const std::string& title, sc::IRealDynamicModel* m)
{
    addModelCalls(calls, title, m);
    // The solver interface is taken in the parent while the calls are built, even for the object
    // that has no model.
    sc::IDynamic* d = m->getSolverInterface();
    calls.push_back({title + ": steps and times that cannot be taken", [d] {
                         // The step size is read first, so the refused setStepSize calls can be
                         // shown to leave it unchanged.
                         const double step = d->getStepSize();
                         // A negative count must give exactly SolutionError; INT_MIN only has to
                         // fail.
                         return d->step(-1) == sc::Solution::SolutionError && d->step(INT_MIN) != sc::Solution::OK &&
                                !d->setStepSize(nan) && !d->setStepSize(-1) && d->getStepSize() == step &&
                                !d->reset(nan) && !d->reset(-std::numeric_limits<double>::infinity());
                     }});
}

// Two variables and one parameter, with x marked as output, so the output calls have a position to
// check against.
const char* const circleText = "Header:\nend\nModel [type = NL]\nVars\nx = 1 [out = true]\ny = 2\nParams\nr = 5\n"
                               "NLEs\nx^2 + y^2 = r^2\nx - y = 1\nend\n";
const char* const rootText = "Header:\nend\nModel [type = NL, domain = cmplx]\nVars [conj = false]\nz = 1 + 1i\n"
                             "Params\nc = 4\nNLEs\nz^2 + c = 0\nend\n";
// The header's dTime gives this DAE a step size to read and keep.
const char* const decayText = "Header:\n  dTime = 0.1\nend\nModel [type = DAE]\nVars\nx = 1\nParams\na = 1\nODEs\n"
                              "x' = -a*x\nend\n";

TEST(HostileCalls, ModelObjectsAnswerEveryCall)
{
    std::vector<HostileCall> calls;
    Owned<sc::IRealStaticModel> realFresh(sc::createRealStaticModel(sc::IStatic::Problem::NLE, nullptr, 100));
    Owned<sc::IRealStaticModel> real(sc::createRealStaticModel(sc::IStatic::Problem::NLE, nullptr, 100));
    // A WLS object given the NL circle text, whose load must fail (checked below), so its calls
    // run after a failed load.
    Owned<sc::IRealStaticModel> failed(sc::createRealStaticModel(sc::IStatic::Problem::WLS, nullptr, 100));
    Owned<sc::ICmplxStaticModel> cmplx(sc::createCmplxStaticModel(sc::IStatic::Problem::NLE, nullptr, 100));
    Owned<sc::IRealDynamicModel> dynFresh(sc::createRealDynamicModel(sc::IDynamic::Problem::ODE, nullptr, 100));
    Owned<sc::IRealDynamicModel> dyn(sc::createRealDynamicModel(sc::IDynamic::Problem::DAE, nullptr, 100));
    // The loads come before the calls are built, so past counts the loaded symbols.
    ASSERT_TRUE(real->initFromString(td::String(circleText)));
    ASSERT_FALSE(failed->initFromString(td::String(circleText)));
    ASSERT_TRUE(cmplx->initFromString(td::String(rootText)));
    ASSERT_TRUE(dyn->initFromString(td::String(decayText)));
    addStaticCalls(calls, "real, no model", realFresh.get());
    addStaticCalls(calls, "real", real.get());
    addStaticCalls(calls, "real, after a failed load", failed.get());
    addStaticCalls(calls, "complex", cmplx.get());
    addDynamicCalls(calls, "dynamic, no model", dynFresh.get());
    addDynamicCalls(calls, "dynamic", dyn.get());
    calls.push_back({"factories with problems past the enumeration and limits past 65535", [] {
                         CollectingLog log;
                         // The complex factory gets no logger, so only the other three refusals
                         // reach the log, giving exactly three entries.
                         return !sc::createRealStaticModel(static_cast<sc::IStatic::Problem>(200), &log, 100) &&
                                !sc::createCmplxStaticModel(static_cast<sc::IStatic::Problem>(2), nullptr, 100) &&
                                !sc::createRealDynamicModel(static_cast<sc::IDynamic::Problem>(200), &log, 100) &&
                                !sc::createRealStaticModel(sc::IStatic::Problem::NLE, &log, UINT_MAX) &&
                                log.entries.size() == 3;
                     }});
    // Each call runs in its own child process, which must survive it and return true.
    expectEachSurvives(calls);
}
} // namespace
} // namespace test
