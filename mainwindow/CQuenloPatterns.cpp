// The window's side of pattern printing: the pending flag, the pass table of the calibration job,
// the pattern's x resolution and copies, and the head colour list of the pattern drawers.
#include <mutex>

#include "mainwindow/CQuenlo.h"
#include "mainwindow/QuenloStartJobs.h"

std::atomic<uint8_t> g_stopPatternFeed{0};

void CQuenlo::SetPatternPending(bool on)
{
    // Both copies: the job start reads the state's, the print command and job end the thread's.
    state_.patternJob = on ? 1 : 0;
    startJobParts_->patternPrinting = on;
    // The job routine prints a pending pattern with the pass table's direction and feeds.
    jobWindow_.patternPrint = on;
}

void CQuenlo::SetPatternPassStep(int index, const PatternPassStep& step)
{
    if (index < 0 || index >= kPatternPassSteps) return;
    std::lock_guard<std::mutex> hold(startJobParts_->threadLock);
    startJobParts_->patternPassSteps[size_t(index)] = step.Pack();
}

PatternPassStep CQuenlo::GetPatternPassStep(int index)
{
    if (index < 0) index = 0;
    if (index >= kPatternPassSteps) index = kPatternPassSteps - 1;  // past the end: the last entry
    std::lock_guard<std::mutex> hold(startJobParts_->threadLock);
    return PatternPassStep::Unpack(startJobParts_->patternPassSteps[size_t(index)]);
}

void CQuenlo::ClearPatternPassTable()
{
    std::lock_guard<std::mutex> hold(startJobParts_->threadLock);
    startJobParts_->patternPassSteps.fill(0);
}

void CQuenlo::SetPatternXResolution(int dpi) { jobWindow_.patternXDpi = dpi; }

void CQuenlo::SetCalibrationCopies(int copies) { Dispatcher().SetCalibrationCopies(copies); }

int CQuenlo::GetCalibrationCopies() { return Dispatcher().GetCalibrationCopies(); }

void CQuenlo::BuildHeadColorList()
{
    static constexpr uint32_t kChannel[4] = {0xFFFFFF00u, 0xFFFF00FFu, 0xFF00FFFFu, 0xFF000000u};  // Y M C K
    const int heads = store_.GetModelHeadCount();
    const int first = store_.GetFirstHeadIndex();
    std::vector<uint32_t> colours;
    if (heads > 0) {
        std::vector<int8_t> sequence(size_t(4 * (heads + (first > 0 ? first : 0))), 0);
        store_.GetInkSequence(sequence.data(), int(sequence.size() / 4));
        colours.resize(size_t(4 * heads));
        for (size_t e = 0; e < colours.size(); ++e) colours[e] = kChannel[e % 4];
        for (size_t e = 0; e < colours.size(); ++e) {
            const int s = sequence[e + size_t(4 * (first > 0 ? first : 0))];
            // A head shows its colours in the reverse order of its ink sequence.
            if (s >= 0 && s <= 3) colours[(e | 3) - size_t(s)] = kChannel[e % 4];
        }
    }
    std::lock_guard<std::mutex> hold(headColorLock_);
    headColors_ = std::move(colours);
}

std::vector<uint32_t> CQuenlo::GetHeadColorList()
{
    std::lock_guard<std::mutex> hold(headColorLock_);
    return headColors_;
}

void CQuenlo::SetPatternStarts(PatternStarts starts)
{
    std::lock_guard<std::mutex> hold(headColorLock_);
    patternStarts_ = std::move(starts);
}

void CQuenlo::StartNozzleCheckPrint()
{
    std::function<void()> start;
    {
        std::lock_guard<std::mutex> hold(headColorLock_);
        start = patternStarts_.nozzleCheck;
    }
    if (start)
        start();
    else
        WriteLogText("StartNozzleCheckPrint");
}

void CQuenlo::StartStepExactSeriesPrint()
{
    std::function<void()> start;
    {
        std::lock_guard<std::mutex> hold(headColorLock_);
        start = patternStarts_.stepExactSeries;
    }
    if (start)
        start();
    else
        WriteLogText("StartStepExactSeriesPrint");
}
