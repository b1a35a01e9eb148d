/*
 * Turns the current head set-up into a print plan and a job and hands both to the printer. The
 * joint branch gathers head colours and overlap sums, checks the feed, then stores its bands in
 * the job. The tilt branch draws on the window's canvas bitmap and adds no bands to the job.
 */
#include "patterns/TiltStart.h"

#include "mainwindow/CQuenlo.h"
#include "patterns/PatternFeed.h"
#include "patterns/PatternPrintThread.h"
#include "patterns/TiltPattern.h"

namespace {

constexpr int kMaxGroupPositions = 16;

} // namespace

void StartJointOrTiltPrint(CQuenlo& w, PatternPrinter& printer, bool joint)
{
    CParamStore& store = w.Store();
    const int H = w.GetPatternHeadCount();
    const int G = store.GetGroupCount() < 1 ? 1 : store.GetGroupCount();
    const int scale = CDrawCanvas::ScaleForResolution(int(store.GetXPrintResolution()));
    PatternStartPlan plan;
    PatternPrintJob job;
    // Neither form changes the pattern's x resolution.
    job.xResolution = w.JobWindow().patternXDpi.load();
    if (joint) {
        HeadJointShape shape;
        shape.heads = H;
        // This count sizes overlapSums and is also the modulus below, so the index stays inside
        // the vector.
        shape.groups = G < kMaxGroupPositions ? G : kMaxGroupPositions;
        shape.headsPerGroup = int(store.GetHeadsPerGroup());
        shape.scale = scale;
        w.BuildHeadColorList();
        shape.headColours = w.GetHeadColorList();
        shape.overlapSums.assign(size_t(shape.groups), 0);
        const int first = store.GetFirstHeadIndex();
        for (int i = first; i < first + store.GetWorkHeadCount(); ++i) {
            int& sum = shape.overlapSums[size_t(i % shape.groups)];
            // Any fraction is dropped at each addition: 1.6 added twice gives 2, not 3.
            sum = int(sum + store.GetOverlapT(i - 1));
        }
        const auto feed = CheckedPatternFeed(w, HeadJointFeed(shape), "StartJointOrTiltPrint");
        // Leaves before the canvas is drawn on or the printer is started.
        if (!feed) return;
        job.bands = BuildHeadJointPattern(w.Canvas(), shape);
        job.bandRepeat = 1;
        plan.steps = {{0, 0, *feed, 1}};
    } else {
        // The job prints the tilt without the stored per-head horizontal offsets.
        w.JobWindow().patternNoRowOffsets = true;
        BuildTiltPattern(w.Canvas(), H, G, scale);
        plan.steps = {{0, 0, 0, 0x80000001u}, {0, 0, 800, 0}};
        plan.copies = 1;
        w.SetCalibrationCopies(1);
    }
    printer.StartPattern(std::move(plan), std::move(job));
}
