// A job on two simulated boards whose second head board is not heard when the job starts: the job
// waits for it and packs its frames for the heads it then reports; one that is never heard
// refuses the job before the engine is opened.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "JobRoutineRig.h"
#include "common/FileIO.h"
#include "printjob/routine/JobContext.h"
#include "printjob/routine/JobMessages.h"
#include "printjob/routine/JobRoutine.h"
#include "tests/common/ProgramFolderFixture.h"
#include "tests/printdata/SyntheticPrn.h"

namespace {

using jobtest::JobRoutineRig;
using Clock = std::chrono::steady_clock;

class JobHeadBoardWait : public ProgramFolderTest {
protected:
    // Board 1's head board is not heard until the test says so; both report eight heads then.
    std::unique_ptr<JobRoutineRig> Rig()
    {
        const std::string model = "A_B_1H_1G";
        EXPECT_TRUE(WriteTextFile(Exe("printerdef.txt"), model.data(), int32_t(model.size())));
        synthprn::JobShape shape;
        shape.width = 64;
        shape.height = 40;
        shape.xDpi = 360;
        shape.yDpi = 600;
        EXPECT_TRUE(synthprn::WriteFile(Exe("job.prn"), synthprn::File(shape)));
        auto rig = std::make_unique<JobRoutineRig>(
            Exe(), [](int board, BoardSimConfig& c) { c.headBoardAfter = board == 1 ? -1 : 0; }, 2);
        EXPECT_TRUE(rig->Connect());
        for (int i = 0; i < 16; ++i)
            rig->SetSetting("m_ink_sequence" + std::to_string(i), i % 4);
        rig->task.header.xDpi = shape.xDpi;
        rig->task.header.yDpi = shape.yDpi;
        rig->task.header.width = shape.width;
        rig->task.header.height = shape.height;
        rig->task.header.bytesPerLine = synthprn::BytesPerLine(shape);
        // Board 0 reported; board 1, unheard, is counted by its printer variant alone.
        EXPECT_TRUE(jobtest::Eventually([&] { return rig->Store().GetHeadCounts().at(0) == 8; }));
        EXPECT_LT(rig->Store().GetHeadCounts().at(1), 8);
        return rig;
    }
};

TEST_F(JobHeadBoardWait, LateHeadBoardIsWaitedForAndItsHeadsPacked)
{
    auto rig = Rig();
    JobContext job;
    bool prepared = false;
    const Clock::time_point start = Clock::now();
    std::thread routine([&] { prepared = PrepareJob(*rig, job); });
    // Well inside the wait, and longer than a job this small takes to set up.
    std::this_thread::sleep_for(std::chrono::milliseconds(1000));
    rig->boards.sims[1]->HearHeadBoardAfter(0);
    routine.join();

    ASSERT_TRUE(prepared) << (rig->Messages().empty() ? "" : rig->Messages()[0].second);
    EXPECT_GE(Clock::now() - start, std::chrono::milliseconds(1000));
    EXPECT_TRUE(rig->Messages().empty());
    EXPECT_EQ(job.frames.boardHeads, (std::vector<uint8_t>{8, 8}));
    EXPECT_EQ(job.frames.framedHeads, 16);
    EXPECT_EQ(rig->Store().GetTotalHeadCount(), 16);
}

TEST_F(JobHeadBoardWait, HeadBoardNeverHeardRefusesTheJob)
{
    auto rig = Rig();
    JobContext job;
    const Clock::time_point start = Clock::now();
    EXPECT_FALSE(PrepareJob(*rig, job));
    EXPECT_GE(Clock::now() - start, std::chrono::milliseconds(int(CParamStore::kHeadBoardVersionWaitSeconds * 1000)));
    EXPECT_FALSE(job.engineJob);
    ASSERT_EQ(rig->Messages().size(), 1u);
    EXPECT_EQ(rig->Messages()[0].first, jobmsg::kFibre.chinese);
    EXPECT_EQ(rig->Messages()[0].second, jobmsg::kFibre.english);
    int logged = 0;
    for (const auto& l : rig->Logs())
        if (l.first == 3547) {
            ++logged;
            EXPECT_EQ(l.second, "头板信息未收到,板卡:1");
        }
    EXPECT_EQ(logged, 1);
    // Refused before the job began: no start line.
    for (const auto& l : rig->Logs())
        EXPECT_NE(l.first, 3550);
}

}  // namespace
