#pragma once
// The main window's machine control through the main board (board 0): relative moves and stops of
// every motor, the busy test and the waits built on it, the board-fault test, and the origin
// procedures of the ink stack, the scraper and the carriage. The main window owns one and forwards
// its operations of the same names to it.
//
// Motors ("motorid"): 1 X carriage, 2 Y media feed, 3 Z ink stack, 4 M4, 5 M5 scraper, 6 S2.
// Every wait polls every 1 ms and ends when its condition holds, when the link is lost, or when
// the motion wait limit has passed (so no procedure holds the message locks for ever).
//
// What belongs to other parts of the program comes in through setters: the board links, the
// message set, the parameter store, logging, messages to the operator, the link-lost test,
// the parameter write of the board error, the window message to the host, the device-driver
// cleaning step, the toolbar restore and the pause and cancel procedures.
#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "boardlink/motion/MachineState.h"
#include "boardlink/motion/MotionClock.h"
#include "common/CriticalSection.h"

class CParamStore;
class Cwinpcap;
class MessageSet;
struct _Message;

class MotionControl {
public:
    // "运动控制".command values.
    static constexpr int kCommandMove = 3;
    static constexpr int kCommandStop = 5;
    static constexpr int kCommandCarriageHome = 257;
    static constexpr int kCommandInkStackHome = 260;
    static constexpr int kCommandScraperHome = 261;
    static constexpr int kMotorX = 1, kMotorY = 2, kMotorZ = 3, kMotorM4 = 4, kMotorScraper = 5, kMotorS2 = 6;
    // Moves and ink-stack homings sent again while the board's stop counter stays put.
    static constexpr int kMaxMoveAttempts = 3;
    static constexpr int kMaxInkStackHomingAttempts = 3;
    static constexpr double kHomingLimitSeconds = 60.0;
    static constexpr double kDefaultMotionWaitLimitSeconds = 300.0;
    // Window message that tells the host window the board error changed (WM_USER + 152).
    static constexpr uint32_t kBoardErrorChangedMessage = 1176;

    using LogFn = std::function<void(int code, const std::string& text)>;
    // Chinese text, English text, board index or -1, asynchronous.
    using ShowMessageFn = std::function<void(const std::string&, const std::string&, int, bool)>;
    // Debounced origin sensor byte (board, sensor 0..23).
    using SensorFn = std::function<uint8_t(int board, int sensor)>;

    MotionControl(MachineState& state, MessageSet& messages, CParamStore& store);
    // Joins the helper threads that are still running.
    ~MotionControl();
    MotionControl(const MotionControl&) = delete;
    MotionControl& operator=(const MotionControl&) = delete;

    // ---- set-up
    void SetBoards(std::vector<Cwinpcap*> boards);
    void SetClock(MotionClock* clock);  // null: the real clock
    void SetLog(LogFn log) { log_ = std::move(log); }
    void SetShowMessage(ShowMessageFn show) { show_ = std::move(show); }
    void SetLinkLostTest(std::function<bool()> test) { linkLost_ = std::move(test); }
    // Writes one parameter of "EEPROM设置" to the main board.
    void SetParameterWriter(std::function<void(const std::string&)> writer) { writeParameter_ = std::move(writer); }
    // Sends a window message to the host window and returns its result.
    void SetHostMessage(std::function<intptr_t(uint32_t)> send) { hostMessage_ = std::move(send); }
    // Runs a "common device driver" cleaning step that switches on the outputs of the mask.
    void SetDeviceDriverStepRunner(std::function<void(uint32_t outputMask)> run) { deviceDriverStep_ = std::move(run); }
    // The toolbar's restore after a job (enable-start).
    void SetRestoreToolbar(std::function<void(bool)> restore) { restoreToolbar_ = std::move(restore); }
    // Thread body that switches every board's outputs off after a while (after a Y stop). Helper
    // threads are joined when this object ends: what they use must outlive it.
    void SetOutputReset(std::function<void()> resetLater) { resetOutputsLater_ = std::move(resetLater); }
    void SetPauseProcedure(std::function<void()> run) { pauseProcedure_ = std::move(run); }
    void SetCancelProcedure(std::function<void()> run) { cancelProcedure_ = std::move(run); }
    void SetSensorSource(SensorFn sensors) { sensors_ = std::move(sensors); }
    // Seconds since the paper last moved, and since the media last moved.
    void SetPaperTimers(std::function<double()> paper, std::function<double()> yMove);
    void SetMotionWaitLimit(double seconds) { waitLimit_ = seconds; }
    // True on the moisturising thread itself: its own homing must not wait for it to end.
    void SetOnWetSprayThreadTest(std::function<bool()> test) { onWetSprayThread_ = std::move(test); }
    double GetMotionWaitLimit() const { return waitLimit_.load(); }

    // ---- moves (MotionMove.cpp)
    // True when the move was sent and has ended (or there was nothing to move); false when it was
    // refused, a send failed, or the wait for the motors failed.
    bool MoveMotor(int motorid, int pulses, int direction, int maxspeed, int minspeed = 50, double acctime = 0.4);
    void StopMotor(int motorid);
    bool IsIllegalMotorMove(int motorid, int pulses, int direction);

    // ---- busy test and waits (MotionControl.cpp)
    int IsMotionBusy();
    int CheckMBConnectStatus(int* boardIndex = nullptr);
    bool IsAnyMBConnectStatusSet() { return CheckMBConnectStatus() > 0; }
    bool WaitMotionComplete(int delayMs);
    bool WaitMBConnectIdle();
    bool WaitXmzMotorsStopped(int delayMs);
    bool WaitYMotorStopped(int delayMs);

    // ---- board fault
    bool IsInitStatusLost();
    bool HasBoardFault();
    intptr_t SetBoardError(int value);
    // One step of the init-status watch: restarts the InitStatus stopwatch while board 0 reports 1.
    void WatchInitStatusStep();

    // ---- small helpers (MotionHelpers.cpp)
    void PausePrintAsync();
    void CancelPrintAsync();
    void WaitFlashSprayEnd();
    void StopAutoWetSpray();
    void MuteAllBoards();
    bool IsMMotorUsed();
    bool IsXOriginLockUsed();

    // ---- origin sensors (MotionOrigins.cpp)
    bool IsInkStackAtOrigin();
    bool IsAnyInkStackAtOrigin();
    bool IsInkStackOffOrigin();
    bool IsScraperAtOrigin();
    bool IsCarriageAtOrigin();
    bool IsPaperStalled();

    // ---- ink stack and scraper (MotionOrigins.cpp)
    bool MoveInkStackToOrigin(bool unused = false, bool stopMoisturising = true, int attempt = 0);
    bool SendInkStackHome();
    bool MoveScraperToOrigin();
    bool MoMove(int pulses, int unused = 0);
    bool RaiseInkStack(int pulses);
    bool CheckInkStackAfterMove();

    // ---- carriage (MotionCarriage.cpp)
    void MoveCarriageToOrigin(int attempt = 0);
    void CheckCarriageAtOrigin();
    void RunDeviceDriverStep();

    // ---- stop on release of the press-and-hold moves (MotionJogRelease.cpp)
    enum class JogButton { MoveLeft, MoveRight, MoveUpY, MoveDownY };
    // Whether a toolbar move button is held down; none is when not set.
    void SetJogButtonTest(std::function<bool(JogButton)> held) { jogButtonHeld_ = std::move(held); }
    // Whether another procedure has the media motor: the parameter write to the boards, a manual
    // feed switch, the configuration read from the boards or a manual motor move.
    void SetYMoveOwnedTest(std::function<bool()> owned) { yMoveOwned_ = std::move(owned); }
    // Called on every tick of the window's timer and by the panel screens: stops motor 1 (X) or 2
    // (media) when its press-and-hold move still runs while neither its toolbar button nor its
    // panel key is held (a release that never arrived).
    void StopXJogOnRelease();
    void StopYJogOnRelease();

    // ---- state read by the monitors and the print path
    bool IsMotorMoving() const { return motorMove_.load(); }
    bool IsInkStackHoming() const { return inkStackHoming_.load(); }
    bool IsScraperHoming() const { return scraperHoming_.load(); }
    double GetCurrentYSpeed() const { return currentYSpeed_.load(); }
    // The Y profile senders keep the speed they sent, as the Y moves do.
    void SetCurrentYSpeed(double speed) { currentYSpeed_ = speed; }
    int GetZOffset() const { return zOffset_.load(); }
    double GetMBBusyTime() const { return mbBusyTime_.load(); }
    bool IsXOriginLockReleased() const { return xOriginLockReleased_.load(); }
    void ClearXOriginLockReleased() { xOriginLockReleased_ = false; }
    double GetXOriginLockSeconds();
    MotionClock& Clock() { return *clock_; }

private:
    Cwinpcap* MainBoard() const { return boards_.empty() ? nullptr : boards_[0]; }
    double Status(const char* key) const;
    double Setting(const char* key);
    _Message* Msg(const char* name) const;
    void Log(int code, const std::string& text);
    void Show(const std::string& chinese, const std::string& english);
    bool LinkLost();
    uint8_t Sensor(int sensor);
    // Encodes the message into its own raw buffer and sends it to board 0 with SendMsg.
    int32_t SendToMainBoard(_Message* msg);
    // One send of a relative move with both message locks held; false when a send failed.
    bool SendMove(int motorid, int pulses, int direction, int maxspeed, int minspeed, double acctime);
    bool InkStackHomingAttempt(int attempt, bool& again);
    // Board 0's panel jog key (PanelKeys::JogLevel order: 0 left, 1 right, 2 up, 3 down) is held.
    bool PanelJogKeyHeld(int key);
    bool JogButtonHeld(JogButton button) const { return jogButtonHeld_ && jogButtonHeld_(button); }
    // Runs the body on a short-lived helper thread (joined at destruction at the latest).
    void StartHelper(std::function<void()> body);
    void WaitMs(int ms) { clock_->SleepMs(ms); }
    double Now() { return clock_->Seconds(); }

    MachineState& state_;
    MessageSet& messages_;
    CParamStore& store_;
    std::vector<Cwinpcap*> boards_;
    MotionClock* clock_;

    LogFn log_;
    ShowMessageFn show_;
    std::function<bool()> linkLost_;
    std::function<void(const std::string&)> writeParameter_;
    std::function<intptr_t(uint32_t)> hostMessage_;
    std::function<void(uint32_t)> deviceDriverStep_;
    std::function<void(bool)> restoreToolbar_;
    std::function<void()> resetOutputsLater_;
    std::function<void()> pauseProcedure_;
    std::function<void()> cancelProcedure_;
    SensorFn sensors_;
    std::function<double()> paperSeconds_;
    std::function<double()> yMoveSeconds_;
    std::function<bool(JogButton)> jogButtonHeld_;
    std::function<bool()> yMoveOwned_;
    std::function<bool()> onWetSprayThread_;

    std::atomic<double> waitLimit_{kDefaultMotionWaitLimitSeconds};
    CriticalSection motionStatusLock_;
    int lastMBBusy_ = 0;  // under the motion-status lock
    std::atomic<double> mbBusyTime_{0.0};
    uint64_t runStartTick_;  // the run stopwatch, read by several threads
    std::atomic<bool> motorMove_{false};
    std::atomic<double> currentYSpeed_{0.0};
    std::atomic<int> zOffset_{0};

    CriticalSection initWatchLock_;
    double initStatusSeen_;  // clock reading when board 0 last reported InitStatus 1

    std::array<std::atomic<uint8_t>, 24> debounced_{};
    std::atomic<bool> inkStackHoming_{false};
    std::atomic<bool> scraperHoming_{false};
    std::atomic<uint32_t> homingRuns_{0};
    std::atomic<bool> lastHomingResult_{false};
    CriticalSection inkStackMoveLock_;
    std::atomic<bool> xOriginLockReleased_{false};
    std::atomic<double> xOriginLockSince_{0.0};

    std::mutex helpersLock_;
    std::vector<std::thread> helpers_;
};
