// A run of an XML model that fails leaves its reason in the solver's error
// text, as a read that fails does: a host without a logger learns it from
// getLastErrorStr, one "(model number,RTSolution):" entry with the logged
// key in brackets. The next run starts without it.
#include <CollectingLog.h>
#include <XmlModelSupport.h>

#include <complex>
#include <functional>
#include <string>
#include <vector>

namespace test
{
namespace
{
using S = sc::Solution;

constexpr Factory<double> nr = sc::createDblNRSolver;
constexpr Factory<double> dae = sc::createDblDAESolver;
constexpr Factory<double> wls = sc::createDblWLSSolver;

std::string real(const std::string& sections) { return xmlModel(R"(type="NR" domain="real")", sections); }

struct Case
{
    const char* what;
    std::string document;
    std::function<S(sc::ISolver<double>*)> run;
    S status;
    std::string errors;
};

S solve(sc::ISolver<double>* p) { return p->solve(); }

TEST(XmlRunFailures, TheErrorTextHoldsTheReason)
{
    const Case cases[] = {
        // d(x^2)/dx = 0 at x = 0.
        {"singular at the start", real(R"(<Vars><Var name="x"/></Vars><NLEqs><Eq fx="x^2 = 1"/></NLEqs>)"), solve,
         S::FactorizationError, "(0,RTSolution):Singular Jacobian at the start values [@SC.ErrFactorize]"},
        {"no equation reads a variable", real(R"(<Vars><Var name="x"/></Vars><Params><Param name="p" val="2"/></Params>
                 <NLEqs><Eq fx="p = 1"/></NLEqs>)"),
         solve, S::SolutionError, "(0,RTSolution):The equations depend on no variable [@SC.EmptyJacobian]"},
        // From 100 Newton halves its way to sqrt(2) in far more than 2 steps.
        {"iteration limit", real(R"(<Vars><Var name="x" val="100"/></Vars><NLEqs><Eq fx="x^2 = 2"/></NLEqs>)"),
         [](sc::ISolver<double>* p) {
             p->setMaxIterations(2);
             return p->solve();
         },
         S::MaximumIteration, "(0,RTSolution):No solution within maxIter iterations [@SC.MaxIterLimit]"},
        // The child (model 1) is singular at its start; its entry comes first.
        {"child model", real(R"(<Vars><Var name="x"/></Vars><Params><Param name="a" val="4"/></Params>
                 <NLEqs><Eq fx="x = a"/></NLEqs>
                 <Init><Model name="c" type="NR" domain="real">
                   <Vars><Var name="u"/></Vars><NLEqs><Eq fx="u^2 = a"/></NLEqs>
                 </Model></Init>)"),
         solve, S::SubmodelFailed,
         "(1,RTSolution):Singular Jacobian of the sub-model at its start values [@SC.ErrFactorizeSub]\n"
         "(0,RTSolution):The sub-model cannot be solved [@SC.CannotSolveSubModel]"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        onBothRoads(nr, c.document, [&c](XmlSolver<double>& s) {
            ASSERT_TRUE(s.ok) << s.errors();
            EXPECT_EQ(c.run(s.operator->()), c.status);
            EXPECT_EQ(s.errors(), c.errors);
        });
    }
}

// A model whose run fails at a row, and the row's kind and number that the
// log names.
template <typename T>
struct RowCase
{
    const char* what;
    Factory<T> factory;
    std::string document;
    S status;
    std::vector<std::string> named;
};

// A row whose value is not finite where the iterations start (sqrt or ln
// outside its domain) is named in the log by its kind and its number in its
// group, an XML model having no lines; the run fails before a step, so the
// variables keep their values.
TEST(XmlRunFailures, ARowThatIsNotFiniteIsNamed)
{
    using Case = RowCase<double>;
    const std::string measurements = R"xml(<MeasEqs><Eq fx="x = 1"/><Eq fx="y = 1"/></MeasEqs>)xml";
    const Case cases[] = {
        {"equation",
         nr,
         real(R"xml(<Vars><Var name="x" val="1"/><Var name="y" val="-1"/></Vars>
                 <NLEqs><Eq fx="x = 1"/><Eq fx="sqrt(y) = 2"/></NLEqs>)xml"),
         S::FactorizationError,
         {"equation", "2"}},
        {"measurement",
         wls,
         xmlModel(R"(type="WLS")", R"xml(<Vars><Var name="x"/></Vars>
                 <MeasEqs><Eq fx="x = 1"/><Eq fx="ln(x) = 2"/></MeasEqs>)xml"),
         S::SolutionError,
         {"measurement", "2"}},
        {"constraint",
         wls,
         xmlModel(R"(type="WLS")", R"xml(<Vars><Var name="x" val="1"/><Var name="y" val="-1"/></Vars>)xml" +
                                       measurements + R"xml(<ECs><Eq fx="x = sqrt(y)"/></ECs>)xml"),
         S::SolutionError,
         {"constraint", "1"}},
        {"algebraic equation",
         dae,
         xmlModel(R"(type="DAE")", R"xml(<Vars><Var name="x" val="-1"/><Var name="y"/></Vars>
                 <Params dT="0.1"/><ODEqs><Eq fx="x' = 1"/></ODEqs><NLEqs><Eq fx="y = sqrt(x)"/></NLEqs>)xml"),
         S::SolutionError,
         {"equation", "1"}},
        // Each state has three rows of the step with its two stages.
        {"differential equation",
         dae,
         xmlModel(R"(type="DAE" method="RK4")",
                  R"xml(<Vars><Var name="x" val="1"/><Var name="y"/></Vars>
                 <Params dT="0.1"/><ODEqs><Eq fx="x' = -x"/><Eq fx="y' = ln(y)"/></ODEqs>)xml"),
         S::SolutionError,
         {"differential equation", "2"}},
    };
    for (const Case& c : cases)
        for (Road road : {Road::File, Road::Text})
        {
            SCOPED_TRACE(std::string(c.what) + ", " + nameOf(road));
            CollectingLog log;
            XmlSolver<double> s(c.factory, c.document, road, &log);
            ASSERT_TRUE(s.ok) << s.errors();
            // A time step starts from the point reset leaves.
            const bool dynamic = c.factory == dae;
            ASSERT_TRUE(!dynamic || s->reset(0));
            const std::vector<double> start(s->getVariablesPtr(), s->getVariablesPtr() + s->getNumberVariables());
            EXPECT_EQ(dynamic ? s->step(1) : s->solve(), c.status);
            ASSERT_EQ(log.entries.size(), 1u);
            EXPECT_EQ(log.entries[0].text, "@SC.ResidualNotFinite");
            EXPECT_EQ(log.entries[0].arguments, c.named);
            EXPECT_EQ(log.entries[0].line, 0u);
            EXPECT_EQ(s.errors(), "(0,RTSolution):An equation or measurement has no finite value where the solve or "
                                  "time step starts [@SC.ResidualNotFinite]");
            const std::vector<double> end(s->getVariablesPtr(), s->getVariablesPtr() + s->getNumberVariables());
            EXPECT_EQ(end, start);
        }
}

// 1/x = 2 from x = 1: Newton's first step lands on x = 0 exactly, where the
// row has no finite value; it is named, for each kind of solver, real and
// complex, where the linear algebra would have failed on it.
template <typename T>
void namesTheRowAStepTakesOutOfItsDomain(const char* domain, Factory<T> nr, Factory<T> wls, Factory<T> dae)
{
    using Case = RowCase<T>;
    const std::string root = std::string(" domain=\"") + domain + "\"";
    const Case cases[] = {
        {"equation",
         nr,
         xmlModel(R"(type="NR")" + root, R"(<Vars><Var name="x" val="1"/></Vars><NLEqs><Eq fx="1/x = 2"/></NLEqs>)"),
         S::FactorizationError,
         {"equation", "1"}},
        {"measurement",
         wls,
         xmlModel(R"(type="WLS")" + root,
                  R"(<Vars><Var name="x" val="1"/></Vars><MeasEqs><Eq fx="1/x = 2"/></MeasEqs>)"),
         S::SolutionError,
         {"measurement", "1"}},
        {"algebraic equation of a time step",
         dae,
         xmlModel(R"(type="DAE")" + root, R"(<Vars><Var name="x" val="1"/><Var name="y" val="1"/></Vars>
                 <Params dT="0.1"/><ODEqs><Eq fx="x' = -x"/></ODEqs><NLEqs><Eq fx="1/y = 2"/></NLEqs>)"),
         S::SolutionError,
         {"equation", "1"}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::string(c.what) + ", " + domain);
        CollectingLog log;
        XmlSolver<T> s(c.factory, c.document, Road::Text, &log);
        ASSERT_TRUE(s.ok) << s.errors();
        const bool dynamic = c.factory == dae;
        ASSERT_TRUE(!dynamic || s->reset(0));
        EXPECT_EQ(dynamic ? s->step(1) : s->solve(), c.status);
        ASSERT_EQ(log.entries.size(), 1u);
        EXPECT_EQ(log.entries[0].text, "@SC.ResidualNotFiniteAfterStep");
        EXPECT_EQ(log.entries[0].arguments, c.named);
        EXPECT_EQ(s.errors(), "(0,RTSolution):An equation or measurement has no finite value after a step "
                              "[@SC.ResidualNotFiniteAfterStep]");
    }
}

TEST(XmlRunFailures, ARowThatAStepTakesOutOfItsDomainIsNamed)
{
    namesTheRowAStepTakesOutOfItsDomain<double>("real", nr, wls, dae);
    namesTheRowAStepTakesOutOfItsDomain<std::complex<double>>("cmplx", sc::createCmplxNRSolver,
                                                              sc::createCmplxWLSSolver, sc::createCmplxDAESolver);
}

TEST(XmlRunFailures, TheNextRunStartsWithoutTheReason)
{
    onBothRoads(nr, real(R"(<Vars><Var name="x"/></Vars><NLEqs><Eq fx="x^2 = 4"/></NLEqs>)"), [](XmlSolver<double>& s) {
        ASSERT_TRUE(s.ok) << s.errors();
        ASSERT_EQ(s->solve(), S::FactorizationError);
        ASSERT_TRUE(s->setVariableValue("x", 1.0));
        EXPECT_EQ(s->solve(), S::OK);
        EXPECT_EQ(s.errors(), "");
    });
}

TEST(XmlRunFailures, TimeStepsToo)
{
    // y from 0: the algebraic equation y^2 = 1 leaves the step singular.
    onBothRoads(dae, xmlModel(R"(type="DAE" domain="real")", R"(<Vars><Var name="x" val="1"/><Var name="y"/></Vars>
                   <Params dT="0.1"/><ODEqs><Eq fx="x' = -x"/></ODEqs><NLEqs><Eq fx="y^2 = 1"/></NLEqs>)"),
                [](XmlSolver<double>& s) {
                    ASSERT_TRUE(s.ok) << s.errors();
                    ASSERT_TRUE(s->reset(0));
                    EXPECT_EQ(s->step(1), S::SolutionError);
                    EXPECT_EQ(s.errors(),
                              "(0,RTSolution):Singular Jacobian of the time step [@SC.DAEFactorizationError]");
                });
    // A solver that read no model.
    sc::ISolver<double>* p = sc::createDblODESolver(nullptr);
    EXPECT_EQ(p->step(1), S::SolutionError);
    EXPECT_EQ(std::string(p->getLastErrorStr().c_str()),
              "(0,RTSolution):No model to solve: no model was read [@SC.NoModelToSolve]");
    p->release();
}

// A run that its iteration limit ends says what the last iteration left
// against what eps asks for, as model text does, for each kind of solver
// that iterates and for a child model, real and complex. Each figure by
// hand: Newton on x^2 = 2 from 100 reaches 25.025 in two steps, whose
// square misses 2 by 624; Gauss-Newton from 1 steps by 1/2, then 1/12; the
// time step to t = 0.1 solves y^3 = 8.1 from 2, and Newton's second
// iterate leaves 7.16e-9; Newton from 1.4e10 settles on the double nearest
// sqrt(2e20), whose square misses 2e20 by 2^15, far above the child's eps
// (a child reads none of its own: 1e-6), so its 100 iterations end it.
template <typename T>
void saysWhatTheLastIterationLeft(const char* domain, Factory<T> nr, Factory<T> wls, Factory<T> dae)
{
    const std::string root = std::string(" domain=\"") + domain + "\"";
    struct Case
    {
        const char* what;
        Factory<T> factory;
        std::string document;
        unsigned maxIterations;
        const char* key;
        std::vector<std::string> named;
    };
    const Case cases[] = {
        {"equations",
         nr,
         xmlModel(R"(type="NR")" + root, R"(<Vars><Var name="x" val="100"/></Vars><NLEqs><Eq fx="x^2 = 2"/></NLEqs>)"),
         2,
         "@SC.MaxIterLimit",
         {"the largest residual", "624", "1e-06"}},
        {"measurements",
         wls,
         xmlModel(R"(type="WLS")" + root,
                  R"(<Vars><Var name="x" val="1"/></Vars><MeasEqs><Eq fx="x^2 = 2"/></MeasEqs>)"),
         2,
         "@SC.MaxIterLimit",
         {"the largest change of a variable", "0.0833", "1e-06"}},
        {"a time step",
         dae,
         xmlModel(R"(type="DAE" eps="1e-13")" + root, R"(<Vars><Var name="x" val="0"/><Var name="y" val="2"/></Vars>
                 <Params dT="0.1"/><ODEqs><Eq fx="x' = 1"/></ODEqs><NLEqs><Eq fx="y^3 = 8 + x"/></NLEqs>)"),
         2,
         "@SC.MaxIterLimit",
         {"the largest residual", "7.16e-09", "1e-13"}},
        {"a child model",
         nr,
         xmlModel(R"(type="NR")" + root, R"(<Vars><Var name="x"/></Vars><NLEqs><Eq fx="x = 2"/></NLEqs>
                 <Init><Model name="c" type="NR")" +
                                             root + R"(>
                   <Vars><Var name="u" val="1.4e10"/></Vars><NLEqs><Eq fx="u^2 = 2e20"/></NLEqs>
                 </Model></Init>)"),
         100,
         "@SC.MaxIterLimitSubModel",
         {"the largest residual", "3.28e+04", "1e-06"}},
    };
    for (const Case& c : cases)
        for (Road road : {Road::File, Road::Text})
        {
            SCOPED_TRACE(std::string(c.what) + ", " + domain + ", " + nameOf(road));
            CollectingLog log;
            XmlSolver<T> s(c.factory, c.document, road, &log);
            ASSERT_TRUE(s.ok) << s.errors();
            s->setMaxIterations(c.maxIterations);
            const bool dynamic = c.factory == dae;
            ASSERT_TRUE(!dynamic || s->reset(0));
            EXPECT_NE(dynamic ? s->step(1) : s->solve(), S::OK);
            ASSERT_GE(log.entries.size(), 1u);
            EXPECT_EQ(log.entries[0].text, c.key);
            EXPECT_EQ(log.entries[0].arguments, c.named);
        }
}

TEST(XmlRunFailures, TheIterationLimitSaysWhatTheLastIterationLeft)
{
    saysWhatTheLastIterationLeft<double>("real", nr, wls, dae);
    saysWhatTheLastIterationLeft<std::complex<double>>("cmplx", sc::createCmplxNRSolver, sc::createCmplxWLSSolver,
                                                       sc::createCmplxDAESolver);
}
} // namespace
} // namespace test
