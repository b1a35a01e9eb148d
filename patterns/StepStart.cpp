/*
 * Starts the step patterns: each routine draws, fills a job and a pass table, and hands both to
 * PatternPrinter::StartPattern. The exact and test starts obtain their feed first, so without one
 * they return before drawing. Their bands travel in the job, whereas the rough drawing stays in
 * the canvas, from which StartPattern takes it.
 */
#include "patterns/StepStart.h"

#include <mutex>

#include "codec/Decode.h"
#include "mainwindow/CQuenlo.h"
#include "operations/settings/MachineGetters.h"
#include "patterns/PatternFeed.h"
#include "patterns/PatternPrintThread.h"
#include "patterns/StepPattern.h"
#include "platform/ui/UiCombo.h"

namespace {

constexpr int kSeriesRepeat = 1000;

bool JobPrinting(CQuenlo& w) { return w.State().printJobRunning.load() != 0; }

int Scale(CQuenlo& w) { return CDrawCanvas::ScaleForResolution(int(w.Store().GetXPrintResolution())); }

PatternBands BuildExact(CQuenlo& w, int passRows, bool both)
{
    CParamStore& store = w.Store();
    w.JobWindow().stepPatternActive = true;
    StepExactShape shape;
    shape.heads = w.GetPatternHeadCount();
    shape.scale = Scale(w);
    shape.widthUnits = int(store.GetStepCalibrationWidth());
    shape.colour = store.GetStepPatternColor();
    return BuildStepExactPattern(w.Canvas(), shape, store.MapNozzleAcrossGroups(passRows), both);
}

uint32_t SeriesDirection(CQuenlo& w)
{
    // The combo is looked up and read under the window's model lock because pattern starts run off
    // the UI thread.
    std::lock_guard<platform::ui::ModelLock> guard(w.Window().Lock());
    auto* combo = w.Window().Find<platform::ui::UiCombo>(u"m_print_direction");
    const int selection = combo ? combo->GetCurSel() : 0;
    // Selection 1 gives 1 and selection 2 gives 0; other selections, and a missing combo, give the
    // value that the rough and exact starts use.
    return selection == 1 ? 1u : selection == 2 ? 0u : 0x80000001u;
}

} // namespace

void StartStepRoughPrint(CQuenlo& w, PatternPrinter& printer)
{
    // Tested before drawing so that a printing job's canvas and flags are left alone. StartPattern
    // tests again, since a job may begin meanwhile.
    if (JobPrinting(w)) return;
    CParamStore& store = w.Store();
    BuildStepRoughPattern(w.Canvas(), w.GetPatternHeadCount(), Scale(w));
    w.JobWindow().stepPatternActive = true;
    PatternStartPlan plan;
    plan.steps = {{0, 1, uint16_t(store.GetStepPulseCount()), 0x80000001u}, {0, 0, 0, 0}};
    PatternPrintJob job;
    job.xResolution = int(w.GetXPrintResolution());
    // The job carries no bitmap, band or list, which is what makes StartPattern move the canvas
    // bitmap into it.
    printer.StartPattern(std::move(plan), std::move(job));
    if (_Message* settings = store.FindMessage("EEPROM设置")) {
        w.Messages().GetCodec()->setValue(settings, "m_step_pulse_count", store.GetStepPulseCount());
        w.WriteBack().QueueMessageWrite(settings);
    }
}

void StartStepExactPrint(CQuenlo& w, PatternPrinter& printer)
{
    if (JobPrinting(w)) return;
    const int a = GetPassHeight(w.Store(), -1);
    // The feed asked for is the pass height less 100, so 800 rows ask for 700.
    const auto feed = CheckedPatternFeed(w, int64_t(a) - 100, "StartStepExactPrint");
    if (!feed) return;
    PatternPrintJob job;
    job.bands = BuildExact(w, a, false);
    if (job.bands.empty()) return;
    // The print thread chooses the band mode by a repeat above 0; with the default 0 these bands
    // would not be queued.
    job.bandRepeat = 1;
    job.xResolution = int(w.Store().GetXPrintResolution());
    PatternStartPlan plan;
    plan.steps = {{0, 0, *feed, 0x80000001u}};
    w.SetStepFineTune(*feed);
    printer.StartPattern(std::move(plan), std::move(job));
}

void StartStepTestPrint(CQuenlo& w, PatternPrinter& printer)
{
    const int h = GetPassHeight(w.Store(), -1);
    const auto feed = CheckedPatternFeed(w, int64_t(h) - 100, "StartStepTestPrint");
    if (!feed) return;
    PatternPrintJob job;
    job.bands = BuildExact(w, h, true);
    if (job.bands.empty()) return;
    job.bandRepeat = kSeriesRepeat;
    job.xResolution = int(w.Store().GetXPrintResolution());
    PatternStartPlan plan;
    // Every pass of the series feeds the same step; passes past the table take its last entry.
    plan.steps.assign(size_t(kPatternPassSteps), PatternPassStep{0, 0, *feed, 0});
    // Only the first entry gets the chosen direction; the others keep the 0 assigned above.
    plan.steps[0].direction = SeriesDirection(w);
    printer.StartPattern(std::move(plan), std::move(job));
}
