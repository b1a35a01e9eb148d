#pragma once
// Wakes the threads waiting for a board's answer (an acknowledgement, a block-read reply, a status
// value) as soon as the receive thread has handled a frame, instead of their polling every
// millisecond. A waiter names the kinds of frame it waits for and is woken only by those: a block
// reader waiting for its reply sleeps through the acknowledgement before it and the status frames.
// The waiters still check their own condition and deadline; the signal only says "a frame of that
// kind came". Cheap on the receive side while nobody waits for the kind: one counter increment.
#include <array>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>

class ReceiveSignal {
public:
    // What a handled frame was; a waiter's kinds are a mask of these.
    enum Kind : unsigned { kAcknowledgement = 1u, kBlockReply = 2u, kOtherFrame = 4u };
    static constexpr unsigned kAnyFrame = kAcknowledgement | kBlockReply | kOtherFrame;

    // Frames of these kinds handled so far; read it before checking the condition, then wait past it
    // with the same kinds.
    uint64_t Count(unsigned kinds = kAnyFrame) const
    {
        uint64_t sum = 0;
        for (int k = 0; k < kKinds; ++k)
            if (kinds & (1u << k)) sum += count_[size_t(k)].load();
        return sum;
    }

    // One frame of `kind` (a single Kind) was handled.
    void Notify(unsigned kind = kOtherFrame)
    {
        const size_t k = Index(kind);
        count_[k].fetch_add(1);
        if (waiting_[k].load() == 0) return;
        std::lock_guard<std::mutex> lock(mutex_);
        for (Waiter* w = waiters_; w != nullptr; w = w->next) {
            if ((w->kinds & kind) == 0) continue;
            w->woken = true;
            w->changed.notify_one();
        }
    }

    // Waits until a frame of `kinds` newer than `seen` (Count(kinds)) was handled, or `most` has
    // passed; true for such a frame. Frames of other kinds do not wake the wait.
    bool WaitPast(uint64_t seen, std::chrono::nanoseconds most, unsigned kinds = kAnyFrame)
    {
        std::unique_lock<std::mutex> lock(mutex_);
        if (Count(kinds) != seen) return true;
        Waiter self;
        self.kinds = kinds;
        Enlist(self);
        self.changed.wait_for(lock, most, [&] { return self.woken || Count(kinds) != seen; });
        Unlist(self);
        return Count(kinds) != seen;
    }

    // Notifies `kind` when it goes out of scope (every way out of a frame handler); the handler sets
    // the kind once it knows what the frame was.
    class OnExit {
    public:
        explicit OnExit(ReceiveSignal& signal) : signal_(signal) {}
        ~OnExit() { signal_.Notify(kind_); }
        OnExit(const OnExit&) = delete;
        OnExit& operator=(const OnExit&) = delete;
        void SetKind(Kind kind) { kind_ = kind; }

    private:
        ReceiveSignal& signal_;
        Kind kind_ = kOtherFrame;
    };

private:
    static constexpr int kKinds = 3;
    struct Waiter {
        unsigned kinds = 0;
        bool woken = false;  // under mutex_
        std::condition_variable changed;
        Waiter* next = nullptr;
    };

    static size_t Index(unsigned kind)
    {
        for (int k = 0; k < kKinds; ++k)
            if (kind & (1u << k)) return size_t(k);
        return size_t(kKinds - 1);
    }
    // Both under mutex_; the count per kind lets Notify skip the lock while nobody waits for it.
    void Enlist(Waiter& w)
    {
        w.next = waiters_;
        waiters_ = &w;
        for (int k = 0; k < kKinds; ++k)
            if (w.kinds & (1u << k)) waiting_[size_t(k)].fetch_add(1);
    }
    void Unlist(Waiter& w)
    {
        for (Waiter** p = &waiters_; *p != nullptr; p = &(*p)->next) {
            if (*p != &w) continue;
            *p = w.next;
            break;
        }
        for (int k = 0; k < kKinds; ++k)
            if (w.kinds & (1u << k)) waiting_[size_t(k)].fetch_sub(1);
    }

    std::array<std::atomic<uint64_t>, kKinds> count_{};
    std::array<std::atomic<int>, kKinds> waiting_{};
    std::mutex mutex_;
    Waiter* waiters_ = nullptr;  // under mutex_
};
