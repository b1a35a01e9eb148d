// Relative moves, stops and the travel check of the carriage.
#include <cstring>
#include <optional>
#include <string>
#include <thread>

#include "boardlink/store/CParamStore.h"
#include "boardlink/link/Cwinpcap.h"
#include "boardlink/store/MessageSet.h"
#include "boardlink/motion/MotionControl.h"
#include "codec/Decode.h"
#include "common/FlagGuard.h"
#include "common/FrameValue.h"
#include "common/ScopedLock.h"

// Only the X carriage has a travel check. Landing exactly on 0 or on the terminal position is
// allowed; from Pose 1000, a move of 1200 in direction 0 would end at -200 and is refused.
bool MotionControl::IsIllegalMotorMove(int motorid, int pulses, int direction)
{
    if (motorid != kMotorX) return false;
    const double pose = Status("Pose");
    bool illegal = false;
    if (direction == 1) illegal = pose + pulses > store_.GetTerminalPosition();
    if (direction == 0) illegal = pose - pulses < 0.0;
    if (illegal) Show("非法电机移动命令,请检查参数!", "Illegal motor movement command, please check the parameters!");
    return illegal;
}

bool MotionControl::SendMove(int motorid, int pulses, int direction, int maxspeed, int minspeed, double acctime)
{
    Decode* codec = messages_.GetCodec();
    _Message* params = Msg("参数设置");
    _Message* motion = Msg("运动控制");
    if (codec == nullptr || params == nullptr || motion == nullptr) return false;

    if (motorid == kMotorY) currentYSpeed_ = maxspeed;
    codec->setValue(params, "maxspeed", maxspeed);
    codec->setValue(params, "minspeed", minspeed);
    codec->setValue(params, "acctime", acctime);
    codec->setValue(params, "moven", pulses);
    codec->setValue(params, "motorid", motorid);
    // Without the board's copy of these settings the move would run with the previous ones.
    if (SendToMainBoard(params) < 0) {
        Show("发送指令失败!", "Send command failed!");
        return false;
    }
    Log(14139, "发送运动指令");
    codec->setValue(motion, "command", kCommandMove);
    codec->setValue(motion, "movedirection", direction);
    codec->setValue(motion, "motorid", motorid);
    // Encoded and sent by hand instead of through SendToMainBoard, which would encode the message
    // again after the four bytes below were copied in. The copy needs both buffers encoded first,
    // and the parameters were encoded by their own send above.
    codec->recode_msg(motion, motion->rawbuf);
    std::memcpy(motion->rawbuf + 32, params->rawbuf + 32, 4);
    Cwinpcap* board = MainBoard();
    if (board == nullptr || board->SendMsg(motion) < 0) {
        Show("发送指令失败!", "Send command failed!");
        return false;
    }
    Log(14164, ":发送电机运动指令,电机编号:" + std::to_string(motorid) + "脉冲数:" + std::to_string(pulses) +
                   "速度:" + std::to_string(maxspeed) + "方向:" + std::to_string(direction) + "\n");
    return true;
}

// Sends a relative move, waits for its end and uses the board's stop counter to tell whether it
// ran. Limits and faults are checked before the zero-pulse shortcut, so an empty move still
// returns false while a board fault is present.
bool MotionControl::MoveMotor(int motorid, int pulses, int direction, int maxspeed, int minspeed, double acctime)
{
    const int palletHeight = int(store_.GetPalletHeight());
    if (motorid == kMotorZ) {
        // A blank setting (4294967295) is no speed either: it would go out as 0x80000000.
        const int speedZ = FrameInt32Or(Setting("m_speed_z"), 0);
        // For the ink stack the caller's speed is ignored: the setting decides, with 2000 for zero
        // or negative values. The pulses are capped at the pallet height.
        maxspeed = speedZ <= 0 ? 2000 : speedZ;
        if (pulses > palletHeight) pulses = palletHeight;
    }
    FlagGuard moving(&motorMove_, true, false);
    if (IsIllegalMotorMove(motorid, pulses, direction) || HasBoardFault()) return false;
    if (pulses <= 0) return true;
    // The origin lock has to let go before the carriage leaves the origin, so this step and its
    // one-second wait come ahead of the first send.
    if (motorid == kMotorX && IsMMotorUsed() && IsCarriageAtOrigin() && IsXOriginLockUsed()) RunDeviceDriverStep();
    if (motorid == kMotorScraper) maxspeed = int(store_.GetScrapeSpeed());

    _Message* params = Msg("参数设置");
    _Message* motion = Msg("运动控制");
    // Taken just before the first send, not before the wait for the motors: a stop from another
    // thread must get through while this move still waits. A resend re-enters them.
    std::optional<ScopedLock> holdParams;
    // Declared after holdParams and therefore released before it. Both locks are taken on the
    // first pass only and kept over any resend until the method returns.
    std::optional<ScopedLock> holdMotion;
    for (int attempt = 1;; ++attempt) {
        if (attempt > 1 && HasBoardFault()) return false;
        if (!WaitMotionComplete(0)) return false;
        // The counter is read once the motors are idle, so a later difference belongs to this
        // move. If it goes from 41 to 42 the move ran; if it stays at 41 through the second look,
        // the move is sent again, three times in all.
        const double before = Status("mstop");
        Log(14087, "停止计数:" + std::to_string(before));
        // With the M motor in use, a Z move counts as done without anything being sent.
        if (motorid == kMotorZ && IsMMotorUsed()) return true;
        Log(14118, "发送运动设置参数");
        if (!holdParams) {
            holdParams.emplace(params ? &params->lock : nullptr);
            holdMotion.emplace(motion ? &motion->lock : nullptr);
        }
        if (!SendMove(motorid, pulses, direction, maxspeed, minspeed, acctime)) return false;
        // During a media measurement the method returns true right after the send, while the motor
        // may still be running.
        if (state_.mediaMeasurement.load()) break;
        WaitMs(500);
        if (!WaitMotionComplete(0)) return false;
        double after = Status("mstop");
        Log(14170, "停止计数:" + std::to_string(after));
        // The media feed is accepted once the wait ends, without looking at the stop counter.
        if (motorid == kMotorY || after != before) break;
        WaitMs(1000);
        if (!WaitMotionComplete(0)) return false;
        after = Status("mstop");
        if (after != before) break;
        if (attempt >= kMaxMoveAttempts) {
            Log(14175, "电机未执行运动指令,电机编号:" + std::to_string(motorid));
            return false;
        }
    }
    // Only a Z move over the full pallet height updates the offset: a height of 12000 with the
    // encoder at 11950 gives 50.
    if (motorid == kMotorZ && pulses == palletHeight) zOffset_ = int(palletHeight - Status("Z_QEP1_Position"));
    return true;
}

// Unlike a move, a stop needs no parameter message, so it takes just the motion lock and does not
// wait for the motors. A missing board gives -1 and is reported like a failed send.
void MotionControl::StopMotor(int motorid)
{
    Decode* codec = messages_.GetCodec();
    _Message* motion = Msg("运动控制");
    Cwinpcap* board = MainBoard();
    if (codec != nullptr && motion != nullptr) {
        ScopedLock hold(&motion->lock);
        codec->setValue(motion, "command", kCommandStop);
        codec->setValue(motion, "movedirection", 0);
        codec->setValue(motion, "motorid", motorid);
        codec->recode_msg(motion, motion->rawbuf);
        const int32_t sent =
            board ? board->SendPacketWithRetry(motion->rawbuf, uint32_t(codec->getMsgRawLength(motion))) : -1;
        if (sent < 0) Show("发送指令失败!", "Send command failed!");
    }
    // The delayed switch-off of the outputs starts after a media stop even when the send failed.
    if (motorid == kMotorY && resetOutputsLater_) StartHelper(resetOutputsLater_);
    Log(16401, "电机停止,电机编号" + std::to_string(motorid));
}
