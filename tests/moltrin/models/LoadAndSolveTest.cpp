// Loading model texts into model objects and solving them through the
// static side; closed-form answers.
#include <ModelSupport.h>
#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <functional>
#include <optional>
#include <type_traits>

namespace test
{
namespace
{
using S = sc::Solution;
using Type = sc::ILog::Type;

const char* const unsolvable = "Header:\nend\nModel [type = NL]\nVars\nx = 1\ny = 1\nNLEs\nx + y = 2\nend\n";

TEST(LoadAndSolve, CircleFromTheTextAndThenWithAnotherRadius)
{
    CollectingLog log;
    auto model = realModel(&log);
    ASSERT_TRUE(model);
    ASSERT_TRUE(model->initFromString(text(circle()))) << log;
    EXPECT_EQ(model->getSolverInterface()->solve(), S::OK);
    cnt::SafeFullVector<double> xy;
    model->getVariableValues(xy);
    ASSERT_EQ(xy.size(), 2u);
    // The solver stops once the residual is below 1e-6.
    EXPECT_NEAR(xy[0], 4, 1e-6);
    EXPECT_NEAR(xy[1], 3, 1e-6);

    // From there with r = 29: x - y = 1 and x^2 + y^2 = 841 give (21, 20).
    ASSERT_TRUE(model->setParameterValues(vec<unsigned>({0}), vec<double>({29})));
    EXPECT_EQ(model->getSolverInterface()->solve(), S::OK);
    model->getVariableValues(xy);
    EXPECT_NEAR(xy[0], 21, 1e-6);
    EXPECT_NEAR(xy[1], 20, 1e-6);
    EXPECT_TRUE(log.entries.empty()) << log;
}

TEST(LoadAndSolve, FromAFile)
{
    CollectingLog log;
    auto model = realModel(&log);
    ASSERT_TRUE(model->initFromFile(text(TEST_DATA_DIR "/circle.txt"))) << log;
    EXPECT_EQ(model->getSolverInterface()->solve(), S::OK);
    cnt::SafeFullVector<double> xy;
    model->getVariableValues(xy);
    EXPECT_NEAR(xy[0], 4, 1e-6);
    EXPECT_NEAR(xy[1], 3, 1e-6);

    EXPECT_FALSE(model->initFromFile(text(TEST_DATA_DIR "/missing.txt")));
    ASSERT_EQ(log.entries.size(), 1u);
    EXPECT_EQ(log.entries[0].text, "MS.CannotOpenFile");
    EXPECT_EQ(log.entries[0].arguments, std::vector<std::string> {TEST_DATA_DIR "/missing.txt"});
    EXPECT_EQ(model->getNumberOfVariables(), 0u);
}

TEST(LoadAndSolve, ComplexRoots)
{
    // z^2 + 4 = 0 from 1 + i converges to 2i.
    CollectingLog log;
    auto model = cmplxModel(&log);
    ASSERT_TRUE(model->initFromString(text("Header:\nend\nModel [type = NL, domain = cmplx]\nVars [conj = false]\n"
                                           "z = 1 + 1i\nNLEs\nz*z + 4 = 0\nend\n")))
        << log;
    EXPECT_EQ(model->getSolverInterface()->solve(), S::OK);
    cnt::SafeFullVector<std::complex<double>> z;
    model->getVariableValues(z);
    ASSERT_EQ(z.size(), 1u);
    EXPECT_NEAR(z[0].real(), 0, 1e-6);
    EXPECT_NEAR(z[0].imag(), 2, 1e-6);
}

TEST(LoadAndSolve, ModelsThatCannotBeLoaded)
{
    struct Case
    {
        const char* model;
        const char* error;
    };
    const Case cases[] = {
        {"Header:\nend\nModel\nVars\nx = 1\nNLEs\nx = 2\nend\n", "MS.UndefindeModelType"},
        {"Header:\nend\nModel [type = NL, domain = cmplx]\nVars [conj = false]\nz = 1\nNLEs\nz = 2i\nend\n",
         "Cannot use complex domain model with real domain solver!"},
        // The text reads well, but two variables meet one equation.
        {unsolvable, "Cannot init the solver!"},
        {"Header:\nmaxIter = 65536\nend\nModel [type = NL]\nVars\nx = 1\nNLEs\nx = 2\nend\n", "MS.MaxIterTooLarge"},
    };
    for (const Case& c : cases)
    {
        CollectingLog log;
        auto model = realModel(&log);
        EXPECT_FALSE(model->initFromString(text(c.model))) << c.model;
        EXPECT_TRUE(logged(log, c.error, Type::Error)) << c.model << log;
    }
}

// Every model object reads the texts of its own type and domain, and solves
// or steps them to their closed forms; every other text is refused, naming
// its kind and the factory whose object reads it (a real object keeps the
// sentence it always gave a complex text before that).
TEST(LoadAndSolve, EachModelObjectReadsItsKindOfTextOnly)
{
    using Z = std::complex<double>;
    const auto model = [](const std::string& attribs, const std::string& group, const std::string& equations) {
        return "Header:\n  dTime = 0.1\nend\nModel [" + attribs + "]\nVars [conj = false]\n  x = 1\n" + group + "\n" +
               equations + "end\n";
    };
    struct Text
    {
        const char* kind; // as the refusal names it
        std::string model;
        const char* factory; // whose object reads it
        bool complex;
        Z x; // after the solve, or after ten steps of 0.1
    };
    // x' = -x: Heun's step multiplies x by 1 - h + h^2/2 = 0.905, the
    // trapezoid by (1 - h/2)/(1 + h/2) = 19/21.
    const std::string complexStatic = "createComplexStaticModel (sc::createCmplxStaticModel in C++) with the problem ";
    const Text texts[] = {
        {"real NL", model("type = NL", "NLEs", "  x = 2\n"), "createRealStaticModel with the problem NLE", false, 2},
        {"real WLS", model("type = WLS", "WLSEs", "  x = 2 [w = 1]\n  x = 4 [w = 1]\n"),
         "createRealStaticModel with the problem WLS", false, 3},
        {"real ODE", model("type = ODE", "ODEs", "  x' = -x\n"), "createRealDynamicModel with the problem ODE", false,
         std::pow(0.905, 10)},
        {"real DAE", model("type = DAE", "ODEs", "  x' = -x\n"), "createRealDynamicModel with the problem DAE", false,
         std::pow(19.0 / 21.0, 10)},
        {"complex NL", model("type = NL, domain = cmplx", "NLEs", "  x = 2i\n"), "", true, Z(0, 2)},
        {"complex WLS", model("type = WLS, domain = cmplx", "WLSEs", "  x = 2i [w = 1]\n  x = 4i [w = 1]\n"), "", true,
         Z(0, 3)},
    };
    // A model object by the text it reads (the order of texts); loads a text
    // and gives x after its solve or steps, or nothing when it is refused.
    using Load = std::function<std::optional<Z>(sc::ILog*, const std::string&)>;
    const auto run = [](auto* pModel, const std::string& text, auto&& solve) -> std::optional<Z> {
        std::optional<Z> x;
        if (pModel->initFromString(test::text(text)) && solve(pModel->getSolverInterface()) == S::OK)
        {
            typename std::remove_pointer_t<decltype(pModel)>::Values values;
            pModel->getVariableValues(values);
            x = Z(values[0]);
        }
        pModel->release();
        return x;
    };
    const auto solve = [](auto* pStatic) { return pStatic->solve(); };
    const auto step = [](sc::IDynamic* pDynamic) { return pDynamic->reset(0) ? pDynamic->step(10) : S::SolutionError; };
    const Load objects[] = {
        [&](sc::ILog* pLog, const std::string& t) {
            return run(sc::createRealStaticModel(sc::IStatic::Problem::NLE, pLog, 10), t, solve);
        },
        [&](sc::ILog* pLog, const std::string& t) {
            return run(sc::createRealStaticModel(sc::IStatic::Problem::WLS, pLog, 10), t, solve);
        },
        [&](sc::ILog* pLog, const std::string& t) {
            return run(sc::createRealDynamicModel(sc::IDynamic::Problem::ODE, pLog, 10), t, step);
        },
        [&](sc::ILog* pLog, const std::string& t) {
            return run(sc::createRealDynamicModel(sc::IDynamic::Problem::DAE, pLog, 10), t, step);
        },
        [&](sc::ILog* pLog, const std::string& t) {
            return run(sc::createCmplxStaticModel(sc::IStatic::Problem::NLE, pLog, 10), t, solve);
        },
        [&](sc::ILog* pLog, const std::string& t) {
            return run(sc::createCmplxStaticModel(sc::IStatic::Problem::WLS, pLog, 10), t, solve);
        },
    };
    for (std::size_t o = 0; o < std::size(objects); ++o)
        for (std::size_t k = 0; k < std::size(texts); ++k)
        {
            const Text& t = texts[k];
            SCOPED_TRACE(std::string(t.kind) + " text into the object of text " + std::to_string(o));
            CollectingLog log;
            const std::optional<Z> x = objects[o](&log, t.model);
            if (o == k)
            {
                ASSERT_TRUE(x) << log;
                EXPECT_NEAR(std::abs(*x - t.x), 0, 1e-9);
                continue;
            }
            EXPECT_FALSE(x);
            const bool realObject = o < 4;
            std::vector<std::string> expected;
            if (t.complex && realObject)
                expected.push_back("Cannot use complex domain model with real domain solver!");
            expected.push_back("MS.OtherModelKind");
            ASSERT_EQ(log.entries.size(), expected.size()) << log;
            for (std::size_t i = 0; i < expected.size(); ++i)
                EXPECT_EQ(log.entries[i].text, expected[i]);
            const std::string factory = t.complex ? complexStatic + (k == 4 ? "NLE" : "WLS") : t.factory;
            EXPECT_EQ(log.entries.back().arguments, (std::vector<std::string> {t.kind, factory}));
        }
}

TEST(LoadAndSolve, IterationLimitFromTheHeaderThenTheModelLineThenTheFactory)
{
    // x^2 = 2 from 1 needs four Newton steps: a limit of 3 stops it.
    struct Case
    {
        const char* header;
        const char* modelAttribs;
        unsigned factoryLimit;
        S status;
    };
    const Case cases[] = {
        // no limit in the text: the factory's, not the header's default
        {"", "", 3, S::MaximumIteration},
        {"", "", 4, S::OK},
        // the Model line's over the factory's
        {"", ", maxIter = 3", 100, S::MaximumIteration},
        {"", ", maxIter = 4", 3, S::OK},
        // the header's over both
        {"maxIter = 3", ", maxIter = 100", 100, S::MaximumIteration},
        {"maxIter = 4", ", maxIter = 3", 3, S::OK},
        {"maxIter = 65535", "", 3, S::OK},
        // too small: the limit stays
        {"maxIter = 1", "", 3, S::MaximumIteration},
        {"maxIter = 1", ", maxIter = 4", 3, S::OK},
    };
    for (const Case& c : cases)
    {
        CollectingLog log;
        auto model = realModel(&log, c.factoryLimit);
        ASSERT_TRUE(model->initFromString(text(squareRootOfTwo(c.header, c.modelAttribs)))) << c.header << log;
        EXPECT_EQ(model->getSolverInterface()->solve(), c.status)
            << c.header << " " << c.modelAttribs << " " << c.factoryLimit;
    }
    CollectingLog log;
    auto model = realModel(&log, 3);
    ASSERT_TRUE(model->initFromString(text(squareRootOfTwo("maxIter = 1"))));
    EXPECT_EQ(log.texts(Type::Warning),
              std::vector<std::string> {"Too small value for maxIter! Using default value for maxIter!"});
    // A load after one whose header gave a limit starts from the factory's again.
    ASSERT_TRUE(model->initFromString(text(squareRootOfTwo("maxIter = 4"))));
    EXPECT_EQ(model->getSolverInterface()->solve(), S::OK);
    ASSERT_TRUE(model->initFromString(text(squareRootOfTwo())));
    EXPECT_EQ(model->getSolverInterface()->solve(), S::MaximumIteration);
}

TEST(LoadAndSolve, RepetitionLimitFromTheHeader)
{
    // The Repeats group always asks again; PostProc counts the solves: the
    // first and one per repetition that maxReps allows. Without maxReps, or
    // with a negative one, the default of 10000 repetitions ends them with a
    // warning. One object loads the texts in turn: a limit ends with its text.
    struct Case
    {
        const char* header;
        double solves;
        std::vector<std::string> warnings;
    };
    const std::vector<std::string> capped {"@SC.RepetitionLimit"};
    const Case cases[] = {
        {"maxReps = 3", 4, {}}, {"", 10001, capped}, {"maxReps = 0", 1, {}}, {"maxReps = -1", 10001, capped}};
    CollectingLog log;
    auto model = realModel(&log);
    cnt::SafeFullVector<double> solves;
    for (const Case& c : cases)
    {
        log.clean();
        ASSERT_TRUE(model->initFromString(text(std::string("Header:\n") + c.header +
                                               "\nend\nModel [type = NL]\nVars\n  x = 1\nParams\n  n = 0\n"
                                               "NLEs\n  x = 2\nPostProc\n  n += 1\nRepeats\n  repeat\nend\n")))
            << log;
        EXPECT_EQ(model->getSolverInterface()->solve(), S::OK) << c.header;
        model->getParameterValues(solves);
        EXPECT_EQ(items(solves), std::vector<double> {c.solves}) << c.header;
        EXPECT_EQ(log.texts(Type::Warning), c.warnings) << c.header;
        EXPECT_EQ(log.texts(Type::Error), std::vector<std::string> {}) << c.header;
    }
}

TEST(LoadAndSolve, WithoutAnyLimitTheDefaultIs200)
{
    // Newton on x^3 = 0 from 1 steps to 2/3 and 4/9 and 8/27; from then on the
    // norm falls less than tenfold per step, so the steps are halved:
    // x_n = (8/27)(5/6)^(n-3). x_n^3 first drops below 1e-36 at n = 148
    // (9.2e-37; 1.4e-36 at n = 147): within 200 steps, beyond 100.
    const std::string cube = "Header:\nend\nModel [type = NL, eps = 1e-36]\nVars\nx = 1\nNLEs\nx^3 = 0\nend\n";
    for (unsigned factoryLimit : {0u, 100u, 147u, 148u})
    {
        CollectingLog log;
        auto model = realModel(&log, factoryLimit);
        ASSERT_TRUE(model->initFromString(text(cube))) << log;
        const bool enough = factoryLimit == 0 || factoryLimit >= 148;
        EXPECT_EQ(model->getSolverInterface()->solve(), enough ? S::OK : S::MaximumIteration) << factoryLimit;
    }
}

TEST(LoadAndSolve, EveryLoadReplacesTheModelBefore)
{
    CollectingLog log;
    auto model = realModel(&log);
    cnt::SafeFullVector<double> values;
    const auto solvedTo = [&](double expected) {
        if (model->getSolverInterface()->solve() != S::OK)
            return false;
        model->getVariableValues(values);
        return std::fabs(values[0] - expected) < 1e-6;
    };

    ASSERT_TRUE(model->initFromString(text(circle())));
    EXPECT_TRUE(solvedTo(4));
    // a^3 = 8 from 1 has the one real root 2.
    ASSERT_TRUE(model->initFromString(text("Header:\nend\nModel [type = NL]\nVars\na = 1\nNLEs\na^3 = 8\nend\n")));
    EXPECT_EQ(model->getNumberOfVariables(), 1u);
    EXPECT_EQ(model->getNumberOfParameters(), 0u);
    EXPECT_EQ(model->getVariableIndex(text("x")), -1);
    EXPECT_TRUE(solvedTo(2));
    ASSERT_TRUE(model->initFromString(text(circle())));
    EXPECT_TRUE(solvedTo(4));

    // A failed load leaves no model behind, whether the text or the solver
    // refused it; the next load works.
    for (const char* bad : {"Model [type = NL]\nVars\nx = 1\nNLEs\nx = \nend\n", unsolvable})
    {
        EXPECT_FALSE(model->initFromString(text(bad))) << bad;
        EXPECT_EQ(model->getNumberOfVariables(), 0u) << bad;
        EXPECT_EQ(model->getSolverInterface()->solve(), S::SolutionError) << bad;
        ASSERT_TRUE(model->initFromString(text(circle()))) << log;
        EXPECT_TRUE(solvedTo(4));
    }
}
} // namespace
} // namespace test
