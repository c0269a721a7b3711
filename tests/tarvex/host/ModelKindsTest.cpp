// A host that hands a tokenized model to a solver of its choice: only the
// solver of the text's type and domain reads it, and solves or steps it to
// its closed form. Every other solver refuses it before compiling, naming
// the text's kind and the factory whose solver reads it, and keeps the model
// it read before. Each text holds a sub-model of another type (without a
// domain in a complex model), which its main model's solver reads.
#include <HostSolver.h>
#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <string>
#include <vector>

namespace test
{
namespace
{
using S = sc::Solution;
using Z = std::complex<double>;

struct Text
{
    const char* kind; // as the refusal names it
    std::string model;
    Z x; // after the solve, or after ten steps of 0.1
};

// The sub-model hands k to the main model; a dynamic model declares its
// step dT = 0.1.
std::string model(const char* type, bool complex, const std::string& subModel, const std::string& equations)
{
    const bool dynamic = type == std::string("ODE") || type == std::string("DAE");
    const char* vars = complex ? "Vars [conj = false]\n" : "Vars\n";
    return std::string("Header:\nend\nModel [type = ") + type + (complex ? ", domain = cmplx]\n" : "]\n") + vars +
           "  x = 1\nParams\n  k = 0\n" + (dynamic ? "  dT = 0.1\n" : "") + "SubModel [" + subModel + "\n  " + vars +
           "    z = 1\n  PostProc\n    @main.k = z\nend\n" + equations + "end\n";
}

// The sub-model's z is the mean of its measurements a and b.
std::string meanOf(const char* a, const char* b)
{
    return std::string("type = WLS]\n  WLSEs\n    z = ") + a + " [w = 1]\n    z = " + b + " [w = 1]";
}

// z solves z = value.
std::string nlSubModel(const char* value) { return std::string("type = NL]\n  NLEs\n    z = ") + value; }

// x' = -x: Heun's step multiplies x by 1 - h + h^2/2 = 0.905, the trapezoid
// by (1 - h/2)/(1 + h/2) = 19/21. x' = i x: Heun's step by 1 + ih - h^2/2 =
// 0.995 + 0.1i, the trapezoid by (1 + ih/2)/(1 - ih/2), a turn by
// 2 atan(h/2) on the unit circle.
const Text texts[] = {
    {"real NL", model("NL", false, meanOf("1", "3"), "NLEs\n  x = 2*k\n"), 4},
    {"real WLS", model("WLS", false, nlSubModel("2"), "WLSEs\n  x = k [w = 1]\n  x = 4 [w = 1]\n"), 3},
    {"real ODE", model("ODE", false, nlSubModel("1"), "ODEs\n  x' = -k*x\n"), std::pow(0.905, 10)},
    {"real DAE", model("DAE", false, nlSubModel("1"), "ODEs\n  x' = -k*x\n"), std::pow(19.0 / 21.0, 10)},
    {"complex NL", model("NL", true, meanOf("1i", "3i"), "NLEs\n  x = 2*k\n"), Z(0, 4)},
    {"complex WLS", model("WLS", true, nlSubModel("2i"), "WLSEs\n  x = k [w = 1]\n  x = 4i [w = 1]\n"), Z(0, 3)},
    {"complex ODE", model("ODE", true, nlSubModel("1"), "ODEs\n  x' = 1i*k*x\n"), std::pow(Z(0.995, 0.1), 10)},
    {"complex DAE", model("DAE", true, nlSubModel("1"), "ODEs\n  x' = 1i*k*x\n"),
     std::polar(1.0, 20 * std::atan(0.05))},
};

// The factories in the order of the texts they read.
const char* const factories[] = {
    "sc::createDblNRSolver",   "sc::createDblWLSSolver",   "sc::createDblODESolver",   "sc::createDblDAESolver",
    "sc::createCmplxNRSolver", "sc::createCmplxWLSSolver", "sc::createCmplxODESolver", "sc::createCmplxDAESolver",
};

// x after a solve, or after a reset and ten steps; NaN when the run fails.
template <typename T>
Z run(HostSolver<T>& s)
{
    const bool dynamic = s.p->getITime() != nullptr;
    const S status = !dynamic ? s.p->solve() : s.p->reset(0) ? s.p->step(10) : S::SolutionError;
    return status == S::OK ? Z(s.value("x")) : Z(std::nan(""));
}

template <typename T>
void checkSolver(MakeSolver<T> make, std::size_t own)
{
    SCOPED_TRACE(factories[own]);
    HostSolver<T> s(make);
    ASSERT_TRUE(s.read(Form::Text, texts[own].model)) << s.log;
    EXPECT_NEAR(std::abs(run(s) - texts[own].x), 0, 1e-9);
    for (std::size_t k = 0; k < std::size(texts); ++k)
    {
        if (k == own)
            continue;
        SCOPED_TRACE(texts[k].kind);
        s.log.entries.clear();
        EXPECT_FALSE(s.read(Form::Text, texts[k].model));
        ASSERT_EQ(s.log.entries.size(), 1u) << s.log;
        EXPECT_EQ(s.log.entries[0].text, "@SC.OtherModelKind");
        EXPECT_EQ(s.log.entries[0].arguments, (std::vector<std::string> {texts[k].kind, factories[k]}));
    }
    // The model read before still runs: from x = 1 again to the same x.
    ASSERT_TRUE(s.p->setVariableValue("x", T(1)));
    EXPECT_NEAR(std::abs(run(s) - texts[own].x), 0, 1e-9) << s.log;
}

TEST(ModelKinds, EachSolverReadsItsKindOfTextOnly)
{
    checkSolver<double>([](sc::ILog* p) { return sc::createDblNRSolver(p, 100); }, 0);
    checkSolver<double>([](sc::ILog* p) { return sc::createDblWLSSolver(p, 100); }, 1);
    checkSolver<double>(sc::createDblODESolver, 2);
    checkSolver<double>([](sc::ILog* p) { return sc::createDblDAESolver(p, 100); }, 3);
    checkSolver<Z>([](sc::ILog* p) { return sc::createCmplxNRSolver(p, 100); }, 4);
    checkSolver<Z>([](sc::ILog* p) { return sc::createCmplxWLSSolver(p, 100); }, 5);
    checkSolver<Z>(sc::createCmplxODESolver, 6);
    checkSolver<Z>([](sc::ILog* p) { return sc::createCmplxDAESolver(p, 100); }, 7);
}

// A text without a type names no kind: the solver the host chose reads it.
TEST(ModelKinds, ATextWithoutATypeIsReadByTheSolverChosen)
{
    HostSolver<double> s([](sc::ILog* p) { return sc::createDblNRSolver(p, 100); });
    ASSERT_TRUE(s.read(Form::Text, "Header:\nend\nModel [eps = 1e-9]\nVars\n  x = 1\nNLEs\n  x = 2\nend\n")) << s.log;
    EXPECT_EQ(run(s), Z(2));
}
} // namespace
} // namespace test
