/*
 * Prepares and starts the overlap pattern for its two entry points, which differ only in direction
 * and feed. The shared routine reads the repeat count and the store settings, draws the canvas and
 * queues a single pass. The feeds come from a constant and not from the stored overlaps.
 */
#include "patterns/OverlapStart.h"

#include "mainwindow/CQuenlo.h"
#include "patterns/OverlapPattern.h"
#include "patterns/PatternPrintThread.h"

namespace {

void StartOverlap(CQuenlo& w, PatternPrinter& printer, uint32_t directionWord, uint16_t feed)
{
    CParamStore& store = w.Store();
    if (store.IsPrinterType8C1G()) store.SetCalibrationPrint(true);
    // Keep this ahead of the shape: m_overlapCount is taken as the repeat count below, and the
    // builder sizes the bitmap by it.
    w.ReadOverlapCalibrationCount();
    OverlapPatternShape shape;
    shape.heads = w.GetPatternHeadCount();
    shape.groups = store.GetGroupCount() < 1 ? 1 : store.GetGroupCount();
    shape.scale = CDrawCanvas::ScaleForResolution(int(store.GetXPrintResolution()));
    shape.firstHead = store.GetFirstHeadIndex();
    shape.repeats = w.Canvas().m_overlapCount;
    shape.colour = store.GetStepPatternColor();
    // The store is captured by reference, so the shape must not outlive it; here it is used only
    // during the build.
    shape.overlap = [&store](int s) { return store.GetOverlapT(s); };
    w.Canvas().m_dotCode = store.GetCalibrationDotCode();
    BuildOverlapPattern(w.Canvas(), shape);
    PatternStartPlan plan;
    plan.steps = {{0, 0, feed, directionWord}};
    PatternPrintJob job;
    // The pattern's x resolution stays as it is.
    job.xResolution = w.JobWindow().patternXDpi.load();
    printer.StartPattern(std::move(plan), std::move(job));
}

}  // namespace

void StartOverlapPrint(CQuenlo& w, PatternPrinter& printer, uint32_t directionWord)
{
    StartOverlap(w, printer, directionWord, uint16_t(CQuenlo::kPatternBandHeight));
}

void StartPrinterTestPrint(CQuenlo& w, PatternPrinter& printer)
{
    StartOverlap(w, printer, 1, uint16_t(CQuenlo::kPatternBandHeight / 2));
}
