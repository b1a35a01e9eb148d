#pragma once
// What a band sender needs of the main window: its flags, logs, the print commands and the step
// factor. The main window implements it; tests give a recording one.
#include <atomic>
#include <cstdint>
#include <string>

class Cwinpcap;

class BandSendServices {
public:
    virtual ~BandSendServices() = default;

    static constexpr int kCancelRequest = 11;
    // m_busyFlags: [k] busy flag of board k's sender, [11] the cancel request.
    virtual std::atomic<uint8_t>& BusyFlag(int index) = 0;
    // m_pauseRequest, m_paused or m_pauseProcedureRunning is set.
    virtual bool IsPauseActive() = 0;
    virtual bool IsExtraPassPending() = 0;  // m_extraPassPending
    virtual bool IsPatternPrint() = 0;      // m_patternPrint
    virtual void SetPassCommandFailed() = 0;  // m_passCommandFailed := true

    // Day log line (code 0: the plain text log).
    virtual void WriteLog(int code, const std::string& text) = 0;
    virtual void WriteErrorLog(int code, const std::string& text) = 0;

    virtual bool SendPrintInstruction(double bandIndex, double frameCount, Cwinpcap* board) = 0;
    virtual bool CheckPrintReturn(Cwinpcap* board, double bandIndex, double frameCount) = 0;
    // "打印指令" type 2, checkn 0: the check after a band.
    virtual int SendPrintCommand(Cwinpcap* board) = 0;
    // Negative: the pass command was not sent (see PassCommandResult.h).
    virtual int32_t SendPassCommand(int32_t xdirection, int32_t fireframecount, int32_t xfrequency,
                                    int32_t startpose, int32_t fireColumns, int32_t firefrequency, int32_t ystep,
                                    int32_t ydirection, Cwinpcap* board, int32_t passIndex) = 0;
    // Motor pulses per mm for a pass height in nozzle rows.
    virtual double GetStepFactorForNozzles(double passHeight) = 0;
};
