#pragma once
// The main window's side of the job routine for tests: simulated boards in process (their drive
// words and every other frame the PC sends are heard), the real parameter store and RIP line
// queue, scripted message boxes, and the checks that live above the print path played by
// switches. The head temperature question reads the simulated heads: a head at or below
// `coldLimit` degrees is cold, and the question takes the next scripted answer.
#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "tests/printjob/support/BoardDriveRig.h"
#include "tests/printjob/support/FakePrintJobWindow.h"
#include "boardlink/records/PrnImage.h"
#include "boardlink/records/TaskInfo.h"
#include "printdata/RipDataQueue.h"
#include "printjob/convert/JobLabelColorStrip.h"
#include "boardlink/store/StepFactor.h"
#include "printjob/routine/JobRoutineServices.h"
#include "printjob/routine/JobWindowState.h"
#include "platform/ui/ScriptedPrompts.h"

namespace jobtest {

struct SentFrame {
    int board;
    uint32_t command;
    bool drive;  // a drive word
};

class JobRoutineRig : public JobRoutineServices {
public:
    // Needs the test's temporary program folder and data root (set by the fixture).
    explicit JobRoutineRig(const std::string& programFolder,
                           const std::function<void(int, BoardSimConfig&)>& configure = {}, int boardCount = 1);
    ~JobRoutineRig() override;

    // Links up; then the frames the watchdog sends by itself are learnt for a while, so that
    // SentByRoutine() lists only what else went out.
    bool Connect();
    // Frames the PC sent since the last call, without the watchdog's own kinds (retries once).
    std::vector<SentFrame> TakeSentFrames();
    // A value of the settings message "EEPROM设置".
    void SetSetting(const std::string& key, double value);

    // --- PrnConvertServices
    void ShowMessage(const std::string& chinese, const std::string& english, int board, bool onThread) override;
    void WriteLog(int code, const std::string& text) override;
    bool IsCancelRequested() override { return cancel.load(); }
    bool IsPrinting() override { return true; }
    void Sleep(int ms) override;

    // --- JobRoutineServices
    PrintJobServices& JobServices() override { return window; }
    CParamStore& Store() override { return *boards.store; }
    MachineState& Machine() override { return boards.state; }
    JobWindowState& Window() override { return state; }
    RipDataQueue& RipQueue() override { return queue; }
    TaskInfo* CurrentTask() override { return hasTask ? &task : nullptr; }
    std::string ProgramFolder() override { return programFolder_; }
    int InkTimeoutSeconds() override { return 180; }
    double InkLowSeconds() override { return inkLowSeconds; }
    bool IsStartupCheckRunning() override;
    unsigned BandHeight() override { return 800; }
    void LoadPrintDataTimeout() override {}
    bool ConfirmNozzleTemperature() override;
    uint64_t* StartInkBaseline() override { return inkCounts; }
    bool CheckBlockingMessage() override;
    bool RepairHeadBoardCrc() override { return crcRepairs.empty() ? true : Next(crcRepairs); }
    bool SmallCore8HCheckSPAndCH() override { return waveCheckOk; }
    bool VerifyWaveBlock() override { ++verifies; return verifyOk; }
    double BoardConnectStatus() override;
    bool IsLinkLost() override { return boards.links->IsLinkLost(); }
    bool IsPaperPresent() override { return paperPresent; }
    bool IsStoragePendulumOverLimit() override { return pendulumOverLimit; }
    void EnableProgressOverlay(bool) override {}
    void MarkPreviewPrinting() override { ++previewMarks; }
    void CommitXOriginEdit() override {}
    void ClearBandBitmaps() override {}
    int GetHeadStackMode() override { return stackMode; }
    int GetFirstGroupOverlap() override { return Store().GetGroupOverlap(0); }
    const MarkRowList* GenerateMarkPrint(bool) override { return &markRows; }
    std::vector<Cwinpcap*> Boards() override { return boards.links->Boards(); }
    void SendMotorParameters() override {}
    void NotifyPrinterTypeChanged() override {}
    const PrnLabel* PrepareJobLabel(int) override { return nullptr; }
    ColourStrip PrepareColourStripLabel(int stripWidth, int yDpi) override;
    const PrnLabel* LoadTwoPassBlackLabel() override { return nullptr; }
    void PostStatusText(const std::string&, const std::string&) override {}
    // 1.0 unless the case reads it from the board's settings as the program does.
    double GetStepFactorForNozzles() override
    {
        if (!stepFactorFromBoard) return 1.0;
        StepFactorState factor;
        return ::GetStepFactorForNozzles(Store(), 0, factor, {});
    }
    bool stepFactorFromBoard = false;
    void ResetPrintedArea() override {}
    uint32_t PatternDirectionWord() override { return 1; }
    const int32_t* TakePatternPassDirections() override { return nullptr; }

    using Message = std::pair<std::string, std::string>;
    std::vector<Message> Messages();
    std::vector<std::pair<int, std::string>> Logs();

    BoardDriveRig boards;
    FakePrintJobWindow window;
    JobWindowState state;
    RipDataQueue queue;
    TaskInfo task;
    bool hasTask = true;
    platform::ui::ScriptedPrompts prompts;
    MarkRowList markRows;
    uint64_t inkCounts[12] = {};

    // Scripted answers of the checks.
    std::atomic<bool> cancel{false};
    std::atomic<int> startupChecks{0};  // start-up check polls still running
    double inkLowSeconds = 0;
    std::string pendingWarning;
    std::vector<bool> crcRepairs;       // answers in turn; empty: true
    bool waveCheckOk = true;
    bool verifyOk = true;
    int verifies = 0;
    bool paperPresent = true;
    bool pendulumOverLimit = false;
    int stackMode = 0;
    double coldLimit = -50;             // degrees; at or below is cold
    int questions = 0;
    int previewMarks = 0;               // the routine marked the job preview as printing
    std::function<void()> onSleep;
    std::unique_ptr<ColorStripLabel> strip;

private:
    static bool Next(std::vector<bool>& answers)
    {
        const bool a = answers.front();
        answers.erase(answers.begin());
        return a;
    }

    std::string programFolder_;
    std::mutex lock_;
    std::vector<Message> messages_;
    std::vector<std::pair<int, std::string>> logs_;
    std::vector<uint64_t> watchdogKinds_;
    std::unique_ptr<ColorStripLabelSettings> stripSettings_;
};

}  // namespace jobtest
