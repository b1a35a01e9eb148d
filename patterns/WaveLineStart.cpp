/*
 * Draws a head test pattern on the window's canvas and hands the printer a one-step plan to print
 * it. Both starts read head count, group count and scale through ShapeOf, check the feed for 800
 * rows per head, build the grouped or the one-group picture, and only then pass plan and job to
 * the printer.
 */
#include "patterns/WaveLineStart.h"

#include "mainwindow/CQuenlo.h"
#include "patterns/PatternFeed.h"
#include "patterns/PatternPrintThread.h"
#include "patterns/WaveLinePattern.h"

namespace {

struct Shape {
    int heads, groups, scale;
    bool grouped;
};

Shape ShapeOf(CQuenlo& w)
{
    CParamStore& store = w.Store();
    // A stored group count below 1 is raised to 1, so the grouped builders get at least one group.
    return {w.GetPatternHeadCount(), store.GetGroupCount() < 1 ? 1 : store.GetGroupCount(),
            CDrawCanvas::ScaleForResolution(int(store.GetXPrintResolution())), w.GetHeadStackMode() != 0};
}

} // namespace

void StartWaveLinePrint(CQuenlo& w, PatternPrinter& printer)
{
    const Shape s = ShapeOf(w);
    // The feed is checked before any drawing: when the check yields nothing, no picture is built
    // and no print starts.
    const auto feed = CheckedPatternFeed(w, int64_t(800) * s.heads, "StartWaveLinePrint");
    if (!feed) return;
    if (s.grouped)
        BuildWaveLinePatternGrouped(w.Canvas(), s.heads, s.groups, s.scale);
    else
        BuildWaveLinePattern(w.Canvas(), s.heads, s.scale);
    PatternStartPlan plan;
    plan.steps = {{0, 0, *feed, 0x80000001u}};
    PatternPrintJob job;
    job.xResolution = int(w.GetXPrintResolution());
    printer.StartPattern(std::move(plan), std::move(job));
}

void StartHorizontalPositionPrint(CQuenlo& w, PatternPrinter& printer)
{
    CParamStore& store = w.Store();
    const Shape s = ShapeOf(w);
    const auto feed = CheckedPatternFeed(w, int64_t(800) * s.heads, "StartHorizontalPositionPrint");
    if (!feed) return;
    if (s.grouped)
        BuildHorizontalPositionPatternGrouped(w.Canvas(), s.heads, s.groups, s.scale, store.GetStepPatternColor(),
                                              store.GetGroupOverlap(0));
    else
        BuildHorizontalPositionPattern(w.Canvas(), s.heads, s.scale);
    PatternStartPlan plan;
    plan.steps = {{0, 0, *feed, 1}};
    PatternPrintJob job;
    job.xResolution = int(store.GetXPrintResolution());
    printer.StartPattern(std::move(plan), std::move(job));
}
