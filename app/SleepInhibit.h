#pragma once
// Keeps the PC awake while the program runs: a sleep and idle inhibit lock of the desktop's login
// manager, held until the object goes. Where there is none (no system bus, no login manager) the
// reason is kept for the log and the program runs on.
#include <memory>
#include <string>

class SleepInhibit {
public:
    SleepInhibit();
    ~SleepInhibit();
    SleepInhibit(const SleepInhibit&) = delete;
    SleepInhibit& operator=(const SleepInhibit&) = delete;

    bool IsHeld() const { return held_; }
    const std::string& GetError() const { return error_; }

private:
    struct Lock;
    std::unique_ptr<Lock> lock_;
    bool held_ = false;
    std::string error_;
};
