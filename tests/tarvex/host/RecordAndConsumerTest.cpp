// The results record and the consumer as a host program meets them: built
// against the public headers alone, with solvers from the library's
// factories, reading the model's values through the solver interface.
#include <LoaderSupport.h>
#include <gtest/gtest.h>
#include <sc/ISolutionBuffer.h>
#include <sc/SolverFactory.h>

#include <string>
#include <vector>

namespace test
{
namespace
{
using S = sc::Solution;
using Solver = sc::ISolver<double>;
using Factory = Solver* (*)(sc::ILog*, int);

// A model text read into a solver that a factory of the library made.
struct Hosted
{
    Load load;
    CollectingLog log;
    Solver* solver;
    bool ok = false;

    Hosted(Factory create, const std::string& text)
        : solver(create(&log, 100))
    {
        load.fromString(text);
        ok = load.ok && solver->init(&load.naming, load.model.get(), true);
    }
    Hosted(const Hosted&) = delete;
    Hosted& operator=(const Hosted&) = delete;
    ~Hosted() { solver->release(); }

    double value(const char* name) const { return solver->getSymbolValuesPtr()[solver->getVariableIndex(name)]; }
    double result(sc::EmbeddedParam which) const
    {
        return solver->getSymbolValuesPtr()[solver->getNumberVariables() + solver->getNumberParameters() + int(which)];
    }
};

// Keeps what the record and the values show at each point it is given, and
// the ends it is told.
struct Consumer : sc::ISolutionBuffer
{
    struct Point
    {
        unsigned pass;
        S status;
        std::string group; // "(null)" for none
        double outIter;
        double x;
    };

    const Hosted& model;
    const Solver::_ri* pRecord = nullptr;
    std::vector<Point> points;
    std::vector<int> ends;

    explicit Consumer(const Hosted& hosted)
        : model(hosted)
    {
    }

    void put() override
    {
        Point p {0, S::OK, "", model.result(sc::EmbeddedParam::OutIter), model.value("x")};
        if (pRecord)
        {
            p.pass = pRecord->pass;
            p.status = pRecord->status;
            p.group = pRecord->pLimitGroup ? pRecord->pLimitGroup->c_str() : "(null)";
        }
        points.push_back(p);
    }
    void end(int code) override { ends.push_back(code); }
};

struct Kind
{
    const char* name;
    Factory create;
    const char* equations; // the group, then its equation
};
const Kind newton {"NL", sc::createDblNRSolver, "NLEs\n  x^2 = z\n"};
const Kind leastSquares {"WLS", sc::createDblWLSSolver, "WLSEs\n  x^2 = z [w = 1]\n"};

// x^2 = z (9) from 5 gives x = 3 in the first pass; the limit group then
// holds x at 2 through z, and a second pass gives x = 2, where the group
// stays quiet. BasePostP counts its runs in nb.
std::string limitModel(const Kind& kind, const std::string& groupLine, const std::string& basePostPLine = "BasePostP")
{
    return std::string("Header:\nend\nModel [type = ") + kind.name +
           "]\nVars\n  x = 5\nParams\n  z = 9\n  nb = 0\nPreProc\n  z = 9\n" + kind.equations + basePostPLine +
           "\n  nb += 1\nLimits\n  " + groupLine +
           "\n    if x > 2.5 [signal = TooHigh]\n      z = 4\n    end\n  end\nend\n";
}

TEST(ResultsRecord, ALimitPassIsReportedToTheRecordAndTheConsumer)
{
    struct Case
    {
        const Kind& kind;
        const char* groupLine;
        bool withRecord;
        const char* group; // as the record names it
    };
    const Case cases[] = {
        {newton, "group [name = \"x at most 2\"]", true, "x at most 2"},
        {leastSquares, "group [name = \"x at most 2\"]", true, "x at most 2"},
        {newton, "group [enabled = true]", true, "(null)"},
        {leastSquares, "group [enabled = true]", true, "(null)"},
        {newton, "group [name = \"x at most 2\"]", false, ""},
    };
    for (const Case& c : cases)
    {
        const std::string label = std::string(c.kind.name) + " " + c.groupLine + (c.withRecord ? "" : " no record");
        Hosted m(c.kind.create, limitModel(c.kind, c.groupLine));
        ASSERT_TRUE(m.ok) << label << "\n" << m.load.log << m.log;
        Solver::_ri record;
        Consumer consumer(m);
        if (c.withRecord)
        {
            m.solver->setResultsInfo(&record);
            consumer.pRecord = &record;
        }
        m.solver->setConsumer(&consumer);
        EXPECT_EQ(m.solver->solve(), S::OK) << label;
        EXPECT_NEAR(m.value("x"), 2, 1e-9) << label;

        // The one point: where the group moved the model from, as the second
        // pass begins.
        ASSERT_EQ(consumer.points.size(), 1u) << label;
        const Consumer::Point& p = consumer.points[0];
        EXPECT_NEAR(p.x, 3, 1e-6) << label;
        EXPECT_EQ(p.outIter, c.withRecord ? 2 : 0) << label;
        if (c.withRecord)
        {
            EXPECT_EQ(p.pass, 2u) << label;
            EXPECT_EQ(p.status, S::LimitFix) << label;
            EXPECT_EQ(p.group, c.group) << label;
            // The record keeps the pass and the group that started it.
            EXPECT_EQ(record.pass, 2u) << label;
            EXPECT_EQ(record.status, S::OK) << label;
            EXPECT_EQ(record.pLimitGroup ? record.pLimitGroup->c_str() : "(null)", std::string(c.group)) << label;
        }
        // Each pass ends solved, then the solve, then the run.
        EXPECT_EQ(consumer.ends, (std::vector<int> {2, 2, 2, 3})) << label;
    }
}

TEST(ResultsRecord, BasePostPRunsAfterThePassesAsEachKindSays)
{
    // Newton runs it once, after the last pass, when there was one pass or
    // with alwaysOn; least squares after the first pass, or after every
    // pass with alwaysOn, before the limit groups.
    struct Case
    {
        const Kind& kind;
        const char* basePostPLine;
        double runs;
    };
    const Case cases[] = {
        {newton, "BasePostP", 0},
        {newton, "BasePostP [alwaysOn = true]", 1},
        {leastSquares, "BasePostP", 1},
        {leastSquares, "BasePostP [alwaysOn = true]", 2},
    };
    for (const Case& c : cases)
    {
        const std::string label = std::string(c.kind.name) + " " + c.basePostPLine;
        Hosted m(c.kind.create, limitModel(c.kind, "group [name = \"g\"]", c.basePostPLine));
        ASSERT_TRUE(m.ok) << label << "\n" << m.load.log << m.log;
        EXPECT_EQ(m.solver->solve(), S::OK) << label;
        EXPECT_NEAR(m.value("x"), 2, 1e-9) << label;
        EXPECT_EQ(m.value("nb"), c.runs) << label;
    }
}

TEST(ResultsRecord, SuccessfulRepetitionsAreCountedPerSolve)
{
    // Repeats reads succRep#, the repetitions that solved before this one:
    // three solves per call, the second call as the first.
    for (const Kind* kind : {&newton, &leastSquares})
    {
        const std::string text = std::string("Header:\nend\nModel [type = ") + kind->name +
                                 "]\nVars\n  x = 5\nParams\n  z = 9\n  runs = 0\n" + kind->equations +
                                 "PostProc\n  runs += 1\nRepeats\n  if succRep# < 2\n    repeat\n  end\nend\n";
        Hosted m(kind->create, text);
        ASSERT_TRUE(m.ok) << kind->name << "\n" << m.load.log << m.log;
        for (double runs : {3, 6})
        {
            EXPECT_EQ(m.solver->solve(), S::OK) << kind->name;
            EXPECT_EQ(m.value("runs"), runs) << kind->name;
        }
    }
}

TEST(ResultsRecord, AFailingSubModelEndsTheConsumerOnlyWithARecord)
{
    // The sub-model solves u^3 = b within one iteration only for b = 1,
    // where u = 1 already holds.
    const std::string text = "Header:\nend\nModel [type = NL]\nVars\n  x = 1\nParams\n  b = 1\n"
                             "SubModel [type = NL, maxIter = 1]\n  Vars\n    u = 1\n  NLEs\n    u^3 = @main.b\nend\n"
                             "NLEs\n  x^2 = 2\nend\n";
    for (bool withRecord : {false, true})
    {
        Hosted m(sc::createDblNRSolver, text);
        ASSERT_TRUE(m.ok) << m.load.log << m.log;
        Solver::_ri record;
        Consumer consumer(m);
        if (withRecord)
            m.solver->setResultsInfo(&record);
        m.solver->setConsumer(&consumer);
        ASSERT_EQ(m.solver->solve(), S::OK) << withRecord;
        // The residual of x^2 = 2 after Newton's steps from 1 is small, not 0.
        const double reached = m.solver->getSolvedPrecision();
        ASSERT_GT(reached, 0) << withRecord;

        consumer.ends.clear();
        record.norm = 99;
        ASSERT_TRUE(m.solver->setParamValue("b", 8));
        EXPECT_EQ(m.solver->solve(), S::SubmodelFailed) << withRecord;
        EXPECT_EQ(m.solver->getSolvedPrecision(), reached) << withRecord;
        EXPECT_EQ(m.result(sc::EmbeddedParam::SolState), double(S::SubmodelFailed)) << withRecord;
        EXPECT_EQ(m.log.texts(sc::ILog::Type::Error),
                  (std::vector<std::string> {"@SC.MaxIterLimitSubModel", "@SC.CannotSolveSubModel"}))
            << withRecord;
        if (withRecord)
        {
            EXPECT_EQ(record.norm, 0) << withRecord;
            EXPECT_EQ(record.status, S::SubmodelFailed) << withRecord;
            EXPECT_EQ(consumer.ends, std::vector<int> {0});
        }
        else
            EXPECT_TRUE(consumer.ends.empty());
    }
}
} // namespace
} // namespace test
