#pragma once
// A progress value set for the life of a scope: the start value when made, the end value when it
// goes (1.0 tells the main dialog that the operation is over).
#include <atomic>

class ProgressGuard {
public:
    ProgressGuard(std::atomic<double>* target, double start, double end) : target_(target), end_(end)
    {
        if (target_ != nullptr) target_->store(start);
    }
    ~ProgressGuard()
    {
        if (target_ != nullptr) target_->store(end_);
    }
    ProgressGuard(const ProgressGuard&) = delete;
    ProgressGuard& operator=(const ProgressGuard&) = delete;

private:
    std::atomic<double>* target_;
    double end_;
};
