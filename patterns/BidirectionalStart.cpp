/*
 * Builds the two bands from the current store settings and hands them to the printer as one job
 * with a one-step plan.
 */
#include "patterns/BidirectionalStart.h"

#include "mainwindow/CQuenlo.h"
#include "patterns/BidirectionalPattern.h"
#include "patterns/PatternPrintThread.h"

void StartBidirectionalPrint(CQuenlo& w, PatternPrinter& printer)
{
    CParamStore& store = w.Store();
    // The dot code is put on the canvas before the build below draws with it.
    w.Canvas().m_dotCode = store.GetCalibrationDotCode();
    PatternPrintJob job;
    job.bands = BuildBidirectionalPattern(w.Canvas(), w.GetPatternHeadCount(),
                                          CDrawCanvas::ScaleForResolution(int(store.GetXPrintResolution())),
                                          PatternColourOfCode(store.GetTwowayColor()));
    job.bandRepeat = 1;
    job.xResolution = int(store.GetXPrintResolution());
    w.WriteLog(4557, "GenerateHorizontalCalibrationBmpTwoWayEnd");
    // Set before StartPattern, so that the job finds the flag from its beginning.
    w.JobWindow().copyBidirOffsets = true;
    PatternStartPlan plan;
    // There is a single step, and its third value, the feed, is 0.
    plan.steps = {{0, 0, 0, 0x80000001u}};
    printer.StartPattern(std::move(plan), std::move(job));
}
