#include "patterns/PatternGate.h"

#include <string>

#include "mainwindow/CQuenlo.h"
#include "patterns/PatternPrintThread.h"

PatternGate::PatternGate(CQuenlo& window, PatternPrinter& printer) : window_(window), printer_(printer) {}

bool PatternGate::CanStartPatternPrint()
{
    return window_.State().cleaningRunning.load() != 1 && !window_.IsPatternPending();
}

void PatternGate::SetWorkerProbe(std::function<bool()> probe)
{
    std::lock_guard<std::recursive_mutex> hold(lock_);
    worker_ = std::move(probe);
}

bool PatternGate::InUse(std::string& what)
{
    if (window_.State().printJobRunning.load() != 0)
        what = "job printing";
    else if (printer_.IsRunning())
        what = "pattern thread running";
    else if (worker_ && worker_())
        what = "band worker running";
    else if (window_.RipQueue().GetPendingCount() > 0)
        what = "rows queued";
    return !what.empty();
}

intptr_t PatternGate::Run(bool skipCheck, const std::function<void()>& start)
{
    std::lock_guard<std::recursive_mutex> hold(lock_);
    if (!skipCheck && !CanStartPatternPrint()) return 1;
    std::string what;
    if (InUse(what)) {
        window_.WriteLog(0, "图案打印被拒绝: " + what);
        window_.ShowMessage(kBusyChinese, kBusyEnglish, -1, true);
        return 1;
    }
    if (start) start();
    return 0;
}
