// Origin sensors, ink-stack and scraper homing, and raising the ink stack.
#include <cmath>
#include <optional>
#include <string>

#include "boardlink/store/CParamStore.h"
#include "boardlink/store/MessageSet.h"
#include "boardlink/motion/MotionControl.h"
#include "codec/Decode.h"
#include "common/FlagGuard.h"
#include "common/ScopedLock.h"

// A sensor reading of 0 means the part stands at its origin. A double ink bar has one sensor per
// stack and needs both at 0. With the M motor in use the answer is true without reading a sensor.
bool MotionControl::IsInkStackAtOrigin()
{
    if (IsMMotorUsed()) return true;
    if (store_.IsDoubleInkBar()) return Sensor(0) == 0 && Sensor(1) == 0;
    return Sensor(0) == 0;
}

// True as soon as one stack is down. Unlike IsInkStackAtOrigin it has no shortcut for the M motor,
// so it reports what the sensors read.
bool MotionControl::IsAnyInkStackAtOrigin()
{
    if (store_.IsDoubleInkBar()) return Sensor(0) == 0 || Sensor(1) == 0;
    return Sensor(0) == 0;
}

// On a double bar this is not the opposite of IsInkStackAtOrigin: with sensor 0 at 0 and sensor 1
// at 1, both return false, because one stack is down and the other is up.
bool MotionControl::IsInkStackOffOrigin()
{
    if (store_.IsDoubleInkBar()) return !IsAnyInkStackAtOrigin();
    return !IsInkStackAtOrigin();
}

bool MotionControl::IsScraperAtOrigin()
{
    // Sensor 1 belongs to the second ink stack on a double bar, so there, as without a scraper,
    // the scraper counts as home and the sensor is not read.
    if (store_.IsDoubleInkBar() || !store_.HasScraper()) return true;
    return Sensor(1) == 0;
}

bool MotionControl::IsCarriageAtOrigin()
{
    // The tolerance grows with the X resolution and applies on both sides of the origin: at a
    // resolution of 720 the carriage counts as home when it is less than about 49.6 away.
    return std::fabs(store_.GetOriginPosition() - Status("Pose")) < 0.0688976377952756 * store_.GetXResolution();
}

bool MotionControl::IsPaperStalled()
{
    if (state_.patternJob.load() || store_.GetWaveType() == 0) return false;
    const double limit = state_.paperErrorTime.load();
    const double paper = paperSeconds_ ? paperSeconds_() : 0.0;
    const double yMove = yMoveSeconds_ ? yMoveSeconds_() : 0.0;
    // With a limit of 5, paper at 6 and Y move at 2 is a stall, while Y move at 5 is not, since
    // both comparisons are strict. A callback that is not set counts as 0 seconds.
    return paper > limit && yMove < limit;
}

// True means only that the command went out; InkStackHomingAttempt finds out whether the stack
// arrived.
bool MotionControl::SendInkStackHome()
{
    Decode* codec = messages_.GetCodec();
    _Message* motion = Msg("运动控制");
    if (codec == nullptr || motion == nullptr) return false;
    // The motion message is shared, so its fields are filled and sent under one lock; otherwise
    // another sender could change them before they go out.
    ScopedLock hold(&motion->lock);
    codec->setValue(motion, "command", kCommandInkStackHome);
    codec->setValue(motion, "movedirection", 0);
    codec->setValue(motion, "motorid", kMotorZ);
    Log(13675, "墨栈回原点");
    if (SendToMainBoard(motion) < 0) {
        Show("发送指令失败,请检查网络连接!", "Send command failed, please check the network connection!");
        return false;
    }
    return true;
}

// One homing run; `again` asks for another attempt (the board did not execute the command).
bool MotionControl::InkStackHomingAttempt(int attempt, bool& again)
{
    again = false;
    if (!WaitMotionComplete(0)) return false;
    if (IsInkStackAtOrigin()) return true;
    // Kept for comparison after the run: if the count has not moved by then, the board did not
    // carry out the command.
    const double before = Status("mstop");
    if (!SendInkStackHome()) return false;
    // The first poll that does not read busy ends the loop below, so polling at once could take a
    // motor that has not started yet for one that has finished.
    WaitMs(500);
    MotionStopWatch watch(*clock_);
    for (;;) {
        if (IsAnyMBConnectStatusSet()) watch.Start();
        if (IsMotionBusy() == 1) {
            if (watch.Elapsed() > kHomingLimitSeconds) return false;
            if (LinkLost()) {
                Show("网络连接失败!", "Network connection failed!");
                return false;
            }
            WaitMs(1);
            continue;
        }
        Log(13766, "墨栈运动停止");
        if (!IsInkStackOffOrigin()) {
            Log(13780, "墨栈回原点成功");
            return true;
        }
        Log(13771, "墨栈回原点失败,重试!" + std::to_string(attempt));
        WaitMs(500);
        // With mstop at 12 before and still 12 now, the caller is asked to try again. At 13 the
        // motor did run, so a repeat is not requested and the sensors, read once more after the
        // 500 ms wait, decide.
        if (Status("mstop") == before) {
            again = true;
            return false;
        }
        return IsInkStackAtOrigin();
    }
}

// Lets one thread at a time home the stack while later callers wait for its result. The prepare
// step returns a value when the outcome is already settled and an empty optional when homing has
// to go on.
bool MotionControl::MoveInkStackToOrigin(bool, bool stopMoisturising, int attempt)
{
    // Everything before the homing itself; a retry runs it again. Set when it settles the outcome.
    auto prepare = [&]() -> std::optional<bool> {
        // A stack that may still be up must never count as down.
        if (HasBoardFault()) return false;
        if (stopMoisturising) StopAutoWetSpray();
        state_.wetSprayFinished = 0;
        MoveScraperToOrigin();
        if (IsInkStackAtOrigin() || IsMMotorUsed()) return true;
        return std::nullopt;
    };
    if (const std::optional<bool> settled = prepare()) return *settled;

    bool expected = false;
    // The exchange lets exactly one caller turn the flag from false to true; the others take the
    // waiting branch.
    if (!inkStackHoming_.compare_exchange_strong(expected, true)) {
        // Another homing runs: its outcome is ours.
        const uint32_t runs = homingRuns_.load();
        while (inkStackHoming_.load()) {
            if (LinkLost()) return false;
            WaitMs(1);
        }
        // If the count went from 4 to 5 during the wait, the stored result belongs to the run
        // waited for. If that run ended before the count was read, the count stays at 5 and the
        // sensors answer instead.
        return homingRuns_.load() != runs ? lastHomingResult_.load() : IsInkStackAtOrigin();
    }
    bool result = false;
    for (int n = attempt;; ++n) {
        Log(13705, "墨栈回原点");
        bool again = false;
        result = InkStackHomingAttempt(n, again);
        if (!again) break;
        // Counts the tries of this call, not the number passed in: starting at attempt 3, n = 3 is
        // the first try.
        if (n - attempt + 1 >= kMaxInkStackHomingAttempts) {
            Log(13772, "墨栈回原点指令未执行,放弃");
            break;
        }
        // The board did not take the command: the whole procedure again. The homing flag stays
        // set, so a homing started meanwhile keeps waiting for the final outcome.
        if (const std::optional<bool> settled = prepare()) {
            result = *settled;
            break;
        }
    }
    // The order matters to the waiting callers: result, then count, then flag. Were the flag
    // cleared first, a waiter could see the old count and miss this result.
    lastHomingResult_ = result;
    ++homingRuns_;
    inkStackHoming_ = false;
    return result;
}

bool MotionControl::MoveScraperToOrigin()
{
    if (!store_.HasScraper()) return true;
    FlagGuard homing(&scraperHoming_, true, false);
    if (store_.IsDoubleInkBar()) return true;
    if (HasBoardFault()) return false;
    if (IsScraperAtOrigin()) return true;
    Log(13538, "发送刮片回原点命令");
    Decode* codec = messages_.GetCodec();
    _Message* motion = Msg("运动控制");
    if (codec == nullptr || motion == nullptr) return false;
    ScopedLock hold(&motion->lock);
    codec->setValue(motion, "command", kCommandScraperHome);
    codec->setValue(motion, "movedirection", 0);
    codec->setValue(motion, "motorid", kMotorZ);
    if (SendToMainBoard(motion) < 0) {
        Show("发送指令失败!", "Send command failed!");
        return false;
    }
    WaitMs(1000);
    MotionStopWatch watch(*clock_);
    for (;;) {
        if (IsAnyMBConnectStatusSet()) watch.Start();
        // Only 0 ends this wait, whereas the ink stack loop goes on only while the value is 1.
        if (IsMotionBusy() == 0) break;
        // A timeout or a lost link leaves the loop without returning, so the scraper's sensor
        // still decides the result.
        if (watch.Elapsed() > kHomingLimitSeconds) {
            StopMotor(kMotorScraper);
            SetBoardError(1);
            Show("刮片运动超过60S,请检查!", "Hanging motion exceeds 60S, please check!");
            break;
        }
        if (LinkLost()) break;
        WaitMs(1);
    }
    Log(13589, "发送刮片回原点命令结束");
    WaitMs(300);
    return IsScraperAtOrigin();
}

bool MotionControl::MoMove(int pulses, int)
{
    ScopedLock hold(&inkStackMoveLock_);
    // With the stack at 3000 and a pallet height of 5000, 2000 pulses are accepted and 2500 are
    // refused. The position is read under the move lock, so two calls of MoMove cannot both pass
    // on the same reading.
    if (Status("Z_QEP1_Position") + pulses > store_.GetPalletHeight()) {
        Log(13605, "墨栈上升超过托盘高度,MoMove失败");
        return false;
    }
    // This method only raises, so zero or negative pulses succeed without a move.
    if (pulses <= 0) return true;
    Log(13616, "等待PWMxx_Complete");
    if (!WaitMotionComplete(0)) return false;
    if (!MoveMotor(kMotorZ, pulses, 1, 8000, 50, 0.4)) return false;
    if (!WaitMotionComplete(0)) return false;
    // After an upward move no stack should still read as being at its origin; if one does, the
    // board error is set.
    if (IsAnyInkStackAtOrigin()) {
        SetBoardError(1);
        if (IsAnyInkStackAtOrigin()) return false;
    }
    return true;
}

bool MotionControl::RaiseInkStack(int pulses)
{
    if (!WaitMotionComplete(0)) return false;
    const int palletHeight = int(store_.GetPalletHeight());
    if (pulses < palletHeight) return MoMove(pulses);
    // Requests at or above the pallet height are cut down to it: 8000 pulses with a height of 5000
    // become 5000. The result then comes from the two sensor checks below, not from MoMove.
    MoMove(palletHeight);
    if (!CheckInkStackAfterMove() || !CheckInkStackAfterMove()) {
        SetBoardError(1);
        return false;
    }
    return true;
}

bool MotionControl::CheckInkStackAfterMove()
{
    if (!WaitMotionComplete(0)) return false;
    Log(2570, "判断墨栈移动后墨栈状态");
    // The sensor gets up to 200 polls, 1 ms apart, to show that the stack has left. Only running
    // out of polls restores the toolbar; a lost link returns at once.
    for (int i = 0; i < 200; ++i) {
        if (IsInkStackOffOrigin()) {
            Log(2585, "墨栈移动后,原点状态正常");
            return true;
        }
        if (LinkLost()) return false;
        WaitMs(1);
    }
    if (restoreToolbar_) restoreToolbar_(false);
    return false;
}
