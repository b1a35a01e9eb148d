/*
 * Lets a test drive RunJobPhases without a machine. The test sets the rig's public fields, fills a
 * ListBlocks with BlockShape values, calls Run, and then reads the recorded vectors and flags.
 * Calls that matter to a test write to the journal, commands, queued or messages, while many
 * display, clock and statistics calls do nothing. The fixed answers let an ordinary job go
 * through, and a failure comes from a field the test changes. Flags that sender threads may read
 * while the job runs are atomic.
 */
#pragma once
// A recording window for the job start, pass loop and end of job: pass blocks made in memory,
// band senders that clear their busy flags (or hang until the cancel request), board 0's status
// as the test sets it, and every command and move as one line of a journal.
#include <atomic>
#include <deque>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "printjob/routine/JobRun.h"

// The defaults describe one inked block of a single-pass job, so a test changes just the fields
// its case is about.
struct BlockShape {
    int passIndex = 0;
    int passTotal = 1;
    int bandIndex = 0;
    int direction = 1;
    bool blank = false;
    int columns = 4;
    int firstRow = 0;
    int lastRow = 600;     // one inch of feed at yMultiple 1
    int xOffset = 0;
    int firstColumn = 0;
    // Inclusive: 0 to 3 covers the default 4 columns, and 1 to 1 is a single inked column. A test
    // that changes columns has to change this too.
    int lastColumn = 3;
    bool noFeed = false;
    int lastPassRows = 0xFFFF;
    int passHeight = 600;
};

// Holds blocks in two lists: pending waits to be fetched, taken has been handed out. Add fills the
// first, NextBlock moves one across.
class ListBlocks : public PassBlockSource {
public:
    void Add(const BlockShape& shape, int heads);
    PassBlockHeader* NextBlock() override;
    void Close() override { closed = true; }
    // An empty list is the end only once inputEnded is set. Until then a null from NextBlock means
    // that nothing is there yet. Close does not change this answer.
    bool Ended() override { return inputEnded && pending.empty(); }
    bool inputEnded = false;  // the list is all there is: once empty no block comes
    std::deque<std::vector<uint8_t>> pending;
    // Owns the fetched blocks until the source is destroyed. Tests read record data through
    // senderJobs after Run, so the source must outlive those checks.
    std::vector<std::vector<uint8_t>> taken;
    bool closed = false;
};

// The field order must match the brace list in SendPassCommand. Nearly all fields are int32_t, so
// a swap would compile and quietly mix up the values. The two frequencies are not kept.
struct SentCommand {
    int board;
    int32_t xdirection, frames, startpose, columns, ystep, ydirection, passIndex;
};

class JobRunRig : public JobRunServices {
public:
    explicit JobRunRig(int boards = 1, int headsPerBoard = 1);
    ~JobRunRig() override;

    // --- what the test sets
    JobRunSettings settings;
    JobRunInputs inputs;
    // The constructor sizes inputs.boardHeads and jobHeadCount from its own argument. Changing
    // this field later alters what Boards returns but not those inputs.
    int boards;
    std::atomic<double> bufferFlag{0};
    // While set, the BufferFlag status reads 1 whatever bufferFlag holds.
    std::atomic<bool> bufferFlagNeverEmpty{false};
    double pose = 100000;
    // The continue-print tests use 65535 for no stored end; a value such as 500 leads to an offset
    // move before the pass.
    double endPose = 65535;
    bool inkStackHomeOk = true;
    bool inkStackAnswer = true;
    bool yMotorStops = true;
    bool fullFlag = false;
    bool mMotor = false;
    bool originLock = true;
    bool sendersHang = false;             // senders end only on the cancel request
    std::atomic<bool> linkLost{false};
    int cancelAfterSentPasses = -1;       // cancel request once this many pass commands went out
    bool pauseBeforeCancel = false;       // ... and the job paused just before it
    std::atomic<bool> paused{false};
    std::vector<PatternStep> patternSteps;

    // --- what the test reads
    std::vector<std::string> journal;
    // Holds stop commands as well as passes, in sending order: a plain job of 3 passes leaves 5
    // entries.
    std::vector<SentCommand> commands;
    std::vector<std::vector<BandSendJob>> senderJobs;
    // Keeps each queued set for the test to read, unlike pending, which ClearPendingCommands
    // empties.
    std::vector<std::vector<PRINTCMDINFO>> queued;
    std::vector<std::string> messages;
    int historyFinished = 0;
    int maxPatternIndex = -1;
    std::vector<bool> listMarks;
    std::atomic<bool> cancel{false};
    std::atomic<int> queuedPasses{0};
    // Set from two sides: by the job through SetJobStopped and by FetchTimeCheck when it takes a
    // cancel.
    bool stopped = false;
    bool cancelledWhilePaused = false;
    std::atomic<bool> jobRunning{false};
    // Counts journal lines that begin with the prefix, so "move 2" takes in any distance and
    // direction of that motor. A short prefix also matches longer numbers.
    int Count(const std::string& prefix) const;

    JobRunSettings Settings() override { return settings; }
    void Sleep(int) override;
    // The clock stands still, so a time span measured with it is zero.
    double NowSeconds() override { return 0; }
    void WriteLog(int code, const std::string& text) override;
    void WriteLogText(const std::string&) override {}
    void ShowMessage(const std::string&, const std::string& english) override { messages.push_back(english); }
    void SetWaitStep(int) override {}
    void DisableToolbar() override {}
    void EnableControl(const std::string&, bool) override {}
    void RefreshToolbar() override {}
    void RefreshPrintToolbar() override {}
    void RefreshTrimDisplay() override {}
    void NotifyPrinterTypeChanged() override {}
    // The list has the right length but its pointers are null. Callers may count the boards but
    // must not dereference them.
    std::vector<Cwinpcap*> Boards() override { return std::vector<Cwinpcap*>(static_cast<size_t>(boards), nullptr); }
    void ApplyWaveformToAllBoards() override {}
    int32_t SendPassCommand(int board, int32_t xdirection, int32_t fireframecount, int32_t xfrequency,
                            int32_t startpose, int32_t fireColumns, int32_t firefrequency, int32_t ystep,
                            int32_t ydirection, int32_t passIndex) override;
    void SendStartCheck(int) override {}
    void SendStartPrint(int) override {}
    void DecideFullFlagMode() override {}
    bool HasFullFlag() override { return fullFlag; }
    // Takes passes in place of SendPassCommand when the full flag is on, so such passes appear in
    // queued and not in commands.
    void QueuePassCommands(const std::vector<PRINTCMDINFO>& c) override
    {
        queued.push_back(c);
        pending.push_back(c);
        ++queuedPasses;
    }
    // Nothing drains the rig's queue: the job end does not wait for it.
    int PendingCommandCount() override { return 0; }
    bool PassCommandsDrain() override { return true; }
    void ClearPendingCommands() override { pending.clear(); }
    std::vector<std::vector<PRINTCMDINFO>> pending;  // queued and not cleared
    double Board0Status(const std::string& field) override;
    double EndPoseSetting() override { return endPose; }
    bool IsLinkLost() override { return linkLost.load(); }
    void SendYMotorParameters() override {}
    void SetEndPose(int value) override { journal.push_back("endpose " + std::to_string(value)); }
    void StartBandSenders(const std::vector<BandSendJob>& jobs, const std::vector<PRINTCMDINFO>&) override;
    void JoinBandSenders() override;
    // Hands out the flag itself, so the caller sees the moment a sender thread clears it. The
    // index must be below 16.
    std::atomic<uint8_t>& BusyFlag(int index) override { return busy_[index]; }
    bool IsCancelRequested() override { return cancel.load(); }
    void RequestCancel() override { cancel = true; }
    bool IsCancelledWhilePaused() override { return cancelledWhilePaused; }
    void SetCancelledWhilePaused() override { cancelledWhilePaused = true; }
    bool IsPaused() override { return paused.load(); }
    bool IsPauseRequested() override { return false; }
    void ClearPause() override { paused = false; }
    void SetJobRunning(bool running) override { jobRunning = running; }
    void SetPrintDryRequest(bool) override {}
    void SetJobStopped(bool s) override { stopped = s; }
    bool IsJobStopped() override { return stopped; }
    void SetExtraPassPending(bool p) override { extraPass_ = p; }
    bool IsExtraPassPending() override { return extraPass_; }
    void SetPassCommandFailed() override {}
    std::atomic<int>& PassesSinceClean() override { return passesSinceClean_; }
    void SetCurrentStepNozzles(int) override {}
    void SetColourStripWidth(int) override {}
    PauseCheckResult FetchTimeCheck() override;
    // Of the two checks, FetchTimeCheck alone reacts to a cancel; this one lets sending go on.
    PauseCheckResult SendTimeCheck() override { return PauseCheckResult::Continue; }
    void CheckPaperDuringPrint() override {}
    bool IsPaperPresent() override { return true; }
    bool IsStoragePendulumOverLimit() override { return false; }
    bool InkStackPrompt() override;
    // A lost link makes the motion wait fail at once, so linkLost reaches the job by two ways:
    // here and through IsLinkLost.
    bool WaitMotionComplete(int) override { return !linkLost.load(); }
    bool WaitYMotorStopped(int) override { return yMotorStops; }
    bool MoveMotor(int motor, int pulses, int direction, int maxSpeed, int minSpeed, double accTime) override;
    // The attempt is journalled even when inkStackHomeOk makes it fail.
    bool MoveInkStackToOrigin(bool) override
    {
        journal.push_back("ink stack home");
        return inkStackHomeOk;
    }
    bool IsInkStackAtOrigin() override { return true; }
    void ReturnCarriageToOrigin(bool, bool) override {}
    void CheckCarriageAtOrigin() override {}
    void ResetPeripheralOutputs() override {}
    void SetPeripheralDriveValue(uint64_t value, int board) override;
    bool IsMMotorUsed() override { return mMotor; }
    bool IsXOriginLockUsed() override { return originLock; }
    double GetStepFactorForNozzles(double) override { return stepFactor; }
    // One inch of feed is 25.4 / 0.01 = 2540 pulses, the figure many of the tests expect.
    double stepFactor = 0.01;  // mm per pulse
    void RunCleaningProcedure(int) override { journal.push_back("clean"); }
    void StopAutoWetSpray() override {}
    void FlashSpray(unsigned, int, int, double, bool) override { journal.push_back("spray"); }
    void SuckInk(double) override {}
    void FlashSprayDuringPrint(unsigned) override { journal.push_back("spray during"); }
    void RestartJobClock() override {}
    void PauseJobClock() override {}
    void ResumeJobClock() override {}
    double JobClockSeconds() override { return 0; }
    void AddPrintTime(double) override {}
    void AddPrintLength(double) override {}
    void AddPrintArea(double) override {}
    void AddPrintedLengthMm(double) override {}
    void SetPassStatistics(double, double) override {}
    void SetPrintedArea(double) override {}
    void SetFiredWidthMm(double) override {}
    double AreaSpeed() override { return 0; }
    void UpdatePrintProgress(int, int, double) override {}
    const PrnLabel* MakeStepLabel(int, int, int) override { return nullptr; }
    int PatternStepCount() override { return static_cast<int>(patternSteps.size()); }
    PatternStep PatternPassStep(int index) override;
    void FinishHistoryRecord() override { ++historyFinished; }
    void MarkJobInList(bool finished) override { listMarks.push_back(finished); }

    // Runs phases 5 to 7 over the blocks.
    bool Run(PassBlockSource& blocks) { return RunJobPhases(*this, blocks, inputs); }

private:
    // Sender threads write to these flags through the rig, so the threads must be joined before
    // the members go. The destructor's body does that.
    std::atomic<uint8_t> busy_[16]{};
    std::atomic<int> passesSinceClean_{0};
    bool extraPass_ = false;
    std::vector<std::thread> senders_;
};
