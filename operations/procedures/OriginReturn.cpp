// Return to origin, the capping move, the idle capping step and the park before shut-down.
#include <string>

#include "boardlink/motion/MachineState.h"
#include "boardlink/motion/MotionControl.h"
#include "boardlink/motion/PeripheralDrive.h"
#include "boardlink/store/CParamStore.h"
#include "boardlink/writeback/SettingsWriteBack.h"
#include "operations/procedures/MachineProcedures.h"
#include "operations/procedures/ProcedureFlags.h"

// Homes the ink stack first and the carriage after it, as a raised stack could scratch the heads.
// Nothing is returned, so a caller that depends on the outcome has to read the origin sensors.
void MachineProcedures::ReturnCarriageToOrigin(bool stopMoisturising, bool confirmAtOrigin)
{
    if (!MachineState::Claim(state_.originReturnRunning)) {
        // One runs on another thread: it sees the cleared flag at its next poll and gives up.
        state_.originReturnRunning = 0;
        state_.xMoveActive = 0;
        return;
    }
    // Declared only after the claim succeeded, so its destructor clears both flags on each return
    // below, the board fault exit included.
    struct EndOfReturn {
        MachineState& s;
        ~EndOfReturn()
        {
            s.originReturnRunning = 0;
            s.xMoveActive = 0;
        }
    } end{state_};

    if (motion_.HasBoardFault()) return;
    FlagScope busy(state_.originReturnBusy);
    Log(0, "小车回原点操作");
    while (motion_.IsMotionBusy() != 0) {
        if (LinkLost()) {
            Show("网络连接失败!", "Network connection failed!");
            return;
        }
        Sleep(1);
    }
    // A raised ink stack means the carriage is parked and capped.
    if (!motion_.IsInkStackAtOrigin()) return;

    Log(0, "小车回原点,墨栈回原点开始");
    // The stack already reads as home here, but the call still carries the stopMoisturising
    // request.
    if (!motion_.MoveInkStackToOrigin(false, stopMoisturising, 0)) {
        ShowInkStackHomingFailure();
        return;
    }
    Log(0, "小车回原点,墨栈回原点成功");
    // The move is skipped only when the debounced sensor and motion control both report the
    // carriage at origin.
    if (host_.GetSensorState(0, 0) == 1 && motion_.IsCarriageAtOrigin()) return;
    if (!motion_.IsInkStackAtOrigin()) {
        ShowInkStackHomingFailure();
        return;
    }

    Log(0, "小车回原点,发送小车回原点命令");
    motion_.MoveCarriageToOrigin(0);
    if (motion_.IsCarriageAtOrigin()) return;
    // Gives the move time to show as busy; without the pause the loop below could end before the
    // carriage has started.
    Sleep(500);
    Log(0, "小车回原点,发送小车回原点命令成功,等待运动停止");
    while (motion_.IsMotionBusy() != 0) {
        // A second call cleared the flag. No stop is sent, so the carriage may still be moving
        // when this returns.
        if (state_.originReturnRunning.load() == 0) {
            Log(0, "小车回原点停止,退出回原点操作");
            return;
        }
        if (LinkLost()) {
            Show("网络连接失败!", "Network connection failed!");
            return;
        }
        Sleep(1);
    }
    Log(0, "小车回原点,小车运动停止");
    // Waits out motion that shows as busy again after the loop above, before the origin is
    // checked.
    while (motion_.IsMotionBusy() != 0) {
        if (LinkLost()) return;
        Sleep(1);
    }
    if (confirmAtOrigin) motion_.CheckCarriageAtOrigin();
}

// True means the stack was raised or there was nothing to do here: another call is running, the
// link missed cycles, the moisturising thread takes over, or the M motor is used. False means a
// condition for capping was not met or a move failed.
bool MachineProcedures::MoWetMove(bool allowMoisturising)
{
    if (!MachineState::Claim(state_.wetMoveBusy)) {
        Log(0, "bool_mowetmove");
        return true;
    }
    // The claim has already set the flag, so only the release is needed. It stands after the
    // failed-claim return, which must not clear the flag of the call that holds it.
    FlagRelease busy(state_.wetMoveBusy);
    Log(0, "MoWetMove");
    if (host_.GetMissedCycleCount() != 0) return true;

    if (allowMoisturising && store_.GetAutoWetType() != 0 && state_.wetSprayFinished.load() == 0) {
        // The moisturising thread caps the heads itself when its cycle ends.
        Log(0, "AotoWetOperation");
        StartAutoWetSprayThread();
        return true;
    }

    motion_.MoveScraperToOrigin();
    Log(0, "BoolIsSorgin() == false");
    // The sensor is read twice, so a single wrong reading does not fail the capping.
    if (!motion_.IsScraperAtOrigin() && !motion_.IsScraperAtOrigin()) {
        Log(0, "BoolIsSorgin() == false");
        return false;
    }
    if (motion_.IsMMotorUsed()) return true;
    const double palletHeight = store_.GetPalletHeight();
    // The pallet height is the lift distance; at zero there is nothing to move by.
    if (palletHeight == 0.0) return false;
    if (!motion_.WaitMotionComplete(0)) return false;
    // The lift may start only with the stack down and the carriage at its origin above it, so both
    // are checked after motion has ended.
    if (!motion_.IsInkStackAtOrigin()) {
        Log(0, "墨栈不在原点!");
        return false;
    }
    if (!motion_.IsCarriageAtOrigin()) {
        Log(0, DoubleToFixedString(Pose()));
        Log(0, "小车不在原点");
        return false;
    }

    Log(0, "墨栈保湿");
    const int64_t suckBefore = store_.GetAutoWetSuckBefore();
    // Values 1 to 5 are used as seconds, larger ones are cut to 3, and 0 or 255 means no suction:
    // 4 gives 4 s, 8 gives 3 s.
    if (suckBefore > 0 && suckBefore != 255) SuckInk(suckBefore > 5 ? 3 : int(suckBefore));
    for (int board = 0; board < int(host_.Boards().size()); ++board)
        drive_.SetPeripheralDriveValue(0, false, board, false);

    Log(0, "墨栈第一次移动");
    motion_.MoMove(CParamStore::ToInt(palletHeight));
    if (!motion_.CheckInkStackAfterMove()) {
        motion_.SetBoardError(1);
        return false;
    }
    if (!motion_.WaitMotionComplete(0)) return false;
    if (motion_.IsInkStackOffOrigin() && state_.printing.load() == 0) host_.RestoreToolbarAfterJob(true);
    // Motion has ended and the stack still reads as home, so it never left or the sensor is stuck.
    if (motion_.IsMotionBusy() == 0 && motion_.IsInkStackAtOrigin()) {
        host_.RestoreToolbarAfterJob(false);
        Show("请检查墨栈传感器和墨栈电机!", "Please check the ink stack sensor and ink stack motor!");
        return false;
    }
    return true;
}

// Acts only when motion is idle, stack and carriage are home and no link cycle was missed.
// Otherwise it just resets the outputs.
void MachineProcedures::AutoCapHeads()
{
    Log(0, "MoUp");
    if (motion_.IsMotionBusy() == 0 && motion_.IsInkStackAtOrigin() && motion_.IsCarriageAtOrigin() &&
        host_.GetMissedCycleCount() == 0) {
        if (motion_.IsMMotorUsed()) {
            // The outputs stay as they are.
            if (store_.GetAutoWetType() != 0 && state_.wetSprayFinished.load() == 0) StartAutoWetSprayThread();
            return;
        }
        {
            // The inner scope ends before the toolbar refresh, so capBusy is already clear by
            // then.
            FlagScope capping(state_.capBusy);
            Sleep(500);
            host_.DisableToolbar();
            MoWetMove(true);
        }
        host_.RefreshToolbar();
    }
    drive_.ResetPeripheralOutputs();
}

void MachineProcedures::ParkBeforeShutdown()
{
    if (!motion_.IsCarriageAtOrigin()) {
        Log(0, "关机x不在原点直接关机");
        return;
    }
    if (!motion_.IsInkStackAtOrigin()) {
        Log(0, "关机墨栈不在原点直接关机");
        return;
    }
    if (store_.GetAutoWetType() == 0) return;
    // The capping below then raises the stack itself; the boards keep their moisturising setting.
    store_.ClearAutoWetType();
    // Moisturising is stopped before the stack is homed, so the two do not both command it.
    motion_.StopAutoWetSpray();
    motion_.MoveInkStackToOrigin(false, true, 0);
    ReturnCarriageToOrigin(true, true);
    // MoWetMove reads the moisturising type again. Had it stayed nonzero with a cycle unfinished,
    // this call would start the thread and return instead of raising the stack.
    MoWetMove(true);
}
