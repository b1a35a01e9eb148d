/*
 * Sends queued print passes to the boards and adjusts the media step from what it learns between
 * them. One thread repeats PassCommandStep, which copies the oldest batch, sends it and removes it
 * from the queue afterwards; a second thread mirrors the current step into a register map. One
 * mutex covers a whole step, one the learning state and one the registers, while requests and
 * counters are atomics.
 */
#include "operations/supervision/PassCommandLoop.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <numeric>

#include "common/LeadingNumber.h"
#include "common/ScopedLock.h"
#include "printjob/transmit/FeedPulses.h"

namespace {

std::string Fixed(double value, int decimals = 6)
{
    char text[64];
    std::snprintf(text, sizeof text, "%.*f", decimals, value);
    return text;
}

double Mean(const std::vector<double>& values)
{
    return values.empty() ? 0.0 : std::accumulate(values.begin(), values.end(), 0.0) / double(values.size());
}

}  // namespace

// clock_ is declared ahead of both watches and so is initialised first; moving it below them would
// hand them an unset pointer.
PassCommandLoop::PassCommandLoop(PassLoopServices& window, MotionClock* clock)
    : window_(window), clock_(clock ? clock : &MotionClock::Real()), passWatch_(clock_), readyWatch_(clock_)
{
}

void PassCommandLoop::Start()
{
    draining_ = true;
    passThread_.Start([this](const WorkerThread::SleepFn& sleep) {
        passWatch_.Restart();
        do {
            PassCommandStep(sleep);
        } while (sleep(1));
    });
    plcThread_.Start([this](const WorkerThread::SleepFn& sleep) {
        do {
            PlcSyncStep();
        } while (sleep(1));
    });
}

void PassCommandLoop::Stop()
{
    // Cleared ahead of the joins, so Draining already reads false while Stop waits for a running
    // step.
    draining_ = false;
    passThread_.Stop();
    plcThread_.Stop();
}

void PassCommandLoop::SetSprayInterval(int passSpan)
{
    // Subtracting the remainder rounds down: 7 gives 6, while 1 gives 0 and so falls to
    // kSprayOffInterval.
    const int even = passSpan - passSpan % 2;
    sprayInterval_ = even <= 0 ? kSprayOffInterval : even;
    passesSinceSpray_ = 0;
}

// Reads the oldest batch by emptying and refilling the queue: from A, B, C it takes A, sets B and
// C aside, then appends A, B, C again. One lock hold covers the whole rotation, so the order is
// kept.
std::vector<PRINTCMDINFO> PassCommandLoop::TakePassCommands()
{
    PassCommandQueue& queue = window_.Queue();
    ScopedLock hold(&queue.Lock());
    const size_t count = queue.Size();
    if (count == 0) return {};
    Log(17451, "CMDCOUNT:" + std::to_string(count));
    PassCommandQueue::CommandList oldest;
    queue.TakeFront(oldest);
    // The batch stays queued until it was sent (or dropped on a stop).
    std::vector<PassCommandQueue::CommandList> rest;
    PassCommandQueue::CommandList next;
    while (queue.TakeFront(next)) rest.push_back(std::move(next));
    queue.Append(oldest);
    for (auto& list : rest) queue.Append(std::move(list));
    return oldest;
}

void PassCommandLoop::PopPassCommands()
{
    PassCommandQueue& queue = window_.Queue();
    ScopedLock hold(&queue.Lock());
    PassCommandQueue::CommandList dropped;
    queue.TakeFront(dropped);
}

void PassCommandLoop::PassCommandStep(const WorkerThread::SleepFn& sleep)
{
    std::lock_guard<std::mutex> step(stepLock_);
    MachineState& s = window_.State();

    if (cancelRequest_.load()) {
        window_.CancelPrintProcedure();
        cancelRequest_ = 0;
    }
    if (pauseRequest_.load()) {
        window_.PausePrintProcedure();
        pauseRequest_ = 0;
    }
    // The flag stays up during the wait, so IsBufferWaitRequested turns false only after
    // WaitBoardBufferEmpty has returned.
    if (bufferWaitRequest_.load()) {
        window_.WaitBoardBufferEmpty();
        bufferWaitRequest_ = 0;
    }
    // A cancel empties the queue, whereas the pause test below returns with it untouched, so a
    // continued job goes on with its next batch.
    if (s.cancelRequest.load() || s.cancelBusy.load()) {
        window_.Queue().Clear();
        return;
    }
    if (s.resumeRequest.load() || s.pauseRequest.load() || s.paused.load() || s.pauseBusy.load()) return;
    if (window_.BoardStatus(0, "BufferFlag") != 0.0) return;

    bufferReadyInterval_ = readyWatch_.Seconds();
    readyWatch_.Restart();

    if (s.patternJob.load() && window_.IsMotionBusy() == 1) return;

    std::vector<PRINTCMDINFO> commands = TakePassCommands();
    if (commands.empty()) return;
    SharedWatch sendWatch(clock_);
    Log(17551, "sendcmdstart");

    // The counter rises once per batch, not per command. With an interval of 6, batches 1 to 6
    // bring it to 6 and batch 7 sprays if its front command has xDirection 1; otherwise the spray
    // waits for a batch that has. The reset comes before this batch is counted, so the next spray
    // is due at batch 13.
    if (!s.cancelRequest.load() && !s.pauseRequest.load() && !s.patternJob.load() && window_.AutoClean() &&
        window_.AutoCleanMode() && passesSinceSpray_.load() >= sprayInterval_.load() &&
        commands.front().xDirection == 1) {
        s.motionWait = 1;
        passesSinceSpray_ = 0;
        window_.WaitMotionComplete(500);
        window_.ReturnCarriageToOrigin(true, true);
        Log(17558, "打印中自动闪喷");
        window_.FlashSprayDuringPrint(0);
        lastSprayTime_ = window_.JobSeconds();
        s.motionWait = 0;
    }
    // A cancel may have arrived during the spray. The batch is still queued here, so it has to be
    // popped explicitly.
    if (s.cancelRequest.load()) {
        PopPassCommands();
        return;
    }
    Log(17568, "SetModbusW");
    ++passesSinceSpray_;

    if (const int wait = window_.PassWait(); wait > 0 && wait <= 2000) {
        Log(17572, "PassWait");
        window_.WaitMotionComplete(0);
        if (!sleep(wait)) return;
    }
    Log(17576, "SetModbusS");
    Log(17581, "SetModbusE");

    for (PRINTCMDINFO command : commands) {
        const bool pattern = s.patternJob.load();
        const double factor = pattern ? 0.0 : window_.StepFactorForNozzles(command.passHeight);
        // A feed the field cannot carry (a step factor that is not positive) is never sent.
        const std::optional<int32_t> pulses = FeedPulses(command.yStep, factor, pattern);
        // FeedPulses needs the unscaled yStep, so this division must stay after it.
        if (!pattern && factor != 0.0) command.yStep = command.yStep / factor;
        currentPassStep_ = pulses.value_or(0);
        // Without pulses the short circuit skips the send. Either failure raises the cancel
        // request, on which the next step clears the queue.
        if (!pulses || window_.SendPassCommand(command, *pulses) < 0) {
            window_.SetPassCommandFailed();
            s.cancelRequest = 1;
            Log(17592, "打印指令发送失败");
        }
    }

    const double area = passArea_.load();
    // Counts half a pass beyond passNumber full ones: an area of 0.5 at pass 4 gives 2 + 0.25 =
    // 2.25.
    window_.SetPrintedArea(area * commands.front().passNumber + area / 2);
    Log(17596, "SetModbusP");
    PopPassCommands();
    passWatch_.Restart();

    // May change the calibration index, so it runs before the index is read for the log line.
    LearnBeforeLog();
    int index;
    {
        std::lock_guard<std::mutex> hold(learnLock_);
        index = stepCalibrationIndex_;
    }
    Log(17613, "当前步进值：" + Fixed(window_.StepFineTune(index)));
    Log(17614, "sendcmdend:" + Fixed(sendWatch.Seconds()));
    LearnAfterLog();

    sleep(clock_->PaceMs(kStepSleepMs));
}

// ---- step learning

int PassCommandLoop::ReadSeriesLength()
{
    int n = LeadingInt(ReadSmallFile(window_.ProgramFolder(), "p_count.txt"));
    if (n == 0) n = 20;
    return std::clamp(n, 4, 25);
}

void PassCommandLoop::AddStepChange(double change)
{
    std::lock_guard<std::mutex> hold(learnLock_);
    stepChanges_.push_back(change);
}

int PassCommandLoop::GetColorStripPassCounter()
{
    std::lock_guard<std::mutex> hold(learnLock_);
    return colorStripPassCounter_;
}

void PassCommandLoop::LearnBeforeLog()
{
    int counter;
    {
        std::lock_guard<std::mutex> hold(learnLock_);
        // LearnAfterLog restarts the counter at 1, not 0, so finishing a series does not clear the
        // learned ratios.
        if (colorStripPassCounter_ == 0) {
            stepChanges_.clear();
            learnedRatios_.clear();
        }
        counter = colorStripPassCounter_;
    }
    const bool notOverlap = window_.ColorStripNotOverlap();
    // From a fresh start the counter values 0 to 4 leave out the first five steps. The mutex is
    // released by now because ComputePassStep locks it again and std::mutex is not recursive.
    if (window_.ColorStripStep() && counter > 4) ComputePassStep(passNozzleStep_.load(), notOverlap);
    size_t ratios;
    {
        std::lock_guard<std::mutex> hold(learnLock_);
        ratios = learnedRatios_.size();
    }
    if (notOverlap && ratios > 19) window_.ClearColorStripNotOverlap();
}

void PassCommandLoop::LearnAfterLog()
{
    const int n = ReadSeriesLength();
    std::vector<double> series;
    int index;
    std::string key;
    {
        std::lock_guard<std::mutex> hold(learnLock_);
        if (!stepChanges_.empty()) {
            const double mean = Mean(stepChanges_);
            Log(17627, "step_change_sum：" + Fixed(mean));
            const auto [lo, hi] = std::minmax_element(stepChanges_.begin(), stepChanges_.end());
            // A spread above 15 discards the series: 2, 4 and 18 differ by 16. The list is then
            // empty, and as n is at least 4 the size test below returns.
            if (*hi - *lo > 15) {
                for (double v : stepChanges_) Log(0, "step_change_vec：" + Fixed(v));
                stepChanges_.clear();
            }
        }
        ++colorStripPassCounter_;
        if (int(stepChanges_.size()) != n) return;
        // Swapping empties the shared series for the next round and lets the window calls below
        // run without the mutex.
        series.swap(stepChanges_);
        colorStripPassCounter_ = 1;
        index = stepCalibrationIndex_;
        key = fineTuneKey_;
    }
    double mean = Mean(series);
    // A mean beyond 20 either way becomes 0, which stores nothing. Otherwise it is added: a fine
    // tune of 12 and a mean of 1.5 store 13.5.
    if (std::fabs(mean) > 20) mean = 0;
    for (double v : series) Log(0, "step_change_vec：" + Fixed(v));
    if (mean == 0) return;
    if (key.empty()) key = window_.StepFineTuneKey(index);
    window_.StoreStepFineTune(key, window_.StepFineTune(index) + mean);
}

// Returns the step distance over kStepPulses, corrected by the calibration entry nearest to x. The
// chosen index and key stay behind for LearnAfterLog, so learnLock_ is held.
double PassCommandLoop::ComputePassStep(double x, bool learn)
{
    const double p = kStepPulses;
    double d = window_.StepDistance();
    if (d == 0) d = 20;
    double result = d / p;
    std::lock_guard<std::mutex> hold(learnLock_);
    // x is a divisor further down, so 0 leaves early with the uncorrected step.
    if (x == 0) {
        fineTuneKey_ = window_.StepFineTuneKey(stepCalibrationIndex_);
        return d / p;
    }
    // Starting at x keeps entries numbered 0 from winning, as their distance is x. For x = 400 and
    // entries 800, 420 and 0 the distances are 400, 20 and 400, so the second is chosen. If none
    // is closer, index 0 stays.
    int best = int(x);
    int index = 0;
    for (int i = 0; i < kCalibrationEntries; ++i) {
        const double distance = std::fabs(window_.StepNozzleNumber(i) - x);
        if (distance < best) {
            best = int(distance);
            index = i;
        }
    }
    stepCalibrationIndex_ = index;
    window_.NoteStepEntry(index);
    double h = window_.StepNozzleNumber(index);
    if (h == 0) h = 800;
    const double fine = window_.StepFineTune(index);
    // With h = 800, a fine tune of 8 and no trim the factor is 792 / 800 = 0.99, so 0.001 becomes
    // 0.00099.
    result = result * (h - fine - window_.ActiveTrim() / 10) / h;
    fineTuneKey_ = window_.StepFineTuneKey(index);

    double m = measuredStripDistance_;
    Log(0, "step_distance：" + Fixed(m));
    const std::string file = std::to_string(index + 1) + "p.txt";
    const std::string factorText = ReadSmallFile(window_.ProgramFolder(), file);
    m *= factorText.empty() ? 0.0312499975000002 : std::atof(factorText.c_str());
    if (m > 0) Log(0, "步进距离：" + Fixed(m));
    if (learn && std::fabs(m - 5) < 1.1 && measuredStripDistance_ != 0) {
        m = 5;
        const double r = 5 / measuredStripDistance_;
        if (r > 0.025 && r < 0.035) {
            learnedRatios_.push_back(r);
            if (FILE* out = std::fopen((window_.ProgramFolder() + file).c_str(), "wb")) {
                const std::string mean = Fixed(Mean(learnedRatios_));
                std::fwrite(mean.data(), 1, mean.size(), out);
                std::fclose(out);
            }
            Log(0, "学习Pass数：" + std::to_string(learnedRatios_.size()));
        }
    }
    if (std::fabs(m - 5) < 1.1) {
        const double k = (5 - m) / 0.04233333095908165 * h / x;
        Log(0, "步进校准微调：" + Fixed(k));
        stepChanges_.push_back(k);
    }
    Log(6339, Fixed(x));
    Log(6340, Fixed(fine));
    Log(6341, std::to_string(index + 1));
    Log(6342, Fixed(h));
    // A negative result or one above twice the plain step falls back to the plain step: for d = 20
    // that is 0.001, with the limit at 0.002.
    if (result < 0 || std::fabs(result) > 2 * d / p) result = d / p;
    return result;
}

// ---- PLC mirror: values kept by register name; the register writes send nothing.

void PassCommandLoop::UpdatePlcStepRegisters()
{
    const double speed = window_.ManualStepSpeed();
    std::lock_guard<std::mutex> hold(plcLock_);
    plcRegisters_["步进速度"] = speed;
}

void PassCommandLoop::PlcSyncStep()
{
    const int step = currentPassStep_.load();
    std::lock_guard<std::mutex> hold(plcLock_);
    plcRegisters_["步进距离"] = step;
    plcRegisters_["状态字"] = window_.State().printJobRunning.load();
    // The remembered step starts at 0, so an initial 0 is not logged; later a line appears only
    // when a pass finds another value.
    if (step != plcLastStep_) {
        plcLastStep_ = step;
        Log(1484, " y_step_backup:" + std::to_string(step));
    }
}

std::map<std::string, double> PassCommandLoop::PlcRegisters()
{
    std::lock_guard<std::mutex> hold(plcLock_);
    return plcRegisters_;
}
