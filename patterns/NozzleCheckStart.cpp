/*
 * Starts the nozzle check and the nozzle discard test. Both check the feed first, set the print
 * flags, draw the canvas from a shape filled from the store, and check that the canvas exists
 * before handing one pass to the printer. The flags stay set after a successful start, while a
 * refused canvas must put them back.
 */
#include "patterns/NozzleCheckStart.h"

#include "mainwindow/CQuenlo.h"
#include "patterns/NozzleCheckPattern.h"
#include "patterns/PatternFeed.h"
#include "patterns/PatternPrintThread.h"
#include "platform/ui/UiCombo.h"

namespace {

NozzleCheckShape Shape(CQuenlo& w)
{
    CParamStore& store = w.Store();
    NozzleCheckShape shape;
    shape.heads = w.GetPatternHeadCount();
    shape.groups = store.GetGroupCount() < 1 ? 1 : store.GetGroupCount();
    shape.scale = CDrawCanvas::ScaleForResolution(int(store.GetXPrintResolution()));
    shape.firstHead = store.GetFirstHeadIndex();
    shape.widthMm = store.GetPrinterTestWidth();
    shape.nozzleCount = store.GetPrinterTestNozzleCount();
    shape.overlap = [&store](int s) { return store.GetOverlapT(s); };
    // The dot code lives on the canvas and not in the shape, so it has to be set here, before a
    // builder draws.
    w.Canvas().m_dotCode = store.GetCalibrationDotCode();
    return shape;
}

int PrintDirectionSelection(CQuenlo& w)
{
    // The lock is held for both finding the combo box and reading it, since the start may run off
    // the UI thread.
    std::lock_guard<platform::ui::ModelLock> guard(w.Window().Lock());
    auto* combo = w.Window().Find<platform::ui::UiCombo>(u"m_print_direction");
    return combo ? combo->GetCurSel() : 0;
}

} // namespace

void PrintNozzleCheckPattern(CQuenlo& w, PatternPrinter& printer)
{
    // The feed is the full height of all heads: 81 heads give 64800 rows and fit, 82 give 65600
    // and are refused.
    const auto feed = CheckedPatternFeed(w, int64_t(w.GetPatternHeadCount()) * 800, "PrintNozzleCheck");
    if (!feed) return;
    CParamStore& store = w.Store();
    store.SetTestPrintMode(true);
    w.JobWindow().patternInkByGroup = true;
    if (store.IsPrinterType8C1G()) store.SetCalibrationPrint(true);
    BuildNozzleCheckPattern(w.Canvas(), Shape(w));
    // No print follows a refused canvas, so each flag set above is cleared again before returning.
    if (!CheckedPatternCanvas(w, "PrintNozzleCheck")) {
        store.SetTestPrintMode(false);
        w.JobWindow().patternInkByGroup = false;
        if (store.IsPrinterType8C1G()) store.SetCalibrationPrint(false);
        return;
    }
    PatternStartPlan plan;
    // Only selection 2 clears the lowest bit; any other selection, or a missing combo box, leaves
    // it set.
    plan.steps = {{0, 0, *feed, PrintDirectionSelection(w) == 2 ? 0x80000000u : 0x80000001u}};
    PatternPrintJob job;
    job.xResolution = int(store.GetXPrintResolution());
    printer.StartPattern(std::move(plan), std::move(job));
}

void StartNozzleDiscardTestPrint(CQuenlo& w, PatternPrinter& printer)
{
    const auto feed = CheckedPatternFeed(w, int64_t(w.GetPatternHeadCount()) * 800, "StartNozzleDiscardTestPrint");
    if (!feed) return;
    w.JobWindow().patternInkByGroup = true;
    BuildNozzleDiscardTestPattern(w.Canvas(), Shape(w), w.GetHeadStackMode() == 0);
    if (!CheckedPatternCanvas(w, "StartNozzleDiscardTestPrint")) {
        w.JobWindow().patternInkByGroup = false;
        return;
    }
    PatternStartPlan plan;
    plan.steps = {{0, 0, *feed, 0x80000001u}};
    PatternPrintJob job;
    // The pattern's x resolution stays as it is.
    job.xResolution = w.JobWindow().patternXDpi.load();
    printer.StartPattern(std::move(plan), std::move(job));
}
