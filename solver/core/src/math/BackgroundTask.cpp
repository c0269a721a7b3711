/*
 * Runs posted tasks in order on one thread that lives as long as the object: post queues a task
 * under the mutex, run takes it, runs it unlocked and queues its value or exception, and wait
 * hands back results oldest first. One condition variable wakes both sides, and `_pending` is kept
 * by the poster alone.
 */
#include <math/BackgroundTask.h>

#include <optional>
#include <system_error>
#include <utility>

namespace math
{
BackgroundTask::BackgroundTask()
    : _thread([this] { run(); })
{
}

BackgroundTask::~BackgroundTask()
{
    // What a task threw has no one left to go to here.
    while (_pending)
    {
        try
        {
            wait();
        }
        catch (...)
        {
        }
    }
    {
        std::lock_guard lock(_mutex);
        _stopping = true;
    }
    _changed.notify_all();
    _thread.join();
}

void BackgroundTask::post(std::function<bool()> task)
{
    {
        std::lock_guard lock(_mutex);
        _tasks.push_back(std::move(task));
    }
    ++_pending;
    _changed.notify_all();
}

// Never blocks when nothing was posted.
bool BackgroundTask::wait()
{
    if (!_pending)
        return true;
    std::unique_lock lock(_mutex);
    _changed.wait(lock, [this] { return !_results.empty(); });
    Result result = std::move(_results.front());
    _results.pop_front();
    --_pending;
    if (result.thrown)
        std::rethrow_exception(result.thrown);
    return result.value;
}

void BackgroundTask::run()
{
    std::unique_lock lock(_mutex);
    for (;;)
    {
        _changed.wait(lock, [this] { return _stopping || !_tasks.empty(); });
        // Only with `_stopping` set: the wait's predicate keeps the loop taking queued tasks
        // first.
        if (_tasks.empty())
            return;
        std::function<bool()> task = std::move(_tasks.front());
        _tasks.pop_front();
        // Unlocked while the task runs, so that post and wait do not block on it.
        lock.unlock();
        Result result;
        try
        {
            result.value = task();
        }
        catch (...)
        {
            result.thrown = std::current_exception();
        }
        lock.lock();
        _results.push_back(std::move(result));
        _changed.notify_all();
    }
}

void runBeside(bool useThread, const std::function<void()>& there, const std::function<void()>& here)
{
    std::optional<BackgroundTask> task;
    if (useThread)
    {
        try
        {
            task.emplace();
        }
        catch (const std::system_error&)
        {
            // A process at its limit of threads: both run here.
        }
    }
    if (!task)
    {
        there();
        return here();
    }
    task->post([&there] {
        there();
        return true;
    });
    // Should here throw, the destructor still waits for there and drops what it threw.
    here();
    task->wait();
}
} // namespace math
