// Sensor debounce, paper sensor and carriage position on a fake clock: every sleep of a cycle moves
// the clock instead of waiting.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <functional>
#include <limits>
#include <map>
#include <string>
#include <vector>

#include "common/LangText.h"
#include "operations/supervision/CarriagePosition.h"
#include "operations/supervision/PaperSensor.h"
#include "operations/supervision/SensorDebounce.h"
#include "platform/os/Clock.h"
#include "platform/os/TextCodec.h"
#include "tests/boardlink/support/BoardSimLink.h"
#include "tests/common/LangModeGuard.h"

namespace {

// Replaces the clock for the life of a test, so a cycle that samples for many milliseconds ends at
// once and slept_ gives its exact length.
class FakeTime : public testing::Test {
protected:
    // Moves the clock by each sleep and runs the hook (a changing sensor) after it.
    WorkerThread::SleepFn Sleep()
    {
        // The clock moves before the hook runs, so a changed sensor belongs to the new time.
        // afterSleep_ is looked up at each call, so a test can set or clear it between cycles.
        return [this](int ms) {
            clock_.Advance(uint64_t(ms));
            slept_ += ms;
            if (afterSleep_) afterSleep_();
            return true;
        };
    }
    platform::FakeClock clock_{1000000, 0};
    // Must stay below clock_: members are built in order and destroyed in reverse, so the clock
    // outlives what refers to it.
    platform::ScopedClock scoped_{clock_};
    int slept_ = 0;
    std::function<void()> afterSleep_;
};

class Debounce : public FakeTime {
protected:
    void SetUp() override
    {
        debounce_.SetSensorReader([this](int board, int sensor) { return values_[board][sensor]; });
        debounce_.SetLinkLostTest([this] { return lost_; });
        debounce_.ResetBoard(0);
        debounce_.ResetBoard(1);
    }
    SensorDebounce debounce_;
    std::array<std::array<double, SensorDebounce::kSensors>, SensorDebounce::kMaxBoards> values_{};
    bool lost_ = false;
};

TEST_F(Debounce, EightSamplesTenMillisecondsApartDecideTheState)
{
    struct Case {
        std::string name;
        std::vector<double> samples;  // one per sample of the cycle
        uint8_t before;
        uint8_t after;
        // Among these cases only a full set of off samples restarts the stopwatch; going from off
        // to on leaves it running.
        bool watchRestarted;
    };
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const std::vector<Case> cases = {
        {"all on", {1, 1, 1, 1, 1, 1, 1, 1}, 0, 1, false},
        {"NaN reads as on", {nan, nan, nan, nan, nan, nan, nan, nan}, 0, 1, false},
        {"any non-zero is on", {2, -1, 0.5, 1, 1, 1, 1, 1}, 0, 1, false},
        {"all off", {0, 0, 0, 0, 0, 0, 0, 0}, 1, 0, true},
        {"flicker keeps on", {1, 0, 1, 1, 1, 1, 1, 1}, 1, 1, false},
        {"flicker keeps off", {0, 0, 0, 0, 0, 0, 0, 1}, 0, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const int sensor = 5;
        // Bring the sensor to the state before, then let time pass.
        values_[0][sensor] = c.before;
        ASSERT_TRUE(debounce_.Cycle(0, Sleep()));
        ASSERT_EQ(debounce_.GetSensorState(0, sensor), c.before);
        clock_.Advance(5000);
        const double activeBefore = debounce_.GetSensorActiveSeconds(0, sensor);
        size_t sample = 0;
        values_[0][sensor] = c.samples[0];
        // The hook runs after a sleep, so it cannot supply the first sample, which is set above.
        // The first sleep brings samples[1]; after the eighth the index is 8, and the size check
        // stops a read past the end.
        afterSleep_ = [&] {
            if (++sample < c.samples.size()) values_[0][sensor] = c.samples[sample];
        };
        slept_ = 0;
        ASSERT_TRUE(debounce_.Cycle(0, Sleep()));
        // The hook refers to locals of this iteration, so it must be gone before another cycle
        // runs.
        afterSleep_ = nullptr;
        EXPECT_EQ(slept_, SensorDebounce::kSamples * SensorDebounce::kSampleSpacingMs);
        EXPECT_EQ(debounce_.GetSensorState(0, sensor), c.after);
        // An exact zero means the restart comes after the last sleep; one sleep earlier would
        // leave 0.01 s. Without a restart the watch runs on through the cycle, 8 x 10 ms = 0.08 s.
        if (c.watchRestarted)
            EXPECT_DOUBLE_EQ(debounce_.GetSensorActiveSeconds(0, sensor), 0.0);
        else
            EXPECT_NEAR(debounce_.GetSensorActiveSeconds(0, sensor), activeBefore + 0.08, 1e-9);
        values_[0][sensor] = 0;
        ASSERT_TRUE(debounce_.Cycle(0, Sleep()));
    }
}

TEST_F(Debounce, BoardsAreSeparateAndALostLinkRestartsEveryStopwatch)
{
    values_[1][23] = 1;
    ASSERT_TRUE(debounce_.Cycle(1, Sleep()));
    ASSERT_TRUE(debounce_.Cycle(0, Sleep()));
    EXPECT_EQ(debounce_.GetSensorState(1, 23), 1);
    EXPECT_EQ(debounce_.GetSensorState(0, 23), 0);
    clock_.Advance(3000);
    // Board 1's watch has run since its reset: 0.08 s for its own cycle, 0.08 s for board 0's and
    // the 3 s just added.
    EXPECT_NEAR(debounce_.GetSensorActiveSeconds(1, 23), 3.16, 1e-9);
    // The sensor still reads 1 in the next cycle, so the lost link alone sets the watch to zero.
    lost_ = true;
    ASSERT_TRUE(debounce_.Cycle(1, Sleep()));
    EXPECT_DOUBLE_EQ(debounce_.GetSensorActiveSeconds(1, 23), 0.0);
    EXPECT_EQ(debounce_.GetSensorState(1, 23), 1);  // the state itself stays
    EXPECT_EQ(debounce_.GetSensorState(9, 0), 0);
    EXPECT_EQ(debounce_.GetSensorState(0, 24), 0);
}

TEST(DebounceThreads, ReadTheBoardStatusAndStopOnRequest)
{
    SensorDebounce debounce;
    // Atomic because the debounce threads read it while the test changes it. No fake clock is used
    // here, so the states are polled.
    std::atomic<double> level{1.0};
    debounce.SetSensorReader([&](int, int sensor) { return sensor == 3 ? level.load() : 0.0; });
    debounce.Start(2);
    EXPECT_TRUE(simlink::Eventually([&] { return debounce.GetSensorState(0, 3) == 1 && debounce.GetSensorState(1, 3) == 1; }));
    level = 0.0;
    EXPECT_TRUE(simlink::Eventually([&] { return debounce.GetSensorState(0, 3) == 0; }));
    // The reader refers to level, which is destroyed before debounce, so the threads are stopped
    // here. The checks above are EXPECT, not ASSERT, so a failed wait still reaches this line.
    debounce.Stop();
}

class Paper : public FakeTime {
protected:
    void SetUp() override
    {
        paper_.SetYLackPaper([this] { return yLackPaper_; });
        paper_.SetPaperSensorReader([this] { return sensor_; });
    }
    PaperSensor paper_;
    double yLackPaper_ = 2;
    double sensor_ = 0;
};

TEST_F(Paper, ThirtySamplesOfLackThirtyMillisecondsApartMeanNoPaper)
{
    struct Case {
        std::string name;
        double yLackPaper;
        double sensor;
        bool present;
    };
    // The setting selects the reading that means lack: 0 when it is 2, and 1 when it is 1. At 0
    // paper counts as present whatever the sensor reads.
    const std::vector<Case> cases = {
        {"y_lack_paper 2, sensor 0", 2, 0, false}, {"y_lack_paper 2, sensor 1", 2, 1, true},
        {"y_lack_paper 1, sensor 1", 1, 1, false}, {"y_lack_paper 1, sensor 0", 1, 0, true},
        {"no paper sensor", 0, 0, true},           {"no paper sensor, sensor 1", 0, 1, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        yLackPaper_ = c.yLackPaper;
        sensor_ = c.sensor;
        slept_ = 0;
        ASSERT_TRUE(paper_.Cycle(Sleep()));
        EXPECT_EQ(paper_.IsPaperPresent(), c.present);
        // The length is checked only for a full run of lack: 31 sleeps of 30 ms, 930 ms.
        if (!c.present) {
            EXPECT_EQ(slept_, (PaperSensor::kSampleCount + 1) * PaperSensor::kSampleSpacingMs);
        }
    }
}

TEST_F(Paper, OneSampleOfPaperInBetweenRestartsTheCount)
{
    int samples = 0;
    afterSleep_ = [&] {
        ++samples;
        // The counter runs on over both cycles, so the sensor shows paper just between the 15th
        // and 16th sleep.
        sensor_ = samples == 15 ? 1 : 0;
    };
    ASSERT_TRUE(paper_.Cycle(Sleep()));  // 15 lack samples, then paper: present
    EXPECT_TRUE(paper_.IsPaperPresent());
    ASSERT_TRUE(paper_.Cycle(Sleep()));  // the count starts again from 0 and runs to 30
    EXPECT_FALSE(paper_.IsPaperPresent());
}

TEST_F(Paper, TheSimulationPrintCountsAsPaper)
{
    sensor_ = 0;
    ASSERT_TRUE(paper_.Cycle(Sleep()));
    // Starting from no paper proves that the later result comes from the simulation flag and not
    // from a start value.
    ASSERT_FALSE(paper_.IsPaperPresent());
    paper_.SetSimulationPrint(true);
    slept_ = 0;
    ASSERT_TRUE(paper_.Cycle(Sleep()));
    EXPECT_TRUE(paper_.IsPaperPresent());
    EXPECT_EQ(slept_, 1);
}

class Carriage : public testing::Test {
protected:
    void SetUp() override
    {
        // operator[] adds a missing field as 0, so a test sets just the fields it is about.
        position_.SetFieldReader([this](const std::string& field) { return fields_[field]; });
        position_.SetXResolution([this] { return resolution_; });
        position_.SetPoseWindowReset([this] { ++resets_; });
        position_.SetYMovementRestart([this] { ++yRestarts_; });
        position_.SetStatusTextSink([this](const std::u16string& text) { texts_.push_back(text); });
    }
    CarriagePosition position_;
    std::map<std::string, double> fields_;
    double resolution_ = 720;
    int resets_ = 0;
    int yRestarts_ = 0;
    std::vector<std::u16string> texts_;
};

TEST_F(Carriage, PositionInMillimetresAndTheStatusText)
{
    struct Case {
        double pose;
        double resolution;
        double yPulses;
        double xMm;
        std::string english;
        std::string chinese;
    };
    // Millimetres are Pose / resolution x 25.4, so 7200 / 720 x 25.4 = 254. A resolution of 0
    // gives 0 instead of a division by zero. For the negative pose the getter keeps -3.53 while
    // the text shows 0.00.
    const std::vector<Case> cases = {
        {-100, 720, 12345, -100.0 / 720 * 25.4, "Y(Plus):12345 , X(mm):0.00", "Y(脉冲):12345 , X(mm):0.00"},
        {7200, 720, -7, 254.0, "Y(Plus):-7 , X(mm):254.00", "Y(脉冲):-7 , X(mm):254.00"},
        {1000, 0, 0, 0.0, "Y(Plus):0 , X(mm):0.00", "Y(脉冲):0 , X(mm):0.00"},
    };
    LangModeGuard restore(false);
    double previous = 0;
    for (const Case& c : cases) {
        fields_["Pose"] = c.pose;
        fields_["Y_QEP1_Position"] = c.yPulses;
        resolution_ = c.resolution;
        position_.Cycle();
        EXPECT_NEAR(position_.GetCarriageXmm(), c.xMm, 1e-9);
        // The previous position is the one the last cycle computed, and 0 before the first.
        EXPECT_DOUBLE_EQ(position_.GetPreviousCarriageXmm(), previous);
        previous = position_.GetCarriageXmm();
        g_englishMode = true;
        EXPECT_EQ(position_.FormatPositionStatusText(), c.english);
        g_englishMode = false;
        position_.UpdatePositionStatusText();
        ASSERT_FALSE(texts_.empty());
        EXPECT_EQ(texts_.back(), platform::Utf8ToUtf16(c.chinese));
    }
    EXPECT_NEAR(cases[0].xMm, -3.53, 0.005);
    EXPECT_EQ(resets_, 3);
}

TEST_F(Carriage, MediaMovementRestartsTheYStopwatch)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // A status other than 0 counts as movement, NaN included. The last three cases have no 0
    // between them and still restart the watch once per cycle, so a change from rest is not
    // required.
    const std::vector<std::pair<double, int>> cases = {{0, 0}, {1, 1}, {nan, 1}, {2, 1}};
    for (const auto& [status, restarts] : cases) {
        yRestarts_ = 0;
        fields_["ymoveStatus"] = status;
        position_.Cycle();
        EXPECT_EQ(yRestarts_, restarts) << status;
    }
}

}  // namespace
