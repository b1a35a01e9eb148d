// The window on its skin: the parts that drive it, the layout of the kit language, the custom
// controls, building the window, the notification handler and the toolbar and light forwards.
#include <cstdio>
#include <mutex>
#include <thread>

#include "common/LangText.h"
#include "common/LogFile.h"
#include "mainwindow/CQuenlo.h"
#include "mainwindow/PopupMenus.h"
#include "mainwindow/SkinLoader.h"
#include "mainwindow/StatusLights.h"
#include "platform/os/Files.h"
#include "platform/os/Folders.h"
#include "platform/os/TextCodec.h"

// Turns a skin into the working window and routes what happens on it. CreateMainWindow builds the
// control tree on the UI loop and registers Notify, which passes each notification to the
// dispatcher; the dispatcher works with the fields, lights and echo parts. These parts reach the
// window through tables of functions filled in by the Services methods, so they need not know its
// members. Some of those functions first look for a replacement in seams, shared under seamLock,
// and count their use in calls. RIP jobs take a further path through StartRipJob into the job
// list, the print queue and a print thread.
struct CQuenlo::WindowParts {
    explicit WindowParts(CQuenlo& w);

    CQuenlo& window;
    SkinControls skin;
    StatusLights lights;
    SettingsEcho echo;
    FieldEvents fields;
    NotifyDispatcher dispatcher;
    PopupMenus popups;  // UI thread
    std::mutex seamLock;
    WindowSeams seams;  // under seamLock
    WindowSeamCalls calls;
    TaskInfo ripJob;  // the record every RIP and calibration job reuses (UI thread)
    std::atomic<bool> cameraReady{false};

    // Returns a copy, so a replacement runs without seamLock and stays valid for that call even if
    // SetWindowSeams swaps the set meanwhile.
    WindowSeams Seams()
    {
        std::lock_guard<std::mutex> hold(seamLock);
        return seams;
    }
    StatusLights::Services LightServices();
    SettingsEcho::Services EchoServices();
    FieldEvents::Services FieldServices();
    NotifyDispatcher::Services DispatcherServices();
    void StartRipJob(const NotifyDispatcher::RipJob& job);
};

namespace {
constexpr uint32_t kWmUser = 0x0400;

std::string SenderName(const platform::ui::UiNotify& n)
{
    return n.sender != nullptr ? platform::Utf16ToUtf8(n.sender->GetName()) : std::string();
}
constexpr int kInitOverLogCode = 11746;
}  // namespace

// The Services methods run while the members are still being built, so they may use window, which
// is declared first, and little else. seams and calls come after the dispatcher and do not exist
// yet when DispatcherServices runs; they are touched just inside the functions, which run later.
// The dispatcher takes references to fields, lights and echo and therefore has to be declared
// after them.
CQuenlo::WindowParts::WindowParts(CQuenlo& w)
    : window(w),
      skin(w.jobView_.MainPreview()),
      lights(w.uiQueue_, w.state_, LightServices()),
      echo(w.uiQueue_, EchoServices()),
      fields(w.uiQueue_, w.state_, FieldServices()),
      dispatcher(w.uiQueue_, w.state_, fields, lights, echo, DispatcherServices()),
      popups(*w.window_, [](const std::string& file) { return LoadSkinResources().Build(file, nullptr); })
{
}

StatusLights::Services CQuenlo::WindowParts::LightServices()
{
    CQuenlo& w = window;
    // The functions are matched to the fields of Services by position alone. A new or moved field
    // there needs the same change here, or a function of a fitting type could land in the wrong
    // slot without an error.
    return StatusLights::Services{
        [&w] { return w.links_.GetBoardCount(); },
        [&w](int board) { return w.links_.GetSilentCycles(board); },
        [&w] { return w.IsLinkLost(); },
        [] { return g_englishMode.load(); },
        [&w](int code, const std::string& text) { w.WriteLog(code, text); },
        [&w] { w.ripQueue_.Stop(); },
        [&w] { w.DisableToolbar(); },
        [&w] { w.historyRecord_.cancelMark = 'Y'; },
        [&w] { return w.GetWindowTitle(); },
        [&w](bool paused) {
            // Stays at -1 when there is no current task, and then no row is changed. The job
            // pointer is used only under the list lock; the index is copied out so that the row
            // update runs without it.
            int index = -1;
            {
                std::lock_guard<CriticalSection> hold(w.jobList_.Lock());
                if (const TaskInfo* job = w.GetCurrentTask()) index = job->list_index;
            }
            if (index < 0) return;
            if (paused) w.jobView_.Rows().SetJobRowPaused(index);
            else w.jobView_.Rows().SetJobRowPrinting(index);
        },
    };
}

SettingsEcho::Services CQuenlo::WindowParts::EchoServices()
{
    CQuenlo& w = window;
    SettingsEcho::Services s;
    // The codec is taken once, while the parts are built, but the settings message below is
    // fetched on each call, so a pointer set or replaced later is still found.
    s.codec = w.messages_.GetCodec();
    s.settings = [&w] { return w.shortcuts_.eepromSettings; };
    s.queueWrite = [&w](_Message* msg) { w.writeBack_.QueueMessageWrite(msg); };
    s.clearPreviewOverride = [&w] { w.jobView_.MainPreview()->ClearImageOverride(); };
    s.renameControl = [&w](const std::string& from, const std::string& to) { w.toolbar_.RenameControl(from, to); };
    s.splitRatiosChanged = [&w](double vertical, double horizontal) {
        w.jobView_.Details().SetSplitRatios(vertical, horizontal);
    };
    return s;
}

FieldEvents::Services CQuenlo::WindowParts::FieldServices()
{
    CQuenlo& w = window;
    FieldEvents::Services s;
    s.codec = w.messages_.GetCodec();
    s.settings = [&w] { return w.shortcuts_.eepromSettings; };
    s.queueWrite = [&w](_Message* msg) { w.writeBack_.QueueMessageWrite(msg); };
    s.english = [] { return g_englishMode.load(); };
    s.programFolder = [&w] { return w.programFolder_; };
    s.adapterIndex = [&w] { return w.macValue_.load(); };
    s.sendHost = [&w](uint32_t m, uintptr_t wp, intptr_t lp) {
        // Without a host dialog nothing is sent and the result is 0, which a caller cannot tell
        // from a host that answered 0.
        return w.setup_.hostDialog == 0 ? intptr_t{0} : w.setup_.loop->SendMessage(w.setup_.hostDialog, m, wp, lp);
    };
    s.sendKitWindow = [&w](uint32_t m, uintptr_t wp) { w.setup_.loop->SendMessage(w.handle_, m, wp, 0); };
    s.askRestart = [&w](const std::string& text, const std::string& caption) {
        return w.setup_.prompts->MessageBox(platform::Utf8ToUtf16(text), platform::Utf8ToUtf16(caption),
                                            platform::ui::MB_OKCANCEL | platform::ui::MB_TOPMOST, w.handle_);
    };
    s.showSelectedTask = [&w] { w.ShowSelectedTask(); };
    s.showTaskPreviewImage = [&w] { w.ShowTaskPreviewImage(); };
    s.reloadPrintSettings = [&w] { w.store_.LoadCurrentPrintSettings(w.store_.GetVsdName()); };
    s.saveColumnWidths = [&w] { w.SaveJobListColumnWidths(true); };
    s.clearJobSelection = [&w] { w.ClearJobSelection(); };
    s.printerTypeDai = [&w] { return w.store_.IsPrinterTypeDai(); };
    s.clothSensorOn = [&w] { return w.sensors_.GetSensorState(0, 6) == 1; };
    // The job thread's own cloth-wrinkle stop comes with it; until then none is reported.
    s.clothAlreadyReported = [] { return false; };
    s.writeLog = [&w](int code, const std::string& text) { w.WriteLog(code, text); };
    s.pausePrintAsync = [&w] { w.PausePrintAsyncNow(); };
    s.disableToolbar = [&w] { w.DisableToolbar(); };
    s.showMessage = [&w](const std::string& zh, const std::string& en) { w.ShowMessage(zh, en, -1, true); };
    return s;
}

NotifyDispatcher::Services CQuenlo::WindowParts::DispatcherServices()
{
    CQuenlo& w = window;
    NotifyDispatcher::Services s;
    s.linkLost = [&w] { return w.IsLinkLost(); };
    s.hasBoardFault = [&w] { return w.motion_.HasBoardFault(); };
    s.anyMbConnectStatus = [&w] { return w.motion_.IsAnyMBConnectStatusSet(); };
    s.english = [] { return g_englishMode.load(); };
    s.uptimeSeconds = [&w] { return w.GetSecondsSinceStart(); };
    // The Chinese text is the name of the status field being looked up and not a caption, so it
    // must stay as it is in either language.
    s.headTemperature = [&w] { return w.BoardStatus(0, "温度实际值"); };
    s.writeLog = [&w](int code, const std::string& text) { w.WriteLog(code, text); };
    s.writeLogText = [&w](const std::string& text) { w.WriteLogText(text); };
    s.debugOutput = [](const std::string&) {};
    s.showSelectedTask = [&w] { w.ShowSelectedTask(); };
    s.selectedJobIsPrinting = [&w] { return w.IsSelectedJobPrinting(); };
    s.sendHost = [&w](uint32_t m, uintptr_t wp, intptr_t lp) {
        return w.setup_.hostDialog == 0 ? intptr_t{0} : w.setup_.loop->SendMessage(w.setup_.hostDialog, m, wp, lp);
    };
    s.closeMenuAndCancel = [this, &w](const platform::ui::UiNotify& n) {
        ++calls.closeMenuAndCancel;
        w.CancelAllJobs(SenderName(n));  // drops the open popup first
    };
    s.openPopupMenu = [this, &w](const platform::ui::UiNotify& n) {
        ++calls.openPopupMenu;
        if (n.sender != nullptr && !popups.Open(*n.sender, w.setup_.kitLanguage == "en"))
            w.WriteLogText(std::string(kSkinLoadFailedText) + PopupMenus::LayoutFile(n.sender->GetName(), false));
    };
    // An item of a popup opened here comes back as the menu-click message; an item of a menu
    // that is part of the window's own layout is carried out at once.
    s.menuItem = [this, &w](const platform::ui::UiNotify& n) {
        // Counted whichever way the click goes. PostMenuClick answers false when the item belongs
        // to no popup opened here, and only then is the item carried out directly; doing both
        // would run it twice.
        ++calls.menuItem;
        if (!popups.PostMenuClick(n.sender, w.handle_)) w.OnMenuItem(SenderName(n), false);
    };
    s.jogButtonEvent = [this, &w](const platform::ui::UiNotify& n) {
        ++calls.jogButtonEvent;
        // A replacement receives just the event type and ends the handling here, so the window's
        // own jog code does not run beside it.
        if (auto f = Seams().jogButtonEvent) return f(n.type);
        const std::string sender = n.sender != nullptr ? platform::Utf16ToUtf8(n.sender->GetName()) : std::string();
        w.OnJogButtonEvent(sender, n.type);
    };
    s.toolbarClick = [this, &w](const platform::ui::UiNotify& n) {
        ++calls.toolbarClick;
        if (auto f = Seams().toolbarClick) return f(n);
        // The kit's click carries the mouse position in lParam (x low, y high, signed 16 bits).
        const int x = int16_t(uint16_t(uint32_t(n.lParam) & 0xFFFF));
        // Example: an lParam of 0xFFF60014 gives x = 20 from the low half and y = -10 from the
        // high half. The high half is 0xFFF6, or 65526, and only the step through int16_t makes it
        // negative, as a position above the origin needs.
        const int y = int16_t(uint16_t((uint32_t(n.lParam) >> 16) & 0xFFFF));
        w.OnToolbarClick(SenderName(n), x, y);
    };
    s.updatePreviewLayout = [&w] {
        platform::ui::UiRect rect;
        if (const platform::ui::UiControl* root = w.window_->GetRoot()) rect = root->GetPos();
        w.jobView_.Details().UpdatePreviewLayout(rect.Width(), rect.Height());
    };
    s.showParameterTexts = [&w] { w.ShowParameterTexts(); };
    s.updatePositionStatusText = [&w] { w.carriage_.UpdatePositionStatusText(); };
    s.printProgress = [&w] { return w.progress_.GetFraction(); };
    s.showPrintProgress = [&w](double f) { w.jobView_.MainPreview()->SetPrintProgress(f); };
    // The print stopwatch is the job stopwatch; it stands while the job is paused and outside
    // the job clock's run.
    s.printSeconds = [&w] { return w.GetJobSeconds(); };
    s.printStopwatchPaused = [&w] { return !w.IsJobStopwatchCounting(); };
    s.stepFineTuneKey = [this, &w] {
        auto f = Seams().stepFineTuneKey;
        return f ? f() : w.GetStepFineTuneKey();
    };
    s.settingValue = [&w](const std::string& key) { return w.store_.GetValue(key); };
    s.renameControl = [&w](const std::string& from, const std::string& to) { w.toolbar_.RenameControl(from, to); };
    s.stopXJogOnRelease = [&w] { w.StopXJogOnRelease(); };
    s.stopYJogOnRelease = [&w] { w.StopYJogOnRelease(); };
    s.takeBindFailure = [&w] { return w.ripQueue_.TakeBindFailure(); };
    s.findHotFolderJob = [this, &w] {
        auto f = Seams().findHotFolderJob;
        return f ? f() : w.FindHotFolderJob();
    };
    s.ripRowsWaiting = [&w] { return w.ripQueue_.GetPendingCount() != 0 || w.ripQueue_.HasReceivedFile(); };
    s.ripJobActive = [&w] { return w.config_.IsRipCacheJob(); };
    s.setRipJobActive = [&w](bool on) { w.config_.SetRipCacheJob(on); };
    s.startRipJob = [this](const NotifyDispatcher::RipJob& job) { StartRipJob(job); };
    s.startHotFolderPrint = [this, &w](const std::string& file) {
        ++calls.hotFolderPrint;
        // The function is chosen once, before the worker starts, and copied into it, so a later
        // SetWindowSeams does not change a print already under way.
        std::function<void(const std::string&)> f = Seams().hotFolderPrint;
        if (!f) f = [&w](const std::string& path) { w.StartHotFolderPrint(path); };
        // One worker at a time (the flag holds the next back); the window joins it when it closes.
        if (w.hotFolderThread_.joinable()) w.hotFolderThread_.join();
        // Assigning to a std::thread that is still joinable would end the process, which is why
        // the join above is needed even for a worker that has finished. The path is captured by
        // value because the reference parameter may not outlive this call. Clearing
        // hotFolderStarted comes last, after the print start has returned.
        w.hotFolderThread_ = std::thread([f, file, &w] {
            f(file);
            w.state_.hotFolderStarted = 0;
        });
    };
    s.takeStreamBroken = [&w] { return w.ripQueue_.TakeStreamBroken(); };
    s.disableToolbar = [&w] { w.DisableToolbar(); };
    s.ripStop = [this, &w] {
        ++calls.ripStop;
        w.WriteLog(NotifyDispatcher::kRipStopLogCode, "边RIP边打印停止");
        // The cancel request is raised only for a running job, so it is not left standing for the
        // next one. The cancel itself is started either way.
        if (w.state_.printJobRunning.load()) w.state_.cancelRequest = 1;
        w.CancelPrintAsync();  // runs the cancel on a thread of its own
    };
    s.takeHeaderError = [&w] { return w.ripQueue_.TakeHeaderError(); };
    s.clearHeaderError = [&w] { w.ripQueue_.ClearHeaderError(); };
    s.takeOversizedStream = [&w] { return w.ripQueue_.TakeOversizedStream(); };
    s.showMessage = [&w](const std::string& zh, const std::string& en) { w.ShowMessage(zh, en, -1, true); };
    s.runQueuedUiCommands = [&w] { w.RunQueuedUiCommands(); };
    s.closeInkDay = [&w] { w.ink_.CloseDayIfChanged(); };
    return s;
}

// Turns a received RIP stream into a job: it fills the shared record, enters it in the list and
// the print queue, shows a row for it and starts printing. The record is reused, so a field not
// set here keeps its value from the job before.
void CQuenlo::WindowParts::StartRipJob(const NotifyDispatcher::RipJob& job)
{
    CQuenlo& w = window;
    ripJob.header = w.ripQueue_.GetHeader();
    // An empty path marks a job for which no received file is at hand; the header is taken from
    // the RIP queue in both cases.
    ripJob.file_path = w.ripQueue_.HasReceivedFile() ? w.tempRipFilePath_ : std::string();
    ripJob.copies_x = job.copiesX;
    ripJob.copies_y = job.copiesY;
    ripJob.name = job.name;
    JobList::JobId id = 0;
    {
        std::lock_guard<CriticalSection> hold(w.jobList_.Lock());
        // The count before the append is the zero-based place of the new job: with three jobs in
        // the list it gets index 3. Count, append and queue entry share one lock, so no other job
        // can slip in between and take the same index.
        ripJob.list_index = w.jobList_.GetCount();
        id = w.jobList_.Append(ripJob);
        w.printQueue_.push_back(id);
    }
    // The row is shared with the UI queue, which gets it before FillJobRow sets its texts, so both
    // sides work on the same object and it outlives this function if the queue still holds it.
    auto row = std::make_shared<platform::ui::UiListRow>();
    w.uiQueue_.PostAddListItem(row);
    w.FillJobRow(row.get(), ripJob);
    w.ClearLastJobFlag();
    ++calls.printJobThread;
    if (auto body = Seams().printJobThread) {
        // The replacement body runs on a detached thread and returns past the start-print lock
        // below. Nobody joins that thread, so the body must be done with w before the window goes.
        std::thread([body, &w] { body(w); }).detach();
        return;
    }
    // One print-job thread at a time: the start is claimed under the start-print lock.
    std::lock_guard<CriticalSection> hold(w.StartPrintLock());
    w.StartPrintJobThread();
}

std::shared_ptr<CQuenlo::WindowParts> CQuenlo::MakeWindowParts() { return std::make_shared<WindowParts>(*this); }

// Replaces the whole set at once. An entry left empty gives that action back to the window's own
// code, as each user tests its function before calling it.
void CQuenlo::SetWindowSeams(WindowSeams seams)
{
    std::lock_guard<std::mutex> hold(windowParts_->seamLock);
    windowParts_->seams = std::move(seams);
}

void CQuenlo::ClosePopupMenu() { windowParts_->popups.Close(); }

const CQuenlo::WindowSeamCalls& CQuenlo::WindowSeamCounts() const { return windowParts_->calls; }
NotifyDispatcher& CQuenlo::Dispatcher() { return windowParts_->dispatcher; }
FieldEvents& CQuenlo::Fields() { return windowParts_->fields; }
SettingsEcho& CQuenlo::Echo() { return windowParts_->echo; }
SkinControls& CQuenlo::Skin() { return windowParts_->skin; }

std::string CQuenlo::GetSkinFile() const { return MainSkinFile(setup_.kitLanguage); }

std::shared_ptr<platform::ui::UiControl> CQuenlo::CreateControl(const std::string& className)
{
    return windowParts_->skin.CreateControl(className);
}

// Builds the window on the UI loop and reports the outcome in the caller's thread. failure is
// captured by reference and read right after Send, which relies on Send returning only when the
// function has run. An empty failure text means success, so a build without a root has to supply
// an error text.
bool CQuenlo::CreateMainWindow(std::string* error)
{
    std::string failure;
    setup_.loop->Send([this, &failure] {
        // Kept in a variable because Build receives its address; it has to live until the controls
        // have been made.
        const platform::ui::CustomControls custom = windowParts_->skin.Custom();
        platform::ui::SkinBuild build = LoadSkinResources().Build(GetSkinFile(), &custom);
        if (!build.root) {
            failure = build.error;
            return;
        }
        // The order matters: the root has to be in place before InitWindow can work on its
        // controls, and the notifier is registered before SendWindowInit, so that the init
        // notification reaches the dispatcher.
        window_->SetRoot(build.root);
        window_->AddNotifier([this](const platform::ui::UiNotify& n) { Notify(n); });
        InitWindow();
        window_->SendWindowInit();
    });
    if (failure.empty()) return true;
    // The failure goes to the log before the message box, which waits for the user. The box has no
    // owner, as the window has no content to show, and error may be null when the caller needs
    // only the result.
    WriteLogText(failure);
    setup_.prompts->MessageBox(platform::Utf8ToUtf16(failure), u"", platform::ui::MB_OK | platform::ui::MB_ICONERROR,
                               0);
    if (error != nullptr) *error = failure;
    return false;
}

void CQuenlo::Notify(const platform::ui::UiNotify& notify) { windowParts_->dispatcher.Notify(notify); }

void CQuenlo::EnableAllButtonInitOver()
{
    WriteLog(kInitOverLogCode, "EnableAllButtonInitOver");
    toolbar_.EnableAllButtonInitOver();
}

void CQuenlo::UpdatePauseButtonImages() { windowParts_->lights.UpdatePauseButtonImages(); }
void CQuenlo::ShowLinkLostState() { windowParts_->lights.ShowLinkLostState(); }
void CQuenlo::UpdateStatusLeds() { windowParts_->lights.UpdateStatusLeds(); }
void CQuenlo::SetupStatusLeds() { windowParts_->lights.SetupStatusLeds(); }

// The append has a length of zero, so no text is added to the day's log; the result tells whether
// the file could be opened for appending. The folder is made first, since a missing one would make
// the append fail, and the log lock keeps other log writers that take it out meanwhile.
bool CQuenlo::WriteDayLogFile()
{
    if (!platform::MakeDirs(GetLogDir())) return false;
    std::lock_guard<CriticalSection> hold(*links_.LogLock());
    return platform::AppendFile(GetDayLogPath(), "", 0);
}

void CQuenlo::PrintNozzleCheck()
{
    // Drawn and started by the pattern printing, inside its gate.
    ++windowParts_->calls.nozzleCheck;
    WriteLogText("PrintNozzleCheck");
    StartNozzleCheckPrint();
}

