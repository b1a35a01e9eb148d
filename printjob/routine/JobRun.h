#pragma once
// Phases 5 to 7 of the job routine: the job start, the pass loop with its feeds, paper moves,
// cleaning and spraying, and the end of job. They run on the print-job thread over the opened
// engine job, which every way out closes.
#include <cstdint>
#include <vector>

#include "printdata/PassBlock.h"
#include "printjob/routine/JobRunServices.h"

// Where pass blocks come from: the engine job, or a list in tests.
class PassBlockSource {
public:
    virtual ~PassBlockSource() = default;
    virtual PassBlockHeader* NextBlock() = 0;  // null when none is ready
    virtual void Close() = 0;                   // the engine job closed; nothing after it
    virtual bool Ended() = 0;                   // no block will come any more
};

// How a step lets the job go on.
enum class JobStep {
    Continue,
    LeaveLoop,    // to the end of job
    ReturnFalse,  // the routine returns false (guards still run)
    LinkFailure,  // the link-failure exit
};

// The pass loop's state, also read by the end of job.
struct PassLoopState {
    JobRunSettings settings;
    JobRunInputs inputs;
    std::vector<int32_t> headCounts;
    int autoCleanPassSpan = 10000;
    PassBlockHeader* block = nullptr;
    int passCounter = 0;
    uint64_t columnCount = 0;
    int64_t firstCol = 0;
    int64_t lastCol = 0;
    bool blankPass = false;
    double feed = 0;
    double skipWhiteFeed = 0;
    int yDirection = 1;
    int endFeedRows = 0;
    double startX = 0;
    int bidirValue = 0;
    int bufferWaits = 0;
    double fireFactor = 1;
    double stepFactor = 0;
    double passAreaM2 = 0;
    bool jobFinished = false;
    bool stepLabelBuilt = false;
    double passSeconds = 0;   // per-pass stopwatch start (job clock seconds)
    double logSeconds = 0;
};

// The whole of phases 5 to 7: true as the routine's result.
bool RunJobPhases(JobRunServices& window, PassBlockSource& blocks, const JobRunInputs& inputs);

// Phase 5 (job start).
JobStep RunJobStart(JobRunServices& window, PassBlockSource& blocks, PassLoopState& s);
// Phase 6 (pass loop).
JobStep RunPassLoop(JobRunServices& window, PassBlockSource& blocks, PassLoopState& s);
// Phase 7 (end of job).
bool RunJobEnd(JobRunServices& window, PassBlockSource& blocks, PassLoopState& s);

// The exits shared by the phases.
// Sets the cancel request first (the band senders end on it), waits for them, closes the engine
// and reports the lost link.
bool LinkFailureExit(JobRunServices& window, PassBlockSource& blocks, PassLoopState& s);
// Every band sender's busy flag clear (they are joined too).
void WaitBoardsIdle(JobRunServices& window);
// The ink-stack prompt: Yes goes on; No waits for the senders and closes the engine (false).
bool InkStackPromptOrEnd(JobRunServices& window, PassBlockSource& blocks, PassLoopState& s);
// Ink stack home; on failure the prompt.
bool InkStackHome(JobRunServices& window, PassBlockSource& blocks, PassLoopState& s);

// Pass feeds and paper moves.
void ApplyFeedRule(JobRunServices& window, PassLoopState& s);
void ApplyFeedDirection(PassLoopState& s);
JobStep BlankPassMove(JobRunServices& window, PassLoopState& s);
JobStep SkipWhiteCatchUp(JobRunServices& window, PassLoopState& s);
JobStep XOriginLock(JobRunServices& window, PassLoopState& s);
JobStep FirstPrintedPassMoves(JobRunServices& window, PassLoopState& s);
// Waits for board 0's "BufferFlag" 0 (or a pending pass command); false on a lost link.
bool WaitBufferEmptyOrPending(JobRunServices& window);

// Cleaning and spraying.
JobStep CleanBeforePrinting(JobRunServices& window, PassBlockSource& blocks, PassLoopState& s);
JobStep SprayBeforePrinting(JobRunServices& window, PassBlockSource& blocks, PassLoopState& s);
JobStep CleanDuringPrinting(JobRunServices& window, PassBlockSource& blocks, PassLoopState& s);
JobStep SprayDuringPrinting(JobRunServices& window, PassLoopState& s);
// The spray after a resume (code logging at send time, text logging at fetch time). False when
// the motors did not stop before it: the caller takes the link-failure exit.
bool ResumeSpray(JobRunServices& window, bool codeLogging);
