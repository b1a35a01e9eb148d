#pragma once
// Wakes the threads waiting for a board's answer (an acknowledgement, a block-read reply, a status
// value) as soon as the receive thread has handled a frame, instead of their polling every
// millisecond. The waiters still check their own condition and deadline; the signal only says
// "a frame came". Cheap on the receive side while nobody waits: one counter increment.
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>

class ReceiveSignal {
public:
    // Frames handled so far; read it before checking the condition, then wait past it.
    uint64_t Count() const { return count_.load(); }

    void Notify()
    {
        count_.fetch_add(1);
        if (waiters_.load() > 0) {
            // Taking the lock orders this after a waiter's check of the count.
            { std::lock_guard<std::mutex> lock(mutex_); }
            changed_.notify_all();
        }
    }

    // Waits until a frame newer than `seen` was handled, or `most` has passed; true for a frame.
    bool WaitPast(uint64_t seen, std::chrono::nanoseconds most)
    {
        std::unique_lock<std::mutex> lock(mutex_);
        waiters_.fetch_add(1);
        const bool frame = changed_.wait_for(lock, most, [&] { return count_.load() != seen; });
        waiters_.fetch_sub(1);
        return frame;
    }

    // Notifies when it goes out of scope (every way out of a frame handler).
    class OnExit {
    public:
        explicit OnExit(ReceiveSignal& signal) : signal_(signal) {}
        ~OnExit() { signal_.Notify(); }
        OnExit(const OnExit&) = delete;
        OnExit& operator=(const OnExit&) = delete;

    private:
        ReceiveSignal& signal_;
    };

private:
    std::atomic<uint64_t> count_{0};
    std::atomic<int> waiters_{0};
    std::mutex mutex_;
    std::condition_variable changed_;
};
