// Statistic feed lines on both roads: every line that feeds a statistic
// feeds its own values, in the order of the lines, once each time its group
// runs. The statistic's count, mean, variance, deviation and extremes are
// checked against the two-pass formulas over the values the lines name.
#include <CompiledModel.h>
#include <XmlFromModelText.h>
#include <XmlModelSupport.h>
#include <math/StatsManager.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numeric>
#include <string>
#include <vector>

namespace test
{
namespace
{
using namespace SL_NS;
using S = sc::Solution;
using Values = std::vector<double>;

// What the two-pass formulas give for the values fed so far.
struct Expected
{
    double mean, variance, deviation, low, high;

    explicit Expected(const Values& v)
    {
        const double n = double(v.size());
        mean = std::accumulate(v.begin(), v.end(), 0.0) / n;
        double squares = 0;
        for (double x : v)
            squares += (x - mean) * (x - mean);
        variance = squares / n;
        deviation = std::sqrt(v.size() == 1 ? squares : squares / (n - 1));
        low = *std::min_element(v.begin(), v.end());
        high = *std::max_element(v.begin(), v.end());
    }
};

// Feed lines of PostProc, and the values each line feeds in the run with
// parameter k (x = k there).
struct Case
{
    const char* name;
    std::vector<std::string> lines;
    std::vector<Values> (*fed)(double k);
};

const Case cases[] = {
    {"one line, one value", {"st << x"}, [](double k) { return std::vector<Values> {{k}}; }},
    {"one line, two values",
     {"st << x << 2*x"},
     [](double k) {
         return std::vector<Values> {{k, 2 * k}};
     }},
    {"three lines",
     {"st << 1", "st << 2", "st << 3"},
     [](double) {
         return std::vector<Values> {{1}, {2}, {3}};
     }},
    {"three feeds on one line",
     {"st << 1; st << 2; st << 3"},
     [](double) {
         return std::vector<Values> {{1, 2, 3}};
     }},
    {"one value, then two",
     {"st << 5", "st << 7 << 8"},
     [](double) {
         return std::vector<Values> {{5}, {7, 8}};
     }},
    {"two values, then one",
     {"st << 7 << 8", "st << 5"},
     [](double) {
         return std::vector<Values> {{7, 8}, {5}};
     }},
    {"several of each",
     {"st << x << k + 10", "st << x^2; st << -x << 0.5"},
     [](double k) {
         return std::vector<Values> {{k, k + 10}, {k * k, -k, 0.5}};
     }},
};

// mid reads the statistic after the first line's feeds, the others at the end.
std::string modelText(const Case& c)
{
    std::string postProc = c.lines.front() + "\nmid = avg(st)\n";
    for (std::size_t i = 1; i < c.lines.size(); ++i)
        postProc += c.lines[i] + "\n";
    return std::string("Header:\nend\nModel [type = NL") + (isComplexBuild ? ", domain = cmplx" : "") + "]\n" +
           (isComplexBuild ? "Vars [conj = false]\n" : "Vars\n") +
           "x = 0\nParams\nk = 1\nmid = 0\nmean = 0\nv = 0\nsd = 0\nlo = 0\nhi = 0\nStats\nst\nNLEs\nx = k\n"
           "PostProc\n" +
           postProc + "mean = avg(st); v = var(st); sd = dev(st)\nlo = smin(st); hi = smax(st)\nend\n";
}

// Three solves, with k = 1, 2, 3: PostProc runs three times.
void expectFeeds(sc::ISolver<Value>& solver, const Case& c)
{
    Values fed, atMid;
    for (double k : {1.0, 2.0, 3.0})
    {
        ASSERT_TRUE(solver.setParamValue("k", Value(k)));
        ASSERT_EQ(solver.solve(), S::OK) << "k = " << k;
        const std::vector<Values> lines = c.fed(k);
        atMid = fed;
        atMid.insert(atMid.end(), lines.front().begin(), lines.front().end());
        for (const Values& line : lines)
            fed.insert(fed.end(), line.begin(), line.end());
    }
    const auto value = [&solver](const char* name) {
        Value v {};
        EXPECT_TRUE(solver.getParamValue(name, v)) << name;
        return std::real(v);
    };
    const Expected all(fed);
    ASSERT_EQ(solver.getStatsManager()->size(), 1u);
    EXPECT_EQ((*solver.getStatsManager())[0].getCount(), fed.size());
    EXPECT_NEAR(value("mid"), Expected(atMid).mean, 1e-12);
    EXPECT_NEAR(value("mean"), all.mean, 1e-12);
    EXPECT_NEAR(value("v"), all.variance, 1e-12);
    EXPECT_NEAR(value("sd"), all.deviation, 1e-12);
    EXPECT_EQ(value("lo"), all.low);
    EXPECT_EQ(value("hi"), all.high);
}

TEST(StatisticFeeds, EveryLineFeedsItsOwnValuesEachRunOnBothRoads)
{
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const std::string text = modelText(c);
        {
            SCOPED_TRACE("model text");
            Compiled fromText(text);
            ASSERT_TRUE(fromText.ok) << fromText.load.log << fromText.log;
            expectFeeds(fromText.solver, c);
        }
        const XmlFromText form = xmlFromModelText(text);
        ASSERT_FALSE(form.xml.empty()) << form.reason;
        SCOPED_TRACE("XML");
        XmlSolver<Value> fromXml(factoryOf<Value>(form.type), form.xml, Road::Text);
        ASSERT_TRUE(fromXml.ok) << fromXml.errors() << "\n" << form.xml;
        expectFeeds(*fromXml.operator->(), c);
    }
}
} // namespace
} // namespace test
