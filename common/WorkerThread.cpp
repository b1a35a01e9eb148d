/*
 * Runs a body on its own thread and ends it through stop_, which mutex_ guards and which Stop sets
 * to cut short a Sleep before it joins.
 */
#include "common/WorkerThread.h"

#include <chrono>

void WorkerThread::Start(std::function<void(const SleepFn&)> body)
{
    // A finished body leaves the thread joinable, so a restart needs Stop first.
    if (thread_.joinable()) return;
    {
        std::lock_guard<std::mutex> guard(mutex_);
        stop_ = false;
    }
    thread_ = std::thread([this, body = std::move(body)] {
        const SleepFn sleep = [this](int ms) { return Sleep(ms); };
        body(sleep);
    });
}

void WorkerThread::Stop()
{
    {
        std::lock_guard<std::mutex> guard(mutex_);
        stop_ = true;
    }
    wake_.notify_all();
    // Must not run on the worker itself, as a thread cannot join itself.
    if (thread_.joinable()) thread_.join();
}

bool WorkerThread::StopRequested() const
{
    std::lock_guard<std::mutex> guard(mutex_);
    return stop_;
}

bool WorkerThread::Sleep(int ms)
{
    std::unique_lock<std::mutex> lock(mutex_);
    wake_.wait_for(lock, std::chrono::milliseconds(ms), [this] { return stop_; });
    return !stop_;
}
