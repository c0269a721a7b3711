// What a model line states is either honoured or refused, alike on both
// roads: a sub-model (an XML child model) that names the other domain than
// its main model's once loaded and was solved in the main one (z^2 = -4 as a
// real model, failing at its iteration limit), and the maxIter of an XML
// root was passed over while a Model line's sets the limit. Real and complex
// builds; the numbers are Newton's iterates worked out by hand.
#include <LoaderSupport.h>
#include <XmlModelSupport.h>

namespace test
{
namespace
{
using Z = std::complex<double>;
using S = sc::Solution;

template <typename T>
constexpr bool isComplex = std::is_same_v<T, Z>;

template <typename T>
std::string otherDomain()
{
    return isComplex<T> ? "real" : "cmplx";
}

// The sub-model finds z with z^2 = c from z0 and hands it to the main
// model's p: in the real domain c = 4 from 1 (Newton stays right of 0 and
// reaches 2), in the complex one c = -4 from 1 + i (it stays above the real
// axis and reaches 2i).
template <typename T>
T subModelRoot()
{
    if constexpr (isComplex<T>)
        return Z(0, 2);
    else
        return 2;
}

template <typename T>
std::string subModelText(const std::string& subModelDomain)
{
    const std::string vars = isComplex<T> ? "Vars [conj = false]\n" : "Vars\n";
    return "Header:\nend\nModel [type = NL, eps = 1e-12" + std::string(isComplex<T> ? ", domain = cmplx" : "") + "]\n" +
           vars + "  x\nParams\n  p\nSubModel [type = NL, eps = 1e-12" + subModelDomain + "]\n  " + vars +
           (isComplex<T> ? "    z = 1 + 1i\n  NLEs\n    z^2 = -4\n" : "    z = 1\n  NLEs\n    z^2 = 4\n") +
           "  PostProc\n    @main.p = z\nend\nNLEs\n  x = p\nend\n";
}

template <typename T>
std::string childDocument(const std::string& childDomain)
{
    const std::string sub = isComplex<T>
                                ? R"(<Vars><Var name="z" val="1+1i"/></Vars><NLEqs><Eq fx="z^2 = -4"/></NLEqs>)"
                                : R"(<Vars><Var name="z" val="1"/></Vars><NLEqs><Eq fx="z^2 = 4"/></NLEqs>)";
    return kindModel<T>("NR", R"(<Vars><Var name="x"/></Vars><Params><Param name="p"/></Params>
        <NLEqs><Eq fx="x = p"/></NLEqs><Init><Model name="root" type="NR" domain=")" +
                                  childDomain + R"(" eps="1e-12">)" + sub +
                                  R"(<PostProc><Eq fx="base.p = z"/></PostProc></Model></Init>)");
}

// The text loaded and solved by the solver of T; p after the solve.
template <typename T>
void expectTextSolved(const std::string& text, T p)
{
    Load load;
    load.fromString(text);
    ASSERT_TRUE(load.ok) << load.log;
    sc::ISolver<T>* pSolver = factoryOf<T>("NR")(nullptr, 100);
    ASSERT_TRUE(pSolver->init(&load.naming, load.model.get(), true));
    EXPECT_EQ(pSolver->solve(), S::OK);
    T value {};
    EXPECT_TRUE(pSolver->getParamValue("p", value));
    EXPECT_NEAR(std::abs(value - p), 0, 1e-12);
    pSolver->release();
}

template <typename T>
void expectSubModelDomainRefused()
{
    // "SubModel [type = NL, eps = 1e-12, domain = " ends at column 43.
    Load load;
    load.fromString(subModelText<T>(", domain = " + otherDomain<T>()));
    EXPECT_FALSE(load.ok);
    ASSERT_EQ(load.log.entries.size(), 1u) << load.log;
    const CollectingLog::Entry& e = load.log.entries[0];
    EXPECT_EQ(e.text, "@ML.SubModelDomain:" + domainOf<T>());
    EXPECT_EQ(e.line, 8u);
    EXPECT_EQ(e.column, 44u);

    EXPECT_EQ(loadErrors(factoryOf<T>("NR"), childDocument<T>(otherDomain<T>())),
              "(0,Init):The domain of child model root is " + otherDomain<T>() +
                  ", but a child model is solved in the domain of its parent (" + domainOf<T>() +
                  ") [@ML.SubModelDomain]\n(0,Init):Eq#: 0\n(0,ReadModel):Cannot read the data..");
}

// The same domain written out, or none on a SubModel line, is its main
// model's.
template <typename T>
void expectSubModelDomainTaken()
{
    for (const std::string& line : {", domain = " + domainOf<T>(), std::string()})
    {
        SCOPED_TRACE(line);
        expectTextSolved<T>(subModelText<T>(line), subModelRoot<T>());
    }
    onBothRoads(factoryOf<T>("NR"), childDocument<T>(domainOf<T>()), [](XmlSolver<T>& s) {
        ASSERT_TRUE(s.ok) << s.errors();
        EXPECT_EQ(s->solve(), S::OK) << s.errors();
        EXPECT_NEAR(std::abs(s.value("p") - subModelRoot<T>()), 0, 1e-12);
    });
}

TEST(SubModelDomain, AnotherDomainThanTheMainModelsIsRefusedAtItsValue)
{
    expectSubModelDomainRefused<double>();
    expectSubModelDomainRefused<Z>();
}

TEST(SubModelDomain, TheMainModelsDomainIsTaken)
{
    expectSubModelDomainTaken<double>();
    expectSubModelDomainTaken<Z>();
}

// x^2 = 2 from 1 to eps 1e-12: Newton's iterates 3/2, 17/12, 577/408 and
// 665857/470832 leave 1/4, 1/144, 1/408^2 and 1/470832^2 = 4.51e-12, so the
// fifth iteration meets eps: a limit of 5 solves, one of 4 stops at 4.51e-12, one of 3 at
// 577/408.
const std::string s_sqrt2 = R"(<Vars><Var name="x" val="1"/></Vars><NLEqs><Eq fx="x^2 = 2"/></NLEqs>)";

template <typename T>
std::string sqrt2Text(const std::string& modelLine)
{
    return "Header:\nend\nModel [type = NL, eps = 1e-12" + std::string(isComplex<T> ? ", domain = cmplx" : "") +
           modelLine + "]\n" + (isComplex<T> ? "Vars [conj = false]\n" : "Vars\n") + "  x = 1\nNLEs\n  x^2 = 2\nend\n";
}

template <typename T>
void expectRootMaxIterHonoured()
{
    const double sqrt2 = 665857.0 / 470832 - 1.0 / (2 * 665857.0 * 470832); // the fifth iterate, to 1e-22
    const struct
    {
        const char* root;
        const char* modelLine;
        int limit; // the solver's after the read; the factory's is 3
        S status;
        double x;
    } cases[] = {
        {"", "", 3, S::MaximumIteration, 577.0 / 408},
        {R"( maxIter="5")", ", maxIter = 5", 5, S::OK, sqrt2},
        {R"( maxIter=" 5.9 ")", ", maxIter = 5.9", 5, S::OK, sqrt2},
        {R"( maxIter="4")", ", maxIter = 4", 4, S::MaximumIteration, 665857.0 / 470832},
        {R"( maxIter="4.9")", ", maxIter = 4.9", 4, S::MaximumIteration, 665857.0 / 470832},
        {R"( maxIter="0")", ", maxIter = 0", 100, S::OK, sqrt2},
        {R"( maxIter="-0.5")", ", maxIter = -0.5", 100, S::OK, sqrt2},
        {R"( maxIter="65535")", ", maxIter = 65535", 65535, S::OK, sqrt2},
        {R"( maxIter="")", "", 3, S::MaximumIteration, 577.0 / 408},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.root);
        Load load;
        load.fromString(sqrt2Text<T>(c.modelLine));
        sc::ISolver<T>* pText = factoryOf<T>("NR")(nullptr, 3);
        ASSERT_TRUE(load.ok && pText->init(&load.naming, load.model.get(), true));
        EXPECT_EQ(pText->getMaxIterations(), c.limit);
        EXPECT_EQ(pText->solve(), c.status);
        T fromText {};
        ASSERT_TRUE(pText->getVariableValue("x", fromText));
        pText->release();
        for (Road road : {Road::File, Road::Text})
        {
            SCOPED_TRACE(nameOf(road));
            XmlSolver<T> s(factoryOf<T>("NR"), "", road);
            s->setMaxIterations(3);
            ASSERT_TRUE(s.read(kindModel<T>("NR", s_sqrt2, c.root), road)) << s.errors();
            EXPECT_EQ(s->getMaxIterations(), c.limit);
            EXPECT_EQ(s->solve(), c.status);
            EXPECT_NEAR(std::real(s.value("x")), c.x, 1e-15);
            EXPECT_EQ(s.value("x"), fromText);
        }
    }
}

TEST(XmlRoot, ItsMaxIterSetsTheLimitAsAModelLineDoes)
{
    expectRootMaxIterHonoured<double>();
    expectRootMaxIterHonoured<Z>();
}

// The limit of every kind that iterates; an explicit integrator reads none,
// but its maxIter is checked as on a Model line.
template <typename T>
void expectEveryKindReadsIt()
{
    const std::pair<const char*, std::string> kinds[] = {
        {"WLS", R"(<Vars><Var name="m"/></Vars><MeasEqs><Eq fx="m = 1"/></MeasEqs>)"},
        {"DAE", R"(<Vars><Var name="x"/></Vars><Params dT="0.1"/><ODEqs><Eq fx="x' = 1"/></ODEqs>)"},
    };
    for (const auto& [type, sections] : kinds)
    {
        SCOPED_TRACE(type);
        onBothRoads(factoryOf<T>(type), kindModel<T>(type, sections, R"( maxIter="12")"), [](XmlSolver<T>& s) {
            ASSERT_TRUE(s.ok) << s.errors();
            EXPECT_EQ(s->getMaxIterations(), 12);
        });
    }
    onBothRoads(
        factoryOf<T>("ODE"),
        kindModel<T>("ODE", R"(<Vars><Var name="x"/></Vars><ODEqs><Eq fx="x' = 1"/></ODEqs>)", R"( maxIter="12")"),
        [](XmlSolver<T>& s) { EXPECT_TRUE(s.ok) << s.errors(); });
}

TEST(XmlRoot, EveryKindReadsItsMaxIter)
{
    expectEveryKindReadsIt<double>();
    expectEveryKindReadsIt<Z>();
}

template <typename T>
void expectRootMaxIterRefused()
{
    const std::string outside = "(0,Other):The maxIter of the model is outside 0 to 65535, the limits a solver holds: ";
    const std::pair<const char*, std::string> cases[] = {
        {"fast", "(0,Other):The maxIter of the model is not a whole number: fast [@ML.AttribValueKind]"},
        {"5 iterations",
         "(0,Other):The maxIter of the model is not a whole number: 5 iterations [@ML.AttribValueKind]"},
        {"-1", outside + "-1 [@ML.MaxIterNegative]"},
        {"65536", outside + "65536 [MS.MaxIterTooLarge]"},
        {"1e999", outside + "1e999 [MS.MaxIterTooLarge]"},
    };
    for (const char* type : {"NR", "ODE"})
        for (const auto& [value, entry] : cases)
        {
            SCOPED_TRACE(std::string(type) + " " + value);
            const std::string sections =
                std::string(type) == "NR" ? s_sqrt2 : R"(<Vars><Var name="x"/></Vars><ODEqs><Eq fx="x' = 1"/></ODEqs>)";
            const std::string errors =
                loadErrors(factoryOf<T>(type), kindModel<T>(type, sections, " maxIter=\"" + std::string(value) + "\""));
            EXPECT_EQ(errors.substr(0, entry.size() + 1), entry + "\n") << errors;
        }
    // The same values on a Model line, with the same keys.
    const std::pair<const char*, const char*> lines[] = {{"fast", "@ML.AttribValueKind"},
                                                         {"-1", "@ML.MaxIterNegative"},
                                                         {"65536", "MS.MaxIterTooLarge"},
                                                         {"1e999", "MS.MaxIterTooLarge"}};
    for (const auto& [value, key] : lines)
    {
        SCOPED_TRACE(value);
        Load load;
        load.fromString(sqrt2Text<T>(", maxIter = " + std::string(value)));
        EXPECT_FALSE(load.ok);
        ASSERT_FALSE(load.log.entries.empty());
        const std::string& text = load.log.entries[0].text;
        EXPECT_EQ(text.substr(0, text.find(':')), key);
    }
}

TEST(XmlRoot, AMaxIterAModelLineRefusesIsRefused)
{
    expectRootMaxIterRefused<double>();
    expectRootMaxIterRefused<Z>();
}
} // namespace
} // namespace test
