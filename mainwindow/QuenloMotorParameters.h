#pragma once
// The window's side of the motor profiles and print settings (printjob/transmit/MotorParameters.h): the
// window's message instances and boards, the Y speed it keeps, the current pass step, the pattern
// flags and the settings of the store. The panel's moves and the job run send through it.
#include "printjob/transmit/MotorParameters.h"

class CQuenlo;

class QuenloMotorParameters : public MotorParameterServices {
public:
    explicit QuenloMotorParameters(CQuenlo& window) : w_(window) {}

    void WriteLog(int code, const std::string& text) override;
    Decode* Codec() override;
    _Message* MainMessage(const std::string& name) override;
    std::vector<Cwinpcap*> Boards() override;
    int GetCurrentStepNozzles() override;
    void SetCurrentYSpeed(double speed) override;
    double GetCurrentYSpeed() override;
    bool IsPatternPrint() override;
    bool IsStepPatternActive() override;
    double GetAdjustedYSpeed() override;
    double GetManualStepSpeed() override;
    double GetXPrintSpeedHz() override;
    bool IsWaitStepTemp() override;
    int32_t WriteParameter(_Message* msg, const std::string& name) override;
    int32_t WriteParameterToBoard(_Message* msg, const std::string& name, int32_t board) override;
    void ShowSendFailure() override;

private:
    CQuenlo& w_;
};
