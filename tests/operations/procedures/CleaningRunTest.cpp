// Cleaning runs and ink suction against a simulated board: the history record as another program
// reads it, the steps in order, a step that fails on a board fault, a second run while one runs,
// the refusals, the suction's pump mask and the panel screen.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "ProcedureRig.h"
#include "boardlink/cleaning/CleanStep.h"
#include "history/HistoryPaths.h"
#include "operations/procedures/ProcedureRules.h"
#include "platform/os/Files.h"
#include "platform/os/Folders.h"
#include "tests/common/ProgramFolderFixture.h"
#include "tests/history/PythonReader.h"

namespace {

using proctest::Eventually;
using proctest::LogLine;
using proctest::ProcedureRig;

// Sets only the type and its name, and leaves the other fields as CleanStep initialises them. A
// test then fills in what its own step needs, such as the sleep seconds or the pump mask.
CleanStep Step(int type)
{
    CleanStep s;
    s.stepType = uint8_t(type);
    s.stepName = GetCleanStepName(type);
    return s;
}

// Each test stores its steps in the host's table, runs them by index against one connected board,
// and judges the run by the host's log, the shown messages, the shared state flags and the history
// file.
class CleaningRunTest : public ProgramFolderTest {
protected:
    void SetUp() override
    {
        ProgramFolderTest::SetUp();
        ASSERT_TRUE(platform::MakeDir(Exe("Log")));
        // A run writes its record below this folder, so it has to exist before the first run.
        ASSERT_TRUE(platform::MakeDirs(GetPrintHistoryFolder()));
        rig_ = std::make_unique<ProcedureRig>(1);
        ASSERT_TRUE(rig_->Connect());
    }
    void TearDown() override
    {
        // The rig goes before the base class tears down, so that nothing of it is still working
        // while the program folder is taken apart.
        rig_.reset();
        ProgramFolderTest::TearDown();
    }
    // Stores the steps as procedure n and sizes the table to n + 1. With n = 1 the table holds two
    // procedures, the first of them empty; entries above n are dropped. The host's lock is held
    // because a cleaning thread may read the table meanwhile.
    void SetProcedure(int n, CleanProcedure steps)
    {
        std::lock_guard<std::mutex> hold(rig_->host->lock);
        rig_->host->table.resize(size_t(n) + 1);
        rig_->host->table[size_t(n)] = std::move(steps);
    }
    // The step indices the executor logged, in order.
    std::vector<std::string> ExecutedSteps()
    {
        // What follows the prefix is kept as text, so a run of two steps gives "0" and "1". Lines
        // with the prefix further inside do not count, as the match must be at position 0.
        std::vector<std::string> out;
        for (const LogLine& l : rig_->host->Logs())
            if (l.text.rfind("执行清洗步骤", 0) == 0) out.push_back(l.text.substr(std::string("执行清洗步骤").size()));
        return out;
    }
    bool Shown(const std::string& chinese)
    {
        for (const auto& m : rig_->host->ShownMessages())
            if (m.chinese == chinese) return true;
        return false;
    }
    // What has to hold after any run that got started, whether it succeeded or failed: both
    // cleaning flags down, the status loop on again and the toolbar refreshed at least once.
    void ExpectRestored()
    {
        EXPECT_EQ(rig_->state.cleaningRunning.load(), 0);
        EXPECT_EQ(rig_->state.cleaningState.load(), 0);
        EXPECT_EQ(rig_->state.statusLoopEnabled.load(), 1);
        EXPECT_GE(rig_->host->toolbarRefreshed.load(), 1);
    }
    double Z() { return rig_->sims[0]->MotorPosition(MotionModel::kZ); }

    std::unique_ptr<ProcedureRig> rig_;
};

TEST_F(CleaningRunTest, ARunWritesOneHistoryRecordAndExecutesItsStepsInOrder)
{
    // The stack is raised first, so that the homing step at the end has something to bring down; a
    // final Z below 1 then proves that the last step really moved it.
    CleanStep raise = Step(kCleanZMoveUp);
    raise.moveDistance = 800;
    CleanStep wait = Step(kCleanSleep);
    wait.sleepSeconds = 1;
    CleanStep suck = Step(kCleanSuckInk);
    suck.suctionSeconds = 1;
    // Bits 0 and 1 of the first of the four mask words.
    suck.pumpMask = {0x0003, 0, 0, 0};
    CleanStep down = Step(kCleanZOrigin);
    // Stored under index 1, which is also the number in the record's name, 程序1.
    SetProcedure(1, {raise, wait, suck, down});

    rig_->procedures->RunCleaningProcedure(1);
    EXPECT_EQ(ExecutedSteps(), (std::vector<std::string>{"0", "1", "2", "3"}));
    EXPECT_TRUE(rig_->host->Logged("吸墨开始"));
    EXPECT_LT(Z(), 1.0);
    EXPECT_TRUE(rig_->host->ShownMessages().empty());
    // The host is told exactly twice, once at the start and once at the end, not once per step.
    EXPECT_EQ(rig_->host->cleaningStates, (std::vector<bool>{true, false}));
    ExpectRestored();

    const Json::Value clean = ReadWithPython("clean", GetCleanHistoryPath(), Exe("out.json"));
    ASSERT_EQ(clean["records"].size(), 1u);
    EXPECT_EQ(clean["records"][0]["name"]["text"].asString(), "程序1");
    // 12.5 and 34.25 are exact in binary, so they can be compared without a tolerance even after
    // the trip through the file and JSON.
    EXPECT_EQ(clean["records"][0]["printArea"].asDouble(), 12.5);
    EXPECT_EQ(clean["records"][0]["printLength"].asDouble(), 34.25);
}

TEST_F(CleaningRunTest, AFailingStepEndsTheRunWithItsMessageAndTheStateIsRestored)
{
    // The ink stack is up and its motor does not execute: its homing step fails.
    rig_->sims[0]->SetMotorPosition(MotionModel::kZ, 1500);
    FaultPlan faults;
    faults.ignoreMotion = -1;
    rig_->sims[0]->SetFaults(faults);
    rig_->Settle();
    CleanStep wait = Step(kCleanSleep);
    // The third step is there to be missed. Index 1 is logged although that step fails, and index
    // 2 must not appear.
    SetProcedure(0, {wait, Step(kCleanZOrigin), wait});

    rig_->procedures->RunCleaningProcedure(0);
    EXPECT_EQ(ExecutedSteps(), (std::vector<std::string>{"0", "1"}));
    EXPECT_TRUE(Shown("清洗失败，请重启打印机!"));
    ExpectRestored();
    const Json::Value clean = ReadWithPython("clean", GetCleanHistoryPath(), Exe("out.json"));
    EXPECT_EQ(clean["records"].size(), 1u) << "the record stays written";
}

TEST_F(CleaningRunTest, ASecondRequestDuringARunIsIgnored)
{
    CleanStep wait = Step(kCleanSleep);
    // Long enough for both further requests to arrive while the first run still sleeps.
    wait.sleepSeconds = 4;
    SetProcedure(0, {wait});
    rig_->procedures->StartCleaningThread(0);
    // Waiting for the first step's log line makes sure that the run has really begun; otherwise
    // the direct call below could win and become the run itself.
    ASSERT_TRUE(Eventually([&] { return ExecutedSteps().size() == 1; }));
    rig_->procedures->RunCleaningProcedure(0);
    rig_->procedures->StartCleaningThread(0);
    ASSERT_TRUE(Eventually([&] { return rig_->state.cleaningRunning.load() == 0; }));
    // The second thread has to be gone too before the steps are counted, or a late run of its own
    // would be missed.
    EXPECT_TRUE(Eventually([&] { return rig_->procedures->GetThreadCount() == 0; }));
    EXPECT_EQ(ExecutedSteps().size(), 1u);
    EXPECT_TRUE(rig_->host->ShownMessages().empty());
    const Json::Value clean = ReadWithPython("clean", GetCleanHistoryPath(), Exe("out.json"));
    EXPECT_EQ(clean["records"].size(), 1u);
}

TEST_F(CleaningRunTest, OfTwoRunsStartedAtOnceExactlyOneRuns)
{
    CleanStep wait = Step(kCleanSleep);
    // The run must outlast the gap between the two calls. If it ended at once, the other thread
    // could start a proper second run after it, and two steps would be logged.
    wait.sleepSeconds = 2;
    SetProcedure(0, {wait});
    std::atomic<int> ready{0};
    auto run = [&] {
        ++ready;
        // Both threads spin here until the other has arrived, so that their calls meet as closely
        // as possible at the check for a running procedure.
        while (ready.load() < 2) {
        }
        rig_->procedures->RunCleaningProcedure(0);
    };
    std::thread a(run), b(run);
    a.join();
    b.join();
    EXPECT_EQ(ExecutedSteps().size(), 1u);
    const Json::Value clean = ReadWithPython("clean", GetCleanHistoryPath(), Exe("out.json"));
    EXPECT_EQ(clean["records"].size(), 1u);
    ExpectRestored();
}

TEST_F(CleaningRunTest, RefusalsRunNothingAndWriteNoRecord)
{
    SetProcedure(0, {Step(kCleanSleep)});
    rig_->host->configLoaded = false;
    rig_->procedures->RunCleaningProcedure(0);
    EXPECT_TRUE(Shown("清洗配置读取中!"));
    // Each refusal is tried with the other conditions met, so the message can only come from the
    // one under test.
    rig_->host->configLoaded = true;
    rig_->host->configValid = false;
    rig_->procedures->RunCleaningProcedure(0);
    EXPECT_TRUE(Shown("请重启软件或检查清洗配置!"));
    rig_->host->configValid = true;
    rig_->procedures->RunCleaningProcedure(2);  // only one procedure stored
    rig_->procedures->RunCleaningProcedure(-1);
    EXPECT_TRUE(ExecutedSteps().empty());
    // Not even an empty history file may exist: the refusals come before anything is written.
    EXPECT_FALSE(platform::IsFile(GetCleanHistoryPath()));
    EXPECT_EQ(rig_->state.cleaningRunning.load(), 0);
}

TEST_F(CleaningRunTest, SuctionOfNoSecondsExecutesNothing)
{
    rig_->procedures->SuckInk(0);
    rig_->procedures->SuckInk(-3);
    EXPECT_TRUE(ExecutedSteps().empty());
    // The counterpart with one second shows that a suction does log a step, so the empty list
    // above means something.
    rig_->procedures->SuckInk(1);
    EXPECT_EQ(ExecutedSteps().size(), 1u);
    EXPECT_TRUE(rig_->host->Logged("吸墨结束"));
}

TEST(SuckInkPumpMask, FollowsHeadsSingleEepromModeAndOriginLock)
{
    struct Case {
        const char* what;
        PumpMaskInput in;
        std::array<uint16_t, 4> mask;
    };
    // One bit per pump, counted from bit 0 of the first word. Eight heads give 0x00FF, and the
    // origin lock leaves the lower half, 0x000F. A model limit of 6 cuts eight heads to 0x003F.
    // Twenty heads fill the 16 bits of the first word and put the other four into the second,
    // 0x000F.
    const Case cases[] = {
        {"two boards of four heads", {8, 8, false, false, 1, false}, {0x00FF, 0, 0, 0}},
        {"with the origin lock", {8, 8, false, false, 1, true}, {0x000F, 0, 0, 0}},
        {"model head count limits", {8, 6, false, false, 1, false}, {0x003F, 0, 0, 0}},
        {"single EEPROM, three groups", {16, 16, false, true, 3, false}, {0x0007, 0, 0, 0}},
        {"single EEPROM, two groups", {16, 16, false, true, 2, false}, {0x000F, 0, 0, 0}},
        {"single EEPROM on a V5", {16, 16, true, true, 3, false}, {0xFFFF, 0, 0, 0}},
        {"twenty heads", {20, 20, false, false, 1, false}, {0xFFFF, 0x000F, 0, 0}},
    };
    for (const Case& c : cases) EXPECT_EQ(SuckInkPumpMask(c.in), c.mask) << c.what;
}

TEST_F(CleaningRunTest, PanelScreenWritesItsLines)
{
    rig_->procedures->PanelCleaningScreen();
    EXPECT_EQ(rig_->host->PanelLines(), (std::map<uint16_t, std::string>{{128, "清洗"}, {144, " "}}));
    // Lines lie 16 apart from 128 on, so the last of four is at 128 + 3 * 16 = 176. The lines
    // after the title are written as a blank.
    rig_->host->panelLines = 4;
    rig_->procedures->PanelCleaningScreen();
    EXPECT_EQ(rig_->host->PanelLines().size(), 4u);
    EXPECT_EQ(rig_->host->PanelLines()[176], " ");
}

}  // namespace
