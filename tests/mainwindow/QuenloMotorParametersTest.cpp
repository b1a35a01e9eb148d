// The window's motor-profile adapter (the one the panel's moves send through) on a simulated board:
// the Y profile takes the speed the job state chooses and is kept as the window's Y speed, the log
// names the current pass step, the X profile carries the store's print speed and the wait step
// follows "m_wait_step_temp".
#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "QuenloFixture.h"
#include "codec/Decode.h"
#include "common/FileIO.h"
#include "common/LogFile.h"
#include "mainwindow/QuenloMotorParameters.h"

namespace quenlotest {
namespace {

class QuenloMotorProfile : public QuenloTest {
protected:
    void Start()
    {
        StartBoards(1);
        window_ = MakeWindow();
        window_->StartWindowThreads();
        ASSERT_TRUE(WaitForLinks(*window_));
        std::vector<std::string> changes;
        window_->Store().SetParam("m_speed_y", 7000, changes);
    }
    double Field(const char* message, const char* field)
    {
        return window_->Messages().GetCodec()->getParmentValue(window_->Messages().GetMessage(message), field);
    }
};

struct YCase {
    const char* name;
    int speed;         // asked for; 0 lets the job state choose
    bool pattern;      // a pattern print runs
    bool stepPattern;  // the step pattern builders run
    double expected;   // -1: the manual step speed of the store
};

void PrintTo(const YCase& c, std::ostream* out) { *out << c.name; }

class QuenloYProfile : public QuenloMotorProfile, public testing::WithParamInterface<YCase> {};

TEST_P(QuenloYProfile, SpeedChosenByTheJobStateIsSentAndKept)
{
    Start();
    const YCase& c = GetParam();
    window_->JobWindow().patternPrint = c.pattern;
    window_->JobWindow().stepPatternActive = c.stepPattern;
    window_->JobWindow().currentStepNozzles = 37;
    window_->Motion().SetCurrentYSpeed(1);
    QuenloMotorParameters motors(*window_);
    const double expected = c.expected < 0 ? window_->Store().GetManualStepSpeed() : c.expected;
    SendYMotorParameters(motors, c.speed);
    EXPECT_EQ(Field("参数设置", "motorid"), 2);
    EXPECT_EQ(Field("参数设置", "maxspeed"), expected);
    EXPECT_EQ(window_->Motion().GetCurrentYSpeed(), expected);
    EXPECT_NE(ReadTextFile(GetDayLogPath()).find("PassHeight:37"), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(
    States, QuenloYProfile,
    testing::Values(YCase{"asked speed", 4500, true, false, 4500}, YCase{"ordinary job", 0, false, false, 7000},
                    YCase{"step calibration print", 0, true, true, 7000},
                    YCase{"other pattern print", 0, true, false, -1}));

TEST_F(QuenloMotorProfile, XProfileCarriesTheStoresPrintSpeed)
{
    Start();
    QuenloMotorParameters motors(*window_);
    const double hz = window_->Store().GetXPrintSpeedHz();
    ASSERT_GT(hz, 0);
    SendXMotorParameters(motors);
    EXPECT_EQ(Field("参数设置", "motorid"), 1);
    EXPECT_EQ(Field("参数设置", "maxspeed"), hz);
}

TEST_F(QuenloMotorProfile, WaitStepFollowsTheWaitStepSetting)
{
    Start();
    QuenloMotorParameters motors(*window_);
    std::vector<std::string> changes;
    for (const double temp : {1.0, 0.0, 1.0}) {
        window_->Store().SetParam("m_wait_step_temp", temp, changes);
        SetWaitStep(motors, 800);
        EXPECT_EQ(Field("EEPROM设置", "m_wait_step"), temp) << temp;
    }
    window_->JobWindow().patternPrint = true;
    SetWaitStep(motors, 800);
    EXPECT_EQ(Field("EEPROM设置", "m_wait_step"), 0);
}

}  // namespace
}  // namespace quenlotest
