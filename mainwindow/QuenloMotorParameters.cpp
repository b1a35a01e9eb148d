/*
 * Passes each request of the motor-parameter code straight on to the one window it was built with,
 * and hands back the window's answer unchanged. Nothing is cached here, so two calls in a row can
 * give different values when the window's state moves in between.
 */
#include "mainwindow/QuenloMotorParameters.h"

#include "boardlink/motion/MotionControl.h"
#include "mainwindow/CQuenlo.h"
#include "printjob/convert/PrinterTypeTests.h"

void QuenloMotorParameters::WriteLog(int code, const std::string& text) { w_.WriteLog(code, text); }
Decode* QuenloMotorParameters::Codec() { return w_.Messages().GetCodec(); }
_Message* QuenloMotorParameters::MainMessage(const std::string& name) { return w_.Messages().GetMessage(name); }
std::vector<Cwinpcap*> QuenloMotorParameters::Boards() { return w_.Links().Boards(); }
// An atomic read, as for the two pattern flags below: a caller that needs one value throughout a
// calculation must keep its own copy.
int QuenloMotorParameters::GetCurrentStepNozzles() { return w_.JobWindow().currentStepNozzles.load(); }
void QuenloMotorParameters::SetCurrentYSpeed(double speed) { w_.Motion().SetCurrentYSpeed(speed); }
double QuenloMotorParameters::GetCurrentYSpeed() { return w_.Motion().GetCurrentYSpeed(); }
bool QuenloMotorParameters::IsPatternPrint() { return w_.JobWindow().patternPrint.load(); }
bool QuenloMotorParameters::IsStepPatternActive() { return w_.JobWindow().stepPatternActive.load(); }
double QuenloMotorParameters::GetAdjustedYSpeed() { return w_.GetAdjustedYSpeed(); }
double QuenloMotorParameters::GetManualStepSpeed() { return w_.Store().GetManualStepSpeed(); }
double QuenloMotorParameters::GetXPrintSpeedHz() { return w_.Store().GetXPrintSpeedHz(); }
// The leading :: is needed: without it the name would find this member, which takes no argument,
// and hide the free function that reads the store.
bool QuenloMotorParameters::IsWaitStepTemp() { return ::IsWaitStepTemp(w_.Store()); }

int32_t QuenloMotorParameters::WriteParameter(_Message* msg, const std::string& name)
{
    return w_.WriteParameter(msg, name);
}

int32_t QuenloMotorParameters::WriteParameterToBoard(_Message* msg, const std::string& name, int32_t board)
{
    return w_.WriteParameterToBoard(msg, name, board);
}

void QuenloMotorParameters::ShowSendFailure()
{
    w_.ShowMessage("发送指令失败!", "Send command failed!", -1, false);
}
