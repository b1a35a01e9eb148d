// The job routine's outline: phases 1 to 4 on one job context, then the job start, the pass loop
// and the end of job over the opened engine job.
#include "printjob/routine/JobRoutine.h"

#include "boardlink/motion/MachineState.h"
#include "boardlink/records/TaskInfo.h"
#include "printjob/routine/JobContext.h"
#include "printjob/routine/JobRun.h"
#include "printjob/routine/JobRoutineServices.h"
#include "printjob/routine/JobWindowState.h"
#include "printjob/convert/PrnConvertMessages.h"
#include "printjob/convert/PrnConverterRun.h"

namespace {

class EngineBlocks : public PassBlockSource {
public:
    EngineBlocks(JobRoutineServices& services, JobContext& job) : services_(services), job_(job) {}
    PassBlockHeader* NextBlock() override
    {
        PassBlockHeader* block = job_.engineJob ? job_.engineJob->NextBlock() : nullptr;
        if (block == nullptr)
            WatchConverter();
        return block;
    }
    void Close() override
    {
        if (job_.engineJob)
            job_.engineJob->Close();
    }
    bool Ended() override { return !job_.engineJob || job_.engineJob->Ended(); }

private:
    // A file converter that fails while the job prints leaves the engine waiting for rows that
    // never come: the job is cancelled (the pass loop ends it at its next check) and the
    // converter's message is shown.
    void WatchConverter()
    {
        if (failureShown_ || !job_.converter || !job_.converter->Failed())
            return;
        failureShown_ = true;
        services_.Machine().cancelRequest = 1;
        const PrnMessagePair& message = PrnConvertFailureMessage(job_.converter->Result().failure);
        services_.WriteLog(0, std::string("转换失败:") + PrnConvertFailureText(job_.converter->Result().failure));
        services_.ShowMessage(message.chinese, message.english, -1, true);
    }

    JobRoutineServices& services_;
    JobContext& job_;
    bool failureShown_ = false;
};

JobRunInputs InputsOf(JobRoutineServices& services, JobContext& job)
{
    JobWindowState& window = services.Window();
    JobRunInputs in;
    in.pattern = job.pattern;
    in.ripWhilePrinting = window.ripWhilePrinting.load();
    in.jobHeadCount = static_cast<int>(window.jobHeadCount);
    in.encoderStep = job.encoderStep;
    in.encoderDpi = job.encoderDpi;
    in.xDpi = static_cast<int>(job.heads.xDpi);
    in.xStartDots = job.xStartDots;
    in.terminalDots = job.terminalDots;
    in.printSpeedHz = job.printSpeedHz;
    in.scaledYDpi = window.scaledYDpi;
    in.printWidthMm = job.task != nullptr ? static_cast<int>(job.task->GetPrintWidthMm()) : 0;
    in.stepLabel = &job.job.stepLabel;
    in.stepLabelPending = &job.job.stepLabelPending;
    in.boardHeads.assign(job.frames.boardHeads.begin(), job.frames.boardHeads.end());
    return in;
}

// The pattern flags a pattern start sets for its one job: read by the set-up, cleared on every
// way out of the routine, so the jobs after it load their row offsets and ink order again.
class PatternFlagsGuard {
public:
    explicit PatternFlagsGuard(JobWindowState& window) : window_(window) {}
    ~PatternFlagsGuard()
    {
        window_.patternInkByGroup = false;
        window_.patternNoRowOffsets = false;
        window_.voltageTest = false;
    }
    PatternFlagsGuard(const PatternFlagsGuard&) = delete;
    PatternFlagsGuard& operator=(const PatternFlagsGuard&) = delete;

private:
    JobWindowState& window_;
};

}  // namespace

bool PrepareJob(JobRoutineServices& services, JobContext& job)
{
    return RunJobPreChecks(services, job) && RunMachineChecks(services, job) && RunJobConversion(services, job) &&
           RunEngineSetUp(services, job);
}

uint8_t RunJobRoutine(JobRoutineServices& services)
{
    const PatternFlagsGuard patternFlags(services.Window());
    JobContext job;
    if (!PrepareJob(services, job))
        return 0;
    JobRunServices* run = services.RunServices();
    if (run == nullptr)
        return 0;  // the job context closes the engine job on the way out
    EngineBlocks blocks(services, job);
    return RunJobPhases(*run, blocks, InputsOf(services, job)) ? 1 : 0;
}
