#pragma once
// The speed profiles of the X and Y motors ("参数设置") and the print settings "m_wait_step" and
// "m_end_pose" of "EEPROM设置", on the main window's own message instances.
#include <cstdint>
#include <string>
#include <vector>

class Cwinpcap;
class Decode;
struct _Message;

class MotorParameterServices {
public:
    virtual ~MotorParameterServices() = default;
    virtual void WriteLog(int code, const std::string& text) = 0;
    virtual Decode* Codec() = 0;
    // The main window's instance of a message (MessageSet::GetMessage).
    virtual _Message* MainMessage(const std::string& name) = 0;
    virtual std::vector<Cwinpcap*> Boards() = 0;
    virtual int GetCurrentStepNozzles() = 0;  // m_currentStepNozzles
    virtual void SetCurrentYSpeed(double speed) = 0;  // m_currentYSpeed
    virtual double GetCurrentYSpeed() = 0;
    virtual bool IsPatternPrint() = 0;
    virtual bool IsStepPatternActive() = 0;
    virtual double GetAdjustedYSpeed() = 0;
    virtual double GetManualStepSpeed() = 0;
    virtual double GetXPrintSpeedHz() = 0;
    virtual bool IsWaitStepTemp() = 0;
    virtual int32_t WriteParameter(_Message* msg, const std::string& name) = 0;
    virtual int32_t WriteParameterToBoard(_Message* msg, const std::string& name, int32_t board) = 0;
    // "发送指令失败!" / "Send command failed!" for no particular board.
    virtual void ShowSendFailure() = 0;
};

// Speed 0 lets the job state choose the Y speed. Sent to every board; refusals are ignored.
void SendYMotorParameters(MotorParameterServices& window, int32_t speed);
// The X profile to the first board.
void SendXMotorParameters(MotorParameterServices& window);
// "m_wait_step": 1 only for an ordinary job with "m_wait_step_temp" set and a width of 800 mm or more.
void SetWaitStep(MotorParameterServices& window, int32_t printWidthMm);
// "m_end_pose" to board index 0; 0xFFFF means no end position.
void SetEndPose(MotorParameterServices& window, int32_t position);
