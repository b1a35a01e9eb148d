#pragma once
// The one way into pattern printing. A start routine runs inside the gate, under its lock, before
// anything is drawn, so a pattern never replaces bitmaps or the pass table that a prepared,
// feeding or printing pattern still uses, and never starts under an ordinary job (whose passes
// would then take the pattern's feeds).
//
// Refused silently (the pattern check, `CanStartPatternPrint`): a cleaning run, or a pattern still
// pending. Refused with a message and a log line (also for the requests that skip the check): a
// job prints, a pattern thread or band worker runs, or the queue holds rows.
#include <cstdint>
#include <functional>
#include <mutex>

class CQuenlo;
class PatternPrinter;

class PatternGate {
public:
    static constexpr const char* kBusyChinese = "正在打印，请稍后再打印图案!";
    static constexpr const char* kBusyEnglish = "A job is printing, please print the pattern later!";

    PatternGate(CQuenlo& window, PatternPrinter& printer);

    // No cleaning run and no pattern pending.
    bool CanStartPatternPrint();
    // Runs `start` when a pattern may start now: 0; else 1 and nothing runs.
    intptr_t Run(bool skipCheck, const std::function<void()>& start);
    // A band worker of the pattern families counts as in use while this answers true.
    void SetWorkerProbe(std::function<bool()> probe);

private:
    bool InUse(std::string& what);

    CQuenlo& window_;
    PatternPrinter& printer_;
    std::recursive_mutex lock_;
    std::function<bool()> worker_;  // under lock_
};
