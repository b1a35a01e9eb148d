// Flash spray against simulated boards: the spray words the boards get, the handshake with every
// board, a board that never echoes, a board that stays busy, the start-up pause, and the spray of
// a "flash" cleaning step.
#include <gtest/gtest.h>

#include <iostream>
#include <thread>

#include "ProcedureRig.h"
#include "boardlink/cleaning/CleanStep.h"
#include "boardlink/link/Cwinpcap.h"
#include "history/HistoryPaths.h"
#include "operations/procedures/ProcedureRules.h"
#include "platform/os/Folders.h"
#include "tests/common/ProgramFolderFixture.h"

namespace {

using proctest::ProcedureRig;

// Below a time of 255 the word carries the marker 0xAA in its top byte, the count in bits 12 to
// 23, a level code in bits 8 to 11 and the time in the low byte. 0xAA1F4101 is thus count 0x1F4 =
// 500, level code 1, time 1. From 255 on, the count stands alone.
TEST(SprayWord, LevelStrengthAndTimeGoToTheirBits)
{
    struct Case {
        unsigned time;
        int level;
        double strength;
        uint32_t word;
    };
    // At level 1, 50 % gives a count of 500, so 0.01 % gives 0.1, which is cut to 0 and then
    // raised to 1. The level code is not always the level: level 6 gives 0 and level 9 gives 10. A
    // count of 4095 fills its 12 bits; one more would change the marker.
    const Case cases[] = {
        {1, 1, 50, 0xAA1F4101u},
        {2, 6, 100, 0xAA000000u | 50u << 12 | 2u},
        {1, 9, 100, 0xAA000000u | 4095u << 12 | 10u << 8 | 1u},  // the count stays below the marker
        {255, 1, 50, 500u << 12},                                 // only the strength bits
        {300, 3, 100, 2500u << 12},
        {1, 1, 0, 0xAA1F4101u},    // 0, negative and above 100 count as 50 %
        {1, 1, -5, 0xAA1F4101u},
        {1, 1, 150, 0xAA1F4101u},
        {1, 1, 0.01, 0xAA000000u | 1u << 12 | 0x101u},  // a count of 0 becomes 1
        {254, 5, 100, 0xAA000000u | 4095u << 12 | 5u << 8 | 254u},
    };
    for (const Case& c : cases)
        EXPECT_EQ(MakeSprayWord(c.time, c.level, c.strength), c.word) << c.time << " s level " << c.level << " at "
                                                                      << c.strength;
}

// The rig is built by Start and not in SetUp, because the tests differ in their number of boards.
class FlashSprayTest : public ProgramFolderTest {
protected:
    void SetUp() override
    {
        ProgramFolderTest::SetUp();
        ASSERT_TRUE(platform::MakeDir(Exe("Log")));
    }
    void Start(int boards)
    {
        rig_ = std::make_unique<ProcedureRig>(boards);
        ASSERT_TRUE(rig_->Connect());
    }
    void TearDown() override
    {
        // The procedures' log with its clock tells which wait ran out.
        if (HasFailure() && rig_) std::cout << rig_->host->LogText();
        // Only after the log has been printed, since the host that keeps it goes with the rig. A
        // test that ended before Start has no rig, and the reset then does nothing.
        rig_.reset();
        ProgramFolderTest::TearDown();
    }
    // Each board got the word, and the clearing send (word 0, no frequency) last.
    void ExpectSprayedAndCleared(int board, uint32_t word)
    {
        const std::vector<SprayCommand> sprays = rig_->Sprays(board);
        // Fatal on purpose: front() and back() below must not be used on an empty list. Only the
        // ends are checked, so the same helper serves a board that got one try and a board that
        // got eight.
        ASSERT_GE(sprays.size(), 2u) << "board " << board;
        EXPECT_EQ(sprays.front().word, word) << "board " << board;
        EXPECT_EQ(sprays.front().motorId, 2.0);
        EXPECT_EQ(sprays.back().word, 0u) << "board " << board;
        EXPECT_EQ(sprays.back().frequency, 0.0);
        EXPECT_EQ(sprays.back().count, 0.0);
    }
    // Every board's waveform lock can be taken by another thread.
    bool LocksFree()
    {
        bool free = true;
        // The check needs a thread of its own. A holder that tries its own lock learns nothing:
        // with a plain mutex that is undefined, with a recursive one it succeeds. The flag needs
        // no atomic, as it is read only after the join.
        std::thread other([&] {
            for (Cwinpcap* link : rig_->links->Boards()) {
                if (!link->WaveDownloadLock().try_lock()) {
                    // A lock that was not taken must not be released, so the loop goes on without
                    // the unlock.
                    free = false;
                    continue;
                }
                link->WaveDownloadLock().unlock();
            }
        });
        other.join();
        return free;
    }

    std::unique_ptr<ProcedureRig> rig_;
};

TEST_F(FlashSprayTest, EveryBoardGetsTheSprayWordEchoesItAndIsClearedAfterwards)
{
    Start(2);
    struct Case {
        unsigned time;
        int level;
        double strength;
        uint32_t word;
    };
    const Case cases[] = {
        {1, 1, 50, 0xAA1F4101u},
        {1, 6, 100, 0xAA000000u | 50u << 12 | 1u},  // marker 0xAA, level code 0, count 50
        {255, 1, 50, 500u << 12},                    // only the count bits
        {1, 9, 100, 0xAA000000u | 4095u << 12 | 10u << 8 | 1u},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.word);
        // The boards keep their sprays from one case to the next, so each case is counted from
        // where the last one ended.
        const size_t before[2] = {rig_->Sprays(0).size(), rig_->Sprays(1).size()};
        EXPECT_TRUE(rig_->procedures->FlashSpray(c.time, 0, c.level, c.strength, true));
        for (int b = 0; b < 2; ++b) {
            const std::vector<SprayCommand> sprays = rig_->Sprays(b);
            ASSERT_EQ(sprays.size(), before[b] + 2) << "one send of the word, one clearing send";
            EXPECT_EQ(sprays[before[b]].word, c.word);
            EXPECT_EQ(sprays[before[b]].word >> 24, c.time < 255 ? 0xAAu : 0u);
            EXPECT_EQ(sprays.back().word, 0u);
            EXPECT_EQ(sprays.back().frequency, 0.0);
        }
        EXPECT_EQ(rig_->state.flashSprayRunning.load(), 0);
    }
    EXPECT_TRUE(LocksFree());
}

TEST_F(FlashSprayTest, ABoardThatNeverEchoesFailsAfterItsTriesAndEveryBoardIsCleared)
{
    Start(2);
    SprayFaults silentSpray;
    silentSpray.noEcho = true;
    // Only the second board is silent. The first one echoes, and must still be cleared after the
    // failure of the other.
    rig_->sims[1]->SetSprayFaults(silentSpray);
    const double start = rig_->clock->Seconds();
    EXPECT_FALSE(rig_->procedures->FlashSpray(1, 0, 1, 50, true));
    const double took = rig_->clock->Seconds() - start;
    // Eight tries of half a second and one second more make 5 s. The call may take from 4.8 s to 9
    // s, the wide upper side being for a loaded machine.
    EXPECT_GT(took, 8 * 0.5 + 1.0 - 0.2);
    EXPECT_LT(took, 8 * 0.5 + 1.0 + 4.0);
    EXPECT_TRUE(rig_->host->Logged("BoardSparyFail"));
    // Eight tries, then the clearing send, on the silent board; one try on the other.
    EXPECT_EQ(rig_->Sprays(1).size(), 9u);
    ExpectSprayedAndCleared(0, 0xAA1F4101u);
    ExpectSprayedAndCleared(1, 0xAA1F4101u);
    EXPECT_TRUE(LocksFree());
}

TEST_F(FlashSprayTest, ABoardThatStaysBusyFailsAfterTheSprayTimeAndAMarginAndReleasesTheLocks)
{
    Start(2);
    SprayFaults stuck;
    stuck.stuckBusy = true;
    rig_->sims[1]->SetSprayFaults(stuck);
    const double start = rig_->clock->Seconds();
    EXPECT_FALSE(rig_->procedures->FlashSpray(1, 0, 1, 50, true));
    const double took = rig_->clock->Seconds() - start;
    // The bound is built from the class's own margin, so a change of that constant moves the test
    // along with it.
    EXPECT_GT(took, 1.0 + MachineProcedures::kSprayMargin - 0.2);
    EXPECT_LT(took, 1.0 + MachineProcedures::kSprayMargin + 4.0);
    ExpectSprayedAndCleared(0, 0xAA1F4101u);
    ExpectSprayedAndCleared(1, 0xAA1F4101u);
    EXPECT_TRUE(LocksFree());
    EXPECT_EQ(rig_->state.flashSprayRunning.load(), 0);
}

TEST_F(FlashSprayTest, WithinSixSecondsOfStartUpNothingIsSent)
{
    Start(1);
    rig_->host->secondsSinceStart = 5.9;
    // The call reports success although no board was sent anything, so a caller cannot tell a
    // skipped spray from a real one. The limit itself already sprays: 5.9 s is skipped, 6.0 s is
    // not.
    EXPECT_TRUE(rig_->procedures->FlashSpray(1, 0, 1, 50, true));
    EXPECT_TRUE(rig_->Sprays(0).empty());
    rig_->host->secondsSinceStart = 6.0;
    EXPECT_TRUE(rig_->procedures->FlashSpray(1, 0, 1, 50, true));
    EXPECT_FALSE(rig_->Sprays(0).empty());
}

TEST_F(FlashSprayTest, AFlashCleaningStepSprays)
{
    // This fixture makes only the log folder, but a cleaning run also writes its history record.
    ASSERT_TRUE(platform::MakeDirs(GetPrintHistoryFolder()));
    Start(1);
    CleanStep flash;
    flash.stepType = kCleanFlash;
    flash.stepName = GetCleanStepName(kCleanFlash);
    flash.flashSeconds = 1;
    flash.flashFrequency = 1;
    flash.flashStrength = 50;
    flash.inkStackHeight = 600;
    // The outer braces are the table, the inner ones the single procedure with its single step.
    rig_->host->table = {{flash}};
    rig_->procedures->RunCleaningProcedure(0);
    for (const auto& shown : rig_->host->ShownMessages())
        ADD_FAILURE() << "shown: " << shown.chinese << " / " << shown.english << " (board " << shown.board << ")";
    // One second at 50 % gives the same word as level 1 in the direct calls.
    ExpectSprayedAndCleared(0, 0xAA1F4101u);
    // The stack rose by the step's height for the spray.
    EXPECT_NEAR(rig_->sims[0]->MotorPosition(MotionModel::kZ), 600.0, 1.0);
}

}  // namespace
