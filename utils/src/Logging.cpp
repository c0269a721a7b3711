/*
 * Sends information, warning and error messages to the application's logger, filtered by one
 * process-wide level threshold. A message is shown only when its level is below the threshold set
 * by setLogLevel, so with the starting value of 0 nothing is shown.
 */
#include <mu/Logging.h>

#include <atomic>

#include <mu/IApplication.h>
#include <mu/ILogger.h>

namespace mu
{
namespace
{
std::atomic<unsigned> s_logLevel = 0;

// type: 0 information, 1 warning, 2 error.
void log(int type, const char* title, const char* message, unsigned level)
{
    // Example: after setLogLevel(3), levels 0 to 2 are shown and levels 3 and up are dropped.
    if (s_logLevel.load(std::memory_order_relaxed) <= level)
        return;
    // With no application or no logger, the message is dropped without notice.
    if (ILogger* pLogger = getLogger())
        pLogger->show(type, td::String(title), td::String(message));
}
} // namespace

void setLogLevel(unsigned level) { s_logLevel.store(level, std::memory_order_relaxed); }

void logInfo(const char* title, const char* message, unsigned level) { log(0, title, message, level); }
void logWarning(const char* title, const char* message, unsigned level) { log(1, title, message, level); }
void logError(const char* title, const char* message, unsigned level) { log(2, title, message, level); }

ILogger* getLoggerC() { return getLogger(); }
ILogger* getLogger()
{
    IApplication* pApp = mu::pApp();
    return pApp ? pApp->getLogger() : nullptr;
}
} // namespace mu

Logger::Logger() = default;
Logger::~Logger() = default;
