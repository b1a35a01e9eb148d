/*
 * Starts the vertical calibration and the left / right test from one shared description of the
 * heads. The calibration hands its bands over inside the job, while the test leaves its image on
 * the window's canvas. Both read the copy count from the store and give it to the plan and the
 * window before StartPattern.
 */
#include "patterns/VerticalCalibrationStart.h"

#include "mainwindow/CQuenlo.h"
#include "patterns/PatternPrintThread.h"
#include "patterns/VerticalCalibrationPattern.h"

namespace {

VerticalPatternShape Shape(CQuenlo& w)
{
    CParamStore& store = w.Store();
    VerticalPatternShape shape;
    shape.heads = w.GetPatternHeadCount();
    shape.groups = store.GetGroupCount() < 1 ? 1 : store.GetGroupCount();
    shape.scale = CDrawCanvas::ScaleForResolution(int(store.GetXPrintResolution()));
    // Built before the list is read, so the shape gets the colours of the current set-up.
    w.BuildHeadColorList();
    shape.headColours = w.GetHeadColorList();
    return shape;
}

} // namespace

void StartVerticalCalibrationPrint(CQuenlo& w, PatternPrinter& printer)
{
    CParamStore& store = w.Store();
    PatternStartPlan plan;
    plan.copies = int(store.GetVerticalNumber());
    w.SetCalibrationCopies(plan.copies);  // one copy too
    // Set for the calibration print; the test start below leaves this flag alone.
    store.SetCalibrationPrint(true);
    PatternPrintJob job;
    job.bands = BuildVerticalCalibrationPattern(w.Canvas(), Shape(w));
    job.bandRepeat = 1;
    job.xResolution = int(store.GetXPrintResolution());
    // No feeds: the second band prints over the rows of the first, in the next pass.
    plan.steps = {{0, 0, 0, 0x80000001u}};
    printer.StartPattern(std::move(plan), std::move(job));
}

void StartVerticalTestPrint(CQuenlo& w, PatternPrinter& printer, uint32_t directionWord)
{
    BuildVerticalTestPattern(w.Canvas(), Shape(w));
    PatternStartPlan plan;
    // One step without feeds, passing on the caller's direction word unchanged.
    plan.steps = {{0, 0, 0, directionWord}};
    plan.copies = int(w.Store().GetVerticalNumber());
    w.SetCalibrationCopies(plan.copies);  // one copy too
    PatternPrintJob job;
    // The pattern's x resolution stays as it is.
    job.xResolution = w.JobWindow().patternXDpi.load();
    printer.StartPattern(std::move(plan), std::move(job));
}
