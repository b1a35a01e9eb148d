// The print command, the toolbar click dispatcher, the menu items and the print-state thread
// bodies on the window.
#include <sys/stat.h>

#include <thread>

#include "boardlink/store/MachineTables.h"
#include "common/FrameValue.h"
#include "common/LangText.h"
#include "common/ResString.h"
#include "mainwindow/joblist/JobHeaderReader.h"
#include "mainwindow/QuenloStartJobs.h"
#include "printjob/convert/BitmapToPrn.h"
#include "platform/os/TextCodec.h"
#include "platform/ui/UiList.h"

namespace {
// Carries out the print, toolbar, menu and cancel commands. Each window method makes a short-lived
// QuenloStartJobs and passes it to a free function, which reaches back through it for the queue,
// the controls and the motion. The print queue holds job ids, and the methods here touch it under
// the job list's lock. Where locks nest, startPrintLock_ comes before the job list's lock and the
// window's model lock before rowsLock. The simulation print queues a job of its own and starts the
// print thread directly.
constexpr int kSimulationPrintStringId = 325;  // "Simulation print" / "模拟打印"
}

void CQuenlo::StartPrint(bool useCheckedRows)
{
    QuenloStartJobs services(*this);
    RunStartPrint(services, useCheckedRows);
}

bool CQuenlo::AnyJobRowChecked()
{
    // The row count is read once, before the loop. An empty list gives false.
    const int rows = uiQueue_.GetTaskCount();
    for (int row = 0; row < rows; ++row)
        if (IsJobRowChecked(row))
            return true;
    return false;
}

void CQuenlo::CheckJobRow(int row)
{
    // The list item is found through the task's name. When no item has that name nothing is
    // selected, but the task display is still refreshed.
    const std::string name = uiQueue_.GetTaskName(row);
    if (const UiCommandQueue::RowId id = uiQueue_.FindTaskListItem(name))
        uiQueue_.PostSetListSelect(id);
    ShowSelectedTask();
}

void CQuenlo::OnToolbarClick(const std::string& sender, int mouseX, int mouseY)
{
    QuenloStartJobs services(*this);
    ::OnToolbarClick(services, ToolbarClick{sender, mouseX, mouseY});
}

void CQuenlo::CancelAllJobs(const std::string& sender)
{
    QuenloStartJobs services(*this);
    ::CancelAllJobs(services, ToolbarClick{sender, 0, 0});
}

void CQuenlo::CancelSelectedJobs()
{
    QuenloStartJobs services(*this);
    ::CancelSelectedJobs(services);
}

void CQuenlo::CancelPrint()
{
    QuenloStartJobs services(*this);
    ::CancelPrint(services);
}

void CQuenlo::CancelFromPanel()
{
    QuenloStartJobs services(*this);
    ::CancelFromPanel(services);
}

bool CQuenlo::OnMenuItem(const std::string& name, bool fromMenuMessage)
{
    QuenloStartJobs services(*this);
    // Records whether the command came as a menu message or as a click on the item, since
    // RunMenuCommand is told the source.
    return RunMenuCommand(services, name, fromMenuMessage ? MenuSource::MenuMessage : MenuSource::ItemClick);
}

namespace {

// The window as the warning-time pause sees it. It lives on the stack of the thread body and holds
// only a reference to the window.
class WarningPause final : public WarningPauseServices {
public:
    explicit WarningPause(CQuenlo& w) : w_(w) {}
    void WriteDayLog(int code, const std::string& text) override { w_.WriteLog(code, text); }
    void ClearAlarmLamps() override
    {
        w_.WarningAlarmFlag() = 0;
        w_.ErrorAlarmFlag() = 0;
    }
    void SetPauseRequest() override { w_.State().pauseRequest = 1; }
    void PausePrintAsync() override { w_.PausePrintAsync(); }
    // The text is the one for continuing whatever the argument says, as this adapter is used only
    // to pause.
    void SetPauseTooltip(bool) override { w_.PostToolTip("Toolbar_Pause", PickLangString("继续打印", "Continue printing")); }
    void EnableButton(const std::string& control, bool enable) override { w_.PostEnableControl(control, enable); }

private:
    CQuenlo& w_;
};

}  // namespace

void CQuenlo::WarningTimePauseThread()
{
    WarningPause services(*this);
    RunWarningTimePause(services);
}

void CQuenlo::RunLinkUpReloadThread()
{
    // The reload itself raises link-up events; they are taken again afterwards and dropped.
    for (Cwinpcap* board : Boards())
        if (board) board->TakeLinkUpEvent();
    // The board list is fetched again after this call, so if the reload changes the list, the
    // events are taken from the boards that are there now.
    LoadConfiguration();
    for (Cwinpcap* board : Boards())
        if (board) board->TakeLinkUpEvent();
}

// ---- StartPrintServices

bool QuenloStartJobs::IsQueueEmpty()
{
    std::lock_guard<CriticalSection> hold(w.jobList_.Lock());
    return w.printQueue_.empty();
}

// Counts the posted rows that the list has not taken in yet. A row with a parent has arrived and
// is forgotten: of three posted rows, two of them with a parent, two are erased and 1 is returned.
int QuenloStartJobs::RowsQueuedForAdding()
{
    // Asking a row for its parent reads the control tree, so the model lock is needed as well. It
    // is taken before rowsLock; the reverse order elsewhere could deadlock.
    std::lock_guard<platform::ui::ModelLock> guard(w.window_->Lock());
    std::lock_guard<std::mutex> hold(p.rowsLock);
    int pending = 0;
    for (auto it = p.postedRows.begin(); it != p.postedRows.end();) {
        if ((*it)->GetParent() != nullptr) {
            // erase returns the following element, so the iterator is not advanced in this branch.
            it = p.postedRows.erase(it);
        } else {
            ++pending;
            ++it;
        }
    }
    return pending;
}

// Goes by the name shown in the row, so rows with equal names lead to the same job index.
int QuenloStartJobs::FindJobOfRow(int row) { return w.jobList_.FindTaskW(w.uiQueue_.GetTaskNameW(row)); }

bool QuenloStartJobs::JobFileExists(int jobIndex)
{
    std::string path;
    {
        // The path is copied under the lock and the file is tested after its release, so a slow
        // disk does not hold up the job list.
        std::lock_guard<CriticalSection> hold(w.jobList_.Lock());
        const TaskInfo* job = w.jobList_.GetTask(jobIndex);
        if (!job)
            return false;
        path = job->file_path;  // the record keeps no alternative path
    }
    struct stat st {};
    return !path.empty() && ::stat(path.c_str(), &st) == 0;
}

bool QuenloStartJobs::IsQueuedFromCursor(int jobIndex)
{
    std::lock_guard<CriticalSection> hold(w.jobList_.Lock());
    const JobList::JobId id = w.jobList_.GetJobId(jobIndex);
    // Once the running walk has ended, only what waits for the next run counts.
    const size_t from = p.walkEnd >= 0 ? size_t(p.walkEnd) : size_t(std::max(0, w.printQueueCursor_.load()));
    // With walkEnd at -1, the cursor at 2 and five entries, entries 2 to 4 are searched; with
    // walkEnd at 4, only entry 4. A negative cursor starts at 0. The test against 0 keeps an empty
    // entry from matching a job that has no id.
    for (size_t i = from; i < w.printQueue_.size(); ++i)
        if (w.printQueue_[i] != 0 && w.printQueue_[i] == id)
            return true;
    return false;
}

void QuenloStartJobs::AppendToQueue(int jobIndex)
{
    std::lock_guard<CriticalSection> hold(w.jobList_.Lock());
    // An id of 0 stands for no job and is not queued.
    if (const JobList::JobId id = w.jobList_.GetJobId(jobIndex))
        w.printQueue_.push_back(id);
}

void QuenloStartJobs::PrepareNewRun()
{
    // The start button goes off first. Then the requests left from the previous run are cleared,
    // so that an old pause, resume or cancel question does not act on the new one.
    EnableButton("Toolbar_StartPrint", false);
    w.state_.panelCancelConfirm = 0;
    w.progress_.ResetForJob();
    w.state_.operatorPause = 0;
    w.state_.pauseRequest = 0;
    w.state_.resumeRequest = 0;
}

// ---- ToolbarServices

bool QuenloStartJobs::AskYesNo(const std::string& chinese, const std::string& english)
{
    const uint32_t style = platform::ui::MB_YESNO | platform::ui::MB_TOPMOST;
    const std::string& text = w.setup_.kitLanguage == "en" ? english : chinese;
    return w.setup_.prompts->MessageBox(platform::Utf8ToUtf16(text), LoadResString(CQuenlo::kCaptionStringId), style,
                                        w.handle_) == platform::ui::IDYES;
}

bool QuenloStartJobs::IsEnabled(const std::string& control)
{
    // The lock is held over both the lookup and the state, so the control cannot change between
    // them. A control that does not exist counts as disabled.
    std::lock_guard<platform::ui::ModelLock> guard(w.window_->Lock());
    platform::ui::UiControl* c = w.window_->FindControl(platform::Utf8ToUtf16(control));
    return c != nullptr && c->IsEnabled();
}

void QuenloStartJobs::SetPauseTooltip(bool paused)
{
    w.PostToolTip("Toolbar_Pause", paused ? PickLangString("继续打印", "Continue printing")
                                          : PickLangString("暂停打印", "Pause printing"));
}

void QuenloStartJobs::RunDetached(std::function<void(ToolbarServices&)> body)
{
    // The caller's services object may be gone before the thread runs, so the thread captures the
    // window and makes its own. Nothing joins the thread, so the window has to outlive the body.
    std::thread([window = &w, body = std::move(body)] {
        QuenloStartJobs services(*window);
        body(services);
    }).detach();
}

void QuenloStartJobs::StartCarriageHome()
{
    // Captures the window and not this services object, which can end before the jog thread does.
    w.StartJogThread([this_w = &w] { this_w->CarriageHomeThread(); });
}

void QuenloStartJobs::StartYOrigin()
{
    w.StartJogThread([this_w = &w] { this_w->YOriginThread(); });
}

void QuenloStartJobs::StartYEnd()
{
    w.StartJogThread([this_w = &w] { this_w->YEndThread(); });
}

void QuenloStartJobs::RunYStepMove()
{
    // The drive value carries the Y-move bit while the flag is up, so it is resent around the move.
    struct Lowered {
        // The destructor clears the flag on the way out, also when a call in between throws.
        MachineState::Flag& flag;
        ~Lowered() { flag = 0; }
    } lowered{w.state_.continuousYMove};
    w.state_.continuousYMove = 1;
    w.SetPeripheralDriveValue(0, false, 0, false);
    // Waits for an earlier Y move to end before the new one is given. The same wait after
    // MoveMotor keeps the flag up until the move is over.
    w.Motion().WaitYMotorStopped(0);
    w.RestartYMovementWatch();
    const double unit = w.jobWindow_.stepFactor.load();
    // Turns the entered distance into whole pulses, cutting the fraction: 10 with a step factor of
    // 0.3 gives 33. A factor of 0 or less gives 0 pulses instead of a division by zero.
    const int pulses = unit > 0 ? static_cast<int>(ReadYMoveValue() / unit) : 0;
    w.MoveMotor(2, pulses, 1, FrameInt32Or(w.store_.GetManualStepSpeed() / 2, 0), 50, 0.4);
    w.Motion().WaitYMotorStopped(0);
    // Cleared here although the destructor does it too: the drive value sent next must already be
    // without the Y-move bit, and the destructor runs only after that.
    w.state_.continuousYMove = 0;
    w.SetPeripheralDriveValue(0, false, 0, false);
}

void QuenloStartJobs::SendMouseWheel(const std::string& control, bool up)
{
    w.window_->NotifyControl(platform::Utf8ToUtf16(control), up ? "mousewheelup" : "mousewheeldown");
}

std::string QuenloStartJobs::TrimControlName() { return platform::Utf16ToUtf8(w.FormatTrimKey()); }

std::string QuenloStartJobs::TwoWayControlName()
{
    // A field index of 3 gives "adjusted_two_way3".
    return "adjusted_two_way" + std::to_string(w.Echo().GetTwoWayFieldIndex());
}

void QuenloStartJobs::CommitXOrigin(const std::string& text)
{
    {
        std::lock_guard<platform::ui::ModelLock> guard(w.window_->Lock());
        if (platform::ui::UiControl* field = w.window_->FindControl(u"x_orgin"))
            field->SetText(platform::Utf8ToUtf16(text));
    }
    w.window_->NotifyControl(u"x_orgin", "killfocus");
}

void QuenloStartJobs::PauseStopwatch()
{
    std::lock_guard<std::mutex> hold(w.watchLock_);
    w.jobWatch_.Pause();
}

std::vector<int> QuenloStartJobs::QueueEntries()
{
    std::lock_guard<CriticalSection> hold(w.jobList_.Lock());
    std::vector<int> entries;
    // An entry without a job becomes -1 instead of being skipped, so positions in the result match
    // positions in the queue, which is what RemoveQueueEntry expects.
    for (JobList::JobId id : w.printQueue_)
        entries.push_back(id == 0 ? -1 : w.jobList_.FindJob(id));
    return entries;
}

void QuenloStartJobs::RemoveQueueEntry(int position)
{
    std::lock_guard<CriticalSection> hold(w.jobList_.Lock());
    // A position outside the queue is ignored. Later entries move down by one, so positions read
    // before the removal no longer fit.
    if (position >= 0 && position < int(w.printQueue_.size()))
        w.printQueue_.erase(w.printQueue_.begin() + position);
}

int QuenloStartJobs::CurrentPrintListIndex()
{
    std::lock_guard<CriticalSection> hold(w.jobList_.Lock());
    // GetCurrentTask takes the same lock again, so the lock must allow re-entry. Holding it here
    // keeps the record valid while its index is read.
    const TaskInfo* job = w.GetCurrentTask();
    return job ? job->list_index : -1;
}

// ---- simulation print

void CQuenlo::StartSimulationPrint()
{
    QuenloStartJobs services(*this);
    if (!services.IsEnabled("Toolbar_CheckNozzle"))
        return;  // the machine is busy
    // From here on, each early return has to take the simulation mode back, as the two below do.
    paper_.SetSimulationPrint(true);
    std::vector<double> grilles;
    for (int head = 0; head < patternHeadCount_.load(); ++head)
        grilles.push_back(store_.GetHeadGrilleSpaceLeft(head));
    const int width =
        SimulationPrintWidth(grilles, store_.GetXResolution(), store_.GetTerminalPosition(), store_.GetAccDistance());
    {
        std::lock_guard<std::mutex> hold(startJobParts_->threadLock);
        // Zeroing the array first removes the steps of an earlier pattern. A direction word of 1
        // then makes entry 0 equal to 0x100000000.
        startJobParts_->patternPassSteps.fill(0);
        // Bytes 4-7 of entry 0: the direction word.
        startJobParts_->patternPassSteps[0] = uint64_t(PrintDirectionWord(services.PrintDirectionSelection())) << 32;
    }
    canvas_.CreateBitmap(width / 2, 1, false);
    canvas_.SaveAsBmp("simprinter.bmp");
    const std::string path = programFolder_ + "simprinter.bmp.prn";
    TaskInfo job;
    // The header is read only if the conversion succeeded. Without a usable header there is
    // nothing to queue, so the attempt ends before any shared job state is touched.
    if (!ConvertBmpToPrn("simprinter.bmp", int(GetXPrintResolution()), 600) || !ReadJobHeader(path, job.header)) {
        WriteLogText("simulation print: simprinter.bmp.prn not made");
        paper_.SetSimulationPrint(false);
        return;
    }
    job.file_path = path;
    job.copies_x = 1;
    job.copies_y = 1e13;  // ends only by a cancel
    job.name = LoadResStringAsString(kSimulationPrintStringId);

    // Held to the end of the method, so that the test for a running job and the start of the
    // thread are one step for other starters using this lock.
    std::lock_guard<CriticalSection> start(startPrintLock_);
    if (state_.printJobRunning.load()) {
        paper_.SetSimulationPrint(false);
        return;
    }
    startJobParts_->patternPrinting = true;
    {
        std::lock_guard<CriticalSection> hold(jobList_.Lock());
        // The count before the append is the index the new record gets. Both happen under one
        // lock, so no other job can take that place in between.
        job.list_index = jobList_.GetCount();
        printQueue_.push_back(jobList_.Append(job));
    }
    auto row = std::make_shared<platform::ui::UiListRow>();
    {
        std::lock_guard<std::mutex> hold(startJobParts_->rowsLock);
        // Noted before it is posted, so that RowsQueuedForAdding counts the row as pending until
        // the list has taken it in.
        startJobParts_->postedRows.push_back(row);
    }
    uiQueue_.PostAddListItem(row);
    FillJobRow(row.get(), job);
    ClearLastJobFlag();
    UpdateTaskInfoPanel(job);
    // Comes last, when the job is in the queue and its row and panel have been set up.
    StartPrintJobThread();
}
