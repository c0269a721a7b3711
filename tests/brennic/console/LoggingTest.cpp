/*
 * Checks that mu's log functions pass info, warning and error messages, recorded as severities 0,
 * 1 and 2, to the running test application's logger only when the log level lets them through, and
 * do nothing without an application or a logger. The log level is global, so each test sets it
 * back to 0.
 */
#include <gtest/gtest.h>

#include <mu/Logging.h>

#include "TestApplication.h"

namespace
{
using Entry = test::CollectingLogger::Entry;

void logAllThree(unsigned level)
{
    mu::logInfo("ti", "info", level);
    mu::logWarning("tw", "warning", level);
    mu::logError("te", "error", level);
}

TEST(LoggingTest, LevelsGateWhatReachesTheApplicationsLogger)
{
    test::TestApplication app;
    test::CollectingLogger logger;
    app.pLogger = &logger;
    EXPECT_EQ(mu::getLogger(), &logger);
    EXPECT_EQ(mu::getLoggerC(), &logger);

    mu::setLogLevel(0);
    logAllThree(0);
    // At log level 0 no message gets through.
    EXPECT_TRUE(logger.entries.empty());

    mu::setLogLevel(2);
    logAllThree(2);
    logAllThree(1);
    logAllThree(0);
    // At level 2, two of the three rounds get through; each entry records severity, tag and text.
    const std::vector<Entry> expected = {{0, "ti", "info"}, {1, "tw", "warning"}, {2, "te", "error"},
                                         {0, "ti", "info"}, {1, "tw", "warning"}, {2, "te", "error"}};
    EXPECT_EQ(logger.entries, expected);

    logger.entries.clear();
    mu::logError(nullptr, nullptr, 0);
    // Null tag and text arrive as empty strings.
    EXPECT_EQ(logger.entries, (std::vector<Entry> {{2, "", ""}}));
    mu::setLogLevel(0);
}

TEST(LoggingTest, NothingHappensWithoutAnApplicationOrItsLogger)
{
    mu::setLogLevel(5);
    EXPECT_EQ(mu::getLogger(), nullptr);
    logAllThree(0);
    {
        test::TestApplication app;
        // An application with no logger set gives no logger, so the messages below go nowhere.
        EXPECT_EQ(mu::getLogger(), nullptr);
        logAllThree(0);
    }
    mu::setLogLevel(0);
}

// The library's empty Logger is made and destroyed without effect.
TEST(LoggingTest, TheEmptyLoggerCanBeMadeAndDestroyed)
{
    const Logger logger;
    static_assert(sizeof(Logger) == 1);
}
} // namespace
