// Pass feeds and the paper and carriage moves the pass loop makes itself.
#include <cmath>
#include <cstdlib>

#include "boardlink/writeback/SettingsWriteBack.h"
#include "common/FrameValue.h"
#include "printjob/routine/JobRun.h"

namespace {

// One row at 600 dpi in millimetres, 25.4 / 600; dividing a feed in mm by it gives rows.
constexpr double kMmPerNozzleRow = 0.042333333333333334;
constexpr int kXOriginLockReach = 1000;

}  // namespace

// Sets s.feed and s.stepFactor from the block header, or from the pattern's step table when there
// is one. On the header path the feed is in mm: 1200 rows with yMultiple 2 give 1200 / 2 / 600 *
// 25.4 = 25.4. Everything is rebuilt from the block, so calling it twice for one pass does not add
// up.
void ApplyFeedRule(JobRunServices& window, PassLoopState& s)
{
    const PassBlockHeader& b = *s.block;
    const int count = s.inputs.pattern ? window.PatternStepCount() : 0;
    if (!s.inputs.pattern || s.inputs.ripWhilePrinting || count <= 0) {
        s.stepFactor = window.GetStepFactorForNozzles(b.passHeight);
        if (b.noFeed != 0) {
            s.feed = 0;
        } else {
            const uint32_t rows = static_cast<uint32_t>(b.lastRow - b.firstRow);
            const int yMultiple = b.yMultiple > 0 ? b.yMultiple : 1;
            s.feed = static_cast<double>(rows) / yMultiple / 600.0 * 25.4;
        }
        return;
    }
    // The exact-step series repeats its bands past the table's end: the last entry serves them.
    const int index = s.passCounter < count ? s.passCounter : count - 1;
    const PatternStep entry = window.PatternPassStep(index);
    // A table entry already in pulses is taken as it is; the step factor and the current step
    // nozzles keep their earlier values.
    if (entry.pulses) {
        s.feed = entry.step;
        return;
    }
    const int yMultiple = b.yMultiple > 0 ? b.yMultiple : 1;
    s.stepFactor = window.GetStepFactorForNozzles(entry.step);
    s.feed = entry.step / 600.0 / yMultiple * 25.4;
    // Must come before the division below, because the row count needs the feed in mm and the next
    // line turns it into pulses.
    window.SetCurrentStepNozzles(static_cast<int>(s.feed / kMmPerNozzleRow));
    s.feed = s.feed / s.stepFactor;
}

// Splits the signed feed into a size and a direction flag: -3 becomes 3 with yDirection 0, while
// zero and positive feeds get 1.
void ApplyFeedDirection(PassLoopState& s)
{
    s.yDirection = 1;
    if (s.feed < 0) {
        s.feed = -s.feed;
        s.yDirection = 0;
    }
}

JobStep BlankPassMove(JobRunServices& window, PassLoopState& s)
{
    const double pulses = s.feed / s.stepFactor;
    if (s.settings.printerDai) {
        if (!window.WaitMotionComplete(0))
            return JobStep::LinkFailure;
        // The drive value stays set until the Y motor has stopped, so it covers the whole move.
        window.SetPeripheralDriveValue(0x20000, 0);
        window.WaitYMotorStopped(0);
        window.MoveMotor(2, FrameInt32Or(pulses, 0), 1, FrameInt32Or(s.settings.xPrintSpeedHz, 0), 50, 0.4);
        window.WaitYMotorStopped(0);
        window.SetPeripheralDriveValue(0, 0);
    } else {
        // Blank feeds add up here and SkipWhiteCatchUp makes them as one move before the next
        // printed pass: three blanks of 500 pulses become 1500.
        s.skipWhiteFeed += pulses;
    }
    window.WriteLog(6350, "跳白," + DoubleToFixedString(pulses));
    window.Sleep(100);
    return JobStep::Continue;
}

bool WaitBufferEmptyOrPending(JobRunServices& window)
{
    for (;;) {
        if (window.Board0Status("BufferFlag") == 0 || window.PendingCommandCount() != 0)
            return true;
        if (window.IsLinkLost())
            return false;
        window.Sleep(1);
    }
}

JobStep SkipWhiteCatchUp(JobRunServices& window, PassLoopState& s)
{
    if (s.skipWhiteFeed == 0)
        return JobStep::Continue;
    window.WriteLog(6357, "y跳白y步进开始," + DoubleToFixedString(s.skipWhiteFeed));
    if (!WaitBufferEmptyOrPending(window) || !window.WaitMotionComplete(500))
        return JobStep::LinkFailure;
    window.WaitYMotorStopped(500);
    window.MoveMotor(2, FrameInt32Or(s.skipWhiteFeed, 0), 1, FrameInt32Or(s.settings.manualStepSpeed, 0), 50, 0.4);
    window.WaitYMotorStopped(500);
    // Cleared once the move is done, otherwise the next printed pass would feed the same blank
    // distance again.
    s.skipWhiteFeed = 0;
    window.WriteLog(6371, "y跳白步进结束");
    window.SendYMotorParameters();
    return JobStep::Continue;
}

JobStep XOriginLock(JobRunServices& window, PassLoopState& s)
{
    if (!window.IsMMotorUsed())
        return JobStep::Continue;
    const double pose = window.Board0Status("Pose");
    // The comparison is strict: a carriage 999 from the origin is moved, one at 1000 is not.
    if (std::fabs(s.settings.originPosition - pose) < kXOriginLockReach && window.IsXOriginLockUsed()) {
        window.MoveMotor(1, 600, 1, 1200, 50, 0.4);
        if (!window.WaitMotionComplete(0))
            return JobStep::LinkFailure;
    }
    return JobStep::Continue;
}

JobStep FirstPrintedPassMoves(JobRunServices& window, PassLoopState& s)
{
    const PassBlockHeader& b = *s.block;
    const double jobSpace = s.settings.yJobSpaceMm / s.stepFactor;
    if (jobSpace != 0) {
        // The sign goes into the direction argument and the size into the distance: -200 pulses
        // become 200 with direction 0.
        window.MoveMotor(2, FrameInt32Or(std::fabs(jobSpace), 0), jobSpace < 0 ? 0 : 1,
                         FrameInt32Or(s.settings.speedY, 0), 50, 0.4);
        if (!window.WaitYMotorStopped(0))
            return JobStep::ReturnFalse;
    }
    s.endFeedRows = b.lastPassRows;
    if (!s.inputs.pattern && s.settings.continuePrint) {
        const double endPose = window.EndPoseSetting();
        if (endPose != 65535 && b.lastPassRows != 0xFFFF) {
            // Pass height 1200, end pose 600 and a span of 5 give 600 * 25.4 / 600 + 5 = 30.4 mm;
            // a result of zero or less makes no move.
            const double distance = (b.passHeight - endPose) * 25.4 / 600.0 + s.settings.continueSpan;
            if (distance > 0)
                window.MoveMotor(2, FrameInt32Or(distance / s.stepFactor, 0), 1, FrameInt32Or(s.settings.speedY, 0),
                                 50, 0.4);
        }
        // Stored after the old value has been used above; 65535 (0xFFFF) marks that there is no
        // end pose to continue from.
        window.SetEndPose(b.lastPassRows);
        if (!window.WaitYMotorStopped(500))
            return JobStep::ReturnFalse;
    } else {
        window.SetEndPose(0xFFFF);
    }
    window.NotifyPrinterTypeChanged();
    return JobStep::Continue;
}
