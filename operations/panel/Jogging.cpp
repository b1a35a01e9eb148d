/*
 * Turns press and release events of the four move buttons into X and Y motor commands, and runs
 * the longer moves on worker threads so that the notifying thread is free again. A press sets its
 * activity flag on the caller's thread before any worker starts, which is what refuses a second
 * press. The release and the worker then meet through atomics of the machine state, above all
 * xJogStarting and xJogCommandWanted. Motor parameters go out before the command that uses them.
 * JoinThreads must run while the host and board are still usable, because workers call both until
 * they end.
 */
#include "operations/panel/Jogging.h"

#include "boardlink/link/Cwinpcap.h"
#include "boardlink/link/PanelKeys.h"
#include "boardlink/motion/MachineState.h"
#include "boardlink/motion/MotionControl.h"
#include "codec/Decode.h"
#include "common/LangText.h"
#include "common/ScopedLock.h"

namespace {
constexpr const char* kSendFailedChinese = "发送指令失败!";
constexpr const char* kSendFailedEnglish = "Send command failed!";

// Sets the flag for the life of the scope.
struct FlagScope {
    // The destructor writes 0 instead of the earlier value, so two scopes on one flag must not
    // nest: the inner one would clear it too early.
    explicit FlagScope(std::atomic<uint8_t>& f) : flag(f) { flag = 1; }
    ~FlagScope() { flag = 0; }
    std::atomic<uint8_t>& flag;
};
}  // namespace

Jogging::Jogging(JogHost& host) : host_(host) {}

Jogging::~Jogging() { JoinThreads(); }

// The list is swapped out under the lock and joined without it, so a worker that itself calls
// StartThread can still take the lock and finish.
void Jogging::JoinThreads()
{
    std::vector<Worker> threads;
    {
        std::lock_guard<std::mutex> guard(threadsLock_);
        threads.swap(threads_);
    }
    for (auto& w : threads)
        if (w.thread.joinable())
            w.thread.join();
}

// Workers that have finished are joined and dropped here first, so the list does not grow with
// each jog. Their done flag is the last thing they set, so the join under the lock is short.
void Jogging::StartThread(std::function<void()> body)
{
    std::lock_guard<std::mutex> guard(threadsLock_);
    for (auto it = threads_.begin(); it != threads_.end();) {
        if (it->done->load()) {
            it->thread.join();
            it = threads_.erase(it);
        } else {
            ++it;
        }
    }
    // The worker and its list entry share ownership of the flag, which keeps it valid when the
    // vector moves its entries.
    auto done = std::make_shared<std::atomic<bool>>(false);
    threads_.push_back({std::thread([body = std::move(body), done] {
                            body();
                            *done = true;
                        }),
                        done});
}

bool Jogging::ManualFeedEngaged()
{
    return host_.IsPrinterTypeDai() &&
           (host_.GetSensorState(0, 4) == 1 || host_.GetSensorState(0, 5) == 1 || host_.IsManualFeedMoveActive());
}

// Without a board the Y axis counts as standing still.
bool Jogging::IsYMoving()
{
    Cwinpcap* board = host_.MainBoard();
    return board != nullptr && board->GetParamValue("板卡状态", "ymoveStatus") != 0;
}

bool Jogging::XPressRefused(const std::string& control)
{
    MachineState& s = host_.State();
    // While a pause is carried out its procedure checks the carriage and homes it, holding the
    // status cycle (and with it the panel's key releases) until the X motor stands: a jog started
    // then would run on after its key is let go.
    return !host_.IsControlEnabled(control) || host_.Motion().IsMotionBusy() != 0 ||
           host_.Motion().IsInkStackHoming() || s.capBusy.load() != 0 || s.pauseBusy.load() != 0;
}

// False means that no job is running and nothing was enabled; the caller then refreshes the whole
// toolbar instead.
bool Jogging::RestoreAfterXRelease()
{
    MachineState& s = host_.State();
    if (s.printJobRunning.load() == 0)
        return false;
    if (s.operatorPause.load() != 0)
        for (const char* c : {"Toolbar_Clean", "Toolbar_Clean2", "Toolbar_MoveLeft", "Toolbar_MoveRight",
                              "Toolbar_GotoOrigin_X"})
            host_.EnableControl(c);
    host_.EnableControl("Toolbar_Pause");
    return true;
}

void Jogging::OnJogButtonEvent(const std::string& sender, const std::string& type)
{
    MachineState& s = host_.State();
    if (s.cleaningState.load() != 0)
        return;
    const bool down = type == "mousedown";
    if (!down && type != "mouseup")
        return;
    MotionControl& motion = host_.Motion();

    if (sender == "Toolbar_MoveUp_Y" || sender == "Toolbar_MoveDown_Y") {
        const bool up = sender == "Toolbar_MoveUp_Y";
        // Each direction has its own flag for refusing a repeated press, while the release clears
        // both, because one motor stop ends either direction.
        std::atomic<uint8_t>& flag = up ? s.yUpMoveActive : s.yDownMoveActive;
        if (down) {
            if (IsYMoving() || flag.load() != 0 || ManualFeedEngaged() || !host_.IsControlEnabled(sender))
                return;
            // The pendulum is tested before the paper in the refusals: with both wrong, only the
            // pendulum message appears.
            if (host_.IsPaperPresent() && !host_.IsStoragePendulumOverLimit()) {
                flag = 1;
                host_.DisableToolbarExcept(sender);
                StartYMove(up ? 0 : 1);
            } else if (host_.IsStoragePendulumOverLimit()) {
                host_.ShowMessage("储纸摆杆超限位,请检查!", "Storage pendulum rod out of limit, please check!");
            } else {
                host_.ShowMessage(" 请检查纸张,缺纸！", "Please check the paper, out of paper!");
            }
        } else {
            if (up)
                host_.JogFlags().yUp = 0;
            // While a manual feed is engaged the release leaves the motor, flags and toolbar
            // alone, so letting go of the button does not stop the feed move.
            if (ManualFeedEngaged())
                return;
            s.yUpMoveActive = 0;
            s.yDownMoveActive = 0;
            host_.RefreshToolbar();
            host_.WriteLog(0, "MotorStop(2)");
            motion.StopMotor(MotionControl::kMotorY);
        }
        return;
    }
    if (sender == "Toolbar_MoveLeft") {
        if (down) {
            if (XPressRefused(sender) || s.jogRunning.load() != 0)
                return;
            // Both flags are set before the thread exists. jogRunning refuses another press at
            // once, and xJogStarting tells a quick release that the worker has not yet set its own
            // flags.
            s.jogRunning = 1;
            s.xJogStarting = 1;
            host_.WriteLog(0, "x向左移动");
            StartThread([this] { MoveLeftThread(); });
        } else {
            host_.JogFlags().xLeft = 0;
            host_.WriteLog(0, "Toolbar_MoveLeft DUI_MSGTYPE_MOUSEUP");
            s.xJogCommandWanted = 0;
            // JogXThread sets xJogCommandWanted to 1 and then xJogStarting to 0, so a release that
            // came first would have its 0 overwritten. Waiting for the start and clearing the flag
            // again makes the withdrawal last: press, release (0), worker (1), release again (0),
            // and the jog command is skipped. A lost link ends the wait.
            while (s.xJogStarting.load() != 0 && !host_.IsLinkLost())
                host_.SleepMs(1);
            s.xJogCommandWanted = 0;
            motion.StopMotor(MotionControl::kMotorX);
            if (!RestoreAfterXRelease())
                host_.RefreshToolbar();
        }
        return;
    }
    if (sender == "Toolbar_MoveRight") {
        if (down) {
            if (XPressRefused(sender) || s.originReturnBusy.load() != 0)
                return;
            // Must be set before the thread starts, since CarriageHomeThread reads it to tell a
            // held button from a one-click home.
            s.xMoveActive = 1;
            host_.DisableToolbarExcept(sender);
            StartThread([this] { CarriageHomeThread(); });
        } else {
            host_.JogFlags().xRight = 0;
            host_.DisableToolbar();
            motion.StopMotor(MotionControl::kMotorX);
            // With the ink stack off its origin the test stops there, so the paused job's buttons
            // are not enabled one by one and the toolbar is refreshed as a whole.
            if (motion.IsInkStackOffOrigin() || !RestoreAfterXRelease())
                host_.RefreshToolbar();
        }
    }
}

void Jogging::MoveLeftThread()
{
    host_.DisableToolbarExcept("Toolbar_MoveLeft");
    JogXThread();
}

// Holds both message locks across the two sends, so no other sender that takes these locks can
// change the parameters or the command in between. The parameters are locked first; code that
// needs both must keep that order to avoid a deadlock.
void Jogging::SendXJog()
{
    Decode* codec = host_.Codec();
    _Message* params = host_.MainMessage("参数设置");
    _Message* motion = host_.MainMessage("运动控制");
    Cwinpcap* board = host_.MainBoard();
    if (codec == nullptr || params == nullptr || motion == nullptr || board == nullptr) {
        host_.ShowMessage(kSendFailedChinese, kSendFailedEnglish);
        return;
    }
    ScopedLock holdParams(&params->lock);
    ScopedLock holdMotion(&motion->lock);
    // The speed grows with the X resolution: 5000 at 720, 10000 at 1440, 2500 at 360.
    codec->setValue(params, "maxspeed", 5000.0 * host_.GetXResolution() / 720.0);
    codec->setValue(params, "minspeed", 50);
    codec->setValue(params, "acctime", 0.4);
    codec->setValue(params, "moven", 0);
    codec->setValue(params, "motorid", MotionControl::kMotorX);
    codec->recode_msg(params, params->rawbuf);
    if (board->SendMsg(params) < 0)
        host_.ShowMessage(kSendFailedChinese, kSendFailedEnglish);
    codec->setValue(motion, "command", kCommandMoveUntilStopped);
    codec->setValue(motion, "movedirection", 1);
    codec->setValue(motion, "motorid", MotionControl::kMotorX);
    codec->recode_msg(motion, motion->rawbuf);
    if (board->SendMsg(motion) < 0)
        host_.ShowMessage(kSendFailedChinese, kSendFailedEnglish);
}

// Brings the ink stack to its origin, sends the X command if the button is still held, then stays
// until the motors stand, so that jogRunning covers the whole move.
void Jogging::JogXThread()
{
    MachineState& s = host_.State();
    MotionControl& motion = host_.Motion();
    s.jogRunning = 1;
    s.xJogCommandWanted = 1;
    // Clears the flags on each way out, including the failed ink stack return; a jogRunning left
    // at 1 would refuse later left jogs.
    struct EndFlags {
        MachineState& s;
        ~EndFlags()
        {
            s.jogRunning = 0;
            s.xJogStarting = 0;
            s.xJogCommandWanted = 0;
        }
    } end{s};
    // Lets a waiting release go on, so it has to follow the write to xJogCommandWanted.
    s.xJogStarting = 0;
    // The carriage may move only when the return reports success and the ink stack also reads as
    // at its origin.
    if (!motion.MoveInkStackToOrigin(false, true) || !motion.IsInkStackAtOrigin()) {
        host_.ShowMessage("墨栈回原点失败,请检查墨栈传感器和墨栈电机!",
                          "Ink stack back to the origin of failure, please check the ink sensors and ink stack machine!");
        return;
    }
    if (motion.IsCarriageAtOrigin() && motion.IsMMotorUsed() && motion.IsXOriginLockUsed())
        motion.RunDeviceDriverStep();
    if (s.jogRunning.load() == 0)
        return;
    // A release during the ink stack move has cleared this flag, and no X command is sent.
    if (s.xJogCommandWanted.load() != 0)
        SendXJog();
    host_.WriteLog(0, "等待X M Z电机停止");
    // Gives the move time to show as busy; without the pause the loop could see idle motors and
    // end the jog at once.
    host_.SleepMs(500);
    for (;;) {
        if (motion.IsMotionBusy() == 0 || s.jogRunning.load() == 0)
            return;
        if (host_.IsLinkLost()) {
            host_.WriteLog(0, "等待X M Z电机停止 失败");
            return;
        }
        host_.SleepMs(1);
    }
}

int Jogging::CarriageHomeThread()
{
    MachineState& s = host_.State();
    if (s.originReturnBusy.load() != 0)
        return 0;
    if (s.toolbarProcedureRunning.load() != 0)
        host_.DisableToolbar();
    // The second argument is false for a held button and true for a one-click home. xMoveActive is
    // cleared only after the return, so it still holds the right value here.
    host_.ReturnCarriageToOrigin(true, s.xMoveActive.load() == 0);
    s.toolbarProcedureRunning = 0;
    host_.RefreshToolbar();
    s.xMoveActive = 0;
    return 0;
}

// A missing codec, message or board counts as a failed send, like a negative result of SendMsg.
// The error is shown after the lock is released, so an open message does not block other senders.
bool Jogging::SendMotion(int command, int direction, int motor)
{
    Decode* codec = host_.Codec();
    _Message* motion = host_.MainMessage("运动控制");
    Cwinpcap* board = host_.MainBoard();
    bool sent = false;
    if (codec != nullptr && motion != nullptr && board != nullptr) {
        ScopedLock hold(&motion->lock);
        codec->setValue(motion, "command", command);
        codec->setValue(motion, "movedirection", direction);
        codec->setValue(motion, "motorid", motor);
        codec->recode_msg(motion, motion->rawbuf);
        sent = board->SendMsg(motion) >= 0;
    }
    if (!sent)
        host_.ShowMessage(kSendFailedChinese, kSendFailedEnglish);
    return sent;
}

void Jogging::StartYMove(int direction)
{
    host_.SendYMotorParameters(int(host_.GetManualStepSpeed()));
    SendMotion(kCommandMoveUntilStopped, direction, MotionControl::kMotorY);
    StartThread([this] {
        host_.SleepMs(500);
        host_.ResetPeripheralOutputs();
    });
}

int Jogging::YEndThread()
{
    MachineState& s = host_.State();
    host_.DisableToolbarExcept("Toolbar_MoveDown_Y");
    {
        // Both flags are up during the move, so a press of either Y button is refused. The inner
        // block ends before the toolbar refresh, which then sees them cleared.
        FlagScope up(s.yUpMoveActive), down(s.yDownMoveActive);
        MoveYToEnd();
    }
    host_.RefreshToolbar();
    return 0;
}

bool Jogging::MoveYToEnd()
{
    host_.WriteLog(0, "YEnd");
    host_.WriteLog(0, "等待y点击停止");
    if (!host_.Motion().WaitYMotorStopped(0))
        return false;
    host_.SendYMotorParameters(int(host_.GetManualStepSpeed()));
    SendMotion(kCommandMoveUntilStopped, 1, MotionControl::kMotorY);
    host_.WriteLog(0, "等待y点击停止");
    return host_.Motion().WaitYMotorStopped(500);
}

int Jogging::YOriginThread()
{
    MachineState& s = host_.State();
    host_.DisableToolbarExcept("Toolbar_MoveUp_Y");
    {
        FlagScope up(s.yUpMoveActive), down(s.yDownMoveActive);
        // The DAI type does not get the origin command; it runs in direction 0 until the motor
        // stops.
        if (host_.IsPrinterTypeDai())
            MoveYReverse();
        else
            MoveYToOrigin();
    }
    host_.RefreshToolbar();
    return 0;
}

bool Jogging::MoveYToOrigin()
{
    if (!host_.Motion().WaitYMotorStopped(0))
        return false;
    // A failed send returns at once, since waiting for a move that never began would look like
    // success.
    if (!SendMotion(kCommandYOrigin, 0, MotionControl::kMotorY))
        return false;
    // Without this pause the wait could find the motor still at rest before it starts and report
    // the move as done.
    host_.SleepMs(500);
    return host_.Motion().WaitYMotorStopped(0);
}

bool Jogging::MoveYReverse()
{
    if (!host_.Motion().WaitYMotorStopped(0))
        return false;
    host_.SendYMotorParameters(int(host_.GetManualStepSpeed()));
    SendMotion(kCommandMoveUntilStopped, 0, MotionControl::kMotorY);
    host_.SleepMs(500);
    return host_.Motion().WaitYMotorStopped(0);
}

// Key state 1 is held and 2 is released; whoever handles a release sets it back to 0. An open menu
// owns the arrow keys, so nothing is done then. A held key notifies "mousedown" on each call, and
// for the left jog the repeats are refused through jogRunning.
void Jogging::PanelJogKeys()
{
    PanelKeys* keys = host_.Keys();
    if (keys == nullptr || keys->State(PanelKey::menu) != 0)
        return;
    host_.StopYJogOnRelease();
    std::string line;
    const struct {
        PanelKey key;
        const char* control;
        const char* chinese;
        const char* english;
    } jogs[] = {{PanelKey::left, "Toolbar_MoveLeft", "向左移动X", "Move left X"},
                {PanelKey::right, "Toolbar_MoveRight", "向右移动X", "Move right X"}};
    for (const auto& j : jogs) {
        if (keys->State(j.key) == 1) {
            host_.Notify(j.control, "mousedown");
            line = PickLangString(j.chinese, j.english);
        } else if (keys->State(j.key) == 2) {
            keys->SetState(j.key, 0);
            host_.Notify(j.control, "mouseup");
        }
    }
    // Only a held key writes to the display; with both held, the right key's text wins.
    if (line.empty())
        return;
    host_.SetPanelDisplayLine(0x80, line);
    host_.SetPanelDisplayLine(0x90, " ");
    if (host_.GetPanelLineCount() == 4) {
        host_.SetPanelDisplayLine(0xA0, " ");
        host_.SetPanelDisplayLine(0xB0, " ");
    }
}

// Keys still held keep their state 1; only those in state 2 are reset.
void Jogging::PanelJogRelease()
{
    PanelKeys* keys = host_.Keys();
    if (keys == nullptr || keys->State(PanelKey::menu) != 0)
        return;
    host_.StopXJogOnRelease();
    host_.StopYJogOnRelease();
    for (PanelKey key : {PanelKey::down, PanelKey::up, PanelKey::left, PanelKey::right})
        if (keys->State(key) == 2)
            keys->SetState(key, 0);
}

// The first call starts the move and sets continuousYMove, the next only clears it and sends no
// motor command itself. If Y already moves, the flag is set without a new command and the
// direction has no effect.
void Jogging::HotkeyToggleYMove(int direction)
{
    MachineState& s = host_.State();
    if (!host_.IsControlEnabled("Toolbar_MoveUp_Y"))
        return;
    if (s.continuousYMove.load() != 0) {
        s.continuousYMove = 0;
        return;
    }
    if (!IsYMoving())
        StartYMove(direction);
    s.continuousYMove = 1;
}
