/*
 * Fills the request table with small handlers that each turn one request number into a pattern
 * start. U adds 1024, so U(136) is request 1160. The handlers hold the window and the printer by
 * reference, so both must outlive the table's use of them. Two drawings go to the pattern printing
 * itself instead of the table, because the window starts those patterns.
 */
#include "patterns/CalibrationPatternRequests.h"

#include "mainwindow/CQuenlo.h"
#include "patterns/BidirectionalStart.h"
#include "patterns/HorCalibrationPrintStart.h"
#include "patterns/HorizontalCalibrationStart.h"
#include "patterns/LineTestStart.h"
#include "patterns/NozzleCheckStart.h"
#include "patterns/OverlapStart.h"
#include "patterns/PatternPrinting.h"
#include "patterns/StepStart.h"
#include "shell/MainDialogRequests.h"
#include "shell/RequestNumbers.h"

void RegisterCalibrationPatterns(CQuenlo& w, MainDialogRequests& requests, PatternPrinting& patterns)
{
    PatternPrinter& printer = patterns.Printer();
    using request::U;
    // This request and U(121) share one start and differ only in the last argument, 1 here and 0
    // there.
    requests.RegisterPattern(U(119), [&w, &printer](uintptr_t, intptr_t) { StartHorizontalPrint(w, printer, 1); });
    requests.RegisterPattern(U(121), [&w, &printer](uintptr_t, intptr_t) { StartHorizontalPrint(w, printer, 0); });
    // 1160 / 1162 carry the horizontal test (wParam 1) and the line tests (wParam 0).
    const auto test = [&w, &printer](int direction, uint32_t lineDirection) {
        // Both direction values are captured by copy, because the parameters of the outer lambda
        // are gone when the request arrives.
        return [&w, &printer, direction, lineDirection](uintptr_t wParam, intptr_t lParam) {
            // Any other wParam starts nothing. Only the line test uses lParam.
            if (wParam == 1)
                StartHorizontalTestPrint(w, printer, direction);
            else if (wParam == 0)
                StartLineTestPrint(w, printer, int(lParam), lineDirection);
        };
    };
    // The two directions have opposite low bits. Request 1160 with wParam 1 starts the horizontal
    // test with direction 1, and with wParam 0 the line test with 0x80000000.
    requests.RegisterPattern(U(136), test(1, 0x80000000u));
    requests.RegisterPattern(U(138), test(0, 0x80000001u));
    // "1D Test": these two skip the pending check (the request table knows them).
    requests.RegisterPattern(U(208), [&w, &printer](uintptr_t, intptr_t) { StartLineTestPrint(w, printer, 0, 1); });
    requests.RegisterPattern(U(209), [&w, &printer](uintptr_t, intptr_t) { StartLineTestPrint(w, printer, 0, 0); });
    requests.RegisterPattern(U(129), [&w, &printer](uintptr_t, intptr_t) {
        // The stack mode is read when the request arrives, so a change made after registration
        // counts for the next print.
        if (w.GetHeadStackMode() != 0)
            StartHorCalibrationPrint(w, printer);
        else
            StartHorCalibrationPrintOneGroup(w, printer);
    });
    requests.RegisterPattern(U(144), [&w, &printer](uintptr_t, intptr_t) { StartNozzleDiscardTestPrint(w, printer); });
    patterns.SetNozzleCheckDrawing([&w, &printer] { PrintNozzleCheckPattern(w, printer); });
    requests.RegisterPattern(U(118), [&w, &printer](uintptr_t, intptr_t) { StartOverlapPrint(w, printer, 1); });
    requests.RegisterPattern(U(161), [&w, &printer](uintptr_t, intptr_t) { StartOverlapPrint(w, printer, 0); });
    requests.RegisterPattern(request::kPrinterTest, [&w, &printer](uintptr_t, intptr_t) { StartPrinterTestPrint(w, printer); });
    requests.RegisterPattern(U(120), [&w, &printer](uintptr_t, intptr_t) { StartBidirectionalPrint(w, printer); });
    requests.RegisterPattern(U(122), [&w, &printer](uintptr_t, intptr_t) { StartStepRoughPrint(w, printer); });
    requests.RegisterPattern(U(123), [&w, &printer](uintptr_t, intptr_t) { StartStepExactPrint(w, printer); });
    requests.RegisterPattern(U(178), [&w, &printer](uintptr_t, intptr_t) { StartStepTestPrint(w, printer); });
    // This is the same start as for U(178), so a change to it affects the single request and the
    // series alike.
    patterns.SetStepExactSeriesDrawing([&w, &printer] { StartStepTestPrint(w, printer); });
}
