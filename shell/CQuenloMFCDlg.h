#pragma once
// The main dialog: hosts the main window, runs the windowed start-up (waiting for the board
// links, the configuration read with its bar, the offline question), shows the progress windows
// of long operations and closes the program in order (parking, settings written to the boards).
//
// Choices:
// - The single-copy test runs in the program's start-up before the dialog, any link or thread
//   exists (app/), so a second copy never sends a frame.
// - The main window is built after the dialog first shows, not inside OnInitDialog: the dialog
//   is on the screen with its connecting text while the window is built.
// - Each progress window holds its own mouse input block, released with it.
// - While closing, only the save window's notice (or the dialog's own) ends the process; other
//   windows' notices do not stop the save timer either.
// - The save progress is computed in double; a start size of 0 counts as done.
// - A drain that makes no progress for kDrainTimeoutSeconds, or a lost link during it, asks
//   whether to exit without the settings not yet written (they are logged).
// - The close question is asked only on a close request; the dialog's destruction parks and
//   writes the settings it can without asking.
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "common/StopWatch.h"
#include "platform/ui/Dialog.h"
#include "platform/ui/Prompts.h"
#include "shell/COperationProgress.h"
#include "shell/MainDialogServices.h"

class CMessageInfoBase;

class CQuenloMFCDlg : public platform::ui::Dialog {
public:
    static constexpr int kTemplate = 2222;
    static constexpr int kStatusTextId = 1082;
    static constexpr int kBarId = 1083;
    static constexpr int kHotKeyId = 10090;
    static constexpr uint32_t kWmHotKey = 0x0312;
    static constexpr uint32_t kWmSize = 0x0005;
    static constexpr int kSizeMaximized = 2;
    static constexpr uintptr_t kStartupTimer = 0;
    static constexpr uintptr_t kProgressTimer = 1;
    static constexpr uintptr_t kSaveTimer = 2134;
    static constexpr uintptr_t kSignalTimer = 2135;
    static constexpr uintptr_t kJobEndTimer = 2136;
    static constexpr uint32_t kJobEndPeriodMs = 100;
    // How long a close waits for a cancelled job to end before it goes on.
    static constexpr double kJobEndLimitSeconds = 6.0;
    static constexpr uint32_t kWmSysCommand = 0x0112;
    static constexpr uintptr_t kScClose = 0xF060;
    static constexpr uint32_t kStartupPeriodMs = 10;
    static constexpr uint32_t kProgressPeriodMs = 100;
    static constexpr uint32_t kSavePeriodMs = 100;
    static constexpr uint32_t kWmSaveFinished = platform::ui::WM_USER + 151;   // 1175
    static constexpr uint32_t kWmPrinterType = platform::ui::WM_USER + 152;    // 1176
    static constexpr uint32_t kWmWorkerProgress = platform::ui::WM_USER + 172; // 1196
    static constexpr uint32_t kWmWorkerDone = platform::ui::WM_USER + 174;     // 1198
    // The printer-type text built by its worker is ready (past the request table's range).
    static constexpr uint32_t kWmPrinterTypeText = platform::ui::WM_USER + 260;
    static constexpr int kExitCommand = 32787;
    static constexpr int kCloseSoftwareCommand = 33846;
    static constexpr double kNoticeValue = 0.01;
    static constexpr double kDrainTimeoutSeconds = 10.0;
    static constexpr int kNoticeBottomMargin = 60;

    // Makes the main window once the dialog's window exists (its handle is the window's host);
    // null when it cannot be made.
    using MainWindowFactory = std::function<MainDialogServices*(CQuenloMFCDlg& dialog)>;

    enum class StartupState { Connecting, Reading, Ready, Offline, Ended };

    CQuenloMFCDlg(platform::ui::UiLoop& loop, platform::ui::UiPrompts& prompts, int languageId,
                  MainWindowFactory factory);
    ~CQuenloMFCDlg() override;

    bool OnInitDialog() override;
    // The request table of the dialogs and workers (WM_USER+100 to +219); the requests this
    // dialog handles itself (progress, save notice, printer-type text) stay its own.
    void AddRequestTable(platform::ui::MessageMap requests);
    // Enter and Esc never close the main dialog.
    void OnOK() override {}
    void OnCancel() override {}

    // ---- start-up
    // Builds the main window and starts the wait for its links; once, after the dialog's window
    // shows (OnInitDialog leaves it to the caller), so the operator sees the start-up from its
    // first moment rather than after the window's build.
    void CreateMainWindow();
    void AttachMainWindow();
    void RedrawMenuBar() { menuBarShown_ = true; }
    // The title (printer type and configuration summary) is built on a worker, which may wait
    // for board answers; the dialog takes the text when it is ready. Requests while one is
    // built make it build once more.
    void UpdatePrinterTypeText();
    void OnSize(int type);
    StartupState GetStartupState() const { return state_; }
    bool IsMenuBarShown() const { return menuBarShown_; }
    bool IsMaximized() const { return maximized_; }
    bool IsMainWindowShown() const { return mainWindowShown_; }
    int GetLanguageId() const { return languageId_; }
    // The kit language of the main window.
    std::string KitLanguage() const { return languageId_ == 1033 ? "en" : "cn"; }
    MainDialogServices* MainWindow() const { return window_; }

    // ---- progress and shut-down
    std::atomic<double>& SharedProgress() { return sharedProgress_; }
    // The close procedure; confirmed skips the question (an unattended stop).
    void CloseSoftware(bool confirmed = false);
    // Asks for the close procedure as the close box does, its question answered Yes; during
    // nozzle cleaning it waits and asks again when the cleaning ends. Any thread (signals).
    void RequestUnattendedClose() { unattendedClose_.store(true); }
    bool IsClosing() const { return closing_ || jobEndWait_; }
    COperationProgress* SharedProgressWindow() const { return sharedSlot_.get(); }
    COperationProgress* SaveProgressWindow() const { return saveSlot_.get(); }
    COperationProgress* WorkerProgressWindow() const { return workerSlot_.get(); }
    // A progress window in the save-progress slot following `progress` (the parameter import).
    void OpenSaveSlotProgress(const std::u16string& caption, const std::u16string& message,
                              const std::atomic<double>* progress);

    // The dialog's own parameter base, bound to the main window's codec and messages once the
    // window exists.
    CMessageInfoBase& ParameterBase() { return *parameterBase_; }

    // ---- setup wizard: its folder lies above this one and sets the opener at start-up
    void SetShowConfigWnd(std::function<void(int page)> show) { showConfigWnd_ = std::move(show); }
    void ShowConfigWnd(int page)
    {
        if (showConfigWnd_) showConfigWnd_(page);
    }

private:
    platform::ui::MessageMap OwnMessages();
    void OnTimer(uintptr_t id);
    void StartupTick();
    void SharedProgressTick();
    void SaveProgressTick();
    void SignalTick();
    void JobEndTick();
    // The close after the question and the job's end: day log, parking, settings written.
    void FinishClose();
    void OnClose();
    void OnDestroy();
    intptr_t OnHotKey(uintptr_t id, intptr_t);
    intptr_t OnSaveFinished(uintptr_t, intptr_t sender);
    intptr_t OnPrinterTypeChanged(uintptr_t, intptr_t);
    intptr_t OnPrinterTypeTextReady(uintptr_t, intptr_t);
    void PrinterTypeTextLoop(platform::ui::WindowHandle target);
    void StopPrinterTypeText();
    intptr_t OnWorkerProgress(uintptr_t caption, intptr_t message);
    intptr_t OnWorkerDone(uintptr_t, intptr_t);
    std::shared_ptr<COperationProgress> OpenProgress(int mode, const std::u16string& caption,
                                                     const std::u16string& message, bool blockInput);
    void AppendStatus(const std::u16string& text);
    void EnterReadyState(StartupState state);
    void AskDrainTimeout();
    int Ask(const std::string& chinese, const std::string& english, uint32_t flags,
            const std::string& captionChinese = "", const std::string& captionEnglish = "");

    platform::ui::UiPrompts& prompts_;
    const int languageId_;
    MainWindowFactory factory_;
    MainDialogServices* window_ = nullptr;
    std::unique_ptr<CMessageInfoBase> parameterBase_;

    std::atomic<double> sharedProgress_{1.0};
    std::shared_ptr<COperationProgress> sharedSlot_;
    std::shared_ptr<COperationProgress> saveSlot_;
    std::shared_ptr<COperationProgress> workerSlot_;
    const std::u16string progressCaption_ = u"设置波形!";

    StartupState state_ = StartupState::Connecting;
    StopWatch startupWatch_;
    bool mainWindowMade_ = false;
    bool readStarted_ = false;
    bool attached_ = false;
    bool menuBarShown_ = true;
    bool maximized_ = false;
    bool mainWindowShown_ = false;

    bool closing_ = false;
    bool jobEndWait_ = false;  // a close waits for the cancelled job to end
    StopWatch jobEndWatch_;
    long long queueStartSize_ = 0;
    size_t lastQueueSize_ = 0;
    StopWatch drainWatch_;
    std::atomic<bool> unattendedClose_{false};
    bool cleaningRefusalLogged_ = false;
    std::function<void(int)> showConfigWnd_;

    std::mutex textLock_;
    std::condition_variable textWake_;
    bool textWanted_ = false;  // under textLock_
    bool textStop_ = false;    // under textLock_
    std::string builtText_;    // under textLock_
    std::thread textThread_;   // UI thread
};
