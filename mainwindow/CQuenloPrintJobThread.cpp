// The print-job thread on the window and the hot-folder start: the window's side of the
// print-job thread's services and of the hot-folder body.
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>

#include "common/LangText.h"
#include "history/HistoryPaths.h"
#include "mainwindow/joblist/JobHeaderReader.h"
#include "mainwindow/joblist/PreviewControl.h"
#include "mainwindow/QuenloStartJobs.h"
#include "operations/supervision/PassCommandLoop.h"
#include "platform/os/TextCodec.h"
#include "platform/ui/UiCombo.h"

CQuenlo::StartJobParts::~StartJobParts()
{
    std::thread running;
    {
        std::lock_guard<std::mutex> hold(threadLock);
        closing = true;
        running = std::move(jobThread);
    }
    if (running.joinable()) {
        w.state_.cancelRequest = 1;
        running.join();
    }
}

std::shared_ptr<CQuenlo::StartJobParts> CQuenlo::MakeStartJobParts()
{
    auto parts = std::make_shared<StartJobParts>(*this);
    SetCancelFromPanel([this] { CancelFromPanel(); });
    return parts;
}

int CQuenlo::PrintThreadStartCount() const { return startJobParts_->threadStarts.load(); }

int CQuenlo::PrintJobThread()
{
    QuenloStartJobs services(*this);
    return RunPrintJobThread(services);
}

void CQuenlo::StartPrintJobThread()
{
    // Claimed here, under the start-print lock of the callers, so a second start in the same
    // moment queues instead of starting another thread.
    // The print time stands from here until the job's checks pass and its clock starts.
    RestartJobStopwatch();
    state_.printJobRunning = 1;
    std::lock_guard<std::mutex> hold(startJobParts_->threadLock);
    if (startJobParts_->closing)
        return;
    ++startJobParts_->waitingThreads;
    // The thread before may still be in its last end steps: the new one waits for it, so the
    // caller (often the UI thread, which those steps may need) never blocks.
    startJobParts_->jobThread = std::thread([this, previous = std::move(startJobParts_->jobThread)]() mutable {
        if (previous.joinable())
            previous.join();
        --startJobParts_->waitingThreads;
        PrintJobThread();
    });
}

void CQuenlo::StartHotFolderPrint(std::string path)
{
    QuenloStartJobs services(*this);
    RunHotFolderPrint(programFolder_, path, services);
}

// ---- shared

void QuenloStartJobs::WriteLog(int code, const std::string& text) { w.WriteLog(code, text); }

void QuenloStartJobs::ShowMessage(const std::string& chinese, const std::string& english)
{
    w.ShowMessage(chinese, english, -1, true);
}

void QuenloStartJobs::EnableButton(const std::string& control, bool enable)
{
    w.uiQueue_.EnableControlByName(platform::Utf8ToUtf16(control), enable);
}

intptr_t QuenloStartJobs::SendHost(uint32_t message, uintptr_t wParam, intptr_t lParam)
{
    return w.SendHostMessage(message, wParam, lParam);
}

bool QuenloStartJobs::HasSelectedJob()
{
    const int sel = SelectedRow();
    return sel >= 0 && w.jobList_.GetTask(sel) != nullptr;
}

int QuenloStartJobs::RowCount() { return w.uiQueue_.GetTaskCount(); }
int QuenloStartJobs::SelectedRow() { return w.uiQueue_.GetSelectedTaskIndex(); }

// ---- print-job thread

int QuenloStartJobs::PrintDirectionSelection()
{
    std::lock_guard<platform::ui::ModelLock> guard(w.window_->Lock());
    auto* combo = w.window_->Find<platform::ui::UiCombo>(u"m_print_direction");
    return combo ? combo->GetCurSel() : 0;
}

bool QuenloStartJobs::IsClothWrinkled()
{
    return w.store_.IsPrinterTypeDai() && w.sensors_.GetSensorState(0, 6) == 1;
}

int QuenloStartJobs::QueueSize()
{
    std::lock_guard<CriticalSection> hold(w.jobList_.Lock());
    return int(w.printQueue_.size());
}

std::optional<TaskInfo> QuenloStartJobs::QueuedJob(int index)
{
    std::lock_guard<CriticalSection> hold(w.jobList_.Lock());
    if (index < 0 || index >= int(w.printQueue_.size()) || w.printQueue_[size_t(index)] == 0)
        return std::nullopt;
    if (TaskInfo* job = w.jobList_.GetTask(w.jobList_.FindJob(w.printQueue_[size_t(index)])))
        return *job;
    return std::nullopt;
}

void QuenloStartJobs::SetCurrentTask(int index)
{
    w.printQueueCursor_ = index;
    w.jobWindow_.printQueueIndex = index < 0 ? 0 : index;
}

void QuenloStartJobs::ClearPauseFlags()
{
    w.state_.paused = 0;
    w.state_.operatorPause = 0;
}

void QuenloStartJobs::RunPrintJob()
{
    // A paper question answered after its job ended must not cancel the next one.
    ++w.jobWindow_.jobSequence;
    // The pass thread's spray interval follows the job's pass span, counted from this job's start.
    w.PassLoop().SetSprayInterval(w.store_.GetAutoCleanPassSpan());
    w.RunPrintJob();
}

void QuenloStartJobs::UpdatePlcStepRegisters() { w.PassLoop().UpdatePlcStepRegisters(); }

void QuenloStartJobs::MakeJobStatisticsCurrent(const TaskInfo& job)
{
    TaskInfo copy = job;
    w.SetJobStatistics(w.MakeJobStatistics(copy));
}

bool QuenloStartJobs::AddHistoryRecord(const PrintHistoryRecord& record, bool append)
{
    return w.history_.AddRecord(record, append, kPrintHistoryFileName);
}

void QuenloStartJobs::DeleteFile(const std::string& path) { ::unlink(path.c_str()); }

void QuenloStartJobs::RemoveFinishedJob(int queueIndex, const TaskInfo& job)
{
    w.uiQueue_.RemoveJobRow(job.name);
    std::lock_guard<CriticalSection> hold(w.jobList_.Lock());
    if (queueIndex < 0 || queueIndex >= int(w.printQueue_.size()))
        return;
    const JobList::JobId id = w.printQueue_[size_t(queueIndex)];
    w.jobList_.RemoveTask(w.jobList_.FindJob(id));
    w.printQueue_[size_t(queueIndex)] = 0;
}

bool QuenloStartJobs::EndQueueWalk(int walked)
{
    // Under the print command's lock, so a click either joins this walk or the next run.
    std::lock_guard<CriticalSection> start(w.startPrintLock_);
    std::lock_guard<CriticalSection> hold(w.jobList_.Lock());
    if (int(w.printQueue_.size()) > walked)
        return false;
    p.walkEnd = walked;
    return true;
}

void QuenloStartJobs::ClearPrintQueue()
{
    std::lock_guard<CriticalSection> hold(w.jobList_.Lock());
    const size_t walked = p.walkEnd < 0 ? w.printQueue_.size() : std::min(size_t(p.walkEnd), w.printQueue_.size());
    w.printQueue_.erase(w.printQueue_.begin(), w.printQueue_.begin() + std::ptrdiff_t(walked));
    if (p.walkEnd >= 0)
        p.walkEnd = 0;
    w.printQueueCursor_ = -1;  // no current task, as with the queue empty
}

void QuenloStartJobs::ClearQueue()
{
    std::lock_guard<CriticalSection> hold(w.jobList_.Lock());
    w.printQueue_.clear();
}

void QuenloStartJobs::StartQueuedRun()
{
    std::lock_guard<CriticalSection> start(w.startPrintLock_);
    {
        std::lock_guard<CriticalSection> hold(w.jobList_.Lock());
        p.walkEnd = -1;
    }
    // A start path that began a thread meanwhile has it print these too.
    if (IsPrintJobRunning() || p.waitingThreads.load() > 0 || IsQueueEmpty())
        return;
    WriteLog(0, "打印结束时点击的任务,开始打印");
    StartNewRun(*this);
}

void QuenloStartJobs::ResetRipQueueAfterJob()
{
    g_stopPatternFeed = 1;  // first, so a pattern thread still feeding leaves at most one row
    w.ripQueue_.Clear();
    w.ripQueue_.ResetAfterJob();
}

void QuenloStartJobs::ClearPreviewPrintingMark()
{
    if (w.previewPrintingMark_.exchange(false))
        w.jobView_.MainPreview()->SetPrintingFlag(false);
}

void QuenloStartJobs::ClearSimulationAndPattern()
{
    w.paper_.SetSimulationPrint(false);
    w.SetPatternPending(false);
}

void QuenloStartJobs::ResetRipJobCopies()
{
    std::lock_guard<CriticalSection> hold(w.jobList_.Lock());
    w.hotFolderJob_.copies_x = 1;
    w.hotFolderJob_.copies_y = 1;
}

void QuenloStartJobs::DeleteConverterTempFile() { ::unlink((w.programFolder_ + "temp.temp").c_str()); }

void QuenloStartJobs::ClearPatternPassSteps()
{
    std::lock_guard<std::mutex> hold(p.threadLock);
    p.patternPassSteps.fill(0);
}

// ---- hot folder

bool QuenloStartJobs::Sleep(int ms)
{
    // In short steps, so a closing window does not wait out the hot folder's 10 s.
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (!w.threadsStopped_.load()) {
        const auto now = std::chrono::steady_clock::now();
        if (now >= end) return true;
        std::this_thread::sleep_for(std::min<std::chrono::steady_clock::duration>(end - now, std::chrono::milliseconds(20)));
    }
    return false;
}

bool QuenloStartJobs::ReadJobHeader(const std::string& path, PRN_HEADER& header, uint32_t& headerSize)
{
    return ::ReadJobHeader(path, header, nullptr, &headerSize);
}

bool QuenloStartJobs::IsPrinterTestEnabled()
{
    std::string text;
    FILE* f = std::fopen((w.programFolder_ + "m_printer_test.txt").c_str(), "rb");
    if (!f)
        return false;
    int value = 0;
    const bool one = std::fscanf(f, "%d", &value) == 1 && value == 1;
    std::fclose(f);
    return one;
}

bool QuenloStartJobs::StartHotFolderJob(const TaskInfo& job)
{
    // Claimed under the start-print lock: a job begun during the wait keeps its thread and its
    // records; the timer finds the file again later.
    std::lock_guard<CriticalSection> start(w.startPrintLock_);
    if (w.state_.printJobRunning.load() || w.config_.IsRipCacheJob())
        return false;
    w.state_.hotFolderJobRunning = 1;
    TaskInfo listed = job;
    {
        std::lock_guard<CriticalSection> hold(w.jobList_.Lock());
        listed.list_index = w.jobList_.GetCount();
        w.printQueue_.push_back(w.jobList_.Append(listed));
    }
    auto row = std::make_shared<platform::ui::UiListRow>();
    {
        std::lock_guard<std::mutex> hold(p.rowsLock);
        p.postedRows.push_back(row);
    }
    w.uiQueue_.PostAddListItem(row);
    w.FillJobRow(row.get(), listed);
    w.ClearLastJobFlag();
    w.WriteLog(kHotFolderStartLogCode, "热文件夹打印开始");
    w.StartPrintJobThread();
    return true;
}
