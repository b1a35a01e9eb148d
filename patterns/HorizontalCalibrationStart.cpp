/*
 * Works out and checks the paper feeds, builds the horizontal pattern and starts it, with two
 * steps for the print and one for the test. Build sets the window flags and the dot code, leaves
 * the colour bitmap on the canvas and puts the reference bitmap into the job as overlay. The feeds
 * come first, so a refused one returns before Build touches flags or canvas.
 */
#include "patterns/HorizontalCalibrationStart.h"

#include "mainwindow/CQuenlo.h"
#include "patterns/HorizontalCalibrationPattern.h"
#include "patterns/PatternFeed.h"
#include "patterns/PatternPrintThread.h"

namespace {

int Groups(CQuenlo& w)
{
    const int g = w.Store().GetGroupCount();
    return g < 1 ? 1 : g;
}

PatternPrintJob Build(CQuenlo& w, int direction)
{
    JobWindowState& flags = w.JobWindow();
    flags.patternInkByGroup = true;
    flags.patternNoRowOffsets = true;
    CDrawCanvas& canvas = w.Canvas();
    canvas.m_dotCode = w.Store().GetCalibrationDotCode();
    HorizontalPatternShape shape;
    shape.groups = Groups(w);
    shape.heads = w.GetPatternHeadCount();
    shape.scale = CDrawCanvas::ScaleForResolution(int(w.Store().GetXPrintResolution()));
    shape.referenceColour = w.Store().GetHorColor();
    PatternPrintJob job;
    job.overlay = BuildHorizontalColorPattern(canvas, shape, direction);
    job.xResolution = int(w.GetXPrintResolution());
    return job;
}

} // namespace

void StartHorizontalPrint(CQuenlo& w, PatternPrinter& printer, int direction)
{
    const int H = w.GetPatternHeadCount();
    const auto feed0 = CheckedPatternFeed(w, int64_t(H) * 800 / Groups(w), "StartHorizontalPrint");
    const auto feed1 = CheckedPatternFeed(w, w.Store().GetGroupOverlap(0), "StartHorizontalPrint");
    if (!feed0 || !feed1) return;
    PatternPrintJob job = Build(w, direction);
    PatternStartPlan plan;
    // The direction applies to the first step; the second has a fixed 0. With H = 4 and G = 2 the
    // first feed is requested as 3200 / 2 = 1600 rows.
    plan.steps = {{0, 0, *feed0, uint32_t(direction)}, {0, 0, *feed1, 0}};
    printer.StartPattern(std::move(plan), std::move(job));
}

void StartHorizontalTestPrint(CQuenlo& w, PatternPrinter& printer, int direction)
{
    const int H = w.GetPatternHeadCount();
    // With H = 4, G = 2 and an overlap sum of 30 the request is 3170 / 2 - 50 = 1535 rows.
    const int64_t rows = int64_t(H) * 800 - WorkingOverlapSum(w, H);
    // Truncating division like the unsigned one for every feed that is kept.
    const auto feed = CheckedPatternFeed(w, rows / Groups(w) - 50, "StartHorizontalTestPrint");
    if (!feed) return;
    PatternPrintJob job = Build(w, direction);
    // Must follow Build, which sets this flag to true and would overwrite an earlier value.
    w.JobWindow().patternNoRowOffsets = false;
    PatternStartPlan plan;
    plan.steps = {{0, 0, *feed, uint32_t(direction)}};
    printer.StartPattern(std::move(plan), std::move(job));
}
