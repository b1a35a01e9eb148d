// The window's side of pattern printing: the pending flag, the pass table of the calibration job,
// the pattern's x resolution and copies, and the head colour list of the pattern drawers.
#include <mutex>
#include <utility>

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
    auto next = std::make_shared<const PatternStarts>(std::move(starts));
    std::unique_lock<std::mutex> hold(patternStartsLock_);
    const std::shared_ptr<const PatternStarts> previous = std::exchange(patternStarts_, std::move(next));
    // Calls that begin from now take the new set, so this wait always ends.
    patternStartsDone_.wait(hold, [&] { return previous.use_count() == 1; });
}

void CQuenlo::RunPatternStart(std::function<void()> PatternStarts::*which, const char* name)
{
    std::shared_ptr<const PatternStarts> starts;
    {
        std::lock_guard<std::mutex> hold(patternStartsLock_);
        starts = patternStarts_;
    }
    const std::function<void()>& start = (*starts).*which;
    if (start)
        start();
    else
        WriteLogText(name);
    {
        std::lock_guard<std::mutex> hold(patternStartsLock_);
        starts.reset();
    }
    patternStartsDone_.notify_all();
}

void CQuenlo::StartNozzleCheckPrint() { RunPatternStart(&PatternStarts::nozzleCheck, "StartNozzleCheckPrint"); }

void CQuenlo::StartStepExactSeriesPrint()
{
    RunPatternStart(&PatternStarts::stepExactSeries, "StartStepExactSeriesPrint");
}
