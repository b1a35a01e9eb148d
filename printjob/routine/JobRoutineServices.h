#pragma once
// What the job routine needs of the main window beyond the store, the machine flags and the RIP
// line queue it is handed: message boxes and the day log (through the conversion services it
// extends), the drive word, the checks that live in the window or above this folder, the
// labels and the motor parameters. The window implements it (mainwindow/CQuenloJobRoutine.cpp).
#include <atomic>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "printdata/PrnJobParams.h"
#include "printjob/convert/PrnConvertServices.h"

class CParamStore;
class JobRunServices;
class Cwinpcap;
class PrintJobServices;
class RipDataQueue;
struct JobWindowState;
struct MachineState;
struct PrnLabel;
struct TaskInfo;

class JobRoutineServices : public PrnConvertServices {
public:
    // --- what the window owns
    virtual PrintJobServices& JobServices() = 0;  // drive words for the routine's guard
    virtual CParamStore& Store() = 0;
    virtual MachineState& Machine() = 0;
    virtual JobWindowState& Window() = 0;
    virtual RipDataQueue& RipQueue() = 0;
    virtual TaskInfo* CurrentTask() = 0;          // null when there is no job
    virtual std::string ProgramFolder() = 0;      // with its trailing '/'
    virtual int InkTimeoutSeconds() = 0;
    virtual double InkLowSeconds() = 0;           // how long the ink has read low
    virtual bool IsStartupCheckRunning() = 0;
    virtual unsigned BandHeight() = 0;            // nozzle rows of one head band

    // --- pre-checks and machine checks
    virtual void LoadPrintDataTimeout() = 0;
    // Asks the head temperature question when a head is too hot or too cold and waits for the
    // answer: false when the operator declines to print.
    virtual bool ConfirmNozzleTemperature() = 0;
    virtual uint64_t* StartInkBaseline() = 0;     // the daily ink counter's record for the engine
    virtual bool CheckBlockingMessage() = 0;      // false: a pending stored warning was shown
    virtual bool RepairHeadBoardCrc() = 0;
    virtual bool SmallCore8HCheckSPAndCH() = 0;
    virtual bool VerifyWaveBlock() = 0;           // read-back of waveform block 1 on every board
    virtual double BoardConnectStatus() = 0;      // "ConnectStatus" of board 0's "板卡状态"
    virtual bool IsLinkLost() = 0;
    virtual bool IsPaperPresent() = 0;
    virtual bool IsStoragePendulumOverLimit() = 0;
    virtual void EnableProgressOverlay(bool on) = 0;  // the job preview's progress overlay
    // The job preview marked as printing (it draws the printing progress); a mark already there
    // is kept. The print-job thread takes the mark away when its run ends.
    virtual void MarkPreviewPrinting() = 0;
    virtual void CommitXOriginEdit() = 0;             // the panel's x origin field stored
    virtual void ClearBandBitmaps() = 0;
    // The nozzle discard table of `headCount` heads: per colour ("Y", "M", "C", "K") 800 flags a
    // head, nozzle j of row "-1" then of row "-2". Empty: nothing discarded.
    virtual std::map<std::string, std::vector<int>> NozzleDiscardTable(int /*headCount*/) { return {}; }

    // --- engine set-up
    virtual int GetHeadStackMode() = 0;
    virtual int GetFirstGroupOverlap() = 0;
    // Empties the mark rows and, for an ordinary job, builds them; the list outlives the job.
    virtual const MarkRowList* GenerateMarkPrint(bool build) = 0;
    virtual std::vector<Cwinpcap*> Boards() = 0;      // the used board links
    virtual void SendMotorParameters() = 0;           // X and Y profiles with 0
    virtual void NotifyPrinterTypeChanged() = 0;
    virtual const PrnLabel* PrepareJobLabel(int yDpi) = 0;       // the job label, redrawn
    // The colour-strip label set up for the job (strip width in dots, y dpi) and the row counter
    // its thread reads; null label when it cannot be made.
    struct ColourStrip {
        PrnLabel* label = nullptr;
        std::atomic<int32_t>* rows = nullptr;
    };
    virtual ColourStrip PrepareColourStripLabel(int stripWidth, int yDpi) = 0;
    virtual const PrnLabel* LoadTwoPassBlackLabel() = 0;        // null without the file
    virtual void PostStatusText(const std::string& control, const std::string& text) = 0;
    virtual double GetStepFactorForNozzles() = 0;
    virtual void ResetPrintedArea() = 0;
    // Pattern prints: the direction word of the first pass step; the group print flags when the
    // first step's flag byte is set (the byte is cleared), else null.
    virtual uint32_t PatternDirectionWord() = 0;
    virtual const int32_t* TakePatternPassDirections() = 0;

    // --- job start, pass loop and end of job; without them the routine ends after the set-up
    virtual JobRunServices* RunServices() { return nullptr; }
};
