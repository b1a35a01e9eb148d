#pragma once
// The one way into pattern printing. A start routine runs inside the gate, under its lock, before
// anything is drawn, so a pattern never replaces bitmaps or the pass table that a prepared,
// feeding or printing pattern still uses, and never starts under an ordinary job (whose passes
// would then take the pattern's feeds).
//
// Refused silently (the pattern check, `CanStartPatternPrint`): a cleaning run, or a pattern still
// pending or being drawn. Refused with a message and a log line (also for the requests that skip
// the check): a job prints, a pattern is being drawn, a pattern thread or band worker runs, or the
// queue holds rows.
//
// An admitted start routine draws on a worker of the gate, never on the caller's (the UI) thread:
// a large canvas would freeze the window. The caller gets its answer at once; messages of the
// drawing go through the window's message display, and its print starts when the drawing ends.
#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>
#include <thread>

class CQuenlo;
class PatternPrinter;

class PatternGate {
public:
    static constexpr const char* kBusyChinese = "正在打印，请稍后再打印图案!";
    static constexpr const char* kBusyEnglish = "A job is printing, please print the pattern later!";

    PatternGate(CQuenlo& window, PatternPrinter& printer);
    // Waits for a drawing under way.
    ~PatternGate();
    PatternGate(const PatternGate&) = delete;
    PatternGate& operator=(const PatternGate&) = delete;

    // No cleaning run and no pattern pending.
    bool CanStartPatternPrint();
    // Hands `start` to the drawing worker when a pattern may start now: 0; else 1 and nothing
    // runs. The worker holds the window's canvas lock while `start` runs.
    intptr_t Run(bool skipCheck, const std::function<void()>& start);
    // Waits until an admitted start routine has returned (shut-down; tests read what it left).
    void WaitDrawn();
    // A band worker of the pattern families counts as in use while this answers true.
    void SetWorkerProbe(std::function<bool()> probe);

private:
    bool InUse(std::string& what);

    CQuenlo& window_;
    PatternPrinter& printer_;
    std::recursive_mutex lock_;
    std::function<bool()> worker_;  // under lock_
    std::mutex drawerLock_;
    std::thread drawer_;  // under drawerLock_; the window's drawing flag is set while it draws
    std::atomic<std::thread::id> drawerId_{};
};
