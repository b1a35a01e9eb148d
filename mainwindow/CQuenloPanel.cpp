// The key-board panel of the window: its display thread, the board-status UI step with its
// thread, the screens and menus, and the jogs and axis moves (operations/panel/BoardStatusUi.h,
// operations/panel/Jogging.h, operations/panel/PanelDisplay.h); what they need of the window.
#include <array>
#include <atomic>
#include <cstring>

#include "boardlink/link/Cwinpcap.h"
#include "boardlink/motion/MotionControl.h"
#include "codec/Decode.h"
#include "common/LangText.h"
#include "mainwindow/CQuenlo.h"
#include "mainwindow/QuenloMotorParameters.h"
#include "operations/panel/BoardStatusUi.h"
#include "operations/panel/Jogging.h"
#include "operations/supervision/MachineMonitors.h"
#include "operations/panel/PanelDisplay.h"
#include "platform/os/TextCodec.h"
#include "printjob/monitor/PrintTimeHelpers.h"

// Connects the key-board panel, its menus and the jog moves to the window. Host answers the
// questions of the jogging and status UI code by forwarding to the window's own members, and the
// display gets the same kind of access through small hooks. PanelParts owns these workers with the
// state they share: the jog flags, the held-button marks and the replaceable cancel action.
// MakePanelParts builds the set and starts the display thread, while the status UI thread waits
// for StartStatusUiThread. StopPanelThreads ends both loops first and joins the jog threads last.
// The CQuenlo methods at the end mostly forward to this object and need it to exist.
struct CQuenlo::PanelParts {
    // One object serves both the jogging and the status UI, so both see the same window state and
    // the same jog flags.
    class Host : public JogHost {
    public:
        // Runs while PanelParts is still being built, so it may only keep the reference to it: jog
        // and ui do not exist yet.
        Host(CQuenlo& window, PanelParts& parts) : w_(window), parts_(parts), motors_(window) {}

        // ---- PanelHost
        MachineState& State() override { return w_.state_; }
        PanelJogFlags& JogFlags() override { return parts_.jogFlags; }
        // The result is null while there is no main board, so a caller has to test it before
        // reading keys.
        PanelKeys* Keys() override
        {
            Cwinpcap* board = w_.MainBoard();
            return board != nullptr ? &board->Keys() : nullptr;
        }
        int GetPanelLineCount() override { return w_.config_.GetLedLineCount(); }
        void SetPanelDisplayLine(uint16_t address, const std::string& text) override
        {
            w_.panel_.SetPanelDisplayLine(address, text);
        }
        void FlushPanelDisplay() override { w_.panel_.FlushPanelDisplay(); }
        void WriteLog(int code, const std::string& text) override { w_.WriteLog(code, text); }
        // The model lock is held over both the lookup and the reading of the text, so the control
        // is not used outside it. An unknown control reads as an empty string, the same as one
        // without text.
        std::string ControlText(const std::string& control) override
        {
            std::lock_guard<platform::ui::ModelLock> guard(w_.window_->Lock());
            platform::ui::UiControl* c = w_.window_->FindControl(platform::Utf8ToUtf16(control));
            return c != nullptr ? platform::Utf16ToUtf8(c->GetText()) : std::string();
        }
        // A control that is not found counts as disabled.
        bool IsControlEnabled(const std::string& control) override
        {
            std::lock_guard<platform::ui::ModelLock> guard(w_.window_->Lock());
            platform::ui::UiControl* c = w_.window_->FindControl(platform::Utf8ToUtf16(control));
            return c != nullptr && c->IsEnabled();
        }
        void Notify(const std::string& control, const std::string& type) override
        {
            w_.window_->NotifyControl(platform::Utf8ToUtf16(control), type);
        }
        void PostSetText(const std::string& control, const std::string& text) override
        {
            w_.PostTextByName(control, text);
        }
        void PostSetBkColor(const std::string& control, uint32_t argb) override
        {
            // The lock covers only the lookup. It is released before the colour is posted, so the
            // UI queue is not entered with the model lock held.
            platform::ui::UiControl* target = nullptr;
            {
                std::lock_guard<platform::ui::ModelLock> guard(w_.window_->Lock());
                target = w_.window_->FindControl(platform::Utf8ToUtf16(control));
            }
            w_.uiQueue_.PostSetBkColor(target, argb);
        }
        void RefreshToolbar() override { w_.RefreshToolbar(); }
        void DisableToolbar() override { w_.DisableToolbar(); }
        void EnableAllButtonInitOver() override { w_.toolbar_.EnableAllButtonInitOver(); }
        void ClickPauseButton() override { w_.ClickPauseButton(); }
        std::string TrimControlName() override { return platform::Utf16ToUtf8(w_.FormatTrimKey()); }
        bool IsLinkLost() override { return w_.IsLinkLost(); }
        int GetMissedCycleCount() override { return w_.GetMissedCycleCount(); }
        bool IsPaperPresent() override { return w_.IsPaperPresent(); }
        bool IsStoragePendulumOverLimit() override { return w_.IsStoragePendulumOverLimit(); }
        uint8_t GetSensorState(int board, int sensor) override { return w_.sensors_.GetSensorState(board, sensor); }
        int GetBoardCount() override { return w_.links_.GetBoardCount(); }
        bool HasBoardFault() override { return w_.motion_.HasBoardFault(); }
        double GetPrintProgress() override { return w_.progress_.GetFraction(); }
        double GetMaterialWidth() override { return w_.store_.GetMaterialWidth(); }
        double GetXResolution() override { return w_.store_.GetXResolution(); }
        bool GetPrintedPose() override { return w_.store_.GetPrintedPose(); }
        bool IsV5() override { return w_.store_.IsV5(); }
        bool HasKeyboardPanel() override { return w_.store_.HasKeyboardPanel(); }
        bool HasBoardError() override { return w_.store_.HasBoardError(); }
        int SetBoardError(int value) override { return int(w_.motion_.SetBoardError(value)); }
        void StopXJogOnRelease() override { w_.motion_.StopXJogOnRelease(); }
        void StopYJogOnRelease() override { w_.motion_.StopYJogOnRelease(); }
        void PanelJogKeys() override { parts_.jog.PanelJogKeys(); }
        void PanelJogRelease() override { parts_.jog.PanelJogRelease(); }
        void StartCancelFromPanel() override
        {
            // The action is copied under the lock and run without it, so a long cancel does not
            // block SetCancelFromPanel. An action set after this copy takes effect from the next
            // cancel on.
            std::function<void()> cancel;
            {
                std::lock_guard<std::mutex> guard(parts_.seamLock);
                cancel = parts_.cancelFromPanel;
            }
            // The cancel runs on a thread started through jog: the panel step that asked for it
            // goes on at once, and StopPanelThreads joins it with the moves.
            parts_.jog.StartThread([this, cancel] {
                if (cancel) {
                    cancel();
                    return;
                }
                // Until the toolbar's own panel cancel is wired: the stop request, the print
                // path's cancel and the key reset.
                if (w_.state_.printJobRunning.load() != 0) w_.state_.cancelRequest = 1;
                w_.motion_.CancelPrintAsync();
                w_.EnableByName("Toolbar_Pause", false);
                w_.ResetLedDisplay();
            });
        }
        intptr_t SendHostMessage(uint32_t message) override { return w_.SendToHost(message); }
        void SetInkBarMode(int mode) override
        {
            // The mode is written into the cached EEPROM settings message. Without a codec, or
            // before CacheMessages has found that message, the call does nothing.
            Decode* codec = w_.messages_.GetCodec();
            if (codec != nullptr && w_.shortcuts_.eepromSettings != nullptr)
                codec->setValue(w_.shortcuts_.eepromSettings, "m_ink_bar_mode", mode);
        }
        void SelectPrintSpeedItem(int index) override { w_.SelectPrintSpeedItem(index); }
        void StartCleaningThread(int procedure) override { w_.StartCleaningThread(procedure); }
        CleanProcedureTable GetCleanProcedures() override { return w_.GetCleanProcedureTable(); }
        std::string GetCleanProcedureName(int procedure) override
        {
            // The first argument picks the language of the name: 1 in English mode, otherwise 0.
            return w_.GetCleanProcedureName(g_englishMode.load() ? 1 : 0, procedure);
        }
        void PanelCleaningScreen() override { w_.PanelCleaningScreen(); }
        // Once a status has been seen the answer stays true, even if the link is lost later;
        // IsLinkLost is the separate question for that.
        bool HasBoardStatus() override
        {
            if (statusSeen_) return true;
            // The first field (the status word) is 0 in many a real frame: a frame counted by the
            // link also tells that the board has reported.
            Cwinpcap* board = w_.MainBoard();
            Decode* codec = board != nullptr ? board->GetCodec() : nullptr;
            _Message* status = board != nullptr ? board->GetMessage("板卡状态") : nullptr;
            // Either sign is enough. With one counted frame whose status word is 0, the count of 1
            // already makes this true; with a count of 0, the first field must differ from its
            // default.
            statusSeen_ = codec != nullptr && status != nullptr &&
                          (board->GetStatusFrameCount() != 0 || codec->isDefault(status, 0) == 0);
            return statusSeen_;
        }
        // Without a main board every field reads 0, which looks like a real 0; HasBoardStatus
        // tells whether a status has arrived at all.
        double BoardStatus(const std::string& field) override
        {
            Cwinpcap* board = w_.MainBoard();
            return board != nullptr ? board->GetParamValue("板卡状态", field) : 0;
        }
        void ShowCameraLamp() override { w_.ShowCameraLamp(); }
        int GetRipPendingCount() override { return w_.ripQueue_.GetPendingCount(); }
        int GetRipReceivedRowCount() override { return w_.ripQueue_.GetReceivedRowCount(); }
        bool AllBoardsReportedLinkUp() override { return w_.AllBoardsReportedLinkUp(); }
        void TakeLinkUpEvents() override
        {
            // Goes over all the boards, not just the main one, so an event pending on a further
            // board is taken as well.
            for (Cwinpcap* board : w_.Boards())
                if (board != nullptr) board->TakeLinkUpEvent();
        }
        void StartLinkUpReload() override
        {
            // The reload runs on a jog thread, so the status UI step is not held up and the thread
            // is joined by StopPanelThreads.
            parts_.jog.StartThread([this] { w_.RunLinkUpReloadThread(); });
        }
        // Time and sleep both come from the motion control's clock, so waits measured here agree
        // with those of the moves.
        double Seconds() override { return w_.motion_.Clock().Seconds(); }
        void SleepMs(int ms) override { w_.motion_.Clock().SleepMs(ms); }

        // ---- JogHost
        MotionControl& Motion() override { return w_.motion_; }
        Decode* Codec() override { return w_.messages_.GetCodec(); }
        _Message* MainMessage(const std::string& name) override { return w_.messages_.GetMessage(name); }
        Cwinpcap* MainBoard() override { return w_.MainBoard(); }
        // The leading :: is needed: without it the name would find this one-argument method
        // instead of the free function that takes the motor parameters.
        void SendYMotorParameters(int speed) override { ::SendYMotorParameters(motors_, speed); }
        double GetManualStepSpeed() override { return w_.store_.GetManualStepSpeed(); }
        bool IsPrinterTypeDai() override { return w_.store_.IsPrinterTypeDai(); }
        // A feed switch of the machine monitors holds its move.
        bool IsManualFeedMoveActive() override
        {
            MachineMonitors& monitors = w_.Monitors();
            return monitors.IsForwardHeld() || monitors.IsBackwardHeld();
        }
        void ShowMessage(const std::string& chinese, const std::string& english) override
        {
            w_.ShowMessage(chinese, english, -1, false);
        }
        void EnableControl(const std::string& control) override { w_.EnableByName(control, true); }
        // The name must match exactly. A name other than the four move buttons disables the whole
        // toolbar, with no button left out.
        void DisableToolbarExcept(const std::string& control) override
        {
            if (control == "Toolbar_MoveLeft") w_.toolbar_.DisableToolbarExceptMoveLeft();
            else if (control == "Toolbar_MoveRight") w_.toolbar_.DisableToolbarExceptMoveRight();
            else if (control == "Toolbar_MoveUp_Y") w_.toolbar_.DisableToolbarExceptMoveUpY();
            else if (control == "Toolbar_MoveDown_Y") w_.toolbar_.DisableToolbarExceptMoveDownY();
            else w_.DisableToolbar();
        }
        void ReturnCarriageToOrigin(bool stopMoisturising, bool confirmAtOrigin) override
        {
            w_.ReturnCarriageToOrigin(stopMoisturising, confirmAtOrigin);
        }
        void ResetPeripheralOutputs() override { w_.ResetPeripheralOutputs(); }

    private:
        CQuenlo& w_;
        PanelParts& parts_;
        QuenloMotorParameters motors_;  // the Y profile of the manual moves
        bool statusSeen_ = false;  // status UI thread only
    };

    // Members are built in the order of their declaration, not of this list, so the flags, the
    // lock and the host exist before jog and ui receive the host. The hooks hold the window by
    // reference, so the window must outlive these parts.
    explicit PanelParts(CQuenlo& window)
        : host(window, *this),
          jog(host),
          ui(host),
          display(PanelDisplay::Hooks{
              [&window] { return window.IsLinkLost(); },
              [&window] { return window.panel_.GetPublishedPanelText(); },
              [&window] { return window.config_.GetLedLineCount(); },
              [&window] { return window.state_.ready.load() != 0; },
              [&window] { return window.state_.printJobRunning.load() != 0 && window.state_.operatorPause.load() == 0; },
              [&window](uint16_t address, const std::string& text) {
                  // A line is dropped when there is no main board to send it to.
                  if (Cwinpcap* board = window.MainBoard()) board->SendPanelText(0, address, text);
              }}),
          statusThread([&window] { window.language_.initThreadLanguage(); },
                       [&window] { return window.state_.ready.load() != 0; }, [this] { ui.BoardStatusUiStep(); })
    {
    }
    // The threads end before anything they use goes.
    ~PanelParts()
    {
        // StopPanelThreads may have stopped both threads already, so Stop has to bear a second
        // call.
        statusThread.Stop();
        display.Stop();
    }

    // The toolbar's move buttons between their press and their release: a jog whose button is
    // held is not stopped by the window's timer.
    static int JogButtonIndex(const std::string& control)
    {
        if (control == "Toolbar_MoveLeft") return int(MotionControl::JogButton::MoveLeft);
        if (control == "Toolbar_MoveRight") return int(MotionControl::JogButton::MoveRight);
        if (control == "Toolbar_MoveUp_Y") return int(MotionControl::JogButton::MoveUpY);
        if (control == "Toolbar_MoveDown_Y") return int(MotionControl::JogButton::MoveDownY);
        return -1;
    }
    void NoteJogButton(const std::string& control, const std::string& type)
    {
        const int index = JogButtonIndex(control);
        if (index < 0) return;
        // Only a press and a release change the mark; other event types, such as a click, leave it
        // as it is.
        if (type == "mousedown") jogButtonsHeld[size_t(index)] = true;
        else if (type == "mouseup") jogButtonsHeld[size_t(index)] = false;
    }
    // Indexed by the JogButton value, so the size must cover the four buttons mapped above. The
    // entries are atomic because button events write them and the motion control's test reads them
    // without a lock. All start as not held.
    std::array<std::atomic<bool>, 4> jogButtonsHeld{};

    PanelJogFlags jogFlags;
    std::mutex seamLock;
    std::function<void()> cancelFromPanel;  // under seamLock
    // Must stay above jog and ui, which are constructed from it and are destroyed before it.
    Host host;
    Jogging jog;
    BoardStatusUi ui;
    PanelDisplay display;
    StatusUiThread statusThread;
};

std::shared_ptr<CQuenlo::PanelParts> CQuenlo::MakePanelParts()
{
    auto parts = std::make_shared<PanelParts>(*this);
    parts->display.Start();
    // The motion control keeps its test after this call, so it gets a weak pointer: a shared one
    // would keep the parts alive through motion_. Once the parts are gone, each button reads as
    // not held.
    std::weak_ptr<PanelParts> weak = parts;
    motion_.SetJogButtonTest([weak](MotionControl::JogButton button) {
        auto held = weak.lock();
        return held != nullptr && held->jogButtonsHeld[size_t(button)].load();
    });
    return parts;
}

void CQuenlo::StartStatusUiThread() { panelParts_->statusThread.Start(); }
void CQuenlo::StopPanelThreads()
{
    // Makes the call harmless when the parts were never made.
    if (!panelParts_) return;
    // The status UI step can itself start threads through jog, for a cancel or a link-up reload.
    // It therefore stops before the join, so that it adds no new thread behind it.
    panelParts_->statusThread.Stop();
    panelParts_->display.Stop();
    // Jog and move threads and a configuration re-read end while the links still run.
    panelParts_->jog.JoinThreads();
}
void CQuenlo::SetBoardUpgradeWindowOpen(bool open) { panelParts_->statusThread.SetUpgradeWindowOpen(open); }
// An empty function brings back the built-in cancel path of StartCancelFromPanel.
void CQuenlo::SetCancelFromPanel(std::function<void()> cancel)
{
    std::lock_guard<std::mutex> guard(panelParts_->seamLock);
    panelParts_->cancelFromPanel = std::move(cancel);
}
// Runs a single step on the calling thread, the same step that the status UI thread is given as
// its body.
void CQuenlo::BoardStatusUiStep() { panelParts_->ui.BoardStatusUiStep(); }
void CQuenlo::PanelIdleScreen() { panelParts_->ui.Screens().PanelIdleScreen(); }
void CQuenlo::PanelPrintScreen() { panelParts_->ui.Screens().PanelPrintScreen(); }
void CQuenlo::PanelMainMenu() { panelParts_->ui.Menus().PanelMainMenu(); }
void CQuenlo::PanelCleanMenu() { panelParts_->ui.Menus().PanelCleanMenu(); }
void CQuenlo::PanelSpeedMenu() { panelParts_->ui.Menus().PanelSpeedMenu(); }
// Hands out the live flags by reference, not a copy; the reference is valid only as long as the
// panel parts are.
PanelJogFlags& CQuenlo::PanelJogs() { return panelParts_->jogFlags; }

void CQuenlo::OnJogButtonEvent(const std::string& sender, const std::string& type)
{
    // The held mark is set before the jog code handles the event, so the motion control's test
    // already gives the new state while the event is being handled.
    panelParts_->NoteJogButton(sender, type);
    panelParts_->jog.OnJogButtonEvent(sender, type);
}
// No thread is created in this call or in those below that end in Thread; each passes straight on
// to jog.
void CQuenlo::MoveLeftThread() { panelParts_->jog.MoveLeftThread(); }
void CQuenlo::JogXThread() { panelParts_->jog.JogXThread(); }
int CQuenlo::CarriageHomeThread() { return panelParts_->jog.CarriageHomeThread(); }
int CQuenlo::YEndThread() { return panelParts_->jog.YEndThread(); }
int CQuenlo::YOriginThread() { return panelParts_->jog.YOriginThread(); }
// A body started here belongs to the jog threads, so StopPanelThreads waits for it: it must be
// able to end while the window closes.
void CQuenlo::StartJogThread(std::function<void()> body) { panelParts_->jog.StartThread(std::move(body)); }
void CQuenlo::StartYMove(int direction) { panelParts_->jog.StartYMove(direction); }
bool CQuenlo::MoveYToEnd() { return panelParts_->jog.MoveYToEnd(); }
bool CQuenlo::MoveYToOrigin() { return panelParts_->jog.MoveYToOrigin(); }
bool CQuenlo::MoveYReverse() { return panelParts_->jog.MoveYReverse(); }
// Reaches the same jog object as the host's PanelJogKeys, so calls from the window and from the
// panel code work on one shared jog state.
void CQuenlo::PanelJogKeys() { panelParts_->jog.PanelJogKeys(); }
void CQuenlo::PanelJogRelease() { panelParts_->jog.PanelJogRelease(); }
bool CQuenlo::IsYMoving() { return panelParts_->jog.IsYMoving(); }
void CQuenlo::HotkeyToggleYMove(int direction) { panelParts_->jog.HotkeyToggleYMove(direction); }
