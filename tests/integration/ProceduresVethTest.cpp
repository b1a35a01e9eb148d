// The machine procedures over veth pairs: one case of each (return to origin and capping, a
// cleaning run, a flash spray, moisturising stopped, a manual move, a media measurement and the
// release-protection step) with the board links on real raw sockets.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "VethNetwork.h"
#include "WaitFor.h"
#include "boardlink/cleaning/CleanStep.h"
#include "history/HistoryPaths.h"
#include "platform/net/PcapPort.h"
#include "platform/os/Files.h"
#include "platform/os/Folders.h"
#include "tests/common/ProgramFolderFixture.h"

#ifdef ZORVIK_HAVE_BOARDSIM
#include "tests/operations/procedures/ProcedureRig.h"

namespace {

using proctest::ProcedureRig;

// Dots per millimetre at 720 dots per inch, about 28.35, so 1000 mm is 28346 whole dots.
constexpr double kDotsPerMm = 720.0 / 25.4;

// Gives each test a fresh veth pair, a raw port on the board's end and a rig that runs the
// procedures against the simulated board behind that port. The tests start a procedure through the
// rig, then check the simulated motors, the host's messages and log, or the files written.
class ProceduresVeth : public ProgramFolderTest {
protected:
    void SetUp() override
    {
        const std::string why = VethNetwork::Unavailable();
        if (!why.empty()) GTEST_SKIP() << why;
        ProgramFolderTest::SetUp();
        ASSERT_TRUE(platform::MakeDir(Exe("Log")));
        ASSERT_TRUE(platform::MakeDirs(GetPrintHistoryFolder()));
        net_ = std::make_unique<VethNetwork>(1);
        ASSERT_TRUE(net_->ok()) << net_->error();
        port_ = std::make_unique<PcapPort>();
        // A socket belongs to the network namespace it is created in, so the port has to be opened
        // from inside the board's namespace.
        net_->InBoardNamespace([&] { ASSERT_EQ(port_->Open(net_->BoardAdapter(0)), 0); });
        rig_ = std::make_unique<ProcedureRig>(std::vector<RawPort*>{port_.get()},
                                              std::vector<std::string>{net_->PcAdapter(0)});
        ASSERT_TRUE(rig_->Connect());
    }
    void TearDown() override
    {
        // The rig holds a plain pointer to the port, and the port is open on the network's
        // adapter, so they go in this order. After a skip all three are null and the resets do
        // nothing.
        rig_.reset();
        port_.reset();
        net_.reset();
        // A skipped SetUp returned before the base class was set up, so there is nothing of it to
        // take down.
        if (!IsSkipped()) ProgramFolderTest::TearDown();
    }
    // Asks the simulated board where the motor stands, so a check does not rest on what the
    // program believes.
    double Position(int motor) { return rig_->sims[0]->MotorPosition(motor); }
    bool Shown(const std::string& chinese)
    {
        for (const auto& m : rig_->host->ShownMessages())
            if (m.chinese == chinese) return true;
        return false;
    }

    std::unique_ptr<VethNetwork> net_;
    std::unique_ptr<PcapPort> port_;
    std::unique_ptr<ProcedureRig> rig_;
};

TEST_F(ProceduresVeth, ReturnToOriginThenCapping)
{
    // Starts well away from the origin, so that ending below 1.0 shows a real move.
    rig_->PlaceCarriageMm(300);
    rig_->procedures->ReturnCarriageToOrigin(true, true);
    EXPECT_LT(Position(MotionModel::kX), 1.0);
    rig_->Settle();
    EXPECT_TRUE(rig_->procedures->MoWetMove(true));
    EXPECT_NEAR(Position(MotionModel::kZ), 2000.0, 1.0);
}

TEST_F(ProceduresVeth, ACleaningRunExecutesItsStepsAndWritesItsRecord)
{
    CleanStep raise;
    raise.stepName = GetCleanStepName(kCleanZMoveUp);
    raise.moveDistance = 700;
    CleanStep down;
    down.stepName = GetCleanStepName(kCleanZOrigin);
    // One table with two steps: up by 700, then back to the origin. The final height alone would
    // look the same if nothing had moved, hence the log and record checks as well.
    rig_->host->table = {{raise, down}};
    rig_->procedures->RunCleaningProcedure(0);
    EXPECT_TRUE(rig_->host->ShownMessages().empty());
    EXPECT_TRUE(rig_->host->Logged("执行清洗步骤1"));
    EXPECT_LT(Position(MotionModel::kZ), 1.0);
    EXPECT_EQ(platform::FileSize(GetCleanHistoryPath()), 232);  // one record
}

TEST_F(ProceduresVeth, AFlashSprayHandshakes)
{
    EXPECT_TRUE(rig_->procedures->FlashSpray(1, 0, 1, 50, true));
    const std::vector<SprayCommand> sprays = rig_->Sprays(0);
    // Exactly two commands must reach the board: the spray itself, then a zero word.
    ASSERT_EQ(sprays.size(), 2u);
    EXPECT_EQ(sprays[0].word, 0xAA1F4101u);
    EXPECT_EQ(sprays[1].word, 0u);
}

TEST_F(ProceduresVeth, MoisturisingEndsOnItsStopRequest)
{
    rig_->host->secondsSinceStart = 0;
    rig_->Set("auto_wet_type", 5);
    rig_->Set("auto_wet_spray_span", 100);
    rig_->procedures->StartAutoWetSprayThread();
    // Without this wait the last check could pass on a thread that never ran. Nothing waits after
    // the stop request, so the flag must already be clear when that call returns.
    ASSERT_TRUE(WaitFor([&] { return rig_->state.wetSprayRunning.load() != 0; }, 30));
    rig_->motion->StopAutoWetSpray();
    EXPECT_EQ(rig_->state.wetSprayRunning.load(), 0);
}

TEST_F(ProceduresVeth, AManualInkStackMove)
{
    MotorMoveRequest r;
    r.maxspeed = 4000;
    r.minspeed = 50;
    r.acctime = 0.25;
    r.moven = 400;
    r.motorid = 3;
    r.direction = 1;
    rig_->procedures->ManualMotorMove(r, false);
    EXPECT_TRUE(rig_->host->Questions().empty());
    // An exact comparison, unlike the tolerances above: the 400 asked for in moven must be the 400
    // the motor reports.
    EXPECT_EQ(Position(MotionModel::kZ), 400.0);
}

TEST_F(ProceduresVeth, AMediaMeasurement)
{
    rig_->Set("y_test_paper", 2);
    rig_->Set("terminal_position", int(1000 * kDotsPerMm));
    // Media from 100 to 800 mm is 700 mm wide, about 19843 dots. The tolerance of 400 dots below
    // is about 14 mm.
    rig_->sims[0]->SetMediaSpans({{100 * kDotsPerMm, 800 * kDotsPerMm}});
    rig_->procedures->StartPaperWidthTest();
    // The measurement runs on its own thread, so the width is read only after the thread count is
    // back to zero.
    ASSERT_TRUE(WaitFor([&] { return rig_->procedures->GetThreadCount() == 0; }, 120));
    EXPECT_NEAR(rig_->Get("m_material_width"), 700 * kDotsPerMm, 400);
    EXPECT_EQ(rig_->host->xOriginTexts.size(), 1u);
    EXPECT_FALSE(Shown("没有感应到介质!"));
}

TEST_F(ProceduresVeth, ReleaseProtectionOfAParkedMachine)
{
    // On a parked machine the call returns false, so the three log lines are what show which
    // conditions it found.
    EXPECT_FALSE(rig_->procedures->ReleaseProtection());
    EXPECT_TRUE(rig_->host->Logged("BoolXIsAtOrgin==true"));
    EXPECT_TRUE(rig_->host->Logged("BoolIsSorgin==true"));
    EXPECT_TRUE(rig_->host->Logged("cparmadmin.GetAutoWetType() == 0"));
}

}  // namespace

#endif
