#pragma once
// The pass command: "开始打印" with command 10, sent to one board for every pass, and with the
// reserved fire counts to stop, pause or resume the boards.
#include <cstdint>
#include <string>

class Cwinpcap;

// Reserved values of "FireNO_1_pass".
constexpr int32_t kFireStop = 0xFFFFFF;
constexpr int32_t kFirePause = 0xFFFFFE;
constexpr int32_t kFireResume = 0xFFFFFD;

// Results of SendPassCommand. Every negative result is a pass command that did not reach the
// board; callers treat it as failed.
enum PassCommandResult : int32_t {
    kPassCommandNotSent = -2,      // board fault, lost link, or No at the ink-stack prompt
    kPassCommandFailed = -1,       // the frame was not acknowledged (the user has been told)
    kPassCommandSent = 0,
    kPassCommandPaperStalled = 1,  // nothing sent: the paper has stopped moving
};

// What the pass command needs of the main window.
class PassCommandServices {
public:
    virtual ~PassCommandServices() = default;
    virtual void WriteLog(int code, const std::string& text) = 0;
    virtual void StopAutoWetSpray() = 0;
    virtual bool IsFlashSprayIdle() = 0;
    virtual bool HasBoardFault() = 0;
    virtual bool IsLinkLost() = 0;
    virtual void RestartPaperStallWatch() = 0;
    virtual bool IsPaperStalled() = 0;
    virtual bool IsPrinting() = 0;             // m_printing
    virtual bool IsCancelRequested() = 0;      // m_busyFlags[11]
    virtual void RequestCancel() = 0;
    virtual void StartPaperMovementAlarm() = 0;  // ShowPaperMovementAlarm on a thread of its own
    virtual void MoveInkStackToOrigin() = 0;
    virtual bool IsInkStackAtOrigin() = 0;
    // The yes/no prompt "Ink stack back to the origin of failure,Do you want to continue?" while
    // m_procedureBusy is held; true for Yes.
    virtual bool AskContinueAfterInkStackFailure() = 0;
    virtual void NoteLastPassCommandTime() = 0;  // m_lastPassCommandTime := job clock
    virtual int GetModelHeadCount() = 0;
    virtual bool IsPatternPrint() = 0;
    virtual bool IsStepPatternActive() = 0;
    virtual uint32_t GetDirectionWord() = 0;
    virtual void SetPeripheralDriveValue(uint64_t value, int board) = 0;
    virtual int GetXResolution() = 0;
    virtual int GetXPrintResolution() = 0;
    virtual double GetYSleep() = 0;
    // A resume clears m_procedureBusy through a busy guard opened and closed at once.
    virtual void ReleaseProcedureBusy() = 0;
    // "打印命令发送失败，打印取消!" / "Printing command failed to send, printing cancelled!".
    virtual void ShowPassCommandFailure() = 0;
};

int32_t SendPassCommand(PassCommandServices& window, int32_t xdirection, int32_t fireframecount, int32_t xfrequency,
                        int32_t startpose, int32_t fireColumns, int32_t firefrequency, int32_t ystep,
                        int32_t ydirection, Cwinpcap* board, int32_t passIndex);
