// A board on fast time: its motors travel and its sprays run timeScale times faster than real
// time, while its status frames keep their real pace.
#include <gtest/gtest.h>

#include "SimHarness.h"
#include "boardlink/link/NetPacketHeader.h"
#include "tools/boardsim/FlashSpraySide.h"

namespace {

// Sets the harness clock by hand to show that the time scale shortens motor moves and sprays but
// leaves the pace of status frames alone. StatusField reads one value from a status frame
// requested on the spot.
double StatusField(SimHarness& h, const std::string& key)
{
    h.board->SendStatusNow();
    const auto frames = SimHarness::OfType(h.Take(), NetPacketHeader::kTypeStatus);
    if (frames.empty()) {
        ADD_FAILURE() << "no status frame";
        return -1;
    }
    return h.Field("板卡状态", frames.back(), key);
}

TEST(BoardSimTimeScale, MotorsTravelScaleTimesFasterAndArriveWhereTheyWereSent)
{
    for (const double scale : {1.0, 20.0}) {
        SCOPED_TRACE(scale);
        BoardSimConfig config = SimHarness::QuietConfig();
        config.timeScale = scale;
        SimHarness h(config);
        h.SendMessage("参数设置", {{"maxspeed", 1000}, {"motorid", 1}}, 1);
        h.SendMessage("运动控制", {{"command", 3}, {"movedirection", 1}, {"motorid", 1}, {"moven", 500}}, 2);
        // At scale 20 the clock reads 0.005, which is 0.1 seconds for the motor and 100 pulses at
        // 1000 a second.
        h.now = 0.1 / scale;  // 100 pulses of board time
        EXPECT_DOUBLE_EQ(StatusField(h, "Pose"), 100.0);
        EXPECT_EQ(StatusField(h, "PWMxx_Complete"), 1.0);
        h.now = 0.6 / scale;
        EXPECT_EQ(StatusField(h, "Pose"), 500.0);
        EXPECT_EQ(StatusField(h, "PWMxx_Complete"), 0.0);
    }
}

TEST(BoardSimTimeScale, SpraysRunScaleTimesShorter)
{
    FlashSpraySide side;
    side.SetTimeScale(20);
    // Two seconds at scale 20 last 0.1, so the spray ends at 10.1, between the two checks.
    side.Receive(SprayCommand{0xAA000002u, 0, 0, 0, 0, 10.0});  // two seconds from board time 10
    EXPECT_EQ(side.Reported(10.09), 0xAA000002u);
    EXPECT_EQ(side.Reported(10.11), 0u);
    side.SetDefaultSeconds(1.0);
    // The default second lasts 0.05 and ends at 20.05.
    side.Receive(SprayCommand{250000000u, 100, 125000, 0, 2, 20.0});  // unmarked: the default second
    EXPECT_EQ(side.Reported(20.04), 250000000u);
    EXPECT_EQ(side.Reported(20.06), 0u);
}

TEST(BoardSimTimeScale, StatusFramesKeepTheirRealPace)
{
    BoardSimConfig config;
    config.statusInterval = 0.05;
    config.timeScale = 20;
    SimHarness h(config);
    h.Take();
    int frames = 0;
    // Half a second in steps of one millisecond gives about ten frames at 0.05 apart; a scaled
    // interval would give over a hundred. The margin of one allows for rounding at the edges.
    for (int ms = 1; ms <= 500; ++ms) {
        h.now = ms / 1000.0;
        h.Step();
        frames += int(SimHarness::OfType(h.Take(), NetPacketHeader::kTypeStatus).size());
    }
    EXPECT_GE(frames, 9);
    EXPECT_LE(frames, 11);
}

}  // namespace
