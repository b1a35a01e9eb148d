// The pass loop: every pass block of the engine fetched, its band frames handed to one sender per
// board, the feed and moves worked out, the pass command sent or queued, the statistics kept.
#include <atomic>
#include <cstdio>

#include "boardlink/writeback/SettingsWriteBack.h"
#include "common/FrameValue.h"
#include "printjob/transmit/FeedPulses.h"
#include "printjob/routine/JobMessages.h"
#include "printjob/routine/JobRun.h"
#include "printjob/transmit/PassCommand.h"

namespace {

// Stride from one frame record to the next in a block's data. The column count is worked out with
// 800 bytes per head instead, so the two numbers are not interchangeable.
constexpr size_t kFrameRecordBytes = 848;
constexpr int kStopDrainBlocks = 100;

// Turns the outcome of a pause check into the step the pass loop returns. EndFetch leaves the
// loop, while EndJob and a failed homing after a pause both end the routine with ReturnFalse.
JobStep FromPauseCheck(PauseCheckResult r)
{
    switch (r) {
    case PauseCheckResult::Continue: return JobStep::Continue;
    case PauseCheckResult::EndFetch: return JobStep::LeaveLoop;
    case PauseCheckResult::LinkFailure: return JobStep::LinkFailure;
    case PauseCheckResult::EndJob:
    case PauseCheckResult::ResumeHomeFailed: return JobStep::ReturnFalse;
    }
    return JobStep::ReturnFalse;
}

bool AnyBusy(JobRunServices& window, int boards)
{
    uint8_t busy = 0;
    for (int k = 0; k < boards; ++k)
        busy |= window.BusyFlag(k).load();
    return busy != 0;
}

// Holds while board 0 reports its fibre link down ("ConnectStatus" 0 with "InitStatus" 1).
JobStep FibreWait(JobRunServices& window, bool endOnPause)
{
    // A stop or cancel ends the wait with Continue, so the caller has to test those flags itself
    // straight afterwards, as PassBody does after both of its calls. With endOnPause a pause ends
    // the wait in the same way.
    for (;;) {
        if (window.Board0Status("ConnectStatus") != 0 || window.Board0Status("InitStatus") != 1)
            return JobStep::Continue;
        if (window.IsLinkLost())
            return JobStep::LinkFailure;
        if (window.IsJobStopped() || window.IsCancelRequested())
            return JobStep::Continue;
        if (endOnPause && (window.IsPaused() || window.IsPauseRequested()))
            return JobStep::Continue;
        window.Sleep(1);
    }
}

std::string Fixed(double v) { return DoubleToFixedString(v); }

int32_t FireFrequency(const PassLoopState& s) { return static_cast<int32_t>(s.inputs.printSpeedHz * s.fireFactor); }

// Both ends are included: columns 10 to 19 make 10.
int32_t FireColumns(const PassLoopState& s) { return static_cast<int32_t>(s.lastCol - s.firstCol + 1); }

// Cuts the block's frame data into one job per board and starts the senders. The data lies board
// after board, so board k begins after the records of all heads before it. With head counts 4 and
// 2 and 100 columns, board 0 sends 400 frames from offset 0 and board 1 sends 200 frames from 400
// * 848 = 339200 bytes.
void StartSenders(JobRunServices& window, PassLoopState& s)
{
    const PassBlockHeader& b = *s.block;
    uint8_t* data = reinterpret_cast<uint8_t*>(s.block) + b.headerSize;
    std::vector<BandSendJob> jobs;
    std::vector<PRINTCMDINFO> commands;
    uint64_t headsBefore = 0;
    for (size_t k = 0; k < s.headCounts.size(); ++k) {
        BandSendJob job;
        // This points into the block itself, no copy is made here, so the block's memory has to
        // stay valid while the senders read it. The 64-bit headsBefore keeps the offset product
        // from overflowing 32 bits.
        job.records = data + headsBefore * s.columnCount * kFrameRecordBytes;
        job.fireFactor = s.fireFactor;
        job.bandIndex = b.bandIndex;
        job.frameTotal = static_cast<uint32_t>(s.headCounts[k] * s.columnCount);
        job.firstColumn = static_cast<int32_t>(s.firstCol);
        job.columns = static_cast<uint32_t>(s.columnCount);
        job.lastColumn = static_cast<int32_t>(s.lastCol);
        job.heads = s.headCounts[k];
        jobs.push_back(job);
        commands.emplace_back(b.direction, s.headCounts[k], s.inputs.encoderStep, static_cast<int32_t>(s.startX),
                              FireColumns(s), FireFrequency(s), s.feed, 1, static_cast<int32_t>(k), b.bandIndex,
                              b.passIndex, b.passTotal, b.passHeight);
        headsBefore += static_cast<uint64_t>(s.headCounts[k]);
    }
    // Raised before the senders start; raised later, WaitForSenders could find all boards idle
    // before a sender had begun.
    for (size_t k = 0; k < s.headCounts.size(); ++k)
        window.BusyFlag(static_cast<int>(k)) = 1;
    window.StartBandSenders(jobs, commands);
}

// Polls every millisecond until the senders are done and the machine can take the pass command.
// Link loss and the pause check are tested on every turn, even while boards are busy. A pause,
// missing paper or a storage pendulum over its limit keeps the loop turning without letting the
// pass go on.
JobStep WaitForSenders(JobRunServices& window, PassLoopState& s)
{
    const int boards = static_cast<int>(s.headCounts.size());
    for (;;) {
        const bool busy = AnyBusy(window, boards);
        if (window.IsLinkLost())
            return JobStep::LinkFailure;
        if (!s.inputs.ripWhilePrinting)
            window.CheckPaperDuringPrint();
        const JobStep checked = FromPauseCheck(window.SendTimeCheck());
        if (checked != JobStep::Continue)
            return checked;
        if (!busy) {
            if (window.IsPaused()) {
                window.EnableControl("Toolbar_Clean", true);
                window.EnableControl("Toolbar_Pause", true);
            } else if (window.IsPaperPresent() && !window.IsStoragePendulumOverLimit()) {
                if (window.HasFullFlag())
                    break;
                // Without a full flag an empty buffer has to be seen on two turns. The first finds
                // bufferWaits at 0, makes the optional pass wait and counts up; the next one
                // leaves the loop. PassBody resets the counter for each pass.
                if (window.Board0Status("BufferFlag") == 0) {
                    if (s.bufferWaits != 0)
                        break;
                    if (s.settings.passWaitMs != 0) {
                        if (!window.WaitMotionComplete(0))
                            return JobStep::LinkFailure;
                        window.Sleep(s.settings.passWaitMs);
                    }
                    ++s.bufferWaits;
                }
            }
        }
        window.Sleep(1);
    }
    WaitBoardsIdle(window);
    return JobStep::Continue;
}

// Adds one pass to the length and area figures. The height is divided by the step factor and
// multiplied by it again, so the results are in mm: 600 rows give 25.4 mm. At 720 dpi an image
// width of 7200 is 254 mm, which makes 254 * 25.4 / 1000000 = 0.00645 square metres. Pattern jobs
// are kept out of the print length and print area totals.
void Statistics(JobRunServices& window, PassLoopState& s)
{
    const PassBlockHeader& b = *s.block;
    const int yMultiple = b.yMultiple > 0 ? b.yMultiple : 1;
    const double height = static_cast<double>(b.lastRow - b.firstRow) / yMultiple / 600.0 * 25.4 / s.stepFactor;
    if (!s.inputs.pattern)
        window.AddPrintLength(height * s.stepFactor / 1000.0);
    window.AddPrintedLengthMm(height * s.stepFactor);
    const double xDpi = s.inputs.xDpi > 0 ? s.inputs.xDpi : 1;
    const double area = b.imageWidth * height * s.stepFactor / xDpi * 25.4 / 1000.0 / 1000.0;
    s.passAreaM2 = area;
    window.SetPassStatistics(b.imageWidth * 25.4 / xDpi / 1000.0, area);
    if (!s.inputs.pattern)
        window.AddPrintArea(area);
}

// Shifts the start of passes with direction 0 so that they line up with those of the other
// direction. Up to step 5 the divisor equals the step and the term is twoWay itself. With step 8,
// resolution 720, twoWay 3 and twoWayForSpeed 1 the divisor is 2, the term 3 * 8 / 2 = 12, and
// startX moves by 8 + 12 = 20.
void BidirectionalCorrection(PassLoopState& s)
{
    if (s.block->direction != 0)
        return;
    const int step = s.inputs.encoderStep;
    s.startX += s.settings.twoWayForSpeed * step;
    int divisor = step;
    if (step > 5 && s.settings.xPrintResolution > 0)
        divisor = static_cast<int>(1440 / s.settings.xPrintResolution);
    // The divisor can be 0, since 1440 / resolution is cut to a whole number and gives 0 above
    // 1440; the term is then left out.
    const double term = divisor != 0 ? s.settings.twoWay * step / divisor : 0.0;
    s.startX += term;
    s.bidirValue = static_cast<int>(term + s.settings.twoWayForSpeed * step);
}

// A board with room for many bands takes them as fast as they come, and the pass thread sends the
// queued commands one per fired pass: the routine stays at most one queued pass ahead of it, so its
// progress, the pause button and the pause checks follow the passes being fired.
JobStep WaitForPassThread(JobRunServices& window, PassLoopState& s)
{
    // One queued command may remain, so the next pass is prepared while that one waits to be sent.
    while (window.PendingCommandCount() > 1) {
        if (window.IsLinkLost())
            return JobStep::LinkFailure;
        // Nothing sends the queued passes any more (the program is closing): the job ends.
        if (!window.PassCommandsDrain()) {
            // Requested before leaving, because LeaveLoop is also what a completed job returns and
            // does not tell the two apart.
            window.RequestCancel();
            return JobStep::LeaveLoop;
        }
        if (!s.inputs.ripWhilePrinting)
            window.CheckPaperDuringPrint();
        const JobStep checked = FromPauseCheck(window.SendTimeCheck());
        if (checked != JobStep::Continue)
            return checked;
        window.Sleep(1);
    }
    return JobStep::Continue;
}

// A feed or start the command's fields cannot carry ends the job with a message naming the
// setting, instead of reaching the boards as 0x80000000.
JobStep EndForFieldRange(JobRunServices& window, const std::string& what)
{
    window.WriteLog(6546, "打印指令超出范围:" + what);
    window.ShowMessage(jobmsg::kStepDistance.chinese, jobmsg::kStepDistance.english);
    window.RequestCancel();
    window.DisableToolbar();
    window.SetJobStopped(true);
    return JobStep::LeaveLoop;
}

// Ends a job whose block source ran dry. The boards are left to finish the passes they already
// hold before the source is closed and the message shown. The log adds 1 because passCounter
// counts from zero.
JobStep EndForMissingPasses(JobRunServices& window, PassBlockSource& blocks, PassLoopState& s)
{
    window.WriteLog(5717, "打印数据不完整,第" + std::to_string(s.passCounter + 1) + "个pass无法获取");
    s.block = nullptr;
    WaitBoardsIdle(window);
    blocks.Close();
    window.ShowMessage(jobmsg::kPassData.chinese, jobmsg::kPassData.english);
    return JobStep::ReturnFalse;
}

// Checks the start and feed first, so that neither route below is taken with a value the fields
// cannot hold. Boards with a full flag get one queued command, and the routine then waits for the
// pass thread. Otherwise the spray step runs and each board is sent its own command.
JobStep SendOrQueuePassCommand(JobRunServices& window, PassLoopState& s)
{
    const PassBlockHeader& b = *s.block;
    const std::optional<int32_t> start = FrameInt32(s.startX);
    if (!start)
        return EndForFieldRange(window, "x " + Fixed(s.startX));
    // The factor of this pass's height, as the feed rule took it.
    const double feedFactor = s.inputs.pattern ? 0.0 : s.stepFactor;
    // A pattern feed goes in with factor 0 and the pattern flag set, the same arguments as in the
    // sending loop further down.
    if (!FeedPulses(s.feed, feedFactor, s.inputs.pattern))
        return EndForFieldRange(window, "y " + Fixed(s.feed) + "/" + Fixed(feedFactor));
    if (window.HasFullFlag()) {
        const int xRes = s.settings.xResolution > 0 ? s.settings.xResolution : 1;
        // 1440 columns at step 2 and resolution 720 are 1440 * 2 / 720 * 25.4 = 101.6 mm.
        window.SetFiredWidthMm(static_cast<double>(FireColumns(s)) * s.inputs.encoderStep / xRes * 25.4);
        window.QueuePassCommands({PRINTCMDINFO(b.direction, s.headCounts[0], s.inputs.encoderStep,
                                               *start, FireColumns(s), FireFrequency(s), s.feed,
                                               s.yDirection, 0, b.bandIndex, b.passIndex, b.passTotal, b.passHeight)});
        return WaitForPassThread(window, s);
    }
    const JobStep sprayed = SprayDuringPrinting(window, s);
    if (sprayed != JobStep::Continue)
        return sprayed;
    // Boards are served from the last to the first, so board 0 gets its command after all the
    // others.
    for (int v = static_cast<int>(s.headCounts.size()) - 1; v >= 0; --v) {
        double ystep = s.feed;
        window.WriteLog(6540, Fixed(ystep));
        double factor = 0.0;
        if (!s.inputs.pattern) {
            factor = window.GetStepFactorForNozzles(b.passHeight);
            ystep = ystep / factor;
            window.WriteLog(6543, Fixed(factor));
        }
        window.WriteLog(6545, Fixed(ystep));
        // Worked out from s.feed again, not from ystep, which is already divided by the factor and
        // serves the log; passing ystep would divide twice.
        const std::optional<int32_t> pulses = FeedPulses(s.feed, factor, s.inputs.pattern);
        if (!pulses)
            return EndForFieldRange(window, "y " + Fixed(ystep));
        const int32_t r = window.SendPassCommand(v, b.direction, s.headCounts[v], s.inputs.encoderStep, *start,
                                                 FireColumns(s), FireFrequency(s), *pulses, s.yDirection, b.bandIndex);
        // The boards still to come get no command. The function goes on to return Continue, and
        // the cancel request is what stops the job at the next check.
        if (r < 0) {
            window.SetPassCommandFailed();
            window.RequestCancel();
            break;
        }
    }
    // Counts the full passes before this one and half of the current one: 0.02 square metres at
    // pass index 3 give 0.06 + 0.01 = 0.07.
    window.SetPrintedArea(s.passAreaM2 * b.passIndex + s.passAreaM2 / 2);
    return JobStep::Continue;
}

void PassLogLine(JobRunServices& window, PassLoopState& s)
{
    const PassBlockHeader& b = *s.block;
    const int yDpi = s.inputs.scaledYDpi > 0 ? s.inputs.scaledYDpi : 1;
    const double progress = b.passTotal > 0 ? static_cast<double>(b.passIndex + 1) / b.passTotal : 0.0;
    const double now = window.NowSeconds();
    char buf[64];
    std::string line = Fixed(static_cast<double>(b.firstRow / yDpi) * 25.4 / 1000.0) + "m       pass数:" +
                       std::to_string(b.bandIndex);
    std::snprintf(buf, sizeof buf, "%llu", static_cast<unsigned long long>(s.lastCol - s.firstCol + 1));
    line += std::string("       点火数:") + buf;
    line += "       原点位置:" + Fixed(s.startX);
    line += "       打印速度:" + std::to_string(s.inputs.printSpeedHz);
    line += "       y步进脉冲:" + std::to_string(FeedPulses(s.feed, s.stepFactor, false).value_or(0));
    line += "       y步进方向:" + std::to_string(s.yDirection);
    line += "       双向值:" + std::to_string(s.bidirValue);
    line += "  分频数:" + std::to_string(s.inputs.encoderStep);
    // Time since the previous pass line; logSeconds is moved on at the end of the function.
    line += "  耗时:" + Fixed(now - s.logSeconds);
    line += "  打印百分比:" + Fixed(progress * 100.0) + "%       打印速度:" + Fixed(window.AreaSpeed());
    line += "       打印方向:" + std::to_string(static_cast<unsigned>(b.direction));
    line += "       PassHeight:" + std::to_string(b.passHeight) + "\n";
    window.WriteLog(6564, line);
    s.logSeconds = now;
}

// Steps 2 to 16 of one pass; Continue when the pass ends normally.
JobStep PassBody(JobRunServices& window, PassBlockSource& blocks, PassLoopState& s)
{
    PassBlockHeader& b = *s.block;
    const uint64_t perColumn = static_cast<uint64_t>(s.inputs.jobHeadCount) * 800u;
    // Eight heads make 6400 bytes per column, so 640000 data bytes are 100 columns. No heads gives
    // 0 columns instead of a division by zero.
    s.columnCount = perColumn != 0 ? static_cast<uint32_t>(b.dataBytes) / perColumn : 0;
    s.blankPass = b.blank != 0;
    // A blank pass keeps the column range 0 to 0 that RunPassLoop set. A printed one takes the
    // full width, or the block's own range when blank columns are skipped.
    if (!s.blankPass) {
        s.firstCol = 0;
        s.lastCol = static_cast<int64_t>(s.columnCount) - 1;
        if (s.settings.skipBlankX != 0) {
            s.firstCol = b.firstColumn;
            s.lastCol = b.lastColumn;
        }
    }
    if (s.passCounter == 0)
        window.RestartJobClock();
    // Rebuilt from the header on each call, since the corrections below add to it; a second round
    // for the same block would otherwise shift twice.
    s.startX = static_cast<double>(b.xOffset) + s.inputs.xStartDots;
    window.WriteLogText("数据转换结束");
    s.bufferWaits = 0;

    // Needed before the senders start, because their commands carry s.feed.
    ApplyFeedRule(window, s);
    if (!s.blankPass) {
        if (s.passCounter == 0)
            window.SendYMotorParameters();
        StartSenders(window, s);
        const JobStep waited = WaitForSenders(window, s);
        if (waited != JobStep::Continue)
            return waited;
    }
    if (window.IsCancelRequested()) {
        window.SetJobStopped(true);
        return JobStep::LeaveLoop;
    }
    const JobStep fibre = FibreWait(window, true);
    if (fibre != JobStep::Continue)
        return fibre;
    if (window.IsJobStopped()) {
        window.WriteLog(6224, "打印取消");
        // Takes up to 100 more blocks and drops them, 10 ms apart, so leaving after a stop takes
        // at least about a second.
        for (int i = 0; i < kStopDrainBlocks; ++i) {
            blocks.NextBlock();
            window.Sleep(10);
        }
        return JobStep::LeaveLoop;
    }

    // Gives a fresh signed feed after the wait. Statistics needs the step factor, and
    // ApplyFeedDirection then strips the sign, so it has to follow this call.
    ApplyFeedRule(window, s);
    Statistics(window, s);
    BidirectionalCorrection(s);
    ApplyFeedDirection(s);
    // Skipped columns move the start by their width, counted from the end the pass begins at. With
    // 100 columns, range 10 to 79 and step 2, direction 1 adds 10 * 2 = 20 and the other direction
    // adds (100 - 1 - 79) * 2 = 40.
    if (b.direction == 1)
        s.startX += static_cast<double>(s.inputs.encoderStep) * static_cast<double>(s.firstCol);
    else
        s.startX += static_cast<double>(static_cast<int64_t>(s.columnCount) - 1 - s.lastCol) * s.inputs.encoderStep;
    if (s.passCounter == 0)
        window.RefreshTrimDisplay();

    // Blank passes end here: they have had no senders and get no pass command, just their feed
    // made or saved up.
    if (s.blankPass)
        return BlankPassMove(window, s);

    JobStep step = SkipWhiteCatchUp(window, s);
    if (step != JobStep::Continue)
        return step;
    // The paper is not fed after the last pass, so the feed is cleared before the command is
    // built.
    if (b.passTotal == b.passIndex + 1) {
        s.jobFinished = true;
        s.feed = 0;
    }
    if ((step = XOriginLock(window, s)) != JobStep::Continue)
        return step;
    if ((step = FibreWait(window, false)) != JobStep::Continue)
        return step;
    // Tested again because the catch-up move and the fibre wait above can take long, and the fibre
    // wait returns Continue on a cancel.
    if (window.IsCancelRequested()) {
        if (window.IsPaused()) {
            window.SetCancelledWhilePaused();
            window.WriteLog(6407, "打印暂停后取消");
            window.ClearPause();
        } else {
            window.WriteLog(6418, "打印取消");
        }
        window.DisableToolbar();
        window.SetJobStopped(true);
        return JobStep::LeaveLoop;
    }
    if (b.bandIndex == 0 && (step = FirstPrintedPassMoves(window, s)) != JobStep::Continue)
        return step;
    const int encoderDpi = s.inputs.encoderDpi;
    // With three groups this is a whole-number division made before the cast: 1440 / 360 = 4, and
    // 1000 / 360 gives 2.
    s.fireFactor = s.settings.groupCount == 3 ? static_cast<double>(encoderDpi / 360) : s.inputs.encoderStep;
    // While the extra pass is pending the paper must stay put, as the same block is printed again
    // in the other direction; the second round works out its feed anew.
    if (window.IsExtraPassPending())
        s.feed = 0;
    window.WriteLog(6505, Fixed(s.inputs.printSpeedHz * s.fireFactor));

    if ((step = SendOrQueuePassCommand(window, s)) != JobStep::Continue)
        return step;
    PassLogLine(window, s);
    return JobStep::Continue;
}

bool StepLabelDue(const PassLoopState& s)
{
    return s.passCounter == 0 && !s.inputs.pattern && s.settings.colorStripStep && !s.stepLabelBuilt &&
           s.inputs.stepLabel != nullptr;
}

// The engine holds its second pass while the label is pending; whichever way the loop ends, it
// is not held any more.
class StepLabelHold {
public:
    // Keeps the flag's address only when a label is due; otherwise the object does nothing.
    explicit StepLabelHold(std::atomic<bool>* pending, bool due) : pending_(due ? pending : nullptr)
    {
        if (pending_ != nullptr)
            pending_->store(true);
    }
    ~StepLabelHold() { Release(); }
    // Can be called repeatedly: the pointer is cleared after the first store, so the destructor
    // does not write the flag again.
    void Release()
    {
        if (pending_ != nullptr)
            pending_->store(false);
        pending_ = nullptr;
    }
    // A copy would lower the flag when it was destroyed, while the original still meant to hold
    // it.
    StepLabelHold(const StepLabelHold&) = delete;
    StepLabelHold& operator=(const StepLabelHold&) = delete;

private:
    // Not owned; the flag has to outlive this object.
    std::atomic<bool>* pending_;
};

}  // namespace

// Runs the job block by block: fetch with pause checks, width check, cleaning and spraying, then
// PassBody once or, for an extra pass, twice. It returns LeaveLoop after the last pass as well as
// after a cancel, so callers must read the flags to tell these apart.
JobStep RunPassLoop(JobRunServices& window, PassBlockSource& blocks, PassLoopState& s)
{
    const double xDpi = s.inputs.xDpi > 0 ? s.inputs.xDpi : 1;
    // Starting value for the first senders; PassBody sets the factor again before it sends a pass
    // command.
    s.fireFactor = s.inputs.encoderDpi / xDpi;
    // Raised before the first block is fetched.
    StepLabelHold labelHold(s.inputs.stepLabelPending, StepLabelDue(s));
    for (;;) {
        window.WriteLogText("开始获取打印数据");
        for (;;) {
            s.block = blocks.NextBlock();
            const JobStep checked = FromPauseCheck(window.FetchTimeCheck());
            if (checked == JobStep::LeaveLoop) {
                s.block = nullptr;
                return JobStep::LeaveLoop;
            }
            if (checked != JobStep::Continue)
                return checked;
            if (s.block != nullptr)
                break;
            // The engine has given up or its input ended short of the job's passes: waiting on
            // would hold the job at "开始获取打印数据" for ever.
            if (blocks.Ended())
                return EndForMissingPasses(window, blocks, s);
            window.Sleep(1);
        }
        window.WriteLogText("获取打印数据结束");
        if (window.IsCancelRequested()) {
            window.WriteLog(5716, "打印停止");
            return JobStep::LeaveLoop;
        }
        PassBlockHeader& b = *s.block;
        window.SetCurrentStepNozzles(b.passHeight);
        if (StepLabelDue(s)) {
            // The engine thread is already running: the label is handed over in one atomic store.
            s.inputs.stepLabel->store(window.MakeStepLabel(b.passHeight - 18, 1, 150));
            s.stepLabelBuilt = true;
        }
        // Comes after the label is stored, so the engine finds it when it goes on to its second
        // pass. On later rounds this does nothing.
        labelHold.Release();
        window.WriteLog(5727, std::to_string(b.bandIndex));
        window.WriteLog(5728, std::to_string(static_cast<unsigned>(b.passIndex)));
        window.SetColourStripWidth(b.inkBarWidth);
        const uint64_t perColumn = static_cast<uint64_t>(s.inputs.jobHeadCount) * 800u;
        const uint64_t columns = perColumn != 0 ? static_cast<uint32_t>(b.dataBytes) / perColumn : 0;
        const int64_t end = static_cast<int64_t>(columns) * s.inputs.encoderStep + s.inputs.xStartDots;
        // The far end of the image plus the acceleration distance must fit the machine. 10000
        // columns at step 2 from 500 end at 20500; with 3000 for acceleration that is 23500,
        // refused when terminalDots is 23000. An exact fit passes.
        if (static_cast<double>(end) + s.settings.accDistance > s.inputs.terminalDots) {
            s.block = nullptr;
            WaitBoardsIdle(window);
            blocks.Close();
            window.ShowMessage("打印宽度超过机器长度!", "Print width exceeds machine length!");
            return JobStep::ReturnFalse;
        }
        if (window.IsCancelRequested()) {
            window.WriteLog(5745, "打印停止");
            window.DisableToolbar();
            window.SetJobStopped(true);
            return JobStep::LeaveLoop;
        }
        JobStep step = CleanBeforePrinting(window, blocks, s);
        if (step == JobStep::Continue && s.passCounter == 0) {
            window.SendYMotorParameters();
            window.SetPrintDryRequest(true);
            step = SprayBeforePrinting(window, blocks, s);
            window.SetPrintDryRequest(true);
        }
        if (step == JobStep::Continue)
            step = CleanDuringPrinting(window, blocks, s);
        if (step != JobStep::Continue)
            return step;
        window.WriteLogText(Fixed(s.stepFactor));
        s.firstCol = 0;
        s.lastCol = 0;
        if (s.passCounter == 0)
            window.RestartJobClock();
        // A job whose first printed band runs in direction 0 prints that block twice: first as
        // direction 1 without a feed, then as direction 0 with its normal feed.
        if (b.blank == 0 && b.bandIndex == 0 && b.direction == 0) {
            b.direction = 1;
            window.SetExtraPassPending(true);
        }
        for (;;) {
            step = PassBody(window, blocks, s);
            if (step != JobStep::Continue)
                return step;
            if (!s.inputs.pattern)
                window.AddPrintTime(window.NowSeconds() - s.passSeconds);
            s.passSeconds = window.NowSeconds();
            window.RefreshPrintToolbar();
            window.UpdatePrintProgress(b.passIndex + 1, b.passTotal, window.JobClockSeconds());
            if (!window.IsExtraPassPending())
                break;
            window.WriteLog(6594, "bool_add_pass");
            b.direction = 0;
            window.SetExtraPassPending(false);
            // Band index 1 keeps FirstPrintedPassMoves from making the job space and continue
            // moves a second time.
            b.bandIndex = 1;
        }
        // The end is judged by the block's own pass index, not by passCounter.
        if (b.passTotal == b.passIndex + 1) {
            window.DisableToolbar();
            s.jobFinished = true;
            s.block = nullptr;
            return JobStep::LeaveLoop;
        }
        s.block = nullptr;
        // Blank blocks count too, so the pattern table advances by one entry per block.
        ++s.passCounter;
    }
}
