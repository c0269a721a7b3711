#pragma once
// Tasks on a thread of their own, behind the thread that posts them: the
// poster goes on with other work and later waits for each task's result, in
// the order posted. The tasks run one after another in that order. The
// thread starts with the object and ends with it.
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <exception>
#include <functional>
#include <mutex>
#include <thread>

namespace math
{
class BackgroundTask
{
public:
    BackgroundTask();
    BackgroundTask(const BackgroundTask&) = delete;
    BackgroundTask& operator=(const BackgroundTask&) = delete;
    // Waits for the posted tasks first, dropping what they threw.
    ~BackgroundTask();

    // Queues task behind those posted before.
    void post(std::function<bool()> task);
    // Waits for the oldest task not yet waited for and returns its result
    // (throws what it threw); true when none is pending.
    bool wait();
    // Posted and not yet waited for.
    std::size_t pending() const { return _pending; }

private:
    struct Result
    {
        bool value = false;
        std::exception_ptr thrown;
    };

    void run();

    std::mutex _mutex;
    std::condition_variable _changed;
    std::deque<std::function<bool()>> _tasks; // posted and not yet taken
    std::deque<Result> _results;              // done and not yet waited for
    std::size_t _pending = 0;                 // the poster's alone
    bool _stopping = false;
    std::thread _thread;
};

// Runs there on a thread of its own while here runs on this one, and
// returns when both are done (throws what either threw); both on this
// thread when useThread is false or no thread is to be had.
void runBeside(bool useThread, const std::function<void()>& there, const std::function<void()>& here);
} // namespace math
