// The RIP data queue's settings, the job label, the job stopwatch and the work-printer step.
#include <mutex>
#include <type_traits>

#include "boardlink/records/CanvasPrinterSettings.h"
#include "boardlink/records/JobLabel.h"
#include "boardlink/store/StepFactor.h"
#include "mainwindow/CQuenlo.h"
#include "platform/os/TextCodec.h"

namespace {

// The receiver keeps plain byte pointers to the window's flags and only reads them.
static_assert(sizeof(MachineState::Flag) == 1 && MachineState::Flag::is_always_lock_free &&
                  std::is_standard_layout_v<MachineState::Flag>,
              "a flag is one lock-free byte");

uint8_t* FlagByte(MachineState::Flag& flag) { return reinterpret_cast<uint8_t*>(&flag); }

}  // namespace

void CQuenlo::ConfigureRipQueue()
{
    RipDataQueue::ReceiverConfig config = ripQueue_.GetConfig();
    config.printingFlag = FlagByte(state_.printJobRunning);
    config.colourCount = int32_t(store_.GetColorCount());
    config.jobFilePath = tempRipFilePath_;
    config.patternFlag = FlagByte(state_.patternJob);
    config.xPrintResolution = CParamStore::ToInt(store_.GetXPrintResolution());
    config.printerType8C1G = store_.IsPrinterType8C1G() ? 1 : 0;
    config.groupCount = store_.GetGroupCount();
    ripQueue_.Configure(config);
}

TaskInfo* CQuenlo::GetCurrentTask()
{
    // The record stays valid while the caller holds the job list's lock; a removed job gives null.
    std::lock_guard<CriticalSection> hold(jobList_.Lock());
    const int cursor = printQueueCursor_.load();
    if (cursor < 0 || cursor >= int(printQueue_.size())) return nullptr;
    return jobList_.GetTask(jobList_.FindJob(printQueue_[size_t(cursor)]));
}

void CQuenlo::PrepareJobLabel(int yDpi, bool withJob)
{
    JobLabelRequest request;
    request.patternJob = state_.patternJob.load() != 0;
    request.job = withJob ? GetCurrentTask() : nullptr;
    request.yResolution = yDpi;
    request.printDirectionText = platform::Utf16ToUtf8(ControlText(u"m_print_direction"));
    // A job's own label waits for a pattern drawing; the label after a settings change is not
    // worth a frozen window: the next job draws its label again.
    std::unique_lock<std::mutex> canvas(canvasLock_, std::defer_lock);
    if (withJob) {
        canvas.lock();
    } else if (!canvas.try_lock()) {
        WriteLogText("PrepareJobLabel: pattern drawing, label left");
        return;
    }
    ::PrepareJobLabel(canvas_, jobLabel_, request);
}

void CQuenlo::RestartJobStopwatch()
{
    std::lock_guard<std::mutex> hold(watchLock_);
    jobWatch_.Start();
    jobWatchCounting_ = false;
}

void CQuenlo::StartJobStopwatchCount()
{
    std::lock_guard<std::mutex> hold(watchLock_);
    jobWatch_.Start();
    jobWatchCounting_ = true;
}

void CQuenlo::StandJobStopwatch()
{
    std::lock_guard<std::mutex> hold(watchLock_);
    jobWatchCounting_ = false;
}

bool CQuenlo::IsJobStopwatchCounting()
{
    std::lock_guard<std::mutex> hold(watchLock_);
    return jobWatchCounting_ && state_.paused.load() == 0;
}

void CQuenlo::PauseJobStopwatch()
{
    std::lock_guard<std::mutex> hold(watchLock_);
    jobWatch_.Pause();
}

void CQuenlo::ResumeJobStopwatch()
{
    std::lock_guard<std::mutex> hold(watchLock_);
    jobWatch_.Resume();
}

void CQuenlo::NoteStepComputation(const StepFactorState& state)
{
    if (state.fineTuneKey.empty()) return;
    std::lock_guard<std::mutex> hold(stepKeyLock_);
    stepFineTuneKey_ = state.fineTuneKey;
}

std::string CQuenlo::GetStepFineTuneKey()
{
    std::lock_guard<std::mutex> hold(stepKeyLock_);
    return stepFineTuneKey_;
}

double CQuenlo::GetJobSeconds()
{
    std::lock_guard<std::mutex> hold(watchLock_);
    return jobWatch_.Elapsed();
}

WString CQuenlo::ApplyWorkPrinterSettings()
{
    MainWindowHeadCounts counts;
    const std::function<int()> countHeads = [this] { return store_.CountHeads(); };
    WString text = ::ApplyWorkPrinterSettings(store_, IsLinkLost(), countHeads, counts, canvas_);
    patternHeadCount_ = counts.workHeadCount;
    totalHeadCount_ = counts.printHeadCount;
    return text;
}
