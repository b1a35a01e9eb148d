/*
 * Draws the horizontal calibration pattern on the window's canvas and then starts the printer with
 * its pass steps. Both entry points take the settings through Shape and finish in Start, which
 * sets one copy and moves plan and job to the printer. The canvas must be drawn before Start,
 * since the job is given only the resolution here.
 */
#include "patterns/HorCalibrationPrintStart.h"

#include "mainwindow/CQuenlo.h"
#include "patterns/HorCalibrationPrintPattern.h"
#include "patterns/PatternFeed.h"
#include "patterns/PatternPrintThread.h"

namespace {

HorCalibrationPrintShape Shape(CQuenlo& w)
{
    CParamStore& store = w.Store();
    HorCalibrationPrintShape shape;
    shape.heads = w.GetPatternHeadCount();
    shape.groups = store.GetGroupCount() < 1 ? 1 : store.GetGroupCount();
    shape.scale = CDrawCanvas::ScaleForResolution(int(store.GetXPrintResolution()));
    shape.firstHead = store.GetFirstHeadIndex();
    shape.overlap = [&store](int s) { return store.GetOverlapT(s); };
    // Shape is evaluated as an argument of the builder, so the canvas has this dot code before
    // anything is drawn.
    w.Canvas().m_dotCode = store.GetCalibrationDotCode();
    return shape;
}

void Start(CQuenlo& w, PatternPrinter& printer, std::vector<PatternPassStep> steps)
{
    PatternStartPlan plan;
    plan.steps = std::move(steps);
    PatternPrintJob job;
    job.xResolution = int(w.Store().GetXPrintResolution());
    w.SetCalibrationCopies(1);
    printer.StartPattern(std::move(plan), std::move(job));
}

} // namespace

void StartHorCalibrationPrint(CQuenlo& w, PatternPrinter& printer)
{
    BuildHorCalibrationPattern(w.Canvas(), Shape(w), w.GetFirstGroupOverlap());
    Start(w, printer, {{0, 0, 750, 1}});
}

void StartHorCalibrationPrintOneGroup(CQuenlo& w, PatternPrinter& printer)
{
    const int H = w.GetPatternHeadCount();
    if (H % 2 != 0) return;
    int64_t F = int64_t(800) * H / 2;
    // Each round drops the fraction before the next subtraction: 1600 less 10.5 gives 1589, and
    // less 10.5 again 1578, not 1579.
    for (int i = 0; i <= H / 2; ++i) F = int64_t(double(F) - w.Store().GetOverlapT(i - 1));
    const auto feed = CheckedPatternFeed(w, F, "StartHorCalibrationPrintOneGroup");
    if (!feed) return;
    BuildHorCalibrationPatternOneGroup(w.Canvas(), Shape(w), w.GetFirstGroupOverlap());
    Start(w, printer, {{0, 0, 750, 0}, {0, 0, *feed, 0}});
}
