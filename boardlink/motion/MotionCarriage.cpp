// Carriage to origin, the carriage check before capping, and the release of the X origin lock.
#include <cmath>
#include <string>

#include "boardlink/store/CParamStore.h"
#include "boardlink/store/MessageSet.h"
#include "boardlink/motion/MotionControl.h"
#include "codec/Decode.h"
#include "common/ScopedLock.h"

namespace {
constexpr double kOriginTolerancePerDpi = 0.0688976377952756;  // 1.75 mm in inches
constexpr double kNearZeroPerDpi = 3.937007874015748;          // 100 mm
constexpr double kClearancePerDpi = 19.68503937007874;         // 500 mm
}  // namespace

// Sends the homing command and watches Pose to see whether the carriage reacts. It returns as soon
// as movement shows, so a caller that needs the end of the run must wait for it. Starting at 0, it
// sends at most five times.
void MotionControl::MoveCarriageToOrigin(int attempt)
{
    for (;; ++attempt) {
        if (attempt > 4 || HasBoardFault() || IsCarriageAtOrigin()) return;
        Log(14214, "XOrgin开始执行");
        if (!WaitMotionComplete(0)) return;

        Decode* codec = messages_.GetCodec();
        _Message* params = Msg("参数设置");
        _Message* motion = Msg("运动控制");
        if (codec == nullptr || params == nullptr || motion == nullptr) return;
        // Both locks last to the end of this pass, covering field writes, encoding and sends.
        // MoveMotor takes them in the same order, params before motion; keep it so to avoid a
        // deadlock.
        ScopedLock holdParams(&params->lock);
        ScopedLock holdMotion(&motion->lock);
        if (!WaitXmzMotorsStopped(0)) return;
        const double stopsBefore = Status("mstop");
        const int poseBefore = int(Status("Pose"));

        codec->setValue(params, "maxspeed", 8000);
        codec->setValue(params, "minspeed", 50);
        codec->setValue(params, "acctime", 0.4);
        codec->setValue(params, "moven", 0);
        codec->setValue(params, "motorid", kMotorX);
        if (SendToMainBoard(params) < 0) Show("发送指令失败!", "Send command failed!");
        codec->setValue(motion, "command", kCommandCarriageHome);
        codec->setValue(motion, "movedirection", 0);
        codec->setValue(motion, "motorid", kMotorX);
        if (SendToMainBoard(motion) < 0) Show("发送指令失败!", "Send command failed!");

        const double resolution = store_.GetXResolution();
        const double tolerance = kOriginTolerancePerDpi * resolution;
        for (int i = 0; i < 50; ++i) {
            if (poseBefore < kNearZeroPerDpi * resolution) return;
            // At a resolution of 720 the tolerance is about 49.6 counts, so a Pose going from 5000
            // to 4950 counts as moving and ends the call.
            if (std::fabs(poseBefore - Status("Pose")) > tolerance) return;
            WaitMs(1);
        }
        WaitMBConnectIdle();
        const double pose = Status("Pose");
        // A resend needs all three signs of a command that had no effect: the carriage is beyond
        // the origin position, Pose is within tolerance of its start, and the stop counter below
        // is unchanged.
        if (!(pose > store_.GetOriginPosition() && std::fabs(poseBefore - pose) <= tolerance)) return;
        if (!WaitXmzMotorsStopped(0)) return;
        if (Status("mstop") != stopsBefore) return;
    }
}

void MotionControl::CheckCarriageAtOrigin()
{
    Log(8822, "CheckOrginResult");
    WaitMs(500);
    WaitMotionComplete(0);
    if (IsPaperStalled()) return;
    // Reads the sensor up to eleven times over about one second, so a late origin signal still
    // counts.
    auto pollOrigin = [this] {
        for (int i = 0; i < 10; ++i) {
            if (IsCarriageAtOrigin()) return true;
            WaitMs(100);
        }
        return IsCarriageAtOrigin();
    };
    if (pollOrigin()) return;
    {
        state_.ready = 0;
        if (MoveInkStackToOrigin(false, true, 0)) {
            const double resolution = store_.GetXResolution();
            const double positionMm = Status("Pose") / resolution * 25.4;
            if (positionMm < 500.0) {
                // At a resolution of 720 this is 14173, used both as pulse count and as top speed.
                // Direction 1 raises Pose, so a carriage closer than 500 mm first moves away and
                // then homes.
                const int n = int(kClearancePerDpi * resolution);
                MoveMotor(kMotorX, n, 1, n, 50, 0.4);
            }
            MoveCarriageToOrigin(0);
            WaitMs(500);
            WaitMotionComplete(0);
            pollOrigin();
        }
        state_.ready = 1;
    }
    if (!IsCarriageAtOrigin()) {
        Show("小车不在原点,墨盏无法封头,请检查小车原点设置或者校准齿轮比!",
             "The printer is not at the origin,ink stack cannot rise,please check the printer origin setting or "
             "calibrate the gear ratio!");
    }
}

void MotionControl::RunDeviceDriverStep()
{
    // Output 8 is the X-origin locking electromagnet.
    if (deviceDriverStep_) deviceDriverStep_(1u << 8);
    WaitMs(1000);
    // The time is stored before the flag, so a thread that sees the flag set also finds the time
    // of this release.
    xOriginLockSince_ = Now();
    xOriginLockReleased_ = true;
}
