#include "patterns/PatternGate.h"

#include <string>

#include "mainwindow/CQuenlo.h"
#include "patterns/PatternPrintThread.h"

PatternGate::PatternGate(CQuenlo& window, PatternPrinter& printer) : window_(window), printer_(printer) {}

PatternGate::~PatternGate() { WaitDrawn(); }

void PatternGate::WaitDrawn()
{
    std::lock_guard<std::mutex> hold(drawerLock_);
    if (drawer_.joinable()) drawer_.join();
}

bool PatternGate::CanStartPatternPrint()
{
    return window_.State().cleaningRunning.load() != 1 && !window_.IsPatternPending() && !window_.IsPatternDrawing();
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
    else if (window_.IsPatternDrawing())
        what = "pattern being drawn";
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
    if (std::this_thread::get_id() == drawerId_.load()) {
        // A drawing that goes through the gate again (the nozzle check request calls the
        // window's start): it is the one admitted, and it goes on here.
        if (start) start();
        return 0;
    }
    if (!skipCheck && !CanStartPatternPrint()) return 1;
    std::string what;
    if (InUse(what)) {
        window_.WriteLog(0, "图案打印被拒绝: " + what);
        window_.ShowMessage(kBusyChinese, kBusyEnglish, -1, true);
        return 1;
    }
    if (!start) return 0;
    std::lock_guard<std::mutex> drawer(drawerLock_);
    if (drawer_.joinable()) drawer_.join();  // done: the drawing flag was down
    window_.SetPatternDrawing(true);
    drawer_ = std::thread([this, start] {
        drawerId_ = std::this_thread::get_id();
        {
            std::lock_guard<std::mutex> canvas(window_.CanvasLock());
            start();
        }
        // The start has set the pending flag or started its worker, or it gave up.
        drawerId_ = std::thread::id();
        window_.SetPatternDrawing(false);
    });
    return 0;
}
