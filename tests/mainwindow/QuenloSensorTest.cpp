// The sensor tests of the print path and the status monitor over the debounced board sensors.
#include <gtest/gtest.h>

#include "QuenloFixture.h"
#include "codec/Decode.h"

namespace quenlotest {
namespace {

// Fixture for the sensor tests: levels are set on a simulated board and read back through the
// window, so each test covers the whole way from board to decision.
class QuenloSensors : public QuenloTest {
protected:
    void Start(int boards)
    {
        WriteExeFile("board.txt", std::to_string(boards));
        StartBoards(boards);
        window_ = MakeWindow();
        window_->StartWindowThreads();
        ASSERT_TRUE(WaitForLinks(*window_));
    }
    // Returns only once the window's debounced state shows the new level, so a caller can test a
    // decision straight afterwards. A level that already stands ends the wait at once.
    void SetSensor(int board, int sensor, uint8_t level)
    {
        sims_[size_t(board)]->SetSensor(sensor, level);
        ASSERT_TRUE(Eventually([&] { return window_->Sensors().GetSensorState(board, sensor) == level; }));
    }
    // Writes to the window's own settings message, so unlike a sensor level it needs no wait.
    void SetCoverSetting(double value)
    {
        MessageSet& set = window_->Messages();
        set.GetCodec()->setValue(set.GetMessage(CParamStore::kSettingsMessage), "Exsit_Cover_Sensor", value);
    }
};

TEST_F(QuenloSensors, CoverStateFollowsTheTakeUpSensorExceptForPatternPrints)
{
    Start(1);
    struct Case {
        double setting;
        uint8_t sensor5;
        uint8_t patternJob;
        uint8_t jobRunning;
        bool ok;
    };
    // Setting 1 accepts level 0 and setting 2 accepts level 1. For example, {2, 0, 0, 1} fails,
    // while {2, 0, 1, 0} passes because patternJob is set. The pair {1, 1, 0, 0} and {1, 1, 0, 1}
    // shows that a running job does not change the result.
    const Case cases[] = {
        {0, 0, 0, 0, true},  {0, 1, 0, 1, true},  {1, 0, 0, 1, true},  {1, 1, 0, 0, false},
        {1, 1, 0, 1, false},  // a normal job prints: the sensor counts
        {2, 1, 0, 1, true},  {2, 0, 0, 1, false}, {1, 1, 1, 1, true},  // a pattern print skips the test
        {2, 0, 1, 0, true},  {3, 1, 0, 1, true},  // other settings count as no sensor
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.setting << " " << int(c.sensor5) << " " << int(c.patternJob));
        SetCoverSetting(c.setting);
        SetSensor(0, 5, c.sensor5);
        window_->State().patternJob = c.patternJob;
        window_->State().printJobRunning = c.jobRunning;
        EXPECT_EQ(window_->IsCoverStateOk(), c.ok);
    }
}

TEST_F(QuenloSensors, StoragePendulumIsOverItsLimitAfterASecondOnSensorFifteen)
{
    Start(1);
    EXPECT_FALSE(window_->IsStoragePendulumOverLimit());
    SetSensor(0, 15, 1);
    // SetSensor has already waited for the debounced level, so what is polled here is the time the
    // level must hold. The release below is tested without polling, because a low level ends the
    // state at once.
    EXPECT_TRUE(Eventually([&] { return window_->IsStoragePendulumOverLimit(); }));
    SetSensor(0, 15, 0);
    EXPECT_FALSE(window_->IsStoragePendulumOverLimit());
}

TEST_F(QuenloSensors, ASensorIsActiveOnTheBoardThatIsAskedFor)
{
    Start(2);
    SetSensor(1, 3, 1);
    EXPECT_TRUE(Eventually([&] { return window_->IsSensorActiveFor(3, 1, 1); }));
    // Tested after board 1 was seen active, so the false for board 0 is not just a report that has
    // yet to arrive.
    EXPECT_FALSE(window_->IsSensorActiveFor(3, 1, 0));
    SetSensor(0, 4, 1);
    EXPECT_TRUE(Eventually([&] { return window_->IsSensorActiveFor(4, 1, 0); }));
    EXPECT_FALSE(window_->IsSensorActiveFor(4, 1, 1));
    EXPECT_FALSE(window_->IsSensorActiveFor(4, 1, 5));  // no such board
}

}  // namespace
}  // namespace quenlotest
