// Ways a job ends early: each closes the engine job, leaves no sender thread and reports as the
// routine should.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "JobRunRig.h"
#include "printjob/routine/JobMessages.h"

namespace {

void AddPasses(ListBlocks& blocks, int passes)
{
    for (int i = 0; i < passes; ++i) {
        BlockShape b;
        b.passIndex = i;
        b.passTotal = passes;
        b.bandIndex = i;
        blocks.Add(b, 1);
    }
}

// Drops the link while the senders of the second pass run; they end only on a whole band or the
// cancel request.
class LinkDropRig : public JobRunRig {
public:
    void StartBandSenders(const std::vector<BandSendJob>& jobs, const std::vector<PRINTCMDINFO>& commands) override
    {
        sendersHang = senderJobs.size() == 1;
        JobRunRig::StartBandSenders(jobs, commands);
        if (sendersHang)
            linkLost = true;
    }
};

TEST(JobRunFailure, LinkDroppedMidPassCancelsSendersAndEnds)
{
    LinkDropRig rig;
    ListBlocks blocks;
    AddPasses(blocks, 4);
    EXPECT_FALSE(rig.Run(blocks));
    EXPECT_TRUE(rig.cancel.load());
    EXPECT_TRUE(blocks.closed);
    EXPECT_EQ(rig.messages, std::vector<std::string>{"Network connection failed, print canceled!"});
    EXPECT_EQ(rig.BusyFlag(0).load(), 0);
    EXPECT_EQ(rig.historyFinished, 0);
    EXPECT_FALSE(rig.jobRunning.load());
}

// With the full flag the passes wait in the window's queue; a job ended by a lost link leaves none
// of them there, or a board that comes back would fire the passes of a cancelled job.
TEST(JobRunFailure, LinkDroppedWithQueuedPassesLeavesNoneQueued)
{
    LinkDropRig rig;
    rig.fullFlag = true;
    ListBlocks blocks;
    AddPasses(blocks, 4);
    EXPECT_FALSE(rig.Run(blocks));
    EXPECT_GE(rig.queuedPasses.load(), 1);
    EXPECT_TRUE(rig.pending.empty());
    EXPECT_EQ(rig.messages, std::vector<std::string>{"Network connection failed, print canceled!"});
}

// The engine ended (its input was short, or its pass blocks could not be had) before the job's last
// pass: the job ends with a message instead of waiting for a pass that never comes.
TEST(JobRunFailure, EngineEndedShortOfThePassesEndsTheJobWithAMessage)
{
    JobRunRig rig;
    ListBlocks blocks;
    for (int i = 0; i < 2; ++i) {
        BlockShape b;
        b.passIndex = i;
        b.passTotal = 4;
        b.bandIndex = i;
        blocks.Add(b, 1);
    }
    blocks.inputEnded = true;
    EXPECT_FALSE(rig.Run(blocks));
    EXPECT_TRUE(blocks.closed);
    EXPECT_EQ(blocks.taken.size(), 2u);
    EXPECT_EQ(rig.messages, std::vector<std::string>{jobmsg::kPassData.english});
    EXPECT_EQ(rig.Count("log 5717"), 1);
    EXPECT_EQ(rig.historyFinished, 0);
    EXPECT_FALSE(rig.jobRunning.load());
}

TEST(JobRunFailure, YMotorNotStoppingAfterJobSpaceClosesEngineSilently)
{
    JobRunRig rig;
    rig.settings.yJobSpaceMm = 5;
    rig.yMotorStops = false;
    ListBlocks blocks;
    AddPasses(blocks, 2);
    EXPECT_FALSE(rig.Run(blocks));
    EXPECT_TRUE(blocks.closed);
    EXPECT_TRUE(rig.messages.empty());
    EXPECT_EQ(rig.Count("move 2 500 1"), 1);
    EXPECT_FALSE(rig.jobRunning.load());
}

TEST(JobRunFailure, InkStackPromptNoEndsBeforeAnyCommand)
{
    JobRunRig rig;
    rig.inkStackHomeOk = false;
    rig.inkStackAnswer = false;
    ListBlocks blocks;
    AddPasses(blocks, 2);
    EXPECT_FALSE(rig.Run(blocks));
    EXPECT_TRUE(blocks.closed);
    EXPECT_EQ(rig.Count("ink stack prompt"), 1);
    EXPECT_TRUE(rig.commands.empty());
    EXPECT_TRUE(rig.messages.empty());
}

TEST(JobRunFailure, InkStackPromptYesGoesOn)
{
    JobRunRig rig;
    rig.inkStackHomeOk = false;
    ListBlocks blocks;
    AddPasses(blocks, 2);
    EXPECT_TRUE(rig.Run(blocks));
    EXPECT_EQ(rig.historyFinished, 1);
}

TEST(JobRunFailure, BufferNeverEmptyAtEndHoldsUntilCancel)
{
    JobRunRig rig;
    rig.fullFlag = true;  // the pass loop does not wait for the buffer itself
    rig.bufferFlagNeverEmpty = true;
    ListBlocks blocks;
    AddPasses(blocks, 2);
    std::thread user([&] {
        while (rig.queuedPasses.load() < 2)
            std::this_thread::yield();
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        rig.cancel = true;
    });
    EXPECT_TRUE(rig.Run(blocks));
    user.join();
    EXPECT_TRUE(rig.stopped);
    EXPECT_EQ(rig.historyFinished, 0);
    EXPECT_EQ(rig.commands.size(), 1u);  // the stop command before the first pass only
    EXPECT_EQ(rig.listMarks, std::vector<bool>{true});
}

TEST(JobRunFailure, CancelWhileSendingEndsWithoutHistoryOrEndFeed)
{
    JobRunRig rig;
    rig.settings.endStep = true;
    rig.cancelAfterSentPasses = 1;
    ListBlocks blocks;
    AddPasses(blocks, 3);
    EXPECT_TRUE(rig.Run(blocks));
    EXPECT_TRUE(rig.stopped);
    EXPECT_EQ(rig.historyFinished, 0);
    EXPECT_EQ(rig.listMarks, std::vector<bool>{false});
    EXPECT_EQ(rig.Count("move 2"), 0);
    EXPECT_EQ(rig.Count("endpose 65535"), 2);  // at the first pass and again for the cancel
}

TEST(JobRunFailure, CancelWhilePausedLeavesTheInkStackWhereItIs)
{
    JobRunRig rig;
    rig.settings.endStep = true;
    rig.cancelAfterSentPasses = 1;
    rig.pauseBeforeCancel = true;
    ListBlocks blocks;
    AddPasses(blocks, 3);
    EXPECT_TRUE(rig.Run(blocks));
    EXPECT_TRUE(rig.cancelledWhilePaused);
    EXPECT_EQ(rig.Count("ink stack home"), 1);  // the job start's only
    EXPECT_EQ(rig.historyFinished, 0);
    EXPECT_EQ(rig.commands.size(), 2u);         // the start's stop command and the one pass
    EXPECT_EQ(rig.Count("move 2"), 0);
    EXPECT_TRUE(blocks.closed);
}

// The spray after a resume moves the M motor first; when the motors do not stop, no spray runs
// and the caller is told to take the link-failure exit.
TEST(JobRunFailure, ResumeSprayStopsWhenTheMMotorWaitFails)
{
    for (const bool stops : {true, false}) {
        SCOPED_TRACE(stops ? "motors stop" : "motors do not stop");
        JobRunRig rig;
        rig.settings.autoClean = true;
        rig.settings.autoSpay = true;
        rig.mMotor = true;
        rig.linkLost = !stops;
        EXPECT_EQ(ResumeSpray(rig, true), stops);
        EXPECT_EQ(rig.Count("spray"), stops ? 1 : 0);
        EXPECT_EQ(rig.Count("ink stack home"), stops ? 1 : 0);
    }
}

}  // namespace
