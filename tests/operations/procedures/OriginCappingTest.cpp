// Return to origin and capping against a simulated board: the second request that stops the
// first, the raised ink stack that keeps the carriage where it is, the origin tolerance before
// capping, the suction before capping, moisturising in place of capping and the park before
// shut-down.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <thread>

#include "ProcedureRig.h"
#include "boardlink/link/Cwinpcap.h"
#include "codec/Decode.h"
#include "platform/os/Folders.h"
#include "tests/common/ProgramFolderFixture.h"

namespace {

using proctest::Eventually;
using proctest::LogLine;
using proctest::ProcedureRig;

// Every test gets a fresh one-board rig that is already connected. The tests put the simulated
// motors where they need them, call one procedure and judge it by the motor positions, the state
// flags and the exact log texts.
class OriginCappingTest : public ProgramFolderTest {
protected:
    void SetUp() override
    {
        ProgramFolderTest::SetUp();
        ASSERT_TRUE(platform::MakeDir(Exe("Log")));
        rig_ = std::make_unique<ProcedureRig>(1);
        ASSERT_TRUE(rig_->Connect());
    }
    void TearDown() override
    {
        // The rig goes first, so its links and simulators have stopped before the base fixture is
        // torn down.
        rig_.reset();
        ProgramFolderTest::TearDown();
    }
    double Z() { return rig_->sims[0]->MotorPosition(MotionModel::kZ); }
    double X() { return rig_->sims[0]->MotorPosition(MotionModel::kX); }
    // Seconds between the first log line `from` and the next line `to`; -1 when not logged.
    double Between(const std::string& from, const std::string& to)
    {
        double start = -1;
        for (const LogLine& l : rig_->host->Logs()) {
            if (start < 0 && l.text == from) start = l.at;
            else if (start >= 0 && l.text == to) return l.at - start;
        }
        return -1;
    }

    std::unique_ptr<ProcedureRig> rig_;
};

TEST_F(OriginCappingTest, ASecondRequestStopsTheFirstAtItsNextPollWithoutAStopCommand)
{
    // A long way to travel, so that the second request arrives while the carriage is still moving.
    rig_->PlaceCarriageMm(2000);
    std::atomic<bool> waiting{false};
    // The hook runs on whichever thread logs, hence the atomic flag. It is in place before the
    // request starts, so the awaited line cannot be missed.
    rig_->host->onLog = [&](const std::string& text) {
        if (text == "小车回原点,发送小车回原点命令成功,等待运动停止") waiting = true;
    };
    std::thread first([&] { rig_->procedures->ReturnCarriageToOrigin(true, false); });
    ASSERT_TRUE(Eventually([&] { return waiting.load(); }));
    // The limit is in motor units: at 720 dpi, 1000 units are about 35 mm, while 2000 mm are about
    // 56,700.
    ASSERT_GT(X(), 1000.0) << "the carriage must still travel";
    rig_->procedures->ReturnCarriageToOrigin(true, false);
    first.join();
    EXPECT_TRUE(rig_->host->Logged("小车回原点停止,退出回原点操作"));
    // Both flags are read after the join, when neither request is running any more.
    EXPECT_EQ(rig_->state.originReturnRunning.load(), 0);
    EXPECT_EQ(rig_->state.originReturnBusy.load(), 0);
    // Nobody stopped the motor: the carriage goes on to its origin.
    EXPECT_TRUE(Eventually([&] { return X() < 1.0; }));
    for (const LogLine& l : rig_->host->Logs()) EXPECT_EQ(l.text.find("电机停止,电机编号"), std::string::npos);
}

TEST_F(OriginCappingTest, WithTheInkStackRaisedNothingMovesAndNothingIsShown)
{
    // Setting a motor position does not wait for the link. PlaceCarriageMm settles afterwards, so
    // both positions have been reported before the request is made.
    rig_->sims[0]->SetMotorPosition(MotionModel::kZ, 1500);
    rig_->PlaceCarriageMm(300);
    const double x = X();
    rig_->procedures->ReturnCarriageToOrigin(true, true);
    EXPECT_EQ(X(), x);
    EXPECT_EQ(Z(), 1500.0);
    EXPECT_TRUE(rig_->host->ShownMessages().empty());
    EXPECT_FALSE(rig_->host->Logged("小车回原点,墨栈回原点开始"));
}

TEST_F(OriginCappingTest, CappingNeedsTheCarriageWithinOnePointSevenFiveMillimetres)
{
    struct Case {
        double mm;
        bool capped;
    };
    // The refused case must come first: a successful capping leaves the stack at 2000, and nothing
    // in the loop lowers it again. At 720 dpi the limit of 1.75 mm is about 49.6 units, so 2.0 mm
    // (56.7) fails and 1.0 mm (28.3) passes.
    for (const Case& c : {Case{2.0, false}, Case{1.0, true}}) {
        SCOPED_TRACE(c.mm);
        rig_->PlaceCarriageMm(c.mm);
        // The log is not cleared between cases, so each case looks only at the lines added after
        // this index.
        const size_t before = rig_->host->Logs().size();
        EXPECT_EQ(rig_->procedures->MoWetMove(true), c.capped);
        bool notAtOrigin = false;
        const std::vector<LogLine> logs = rig_->host->Logs();
        for (size_t i = before; i < logs.size(); ++i) notAtOrigin |= logs[i].text == "小车不在原点";
        EXPECT_EQ(notAtOrigin, !c.capped);
        EXPECT_NEAR(Z(), c.capped ? 2000.0 : 0.0, 1.0);
    }
}

TEST_F(OriginCappingTest, SuctionBeforeCappingLastsAsSet)
{
    struct Case {
        double setting;
        double seconds;  // 0: no suction
    };
    // The setting is not simply a number of seconds: 4 is expected to give 4 s, but 8 gives 3 s
    // and 255 gives no suction at all.
    for (const Case& c : {Case{4, 4.0}, Case{8, 3.0}, Case{255, 0.0}}) {
        SCOPED_TRACE(c.setting);
        // The previous round ended capped, so the stack has to go down before the next one can
        // show a raise.
        ASSERT_TRUE(rig_->motion->MoveInkStackToOrigin(false, true, 0)) << rig_->host->LogText() << rig_->Get("m_board_error") << " fault " << rig_->motion->HasBoardFault() << " init " << rig_->motion->IsInitStatusLost();
        rig_->Settle();
        rig_->Set("m_auto_wet_suck_before", c.setting);
        const size_t before = rig_->host->Logs().size();
        EXPECT_TRUE(rig_->procedures->MoWetMove(true));
        // -1 stands for "not logged". If the end line is missing, took stays at -1 and the
        // comparison below fails.
        double start = -1, took = -1;
        const std::vector<LogLine> logs = rig_->host->Logs();
        for (size_t i = before; i < logs.size(); ++i) {
            if (logs[i].text == "吸墨开始") start = logs[i].at;
            if (logs[i].text == "吸墨结束" && start >= 0) took = logs[i].at - start;
        }
        if (c.seconds == 0) {
            EXPECT_LT(start, 0);
        } else {
            EXPECT_NEAR(took, c.seconds, 0.5);
        }
        EXPECT_NEAR(Z(), 2000.0, 1.0);
    }
}

TEST_F(OriginCappingTest, MoisturisingStartsInsteadOfCappingUntilItsCycleIsDone)
{
    rig_->host->secondsSinceStart = 0;  // its sprays are skipped here
    rig_->Set("auto_wet_type", 2);
    rig_->Set("auto_wet_spray_span", 1);
    EXPECT_TRUE(rig_->procedures->MoWetMove(true));
    EXPECT_TRUE(rig_->host->Logged("AotoWetOperation"));
    ASSERT_TRUE(Eventually([&] { return rig_->host->Logged("闪喷保湿开始!"); }));
    // The call above returned true although the stack has not risen, so the return value alone
    // does not tell moisturising from capping.
    EXPECT_EQ(Z(), 0.0);
    rig_->motion->StopAutoWetSpray();
    // Checked at once and not polled, so the flag has to be clear by the time the stop call
    // returns.
    EXPECT_EQ(rig_->state.wetSprayRunning.load(), 0);

    // The finished flag is set by hand in place of running a whole cycle; the same call then
    // raises the stack.
    rig_->state.wetSprayFinished = 1;
    EXPECT_TRUE(rig_->procedures->MoWetMove(true));
    EXPECT_NEAR(Z(), 2000.0, 1.0);
}

TEST_F(OriginCappingTest, ParkBeforeShutdownCapsAndLeavesTheBoardsMoisturisingSetting)
{
    // Set also copies the value to the simulated boards and empties the list of changed names, so
    // a name found in that list later comes from the park.
    rig_->Set("auto_wet_type", 2);
    Decode* codec = rig_->messages->GetCodec();
    _Message* settings = rig_->messages->GetMessage(CParamStore::kSettingsMessage);
    int start = 0, count = 0;
    // The start position counts from one, so the EEPROM offset is start - 1. A count of zero would
    // leave no byte to compare.
    codec->get_parmrawpos(settings, codec->getIndex(settings, "auto_wet_type"), &start, &count);
    ASSERT_GT(count, 0);
    const uint8_t onBoard = rig_->sims[0]->EepromByte(uint32_t(start - 1));

    rig_->procedures->ParkBeforeShutdown();
    EXPECT_NEAR(Z(), 2000.0, 1.0);
    EXPECT_EQ(rig_->state.wetSprayRunning.load(), 0);
    // The PC's own value becomes 0, while the board's byte must keep the value read before the
    // park.
    EXPECT_EQ(rig_->Get("auto_wet_type"), 0.0);
    const std::vector<std::string> pending = codec->Getparmnames(CParamStore::kSettingsMessage);
    EXPECT_EQ(std::count(pending.begin(), pending.end(), "auto_wet_type"), 0) << "nothing queued for the boards";
    EXPECT_EQ(rig_->sims[0]->EepromByte(uint32_t(start - 1)), onBoard);
}

TEST_F(OriginCappingTest, OfTwoCappingMovesAtOnceOneCapsAndTheOtherReturns)
{
    // The second request comes while the first holds the capping move: the first stays at its
    // first log line until the second has returned.
    std::atomic<bool> claimed{false};
    std::atomic<bool> secondReturned{false};
    const std::thread::id second = std::this_thread::get_id();
    rig_->host->onLog = [&](const std::string& text) {
        // The exchange is evaluated last, so other texts and the test's own thread pass through
        // without setting the flag. Only the first matching line waits here.
        if (text != "MoWetMove" || std::this_thread::get_id() == second || claimed.exchange(true)) return;
        while (!secondReturned.load()) std::this_thread::yield();
    };
    std::atomic<int> capped{0};
    std::thread first([&] {
        if (rig_->procedures->MoWetMove(true)) ++capped;
    });
    // A failure here must not leave the test: the first thread would still wait in the hook, and
    // destroying a joinable std::thread terminates the program.
    EXPECT_TRUE(Eventually([&] { return claimed.load(); }));
    if (rig_->procedures->MoWetMove(true)) ++capped;
    // Has to be set before the join, otherwise the first thread spins in the hook and the join
    // never returns.
    secondReturned = true;
    first.join();
    // The refused request returns true as well, so the log lines counted below have to show that
    // only one of them raised the stack.
    EXPECT_EQ(capped.load(), 2);
    int raises = 0, refused = 0;
    for (const LogLine& l : rig_->host->Logs()) {
        raises += l.text == "墨栈第一次移动";
        refused += l.text == "bool_mowetmove";
    }
    EXPECT_EQ(raises, 1);
    EXPECT_EQ(refused, 1);
    EXPECT_NEAR(Z(), 2000.0, 1.0);
    EXPECT_EQ(rig_->state.wetMoveBusy.load(), 0);
}

TEST_F(OriginCappingTest, IdleCappingRaisesTheStackAndSwitchesTheOutputsOff)
{
    rig_->procedures->AutoCapHeads();
    EXPECT_NEAR(Z(), 2000.0, 1.0);
    EXPECT_EQ(rig_->state.capBusy.load(), 0);
    EXPECT_EQ(rig_->host->toolbarDisabled.load(), 1);
    EXPECT_EQ(rig_->host->toolbarRefreshed.load(), 1);
    // Only the low 24 bits of the drive word have to be zero; the top byte is left out of the
    // check.
    EXPECT_EQ(rig_->sims[0]->DriveWord() & 0x00FFFFFFu, 0u);
}

}  // namespace
