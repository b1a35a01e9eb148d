// The motor move of the calibration wizard's motor test page: one relative move of any motor with
// the speeds of the request, both motion message locks held until it has ended.
#include "boardlink/link/Cwinpcap.h"
#include "boardlink/motion/MachineState.h"
#include "boardlink/motion/MotionControl.h"
#include "boardlink/store/MessageSet.h"
#include "boardlink/writeback/SettingsWriteBack.h"
#include "codec/Decode.h"
#include "common/LangText.h"
#include "common/ScopedLock.h"
#include "operations/procedures/MachineProcedures.h"
#include "operations/procedures/ProcedureFlags.h"

void MachineProcedures::ManualMotorMove(const MotorMoveRequest& request, bool skipConfirmation)
{
    Cwinpcap* board0 = Board(0);
    Log(0, "停止计数:" + DoubleToFixedString(board0 != nullptr ? board0->GetParamValue("板卡状态", "mstop") : 0.0));
    if (request.stop) {
        motion_.StopMotor(request.motorid);
        return;
    }
    FlagScope busy(state_.manualMoveBusy);
    const MotorMoveRequest r = request;
    if (motion_.IsIllegalMotorMove(r.motorid, r.moven, r.direction)) return;

    if (!skipConfirmation && r.motorid == MotionControl::kMotorX) {
        if (!host_.AskYesNo(PickLangString("请确认墨栈不会刮到喷头! 是否继续移动？",
                                           "Please make sure the ink stack does not scratch the nozzle! Continue to move?"),
                            PickLangString("小车移动提示", "Trolley movement tips")))
            return;
        // A stack left up would meet the heads: the collision the question warns about.
        if (!motion_.MoveInkStackToOrigin(false, true, 0) || !motion_.IsInkStackAtOrigin()) {
            ShowInkStackHomingFailure();
            return;
        }
    }
    if (r.motorid == MotionControl::kMotorX && motion_.IsMMotorUsed() && motion_.IsCarriageAtOrigin() &&
        motion_.IsXOriginLockUsed())
        motion_.RunDeviceDriverStep();

    Decode* codec = messages_.GetCodec();
    _Message* params = messages_.GetMessage("参数设置");
    _Message* motion = messages_.GetMessage("运动控制");
    if (codec == nullptr || params == nullptr || motion == nullptr || board0 == nullptr) return;
    ScopedLock holdParams(&params->lock);
    ScopedLock holdMotion(&motion->lock);
    codec->setValue(params, "maxspeed", r.maxspeed);
    codec->setValue(params, "minspeed", r.minspeed);
    codec->setValue(params, "acctime", r.acctime);
    codec->setValue(params, "moven", r.moven);
    codec->setValue(params, "motorid", r.motorid);
    codec->recode_msg(params, params->rawbuf);
    if (board0->SendMsg(params) < 0) Show("发送指令失败!", "Send command failed!");
    codec->setValue(motion, "command", MotionControl::kCommandMove);
    codec->setValue(motion, "movedirection", r.direction);
    codec->setValue(motion, "motorid", r.motorid);
    // The motion command carries the distance as the landed moves send it.
    codec->setValue(motion, "moven", r.moven);
    codec->recode_msg(motion, motion->rawbuf);
    if (board0->SendMsg(motion) < 0) Show("发送指令失败!", "Send command failed!");
    Sleep(500);
    motion_.WaitMotionComplete(0);
}
