// The job routine's questions and once-per-run checks against a simulated board: the head
// temperature question on the first job of a run (its answer decides), and the waveform
// read-back check, repeated until it has passed once.
#include <gtest/gtest.h>

#include "JobRoutineRig.h"
#include "boardlink/link/CThermistorTable.h"
#include "printjob/routine/JobMessages.h"
#include "printjob/routine/JobRoutine.h"
#include "tests/common/ProgramFolderFixture.h"

namespace {

using jobtest::JobRoutineRig;

class JobRoutineQuestion : public ProgramFolderTest {};

bool Logged(JobRoutineRig& rig, int code)
{
    for (const auto& l : rig.Logs())
        if (l.first == code) return true;
    return false;
}

TEST_F(JobRoutineQuestion, ColdHeadIsAskedOnTheFirstJobOfARunAndNoEndsIt)
{
    // A raw reading of 3500 is about -1 degree C.
    ASSERT_LT(CThermistorTable().AdcToCelsius(3500), 0.0);
    struct Case {
        const char* name;
        int queueIndex;
        int answer;
        int questions;
        bool goesOn;
    };
    const Case cases[] = {
        {"first job, No", 0, platform::ui::IDNO, 1, false},
        {"first job, Yes", 0, platform::ui::IDYES, 1, true},
        {"second job of the run", 1, platform::ui::IDNO, 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        JobRoutineRig rig(Exe());
        ASSERT_TRUE(rig.Connect());
        rig.coldLimit = 10;
        rig.boards.sims[0]->SetHeadTemperatureReading(0, 3500);
        Cwinpcap* link = rig.boards.links->Board(0);
        ASSERT_TRUE(jobtest::Eventually([&] {
            const double t = link->GetHeadTemperatureReading(0);
            return t != CThermistorTable::kNoReading && t < 10;
        }));
        rig.state.printQueueIndex = c.queueIndex;
        rig.prompts.AnswerMessageBox(c.answer);
        rig.TakeSentFrames();

        RunJobRoutine(rig);

        EXPECT_EQ(rig.questions, c.questions);
        EXPECT_EQ(Logged(rig, 3550), c.goesOn);  // "打印开始" of the machine checks
        if (!c.goesOn) {
            EXPECT_TRUE(rig.Messages().empty());
            for (const auto& f : rig.TakeSentFrames())
                EXPECT_TRUE(f.drive) << "command " << f.command;
        }
    }
}

TEST_F(JobRoutineQuestion, WaveformReadBackRunsUntilItHasPassedOnce)
{
    JobRoutineRig rig(Exe());
    ASSERT_TRUE(rig.Connect());

    rig.verifyOk = false;
    rig.crcRepairs = {true, false};  // the job's CRC check, then the repair after the failed read-back
    RunJobRoutine(rig);
    EXPECT_EQ(rig.verifies, 1);
    EXPECT_TRUE(rig.Messages().empty());  // the repair failed: no message, the job ends

    rig.verifyOk = false;
    RunJobRoutine(rig);  // repair succeeds: its message
    EXPECT_EQ(rig.verifies, 2);
    ASSERT_EQ(rig.Messages().size(), 1u);
    EXPECT_EQ(rig.Messages()[0].first, jobmsg::kWaveReadBack.chinese);

    rig.verifyOk = true;
    RunJobRoutine(rig);
    EXPECT_EQ(rig.verifies, 3);
    RunJobRoutine(rig);
    EXPECT_EQ(rig.verifies, 3);  // passed once: not again this run
}

// A pattern's flags hold for its one job only: a routine that ends, here at the cold-head
// question answered No, leaves the next job its row offsets and ink order.
TEST_F(JobRoutineQuestion, PatternFlagsAreClearedWhenTheRoutineEnds)
{
    JobRoutineRig rig(Exe());
    ASSERT_TRUE(rig.Connect());
    rig.coldLimit = 10;
    rig.boards.sims[0]->SetHeadTemperatureReading(0, 3500);
    Cwinpcap* link = rig.boards.links->Board(0);
    ASSERT_TRUE(jobtest::Eventually([&] {
        const double t = link->GetHeadTemperatureReading(0);
        return t != CThermistorTable::kNoReading && t < 10;
    }));
    rig.state.printQueueIndex = 0;
    rig.prompts.AnswerMessageBox(platform::ui::IDNO);
    rig.state.patternInkByGroup = true;
    rig.state.patternNoRowOffsets = true;

    RunJobRoutine(rig);

    EXPECT_EQ(rig.questions, 1);
    EXPECT_FALSE(rig.state.patternInkByGroup.load());
    EXPECT_FALSE(rig.state.patternNoRowOffsets.load());
}

}  // namespace
