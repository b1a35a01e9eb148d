/*
 * Runs the board status loop one step at a time against a fake supervision window and its fake
 * clock, and reads the outcome from the window's counters and state. BoardStatusStep is tested for
 * when it caps the heads, WatchInitConnectStep for the board-fault watch and the paper monitor's
 * time. Except in the last fixture test no loop thread is started, so a step's effect can be
 * checked as soon as the call returns.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <tuple>

#include "boardlink/motion/MotionControl.h"
#include "boardlink/store/CParamStore.h"
#include "boardlink/store/MessageSet.h"
#include "tests/operations/supervision/SupervisionFakes.h"

namespace {

struct StatusLoopTest : ::testing::Test {
    FakeSupervisionWindow w;
    BoardStatusLoop loop{w, &w.clock};
    // The state in which one BoardStatusStep caps the heads. Tests that expect no capping change
    // one condition from here, so a zero count points to that condition.
    void SetUp() override
    {
        w.state.ready = 1;
        w.state.panelReady = 1;
        w.state.idleMark = 1;
        w.inkStackAtOrigin = true;
    }
};

TEST_F(StatusLoopTest, IdleMachineAtOriginIsCappedOnceAfterTheLastOperationClears)
{
    w.state.originReturnBusy = 1;
    loop.BoardStatusStep();
    EXPECT_EQ(w.capCount.load(), 0);
    w.state.originReturnBusy = 0;
    loop.BoardStatusStep();
    EXPECT_EQ(w.capCount.load(), 1);
    // The ink stack left its origin: one capping per idle period.
    loop.BoardStatusStep();
    loop.BoardStatusStep();
    EXPECT_EQ(w.capCount.load(), 1);
}

TEST_F(StatusLoopTest, CarriageDistanceFromOriginDecides)
{
    // 720 dpi: 2 mm is 56.7 encoder units (limit 49.6), 1.5 mm is 42.5.
    for (auto [mm, capped] : {std::pair{2.0, false}, {1.5, true}, {-2.0, false}}) {
        w.capCount = 0;
        // A capping takes the ink stack off its origin. Without this reset the -2 mm case, which
        // follows the capped 1.5 mm case, would give zero whatever the distance.
        w.inkStackAtOrigin = true;
        // -2 mm gives -56.7 units, so the limit has to hold on both sides of the origin.
        w.status["Pose"] = mm / 25.4 * 720;
        loop.BoardStatusStep();
        EXPECT_EQ(w.capCount.load(), capped ? 1 : 0) << mm;
    }
}

TEST_F(StatusLoopTest, SetupWizardCleaningOrMotionPageHoldsTheCapping)
{
    // Cleaning page current (ink-stack flag clear), move or I/O test page current, then neither.
    for (auto [autoInkStack, motionTest, capped] : {std::tuple{0, 0, false}, {1, 1, false}, {1, 0, true}}) {
        // The ink stack needs no reset here: the one case that caps comes last.
        w.capCount = 0;
        w.state.autoInkStack = uint8_t(autoInkStack);
        w.state.motionTest = uint8_t(motionTest);
        loop.BoardStatusStep();
        EXPECT_EQ(w.capCount.load(), capped ? 1 : 0) << autoInkStack << motionTest;
    }
}

TEST_F(StatusLoopTest, NothingBeforeTheWindowIsReady)
{
    w.state.ready = 0;
    loop.BoardStatusStep();
    EXPECT_EQ(w.capCount.load(), 0);
}

TEST_F(StatusLoopTest, InitStatusZeroForOverASecondIsABoardFaultAndStopsCapping)
{
    // The real fault test of the motion control, on the fake clock, with no board heard (the
    // status fields read 0).
    MachineState state;
    MessageSet messages;
    CParamStore store;
    MotionControl motion(state, messages, store);
    motion.SetClock(&w.clock);
    // Both hooks lead to the same MotionControl on the window's clock, so the time that
    // WatchInitStatusStep follows is the time HasBoardFault judges.
    w.boardFaultTest = [&] { return motion.HasBoardFault(); };
    w.initWatch = [&] { motion.WatchInitStatusStep(); };
    // No time has passed at the first step, so the zero status is not yet a fault; the step after
    // 1.1 s is past the one-second limit.
    loop.WatchInitConnectStep();
    EXPECT_FALSE(motion.HasBoardFault());
    w.clock.Advance(1.1);
    loop.WatchInitConnectStep();
    EXPECT_TRUE(motion.HasBoardFault());
    // The fixture's state would cap here, so the zero count comes from the fault.
    loop.BoardStatusStep();
    EXPECT_EQ(w.capCount.load(), 0);
}

TEST(PaperErrorTime, FromTheFile)
{
    const auto dir = std::filesystem::temp_directory_path() / ("papererr_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    // 150 lies above the accepted range, 0 and -3 below it, and all three give 8 s; 20 and 100 are
    // kept as read.
    for (auto [text, seconds] : {std::pair{"150", 8}, {"20", 20}, {"0", 8}, {"-3", 8}, {"100", 100}}) {
        FakeSupervisionWindow w;
        w.folder = dir.string() + "/";
        // The unnamed stream closes at the end of this statement, so the text is on disk before
        // LoadPaperErrorTime reads it.
        std::ofstream(dir / "paper_error_times.txt") << text;
        BoardStatusLoop loop(w, &w.clock);
        loop.LoadPaperErrorTime();
        EXPECT_EQ(w.state.paperErrorTime.load(), seconds) << text;
    }
    std::filesystem::remove_all(dir);
}

TEST_F(StatusLoopTest, PaperMonitorRunsOnlyWhileAPrintingJobCouldStallTheMedia)
{
    w.waveType = 1;
    w.state.printJobRunning = 1;
    // This step sets the starting point; the next one, 3 s later with sensor 4 still at 0, reads 3
    // s without movement.
    loop.WatchInitConnectStep();
    w.clock.Advance(3);
    loop.WatchInitConnectStep();
    EXPECT_NEAR(loop.PaperMonitorSeconds(), 3, 1e-9);
    // Board 0's sensor 4 at 2 - wave type: the media moves.
    w.sensors[{0, 4}] = 1;
    loop.WatchInitConnectStep();
    EXPECT_NEAR(loop.PaperMonitorSeconds(), 0, 1e-9);
    w.sensors[{0, 4}] = 0;
    w.clock.Advance(3);
    // The sensor is back at 0 and 3 s have passed, so the pause alone explains the zero below.
    w.state.paused = 1;
    loop.WatchInitConnectStep();
    EXPECT_NEAR(loop.PaperMonitorSeconds(), 0, 1e-9);
}

TEST_F(StatusLoopTest, StopEndsBothThreads)
{
    loop.Start();
    loop.Stop();
    // Reaching this line is the check; there is no value to compare.
    SUCCEED();
}

}  // namespace
