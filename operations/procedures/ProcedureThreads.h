#pragma once
// The threads a machine procedure starts (cleaning runs, media measurement, moisturising). The
// owner keeps them: finished ones are joined when the next one starts, and StopAndJoin asks the
// rest to end (Stopping) and joins them. Never call StopAndJoin from one of these threads.
#include <atomic>
#include <functional>
#include <list>
#include <memory>
#include <mutex>
#include <thread>

class ProcedureThreads {
public:
    ProcedureThreads() = default;
    ~ProcedureThreads() { StopAndJoin(); }
    ProcedureThreads(const ProcedureThreads&) = delete;
    ProcedureThreads& operator=(const ProcedureThreads&) = delete;

    // Runs the body on a new thread; false (nothing started) once the stop request came.
    bool Start(std::function<void()> body);
    // Sets the stop request and joins every thread. Idempotent.
    void StopAndJoin();
    bool Stopping() const { return stopping_.load(); }
    // Threads started and not yet joined.
    size_t Count();

private:
    struct Entry {
        std::thread thread;
        std::shared_ptr<std::atomic<bool>> done;
    };
    void ReapFinished();  // under lock_

    std::mutex lock_;
    std::list<Entry> threads_;
    std::atomic<bool> stopping_{false};
};
