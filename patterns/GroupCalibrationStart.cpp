/*
 * Turns the nominal head positions into a plan with one step per band, then starts a worker that
 * fills a band list while the printer takes its bands from the same list. The checks that can
 * refuse the print come before the worker starts, so a refused request leaves no worker without a
 * job. Window, store and printer are used by reference and must outlive the run.
 */
#include "patterns/GroupCalibrationStart.h"

#include <optional>
#include <string>

#include "mainwindow/CQuenlo.h"
#include "patterns/GroupCalibrationWorker.h"
#include "patterns/PatternFeed.h"
#include "patterns/PatternPrintThread.h"

void StartHorizontalGroupPrint(CQuenlo& w, PatternPrinter& printer, GroupCalibrationWorker& worker, bool rightToLeft,
                               uintptr_t wParam)
{
    if (wParam != 2) {
        w.WriteLog(0, "StartHorizontalGroupPrint: wParam " + std::to_string(wParam) + " has no pattern");
        return;
    }
    CParamStore& store = w.Store();
    const int H = w.GetPatternHeadCount();
    if (H < 1) return;  // no band: nothing would ever end the pending pattern
    GroupPositionInputs in;
    in.workHeads = store.GetWorkHeadCount();
    in.heads = H;
    in.groups = store.GetGroupCount() < 1 ? 1 : store.GetGroupCount();
    in.stacked = w.GetHeadStackMode() != 0;
    in.firstHead = store.GetFirstHeadIndex();
    // These two callbacks are needed only while the nominal positions are computed below.
    in.groupOverlap = [&store](int n) { return store.GetGroupOverlap(n); };
    in.overlapT = [&store](int s) { return store.GetOverlapT(s); };
    GroupBandSet set = BuildGroupBandSet(GroupNominalPositions(in), H);
    const std::vector<int> positions = GroupBandPositions(set);
    const std::vector<int64_t> feeds = GroupBandFeeds(positions);
    // One band per pass: the band kinds the job reads per pass have room for so many.
    if (positions.size() > JobWindowState::kGroupPrintFlags) {
        w.WriteLog(0, "StartHorizontalGroupPrint: " + std::to_string(positions.size()) + " bands");
        return;
    }

    PatternStartPlan plan;
    for (int64_t feed : feeds) {
        // A feed has to fit the step's 16 bits; a single one without a result drops the whole
        // start.
        const std::optional<uint16_t> f = CheckedPatternFeed(w, feed, "StartHorizontalGroupPrint");
        if (!f) return;
        plan.steps.push_back({0, 0, *f, 0});
    }
    // The first step exists because at least one head gives at least two bands. Direction and band
    // flags are written to this step alone.
    plan.steps[0].direction = rightToLeft ? 1u : 0u;
    // The left-to-right job receives the band kind flags.
    plan.steps[0].bandFlags = rightToLeft ? 0 : 1;
    plan.copies = store.IsPrinterTypeLMM() ? 1 : 3;

    const int xResolution = int(store.GetXPrintResolution());
    GroupBandWorkerSetup setup;
    // The set is moved away here; positions and feeds had to be taken from it before.
    setup.bands = std::move(set);
    setup.heads = H;
    setup.scale = CDrawCanvas::ScaleForResolution(xResolution);
    setup.dotCode = store.GetCalibrationDotCode();
    setup.firstHead = w.Canvas().m_firstHead;
    setup.caption = w.Canvas().m_caption;
    setup.colour = store.GetHorColor();
    GroupBandWorkerWatch watch;
    // Either the window's cancel request or a cancelled job ends the watch's wait.
    watch.cancelled = [&w] { return w.IsCancelRequested() || w.State().jobCancelled.load() != 0; };
    watch.pendingSlots = [&w] { return w.RipQueue().GetPendingCount(); };
    JobWindowState& window = w.JobWindow();
    // Cleared before the worker starts, because its kind callback writes here and marks of an
    // earlier print would otherwise remain.
    window.groupPrintFlags.fill(0);
    watch.kind = [&window](size_t i, int kind) {
        // An index beyond the array is ignored.
        if (i < window.groupPrintFlags.size()) window.groupPrintFlags[i] = kind;
    };
    // The list has one place per band and is owned by worker and job together, so it lasts until
    // both have let go of it.
    auto list = std::make_shared<PatternBandList>(positions.size());
    worker.Start(std::move(setup), list, std::move(watch));

    PatternPrintJob job;
    job.bandList = std::move(list);
    job.xResolution = xResolution;
    printer.StartPattern(std::move(plan), std::move(job));
}
