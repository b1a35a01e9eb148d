/*
 * Starts the line test in its one-pass or two-pass form. Settings from the store fill a shape, the
 * paper feed is worked out and checked, and only then is the canvas drawn and handed to the
 * printer with a single pass step. A refused feed ends the start before anything is drawn.
 */
#include "patterns/LineTestStart.h"

#include <cstdio>

#include "mainwindow/CQuenlo.h"
#include "patterns/LineTestPattern.h"
#include "patterns/PatternFeed.h"
#include "patterns/PatternPrintThread.h"

void StartLineTestPrint(CQuenlo& w, PatternPrinter& printer, int mode, uint32_t directionWord)
{
    CParamStore& store = w.Store();
    const int H = w.GetPatternHeadCount();
    const int G = store.GetGroupCount() < 1 ? 1 : store.GetGroupCount();
    LineTestShape shape;
    shape.heads = H;
    shape.groups = G;
    shape.steps = store.GetHorCalibrationNumber();
    shape.xDpi = int(store.GetXPrintResolution());
    shape.colour = store.GetHorColor();
    w.Canvas().m_dotCode = store.GetCalibrationDotCode();

    const bool twoPass = mode == 3;
    // Two passes count half of each group's heads, rounded up: three heads per group in two groups
    // give 2 * 2 = 4 bands.
    const int bands = twoPass ? int((store.GetHeadsPerGroup() + 1) / 2) * store.GetGroupCount() : H;
    const int64_t rows = int64_t(bands) * 800 - WorkingOverlapSum(w, bands);
    // With no overlap, four heads in two groups feed 3200 / 2 - 50 = 1550 rows in one pass.
    const auto feed = CheckedPatternFeed(w, twoPass ? rows / G + 50 : rows / G - 50, "StartLineTestPrint");
    if (!feed) return;

    PatternPrintJob job;
    if (twoPass) {
        char n[32];
        std::snprintf(n, sizeof n, "%f", shape.steps);
        w.WriteLog(3840, n);
        job.bands = BuildLineTestPattern2Pass(w.Canvas(), shape, directionWord);
    } else {
        job.bands = BuildLineTestPattern(w.Canvas(), shape, directionWord);
    }
    job.bandRepeat = 1;
    // The pattern's x resolution stays as an earlier pattern left it.
    job.xResolution = w.JobWindow().patternXDpi.load();
    PatternStartPlan plan;
    plan.steps = {{0, 0, *feed, directionWord}};
    printer.StartPattern(std::move(plan), std::move(job));
}
