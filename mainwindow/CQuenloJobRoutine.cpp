// The print job routine of the main window: CQuenlo::RunPrintJob runs printjob/'s routine over
// this adapter, which answers what the routine needs of the window. The window keeps the adapter
// (and with it the label buffers and the colour-strip label thread) from its first job on; the
// buffers stay after a job and are replaced by the next.
#include <cstdio>

#include "boardlink/store/StepFactor.h"
#include "codec/Decode.h"
#include "common/FileIO.h"
#include "mainwindow/CQuenlo.h"
#include "mainwindow/CQuenloJobRun.h"
#include "mainwindow/joblist/PreviewControl.h"
#include "printdata/PrnLabel.h"
#include "printjob/convert/JobLabelColorStrip.h"
#include "printjob/routine/JobRoutine.h"
#include "printjob/routine/JobRoutineServices.h"
#include "printjob/routine/JobRunServices.h"
#include "printjob/convert/PrnConvertMarkLines.h"

// Answers the job routine's questions by passing them to the window, and keeps what has to outlast
// a single call: the mark rows, the label views, the step factor state and the colour-strip label.
// RunPrintJob makes one instance at the first job and uses it again for later ones. The pointers
// it hands out lead to its own members, so they hold until the same method is called again or the
// adapter goes. The pass phases go through a second adapter, made in the constructor and lent out
// by RunServices.
class CQuenloJobRoutine : public JobRoutineServices {
public:
    explicit CQuenloJobRoutine(CQuenlo& q) : q_(q), run_(MakeQuenloJobRun(q)) {}
    // Ends the strip label while the settings it was built on still exist.
    ~CQuenloJobRoutine() override { strip_.reset(); }

    // --- PrnConvertServices
    void ShowMessage(const std::string& chinese, const std::string& english, int board, bool onThread) override
    {
        q_.ShowMessage(chinese, english, board, onThread);
    }
    void WriteLog(int code, const std::string& text) override { q_.WriteLog(code, text); }
    bool IsCancelRequested() override { return q_.IsCancelRequested(); }
    bool IsPrinting() override { return true; }  // the adapter answers while the routine runs

    // --- JobRoutineServices
    PrintJobServices& JobServices() override { return q_; }
    CParamStore& Store() override { return q_.Store(); }
    MachineState& Machine() override { return q_.State(); }
    JobWindowState& Window() override { return q_.JobWindow(); }
    RipDataQueue& RipQueue() override { return q_.RipQueue(); }
    TaskInfo* CurrentTask() override { return q_.GetCurrentTask(); }
    std::string ProgramFolder() override { return q_.GetProgramFolder(); }
    int InkTimeoutSeconds() override { return q_.GetInkTimeoutSeconds(); }
    double InkLowSeconds() override { return q_.InkLowSeconds(); }
    bool IsStartupCheckRunning() override { return q_.Config().IsStartupCheckRunning(); }
    unsigned BandHeight() override { return CQuenlo::kPatternBandHeight; }
    void LoadPrintDataTimeout() override { q_.LoadPrintDataTimeout(); }
    bool ConfirmNozzleTemperature() override { return q_.ConfirmNozzleTemperature(); }
    uint64_t* StartInkBaseline() override { return q_.GetInkDayCounter().StartBaseline(); }
    bool CheckBlockingMessage() override { return q_.CheckBlockingMessage(); }
    bool RepairHeadBoardCrc() override { return q_.RepairHeadBoards(); }
    bool SmallCore8HCheckSPAndCH() override { return q_.SmallCore8HCheckSPAndCH(); }
    bool VerifyWaveBlock() override
    {
        // No downloader counts as a failed check.
        CReadMIF* mif = q_.Downloader();
        return mif != nullptr && mif->VerifyWaveBlock(q_.Links().Boards(), 1) != 0;
    }
    double BoardConnectStatus() override
    {
        // A missing board and a missing status message both read as 0.0, the same as a status of
        // zero.
        Cwinpcap* board = q_.Links().Board(0);
        _Message* status = board != nullptr ? board->GetMessage("板卡状态") : nullptr;
        return status != nullptr ? q_.Messages().GetCodec()->getParmentResult(status, "ConnectStatus") : 0.0;
    }
    bool IsLinkLost() override { return q_.IsLinkLost(); }
    bool IsPaperPresent() override { return q_.IsPaperPresent(); }
    bool IsStoragePendulumOverLimit() override { return q_.IsStoragePendulumOverLimit(); }
    void EnableProgressOverlay(bool on) override { q_.JobView().MainPreview()->SetOverlayEnabled(on); }
    void MarkPreviewPrinting() override
    {
        // The exchange lets only the first call through. Later calls do nothing until the window's
        // mark is cleared again.
        if (!q_.previewPrintingMark_.exchange(true))
            q_.JobView().MainPreview()->SetPrintingFlag(true);
    }
    void CommitXOriginEdit() override { q_.CommitXOriginEdit(); }
    void ClearBandBitmaps() override { q_.ClearBandBitmaps(); }

    int GetHeadStackMode() override { return q_.GetHeadStackMode(); }
    int GetFirstGroupOverlap() override { return q_.GetFirstGroupOverlap(); }
    const MarkRowList* GenerateMarkPrint(bool build) override
    {
        // The old rows go in either case, so build = false returns an empty list and not the last
        // job's marks. The canvas lock is needed only while the rows are computed from the canvas.
        markRows_.clear();
        if (build) {
            std::lock_guard<std::mutex> canvas(q_.CanvasLock());
            markRows_ = ::GenerateMarkPrint(q_.Canvas(), "");
        }
        return &markRows_;
    }
    std::vector<Cwinpcap*> Boards() override { return q_.Links().Boards(); }
    void SendMotorParameters() override { SendJobMotorProfiles(*run_); }
    void NotifyPrinterTypeChanged() override { q_.NotifyPrinterTypeChanged(); }
    const PrnLabel* PrepareJobLabel(int yDpi) override
    {
        q_.PrepareJobLabel(yDpi, true);
        // The view is renewed after each preparation, because the window's label may have changed
        // under the old one.
        ViewOfPrnImage(q_.JobLabel(), jobLabel_);
        return &jobLabel_;
    }
    ColourStrip PrepareColourStripLabel(int stripWidth, int yDpi) override
    {
        // Built when a job first needs it and kept for the following ones; PrepareForJob then
        // adapts it to each job's resolution and width. The settings are made first because the
        // strip works on a reference to them.
        if (!strip_) {
            stripSettings_ = std::make_unique<StoreColorStripSettings>(q_.Store());
            strip_ = std::make_unique<ColorStripLabel>(*stripSettings_);
        }
        strip_->PrepareForJob(yDpi, stripWidth);
        // The row counter goes out with the label, so both sides work on the same count.
        return {&strip_->Label(), strip_->RowCounter()};
    }
    const PrnLabel* LoadTwoPassBlackLabel() override
    {
        int32_t length = 0;
        auto bytes = ReadBinaryFile(q_.GetProgramFolder() + "四色黑2pass.prn", length);
        // A missing or empty file gives null, and so does content that AttachPrnBuffer refuses.
        // The bytes are copied into a vector, so the file buffer can go when the method returns.
        if (!bytes || length <= 0)
            return nullptr;
        if (!AttachPrnBuffer(twoPassBlack_, std::vector<uint8_t>(bytes.get(), bytes.get() + length)))
            return nullptr;
        ViewOfPrnImage(twoPassBlack_, twoPassBlackLabel_);
        return &twoPassBlackLabel_;
    }
    void PostStatusText(const std::string& control, const std::string& text) override { q_.PostTextByName(control, text); }
    double GetStepFactorForNozzles() override
    {
        // Computed for pass height 0 with this adapter's own state, which is separate from the one
        // the band senders share. The window is told of the result before it is returned.
        const double factor = ::GetStepFactorForNozzles(q_.Store(), 0, stepFactor_,
                                                        [this](int code, const std::string& text) { WriteLog(code, text); });
        q_.NoteStepComputation(stepFactor_);
        return factor;
    }
    void ResetPrintedArea() override { q_.SetPrintedArea(0.0); }
    uint32_t PatternDirectionWord() override { return q_.GetPatternPassStep(0).direction; }
    // Works once per request: a non-zero bandFlags is cleared and stored back, and the direction
    // flags are returned. The next call finds 0 and returns null until the flag is set again.
    const int32_t* TakePatternPassDirections() override
    {
        PatternPassStep first = q_.GetPatternPassStep(0);
        if (first.bandFlags == 0) return nullptr;
        first.bandFlags = 0;
        q_.SetPatternPassStep(0, first);
        return q_.JobWindow().groupPrintFlags.data();
    }
    std::map<std::string, std::vector<int>> NozzleDiscardTable(int headCount) override
    {
        return q_.ReadNozzleDiscardTable(headCount);
    }

    // Only lent: the adapter stays the owner, so the caller must not delete it.
    JobRunServices* RunServices() override { return run_.get(); }

private:
    CQuenlo& q_;
    std::unique_ptr<JobRunServices> run_;
    MarkRowList markRows_;
    PrnLabel jobLabel_;
    PrnImage twoPassBlack_;
    PrnLabel twoPassBlackLabel_;
    StepFactorState stepFactor_;
    // Declared before strip_, which refers to it. Members are destroyed in reverse order, so the
    // strip goes first.
    std::unique_ptr<ColorStripLabelSettings> stripSettings_;
    std::unique_ptr<ColorStripLabel> strip_;
};

uint8_t CQuenlo::RunPrintJob()
{
    // Made once and then kept, so that the label buffers outlive the job that filled them.
    if (!jobRoutine_)
        jobRoutine_ = std::make_shared<CQuenloJobRoutine>(*this);
    return RunJobRoutine(*jobRoutine_);
}
