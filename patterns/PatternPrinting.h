#pragma once
// Pattern printing of the program: the pattern print thread and the pattern gate, installed into
// the main dialog's request table (every pattern request then runs its start inside the gate).
// The pattern families enter their start routines with MainDialogRequests::RegisterPattern and,
// for starts that come from elsewhere (the toolbar's nozzle check, the step test series), call
// Start. Made after the request table and the window, gone before them.
#include <functional>
#include <mutex>

#include "patterns/PatternGate.h"
#include "patterns/PatternPrintThread.h"

class CQuenlo;
class MainDialogRequests;

class PatternPrinting {
public:
    PatternPrinting(CQuenlo& window, MainDialogRequests& requests);
    ~PatternPrinting();
    PatternPrinting(const PatternPrinting&) = delete;
    PatternPrinting& operator=(const PatternPrinting&) = delete;

    PatternPrinter& Printer() { return printer_; }
    PatternGate& Gate() { return gate_; }
    // The drawings behind the window's StartNozzleCheckPrint and StartStepExactSeriesPrint: each
    // runs inside the gate (with the pattern check) and ends with PatternPrinter::StartPattern.
    void SetNozzleCheckDrawing(std::function<void()> draw);
    void SetStepExactSeriesDrawing(std::function<void()> draw);
    // A start outside the request table: 0 started, 1 refused.
    intptr_t Start(bool skipCheck, const std::function<void()>& drawAndStart) { return gate_.Run(skipCheck, drawAndStart); }

private:
    CQuenlo& window_;
    MainDialogRequests& requests_;
    std::mutex drawingLock_;
    std::function<void()> nozzleCheck_, stepExactSeries_;  // under drawingLock_
    PatternPrinter printer_;
    PatternGate gate_;
};
