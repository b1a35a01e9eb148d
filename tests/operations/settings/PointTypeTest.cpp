// The waveform point type sent to simulated boards: the narrow-pulse path, the extended head type
// that zeroes the others, and a board that never acknowledges.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "boardlink/link/Cwinpcap.h"
#include "boardlink/store/CParamStore.h"
#include "codec/Decode.h"
#include "operations/settings/PointType.h"
#include "tests/common/ProgramFolderFixture.h"
#include "tests/operations/settings/SettingsRig.h"

namespace {

using settingstest::SettingsRig;

// Head-board kinds the simulator can play.
void Extended(BoardSimConfig& c)  // waveform-writable eight-head board, wide pulses
{
    c.headerType = 0x1008;
    // 50 keeps the board off the narrow-pulse path, which the same head type takes with 30 in the
    // test below.
    c.pulseWidth = 50;
}
void SmallCore(BoardSimConfig& c)  // unknown head-board code with an eight-head printer variant
{
    c.headerType = 0x2000;
    c.printerTypeAndCount = 5;
    c.pulseWidth = 50;
}

class PointType : public ProgramFolderTest {
protected:
    // Called by the tests, not by SetUp, because the number and kind of boards differ from test to
    // test.
    void Build(int boards, const std::function<void(int, BoardSimConfig&)>& configure)
    {
        rig_ = std::make_unique<SettingsRig>(boards, configure);
        ASSERT_TRUE(rig_->Connect());
        // The sender chooses its path by head type and pulse width, and both are known only after
        // the boards have reported.
        ASSERT_TRUE(rig_->WaitForReports());
        PointTypeSender::Deps deps;
        deps.boards = [this] { return rig_->rig.links->Boards(); };
        deps.codec = rig_->codec;
        deps.pointTypeMessage = rig_->rig.messages->GetMessage("点类型");
        deps.writeEepromByte = [this](uint32_t a, uint32_t v, int32_t b) { return rig_->access.WriteEepromByte(a, v, b); };
        deps.showMessage = [this](const std::string& zh, const std::string&) { told_.push_back(zh); };
        // Waits inside the sender take no time here.
        deps.sleepMs = [](int) {};
        sender_ = std::make_unique<PointTypeSender>(deps);
    }
    BoardSim& Sim(int i) { return *rig_->rig.sims[size_t(i)]; }

    std::unique_ptr<SettingsRig> rig_;
    // Declared after rig_ and so destroyed first: its functions reach into the rig.
    std::unique_ptr<PointTypeSender> sender_;
    std::vector<std::string> told_;
};

// With a pulse width of 30 the head type 0x1008 no longer matters: type 3 reaches both the board's
// live state and its EEPROM byte.
TEST_F(PointType, NarrowPulseBoardsGetThePointTypeEvenWithAnExtendedHeadType)
{
    Build(1, [](int, BoardSimConfig& c) { c.headerType = 0x1008; c.pulseWidth = 30; });
    ASSERT_TRUE(rig_->rig.links->Board(0)->HasNarrowPulseWidths());
    EXPECT_TRUE(sender_->SendBoardWaveform(1, 3, 0));
    EXPECT_EQ(Sim(0).PointType(), 3);
    EXPECT_EQ(Sim(0).EepromByte(PointTypeSender::kPointTypeAddress), 3);
    EXPECT_TRUE(told_.empty());
}

// Both calls ask for type 2, and neither board stores it. Board 0 is the extended one and is left
// alone, which still counts as success; board 1 is given 0 because an extended board is present.
TEST_F(PointType, OneExtendedBoardGivesEveryOtherBoardPointTypeZero)
{
    Build(2, [](int i, BoardSimConfig& c) { i == 0 ? Extended(c) : SmallCore(c); });
    EXPECT_TRUE(sender_->SendBoardWaveform(1, 2, 0));  // the extended board itself: nothing sent
    EXPECT_EQ(Sim(0).EepromByte(PointTypeSender::kPointTypeAddress), 0xFF);
    // Seeded with 7, so the 0 found afterwards must have been written.
    Sim(1).SeedEeprom({7}, PointTypeSender::kPointTypeAddress);
    EXPECT_TRUE(sender_->SendBoardWaveform(1, 2, 1));
    EXPECT_EQ(Sim(1).EepromByte(PointTypeSender::kPointTypeAddress), 0);
    EXPECT_TRUE(told_.empty());
}

// The EEPROM byte is written only after the board has acknowledged the point type. With no
// acknowledgement the seeded 9 must remain and the operator gets one message.
TEST_F(PointType, AFailedSendIsShownAndWritesNoByte)
{
    Build(1, [](int, BoardSimConfig& c) { SmallCore(c); });
    Sim(0).SeedEeprom({9}, PointTypeSender::kPointTypeAddress);
    FaultPlan faults;
    faults.neverAcknowledge = true;
    Sim(0).SetFaults(faults);
    EXPECT_FALSE(sender_->SendBoardWaveform(1, 4, 0));
    ASSERT_EQ(told_.size(), 1u);
    EXPECT_EQ(told_[0], PointTypeSender::kSendFailedZh);
    Sim(0).SetFaults(FaultPlan{});
    EXPECT_EQ(Sim(0).EepromByte(PointTypeSender::kPointTypeAddress), 9);
}

// Either condition alone blocks the reapply. The counter is checked once at the end: 1 means that
// the two refused calls did not reach the apply function.
TEST_F(PointType, ReapplyDoesNothingWhileBusyOrOffline)
{
    Build(1, [](int, BoardSimConfig& c) { SmallCore(c); });
    int applied = 0;
    bool busy = true, lost = false;
    ReapplyDeps deps{[&] { return busy; }, [&] { return lost; }, [&] { ++applied; }};
    EXPECT_FALSE(ReapplyPrintSettings(*rig_->rig.store, deps));
    busy = false;
    lost = true;
    EXPECT_FALSE(ReapplyPrintSettings(*rig_->rig.store, deps));
    lost = false;
    // A stored speed of 255 gives speed level 0 once the settings are reapplied.
    rig_->codec->setValue(rig_->settings, "m_print_speed", 255);
    EXPECT_TRUE(ReapplyPrintSettings(*rig_->rig.store, deps));
    EXPECT_EQ(applied, 1);
    EXPECT_EQ(rig_->rig.store->GetCurrentSpeedLevel(), 0);
}

}  // namespace
