#pragma once
// A life-long background thread with a stop request: the body runs until the request, its sleeps
// end early when the request comes, and the owner's destructor asks and joins.
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

class WorkerThread {
public:
    // A sleep of the given milliseconds; false when the stop request came (the body then returns).
    using SleepFn = std::function<bool(int)>;

    WorkerThread() = default;
    ~WorkerThread() { Stop(); }
    WorkerThread(const WorkerThread&) = delete;
    WorkerThread& operator=(const WorkerThread&) = delete;

    // Runs body(sleep) on a new thread; nothing when one is running.
    void Start(std::function<void(const SleepFn&)> body);
    // Asks the thread to end and joins it.
    void Stop();
    bool Running() const { return thread_.joinable(); }
    bool StopRequested() const;
    // Waits up to ms on the real clock; false when the stop request came.
    bool Sleep(int ms);

private:
    mutable std::mutex mutex_;
    std::condition_variable wake_;
    bool stop_ = false;
    std::thread thread_;
};
