// Which groups of equations a model of each type reads, in the main model
// and in a sub-model. A group its type never reads was passed over with its
// lines: WLSEs in an NL model, NLEs in a WLS model, TFs in an ODE model,
// any PDEs, and in a sub-model also NLEs of an ODE model and ODEs of a
// static one loaded and solved without them. Each is refused at its
// heading; every group a type reads gives its numbers.
#include <ModelSupport.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace test
{
namespace
{
const char* const s_types[] = {"NL", "WLS", "ODE", "DAE"};

// The model object of a type.
bool loads(const std::string& type, const std::string& source, sc::ILog* pLog)
{
    if (type == "ODE" || type == "DAE")
    {
        Owned<sc::IRealDynamicModel> m(sc::createRealDynamicModel(
            type == "ODE" ? sc::IDynamic::Problem::ODE : sc::IDynamic::Problem::DAE, pLog, 100));
        return m->initFromString(text(source));
    }
    Owned<sc::IRealStaticModel> m(
        sc::createRealStaticModel(type == "WLS" ? sc::IStatic::Problem::WLS : sc::IStatic::Problem::NLE, pLog, 100));
    return m->initFromString(text(source));
}

// What each type does with each group: nullptr where it reads the group.
struct Reading
{
    const char* group;
    const char* keys[4]; // for NL, WLS, ODE, DAE
};

const char* const wlsOnly = "@ML.WLSEsOutsideWLS";
const char* const staticModel = "@ML.ODEsInStaticModel";
const char* const daeOnly = "@ML.TFsOutsideDAE";
const char* const pdes = "@ML.PDEsNotRead";

const Reading s_readings[] = {
    {"NLEs", {nullptr, "@ML.NLEsInWLS", "@ML.NLEsInODE", nullptr}},
    {"WLSEs", {wlsOnly, nullptr, wlsOnly, wlsOnly}},
    {"ECs", {wlsOnly, nullptr, wlsOnly, wlsOnly}},
    {"ODEs", {staticModel, staticModel, nullptr, nullptr}},
    {"TFs", {daeOnly, daeOnly, daeOnly, nullptr}},
    {"PDEs", {pdes, pdes, pdes, pdes}},
};

TEST(GroupsOfModelTypes, AGroupItsTypeNeverReadsIsRefusedAtItsHeading)
{
    for (const Reading& r : s_readings)
        for (unsigned k = 0; k < 4; ++k)
        {
            if (!r.keys[k])
                continue;
            const std::string type = s_types[k];
            const std::string group = r.group;
            // the heading at line 6 of the model, at line 9 of a sub-model
            const std::string model =
                "Header:\nend\nModel [type = " + type + "]\nVars\n  x = 1\n" + group + "\n  x = 2\nend\n";
            const std::string sub = "Header:\nend\nModel [type = NL]\nVars\n  z = 1\nSubModel [type = " + type +
                                    "]\nVars\n  x = 1\n" + group + "\n  x = 2\nend\nNLEs\n  z = 1\nend\n";
            for (const auto& [what, source, objectType, line] :
                 {std::tuple {"model", model, type, 6u}, std::tuple {"sub-model", sub, std::string("NL"), 9u}})
            {
                CollectingLog log;
                EXPECT_FALSE(loads(objectType, source, &log));
                ASSERT_EQ(log.entries.size(), 1u) << group << " in the " << type << " " << what << "\n" << log;
                EXPECT_EQ(log.entries[0].text, r.keys[k]) << group << " in the " << type << " " << what;
                EXPECT_EQ(log.entries[0].line, line) << group << " in the " << type << " " << what;
                EXPECT_EQ(log.entries[0].column, 1u) << group << " in the " << type << " " << what;
            }
        }
}

// Each type with every group of equations it reads, and the values by hand.
struct Solved
{
    const char* type;
    std::string line;   // the attributes after the type
    std::string decls;  // the declarations
    std::string groups; // the groups of equations
    std::vector<std::pair<const char*, double>> values;
};

// x^2 = 4 from 1; the measurements 1 and 2 of x and y under x + y = 4 (a
// Lagrange multiplier of 1/2 moves both by 1/2); one step of 0.1 of x' = 2
// from 0, with y = 3x, and of w' = u - w (the transfer function 1/(s + 1)
// of u = 1) by implicit Euler: w = 0.1/1.1.
const Solved s_solved[] = {
    {"NL", ", eps = 1e-12", "Vars\n  x = 1\n", "NLEs\n  x^2 = 4\n", {{"x", 2}}},
    {"WLS", "", "Vars\n  x = 0\n  y = 0\n", "WLSEs\n  x = 1\n  y = 2\nECs\n  x + y = 4\n", {{"x", 1.5}, {"y", 2.5}}},
    {"ODE", "", "Vars\n  x = 0\nParams\n  t = 0\n  dT = 0.1\n", "ODEs\n  x' = 2\n", {{"x", 0.2}}},
    {"DAE",
     ", method = Euler",
     "Vars\n  x = 0\n  y = 0\n  w = 0\n  u = 0\nParams\n  t = 0\n  dT = 0.1\n",
     "ODEs\n  x' = 2\nNLEs\n  y = 3*x\n  u = 1\nTFs\n  w / u = 1/(s + 1)\n",
     {{"y", 0.6}, {"w", 0.1 / 1.1}}},
};

template <typename X>
double valueOf(const sc::IModel<double, X>& m, const char* name)
{
    cnt::SafeFullVector<double> values;
    const long v = m.getVariableIndex(text(name));
    if (v >= 0)
    {
        m.getVariableValues(values);
        return values[std::size_t(v)];
    }
    m.getParameterValues(values);
    return values[std::size_t(m.getParameterIndex(text(name)))];
}

TEST(GroupsOfModelTypes, EveryGroupItsTypeReadsGivesItsNumbers)
{
    for (const Solved& c : s_solved)
    {
        const std::string type = c.type;
        const std::string head = "[type = " + type + c.line + "]\n" + c.decls;
        CollectingLog log;
        if (type == "ODE" || type == "DAE")
        {
            Owned<sc::IRealDynamicModel> m(sc::createRealDynamicModel(
                type == "ODE" ? sc::IDynamic::Problem::ODE : sc::IDynamic::Problem::DAE, &log, 100));
            ASSERT_TRUE(m->initFromString(text("Header:\n  dTime = 0.1\nend\nModel " + head + c.groups + "end\n")))
                << type << "\n"
                << log;
            ASSERT_TRUE(m->getSolverInterface()->reset(0));
            EXPECT_EQ(m->getSolverInterface()->step(1), sc::Solution::OK) << type;
            for (const auto& [name, value] : c.values)
                EXPECT_NEAR(valueOf(*m, name), value, 1e-12) << type << " " << name;
        }
        else
        {
            Owned<sc::IRealStaticModel> m(sc::createRealStaticModel(
                type == "WLS" ? sc::IStatic::Problem::WLS : sc::IStatic::Problem::NLE, &log, 100));
            ASSERT_TRUE(m->initFromString(text("Header:\nend\nModel " + head + c.groups + "end\n"))) << type << log;
            EXPECT_EQ(m->getSolverInterface()->solve(), sc::Solution::OK) << type;
            for (const auto& [name, value] : c.values)
                EXPECT_NEAR(valueOf(*m, name), value, 1e-9) << type << " " << name;
        }

        // The same as a sub-model, which hands its values to a and b of the
        // main model: a dynamic one takes a step at each solve.
        std::string handOver = "PostProc\n";
        const char* const targets[] = {"a", "b"};
        for (std::size_t k = 0; k < c.values.size(); ++k)
            handOver += std::string("  @main.") + targets[k] + " = " + c.values[k].first + "\n";
        const std::string source =
            "Header:\nend\nModel [type = NL]\nVars\n  z = 0\nParams\n  a = 0\n  b = 0\nSubModel " + head + c.groups +
            handOver + "end\nNLEs\n  z = a + b\nend\n";
        CollectingLog subLog;
        auto m = realModel(&subLog);
        ASSERT_TRUE(m->initFromString(text(source))) << type << " sub-model\n" << subLog;
        EXPECT_EQ(m->getSolverInterface()->solve(), sc::Solution::OK) << type << " sub-model\n" << subLog;
        for (std::size_t k = 0; k < c.values.size(); ++k)
            EXPECT_NEAR(valueOf(*m, targets[k]), c.values[k].second, 1e-9) << type << " sub-model";
    }
}
} // namespace
} // namespace test
