/*
 * Runs the main dialog from start-up to process exit. CreateMainWindow builds the main window and
 * starts the timer whose StartupTick waits for the boards, starts the configuration read and ends
 * in the ready or offline state. From then on timers and messages drive the progress windows and a
 * worker thread builds the title text. A close request goes through CloseSoftware, waits in
 * JobEndTick for a running job, and reaches FinishClose; SaveProgressTick then follows the EEPROM
 * queue until OnSaveFinished ends the process. The flags closing_ and jobEndWait_ keep a second
 * close from starting.
 */
#include "shell/CQuenloMFCDlg.h"

#include "common/LangText.h"
#include "common/LanguageTable.h"
#include "common/Paths.h"
#include "platform/os/Folders.h"
#include "platform/os/ProcessExit.h"
#include "platform/os/TextCodec.h"
#include "platform/ui/DialogControls.h"
#include "shell/CMessageInfoBase.h"

using namespace platform::ui;

namespace {

std::u16string Wide(const std::string& text) { return platform::Utf8ToUtf16(text); }

std::u16string Pick(const std::string& chinese, const std::string& english)
{
    return Wide(PickLangString(chinese, english));
}

}  // namespace

CQuenloMFCDlg::CQuenloMFCDlg(UiLoop& loop, UiPrompts& prompts, int languageId, MainWindowFactory factory)
    : Dialog(loop, kTemplate),
      prompts_(prompts),
      languageId_(languageId),
      factory_(std::move(factory)),
      parameterBase_(std::make_unique<CMessageInfoBase>())
{
    SetLanguage(languageId == 1033 ? DialogLanguage::English : DialogLanguage::Chinese);
    for (const char* folder : {"temp", "preview", "Log"}) platform::MakeDir(GetExeDir() + folder);
    AddMessageMap(OwnMessages());
}

// Lets other handlers join the dialog without displacing its own: when a request table names a
// message the dialog also handles, the dialog's handler still wins, because its table is added
// again after the new one.
void CQuenloMFCDlg::AddRequestTable(platform::ui::MessageMap requests)
{
    AddMessageMap(std::move(requests));
    AddMessageMap(OwnMessages());  // consulted first again
}

platform::ui::MessageMap CQuenloMFCDlg::OwnMessages()
{
    return {
        ON_WM_TIMER(&CQuenloMFCDlg::OnTimer),
        ON_WM_CLOSE(&CQuenloMFCDlg::OnClose),
        // The main window's close button asks as the close box does.
        ON_MESSAGE(kWmSysCommand, [this](uintptr_t command, intptr_t) -> intptr_t {
            // Windows uses the low four bits of a system command internally, so they are masked
            // off before the comparison: 0xF063 still counts as 0xF060, the close command.
            if ((command & 0xFFF0) == kScClose) OnClose();
            return 0;
        }),
        ON_WM_DESTROY(&CQuenloMFCDlg::OnDestroy),
        ON_COMMAND(kExitCommand, &CQuenloMFCDlg::OnClose),
        ON_COMMAND(kCloseSoftwareCommand, [this] { CloseSoftware(false); }),
        ON_MESSAGE(kWmHotKey, &CQuenloMFCDlg::OnHotKey),
        ON_MESSAGE(kWmSaveFinished, &CQuenloMFCDlg::OnSaveFinished),
        ON_MESSAGE(kWmPrinterType, &CQuenloMFCDlg::OnPrinterTypeChanged),
        ON_MESSAGE(kWmPrinterTypeText, &CQuenloMFCDlg::OnPrinterTypeTextReady),
        ON_MESSAGE(kWmWorkerProgress, &CQuenloMFCDlg::OnWorkerProgress),
        ON_MESSAGE(kWmWorkerDone, &CQuenloMFCDlg::OnWorkerDone),
        ON_MESSAGE(kWmSize, [this](uintptr_t type, intptr_t) -> intptr_t {
            OnSize(static_cast<int>(type));
            return 0;
        }),
    };
}

CQuenloMFCDlg::~CQuenloMFCDlg()
{
    // Must come first: the thread uses window_ and the loop, so it has to be joined while both
    // still exist. A text being built is waited for.
    StopPrinterTypeText();
    // The progress windows tell this dialog when they go: let them go while it still listens.
    sharedSlot_.reset();
    workerSlot_.reset();
    saveSlot_.reset();
    DestroyWindow();
}

bool CQuenloMFCDlg::OnInitDialog()
{
    if (auto* bar = GetDlgItemAs<ProgressControl>(kBarId)) bar->SetRange32(0, 100);
    SetTimer(kProgressTimer, kProgressPeriodMs);
    SetTimer(kSignalTimer, kProgressPeriodMs);
    SetDlgItemText(kStatusTextId, Pick("板卡连接建立中。", "The board in the connection is established."));
    menuBarShown_ = false;  // back when the start-up ends
    return Dialog::OnInitDialog();
}

void CQuenloMFCDlg::CreateMainWindow()
{
    if (mainWindowMade_) return;
    // Set before the factory runs, so a call that arrives meanwhile builds no second window. The
    // start-up timer is started even when the factory gives none; StartupTick then ends the
    // process.
    mainWindowMade_ = true;
    if (factory_) window_ = factory_(*this);
    if (window_ != nullptr && window_->Messages() != nullptr)
        parameterBase_->BindMessages(window_->Messages()->GetCodec(), window_->Messages()->GetMap());
    AttachMainWindow();
    // The links' time-out counts from here: building the window is no time the boards had.
    SetTimer(kStartupTimer, kStartupPeriodMs);
    startupWatch_.Start();
}

void CQuenloMFCDlg::AttachMainWindow()
{
    if (window_ == nullptr) return;
    window_->ShowMainWindow(false);
    mainWindowShown_ = false;
    attached_ = true;
}

void CQuenloMFCDlg::OnTimer(uintptr_t id)
{
    switch (id) {
    case kStartupTimer: StartupTick(); break;
    case kProgressTimer: SharedProgressTick(); break;
    case kSaveTimer: SaveProgressTick(); break;
    case kSignalTimer: SignalTick(); break;
    case kJobEndTimer: JobEndTick(); break;
    default: break;
    }
}

void CQuenloMFCDlg::AppendStatus(const std::u16string& text)
{
    SetDlgItemText(kStatusTextId, GetDlgItemText(kStatusTextId) + text);
}

void CQuenloMFCDlg::StartupTick()
{
    if (window_ == nullptr) {
        // Without a main window there is nothing to start: end as the offline No does.
        KillTimer(kStartupTimer);
        state_ = StartupState::Ended;
        platform::ExitProcess(0);
        return;
    }
    // Tested before the time-out, so boards that are all open by this tick are read even when the
    // limit has just passed.
    if (!readStarted_ && window_->AreAllBoardsOpen()) {
        window_->StartReadConfigThread();
        AppendStatus(u"\r\n" + Pick("板卡连接建立成功!", "The board connection is established successfully!") + u"\r\n" +
                     Pick("配置参数读取中!", "Reads the configuration parameters!") + u"\r\n");
        readStarted_ = true;
        state_ = StartupState::Reading;
    }
    // The limit grows with the number of boards, one second for each: with 4 boards the question
    // comes at the first tick after more than 4 seconds. The timer is stopped before asking, since
    // a tick during the open question would ask again.
    if (!readStarted_ && startupWatch_.Elapsed() > window_->BoardCount()) {
        KillTimer(kStartupTimer);
        const int answer = Ask("连接板卡失败,是否以离线模式\r\n打开？",
                               "Connect the board failure, whether in offline mode to open?", MB_YESNO | MB_TOPMOST,
                               "警告", "Warning");
        if (answer != IDYES) {
            state_ = StartupState::Ended;
            platform::ExitProcess(0);
            return;
        }
        AppendStatus(Pick("连接板卡失败,以离线模式\r\n打开!\r\n", "Connect the board failed to open the offline mode!"));
        EnterReadyState(StartupState::Offline);
        return;
    }
    if (readStarted_) {
        const double percentage = window_->ReadPercentage();
        if (auto* bar = GetDlgItemAs<ProgressControl>(kBarId)) bar->SetPos(static_cast<int>(percentage + 0.5));
        // True only above 99: 99.0 goes on waiting, while 99.4 completes. OnSize uses the same
        // test, so the main window can be shown as soon as this branch enters the ready state.
        if (percentage + 1 > 100) {
            AppendStatus(u"配置参数读取完毕!\r\n保存配置参数完毕!\r\n");
            KillTimer(kStartupTimer);
            EnterReadyState(StartupState::Ready);
        }
    }
}

void CQuenloMFCDlg::EnterReadyState(StartupState state)
{
    state_ = state;
    if (DialogControl* bar = GetDlgItem(kBarId)) bar->ShowWindow(SW_HIDE);
    if (DialogControl* text = GetDlgItem(kStatusTextId)) text->ShowWindow(SW_HIDE);
    RedrawMenuBar();
    // Offline the read percentage need not have passed 99, and OnSize would then refuse to show
    // the window, so it is shown here. Setting mainWindowShown_ keeps the OnSize call below from
    // showing it twice. In the Ready state that call does the showing.
    if (state == StartupState::Offline) {
        window_->ShowMainWindow(true);
        mainWindowShown_ = true;
        window_->SetUiReady();
    }
    maximized_ = true;
    OnSize(kSizeMaximized);
    UpdatePrinterTypeText();
}

void CQuenloMFCDlg::OnSize(int type)
{
    if (window_ == nullptr || !attached_) return;
    if (type == kSizeMaximized && window_->ReadPercentage() + 1 > 100 && !mainWindowShown_) {
        window_->ShowMainWindow(true);
        mainWindowShown_ = true;
    }
}

// Asks for a new title text and returns without waiting for it. The worker is started on the first
// request and then kept. Requests made while a text is being built collapse into one further
// build, because textWanted_ is a flag and not a count.
void CQuenloMFCDlg::UpdatePrinterTypeText()
{
    if (window_ == nullptr) return;
    {
        std::lock_guard<std::mutex> hold(textLock_);
        if (textStop_) return;
        textWanted_ = true;
    }
    if (!textThread_.joinable())
        textThread_ = std::thread([this, target = GetSafeHwnd()] { PrinterTypeTextLoop(target); });
    textWake_.notify_all();
}

// Offline, the text waits seconds for a head-board version that never comes: never on the UI thread.
void CQuenloMFCDlg::PrinterTypeTextLoop(WindowHandle target)
{
    std::unique_lock<std::mutex> hold(textLock_);
    for (;;) {
        textWake_.wait(hold, [this] { return textStop_ || textWanted_; });
        if (textStop_) return;
        // Cleared before the lock is released, so a request that comes during the build sets it
        // again and the loop makes another pass. The build itself runs unlocked; otherwise the UI
        // thread would block in UpdatePrinterTypeText for as long as it takes.
        textWanted_ = false;
        hold.unlock();
        std::string text = window_->PrinterTypeText();
        hold.lock();
        builtText_ = std::move(text);
        // Posted, not sent: the lock is held here and OnPrinterTypeTextReady takes it too, so
        // waiting for that handler would deadlock. The UI thread may also be waiting in
        // StopPrinterTypeText for this thread to end.
        if (!textStop_) Loop().PostMessage(target, kWmPrinterTypeText);
    }
}

intptr_t CQuenloMFCDlg::OnPrinterTypeTextReady(uintptr_t, intptr_t)
{
    std::string text;
    {
        std::lock_guard<std::mutex> hold(textLock_);
        text = builtText_;
    }
    SetWindowText(Wide(text));
    return 0;
}

void CQuenloMFCDlg::StopPrinterTypeText()
{
    {
        std::lock_guard<std::mutex> hold(textLock_);
        textStop_ = true;
    }
    textWake_.notify_all();
    if (textThread_.joinable()) textThread_.join();
}

intptr_t CQuenloMFCDlg::OnPrinterTypeChanged(uintptr_t, intptr_t)
{
    UpdatePrinterTypeText();
    return 0;
}

intptr_t CQuenloMFCDlg::OnHotKey(uintptr_t id, intptr_t)
{
    if (static_cast<int>(id) == kHotKeyId && window_ != nullptr) window_->HotkeyToggleYMove(1);
    return 0;
}

int CQuenloMFCDlg::Ask(const std::string& chinese, const std::string& english, uint32_t flags,
                       const std::string& captionChinese, const std::string& captionEnglish)
{
    return prompts_.MessageBox(Pick(chinese, english), Pick(captionChinese, captionEnglish), flags, GetSafeHwnd());
}

// ---- progress windows

std::shared_ptr<COperationProgress> CQuenloMFCDlg::OpenProgress(int mode, const std::u16string& caption,
                                                                const std::u16string& message, bool blockInput)
{
    auto window = std::make_shared<COperationProgress>(Loop(), mode, mode == 0 ? this : nullptr);
    window->SetLanguage(GetLanguage());
    window->SetOwnerWindow(GetSafeHwnd());
    // A window that could not be created is returned all the same, so callers can use the result
    // without a null test. It has not been given texts or a mouse block.
    if (!window->Create(mode == 0 ? this : nullptr)) return window;
    window->ShowWindow(SW_SHOW);
    window->SetTexts(caption, message);
    if (blockInput) window->BlockInput();
    return window;
}

// Polls sharedProgress_. A value other than 1.0 opens a window when none is held and sets it once;
// at 0.5 the bar stands at 50, and later ticks leave it there. At 1.0 the window gets its single
// closing call and is released.
void CQuenloMFCDlg::SharedProgressTick()
{
    const double value = sharedProgress_.load();
    if (value == 1.0) {
        if (sharedSlot_) {
            sharedSlot_->SetProgress(1.0);
            sharedSlot_.reset();
        }
        return;
    }
    if (sharedSlot_) return;
    const bool notice = value == kNoticeValue;
    // While closing, queueStartSize_ is the base SaveProgressTick divides by, so a shared window
    // opened then must not replace it.
    if (!closing_) queueStartSize_ = window_ != nullptr ? static_cast<long long>(window_->EepromQueueSize()) : 0;
    if (notice) {
        // The text of the notice box is never filled by the main window: it shows empty.
        auto box = OpenProgress(1, u"", u"", false);
        const UiRect owner = GetWindowRect();
        const UiRect size = box->GetWindowRect();
        // Puts the box at the dialog's lower right, keeping its size: with the right edge at 1920
        // and a box 300 wide, the left edge becomes 1620.
        box->MoveWindow(UiRect{owner.right - size.Width(), owner.bottom - kNoticeBottomMargin - size.Height(),
                               owner.right, owner.bottom - kNoticeBottomMargin});
        sharedSlot_ = std::move(box);
    } else {
        sharedSlot_ = OpenProgress(0, progressCaption_, Pick("清洗参数保存完毕!", "Save parameters successfully"), true);
    }
    sharedSlot_->SetProgress(value);
}

intptr_t CQuenloMFCDlg::OnWorkerProgress(uintptr_t caption, intptr_t message)
{
    // Both parameters carry pointers to strings owned by the sender, which must keep them alive
    // until this handler returns. Null stands for an empty text.
    const auto* captionText = reinterpret_cast<const CString*>(caption);
    const auto* messageText = reinterpret_cast<const CString*>(message);
    // The earlier window goes first, so its block and notice never outlive the new one.
    workerSlot_.reset();
    workerSlot_ = OpenProgress(0, captionText != nullptr ? *captionText : u"",
                               messageText != nullptr ? *messageText : u"", true);
    return 0;
}

intptr_t CQuenloMFCDlg::OnWorkerDone(uintptr_t, intptr_t)
{
    if (workerSlot_) {
        workerSlot_->SetProgress(1.0);
        workerSlot_.reset();
    }
    return 0;
}

void CQuenloMFCDlg::SaveProgressTick()
{
    if (!saveSlot_ || window_ == nullptr) return;
    const size_t size = window_->EepromQueueSize();
    // With 200 entries at the start and 50 left this gives 1 - 50/200 = 0.75, or 0.55 while a
    // block write is active. An empty queue with an active block write gives 0.8, so the window
    // cannot finish before that write ends. A start size of 0 or less skips the division.
    double progress = queueStartSize_ <= 0 ? 1.0 : 1.0 - static_cast<double>(size) / static_cast<double>(queueStartSize_);
    if (window_->IsBlockWriteActive()) progress -= 0.2;
    if (closing_ && size > 0) {
        // Each shrinking of the queue restarts the watch, so the time-out measures a standstill
        // and not the whole drain. A long queue may take any time as long as it moves.
        if (size < lastQueueSize_) drainWatch_.Start();
        lastQueueSize_ = size;
        if (window_->IsLinkLost() || drainWatch_.Elapsed() > kDrainTimeoutSeconds) {
            AskDrainTimeout();
            return;
        }
    }
    saveSlot_->SetProgress(progress);
}

void CQuenloMFCDlg::AskDrainTimeout()
{
    // Stopped while the question is open, so that no tick asks it a second time. Any answer but
    // Yes starts the watch and the timer anew and the drain goes on.
    KillTimer(kSaveTimer);
    const std::vector<std::string> pending = window_->PendingSettings();
    std::string list;
    for (const std::string& line : pending) list += line + "\r\n";
    const int answer = Ask("以下参数未能写入板卡:\r\n" + list + "是否不保存这些参数退出软件？",
                           "These settings were not written to the boards:\r\n" + list + "Exit without them?",
                           MB_YESNO | MB_ICONWARNING | MB_TOPMOST, "警告", "Warning");
    if (answer == IDYES) {
        for (const std::string& line : pending) window_->WriteLogText("未写入的参数: " + line);
        platform::ExitProcess(0);
        return;
    }
    drainWatch_.Start();
    SetTimer(kSaveTimer, kSavePeriodMs);
}

intptr_t CQuenloMFCDlg::OnSaveFinished(uintptr_t, intptr_t sender)
{
    // Other windows' notices (a worker window going while the settings drain) neither stop the
    // save nor end the process.
    const bool fromSave = sender == 0 || (saveSlot_ && sender == saveSlot_->NoticeId());
    if (!fromSave) return 0;
    KillTimer(kSaveTimer);
    if (closing_) platform::ExitProcess(0);
    return 0;
}

// ---- closing

void CQuenloMFCDlg::OnClose() { CloseSoftware(false); }

void CQuenloMFCDlg::SignalTick()
{
    // Another part of the program requests an unattended close by setting this flag, and the tick
    // carries it out here. During nozzle cleaning the flag stays set, so the close follows once
    // cleaning ends. CloseSoftware would instead put up a message box and wait for an answer. The
    // refusal is logged once, not at every tick.
    if (!unattendedClose_.load() || closing_ || jobEndWait_) return;
    if (window_ != nullptr && window_->IsNozzleCleaning()) {
        if (!cleaningRefusalLogged_) window_->WriteLogText("喷头清洗中,清洗结束后关闭软件");
        cleaningRefusalLogged_ = true;
        return;
    }
    unattendedClose_.store(false);
    CloseSoftware(true);
}

void CQuenloMFCDlg::CloseSoftware(bool confirmed)
{
    if (closing_ || jobEndWait_) return;
    if (window_ != nullptr && window_->IsNozzleCleaning()) {
        Ask("喷头清洗中,禁止关闭软件!", "It is forbidden to close the software during nozzle cleaning!",
            MB_OKCANCEL | MB_ICONQUESTION | MB_TOPMOST);
        return;
    }
    if (!confirmed &&
        Ask("是否要退出打印程序", "Do you want to exit the print program?", MB_YESNO | MB_ICONQUESTION | MB_TOPMOST) != IDYES)
        return;
    // The question may have waited while a close came another way.
    if (closing_ || jobEndWait_) return;
    WriteLanguageFiles();
    if (window_ == nullptr) {
        platform::ExitProcess(0);
        return;
    }
    if (window_->IsJobRunning()) {
        // The job ends as a cancel ends it, so the carriage is home before it is parked; the
        // close goes on when it has ended, or after the limit whatever the job does.
        window_->WriteLogText("退出打印软件前取消打印");
        window_->CancelJobsForClose();
        // From here further close requests are ignored, and JobEndTick alone carries the close on.
        // The flag is not cleared afterwards.
        jobEndWait_ = true;
        jobEndWatch_.Start();
        SetTimer(kJobEndTimer, kJobEndPeriodMs);
        return;
    }
    FinishClose();
}

void CQuenloMFCDlg::JobEndTick()
{
    if (!jobEndWait_) return;
    const bool ended = !window_->IsJobRunning();
    // Goes on as soon as the job has ended, or at the limit if it has not. window_ needs no test,
    // since the wait only begins after CloseSoftware has found one.
    if (!ended && jobEndWatch_.Elapsed() < kJobEndLimitSeconds) return;
    KillTimer(kJobEndTimer);
    if (!ended) window_->WriteLogText("打印任务未能及时结束,直接退出");
    FinishClose();
}

// Needs a main window. With a lost link the process ends right after parking and logging, without
// decoding settings or waiting for the queue.
void CQuenloMFCDlg::FinishClose()
{
    window_->WriteDayLogFile();
    window_->ParkBeforeShutdown();
    window_->WriteLogText("退出打印软件");
    if (window_->IsLinkLost()) {
        platform::ExitProcess(0);
        return;
    }
    window_->DecodeEepromSettings(true);
    // Measured after DecodeEepromSettings, so that anything this call queues is part of the base
    // for the progress.
    queueStartSize_ = static_cast<long long>(window_->EepromQueueSize());
    if (queueStartSize_ <= 0) {
        // Must be set before the notice is sent, because OnSaveFinished ends the process only
        // while closing.
        closing_ = true;
        SendMessage(kWmSaveFinished, 0, 0);
        return;
    }
    saveSlot_.reset();  // its notice arrives while the closing flag is still clear
    saveSlot_ = OpenProgress(0, u"参数保存", u"参数保存完毕!", true);
    closing_ = true;
    lastQueueSize_ = static_cast<size_t>(queueStartSize_);
    drainWatch_.Start();
    SetTimer(kSaveTimer, kSavePeriodMs);
}

void CQuenloMFCDlg::OnDestroy()
{
    // The dialog goes without a close request: park and back up the settings, asking nothing.
    if (closing_ || window_ == nullptr) return;
    // Set before the steps below, so a close request arriving during them returns at once and
    // parking is not done twice. No save window or drain timer follows on this path.
    closing_ = true;
    WriteLanguageFiles();
    window_->WriteDayLogFile();
    window_->ParkBeforeShutdown();
    window_->WriteLogText("退出打印软件");
    if (!window_->IsLinkLost()) window_->DecodeEepromSettings(true);
}
