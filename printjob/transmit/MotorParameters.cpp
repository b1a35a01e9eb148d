/*
 * Writes motor speed profiles and two EEPROM settings into the main window's shared messages and
 * sends them. Both profiles fill the same message and differ in motor id, top speed and target:
 * the Y profile goes to each board present, the X profile to the first only. A missing codec or
 * message ends a call early, and only the X profile reports failure to the user.
 */
#include "printjob/transmit/MotorParameters.h"

#include "boardlink/link/Cwinpcap.h"
#include "boardlink/writeback/SettingsWriteBack.h"
#include "codec/Decode.h"
#include "common/ScopedLock.h"

namespace {

constexpr double kMinSpeed = 500;
constexpr double kAccelerationTime = 0.4;
constexpr int kXMotor = 1, kYMotor = 2;

void FillProfile(Decode& codec, _Message* msg, double maxSpeed, int motor) {
    codec.setValue(msg, "maxspeed", maxSpeed);
    codec.setValue(msg, "minspeed", kMinSpeed);
    codec.setValue(msg, "acctime", kAccelerationTime);
    codec.setValue(msg, "motorid", motor);
    // Encodes after the last setValue, so that rawbuf carries the new values.
    codec.recode_msg(msg, msg->rawbuf);
}

}  // namespace

void SendYMotorParameters(MotorParameterServices& window, int32_t speed) {
    window.WriteLog(14513, "速度:" + std::to_string(speed));
    window.WriteLog(14514, "PassHeight:" + std::to_string(window.GetCurrentStepNozzles()));
    Decode* codec = window.Codec();
    _Message* msg = window.MainMessage("参数设置");
    if (codec == nullptr || msg == nullptr) return;
    // Held until the last board has been served, because the X profile reuses this message and
    // could otherwise change it between two sends.
    ScopedLock hold(&msg->lock);
    double maxSpeed = 0;
    if (speed != 0) {
        maxSpeed = speed;
    } else if (window.IsStepPatternActive() || !window.IsPatternPrint()) {
        // Ordinary jobs and step patterns share the adjusted speed; other patterns use the manual
        // one.
        maxSpeed = window.GetAdjustedYSpeed();
    } else {
        maxSpeed = window.GetManualStepSpeed();
    }
    window.SetCurrentYSpeed(maxSpeed);
    window.WriteLog(14532, "速度:" + DoubleToFixedString(window.GetCurrentYSpeed()));
    FillProfile(*codec, msg, maxSpeed, kYMotor);
    for (Cwinpcap* board : window.Boards())
        if (board != nullptr) board->SendMsg(msg);
}

void SendXMotorParameters(MotorParameterServices& window) {
    Decode* codec = window.Codec();
    _Message* msg = window.MainMessage("参数设置");
    const std::vector<Cwinpcap*> boards = window.Boards();
    if (codec == nullptr || msg == nullptr || boards.empty() || boards[0] == nullptr) {
        window.ShowSendFailure();
        return;
    }
    ScopedLock hold(&msg->lock);
    FillProfile(*codec, msg, window.GetXPrintSpeedHz(), kXMotor);
    if (boards[0]->SendMsg(msg) < 0) window.ShowSendFailure();
}

void SetWaitStep(MotorParameterServices& window, int32_t printWidthMm) {
    int value = !window.IsPatternPrint() && window.IsWaitStepTemp() ? 1 : 0;
    // A width of 799 gives 0, while 800 keeps the value. The 0 is written as well, so a 1 from an
    // earlier job does not stay.
    if (printWidthMm < 800) value = 0;
    Decode* codec = window.Codec();
    _Message* msg = window.MainMessage("EEPROM设置");
    if (codec == nullptr || msg == nullptr) return;
    codec->setValue(msg, "m_wait_step", value);
    window.WriteParameter(msg, "m_wait_step");
}

void SetEndPose(MotorParameterServices& window, int32_t position) {
    Decode* codec = window.Codec();
    _Message* msg = window.MainMessage("EEPROM设置");
    if (codec == nullptr || msg == nullptr) return;
    codec->setValue(msg, "m_end_pose", position);
    codec->recode_msg(msg, msg->rawbuf);
    window.WriteParameterToBoard(msg, "m_end_pose", 0);
}
