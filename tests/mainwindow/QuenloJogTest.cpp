// Jogs of the whole window against simulated boards: the X jog speed follows the encoder
// resolution the configuration read gives, and a DAI printer's engaged manual feed takes the
// Y buttons away from the operator on press and on release.
#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "QuenloFixture.h"
#include "boardlink/link/Cwinpcap.h"
#include "codec/Decode.h"
#include "platform/ui/SkinBuilder.h"

namespace quenlotest {
namespace {

struct Encoder {
    double setting;   // "m_x_resolution"
    double dpi;
    double maxspeed;  // whole pulses per second
};

void PrintTo(const Encoder& e, std::ostream* out) { *out << e.dpi << " dpi"; }

class QuenloXJogSpeed : public QuenloTest, public testing::WithParamInterface<Encoder> {};

TEST_P(QuenloXJogSpeed, FollowsTheEncoderResolutionReadFromTheBoard)
{
    std::vector<uint8_t> image = MainBoardImage(1);
    SetSetting(image, "m_x_resolution", GetParam().setting);
    StartBoards(1, image);
    window_ = MakeWindow();
    window_->StartWindowThreads();
    ASSERT_TRUE(WaitForLinks(*window_));
    window_->LoadConfiguration();
    window_->Config().JoinStartupChecks();
    ASSERT_EQ(window_->Store().GetXResolution(), GetParam().dpi);

    window_->StartJogThread([this] { window_->JogXThread(); });
    Decode* codec = window_->Messages().GetCodec();
    _Message* params = window_->Messages().GetMessage("参数设置");
    ASSERT_TRUE(Eventually([&] { return codec->getParmentValue(params, "motorid") == 1; }));
    EXPECT_EQ(codec->getParmentValue(params, "maxspeed"), GetParam().maxspeed);
    EXPECT_TRUE(Eventually([this] { return sims_[0]->MotorMoving(1); }));
    window_->StopMotor(1);
    ASSERT_TRUE(Eventually([this] { return window_->State().jogRunning.load() == 0; }));
}

INSTANTIATE_TEST_SUITE_P(Encoders, QuenloXJogSpeed,
                         testing::Values(Encoder{1, 720, 5000}, Encoder{2, 1200, 8333}, Encoder{0, 600, 4166}));

struct Feed {
    const char* printer;  // "printerdef.txt"
    int sensor;           // board 0's sensor set to 1 (0: none)
    bool ignored;         // the Y buttons do nothing
};

void PrintTo(const Feed& f, std::ostream* out) { *out << f.printer << " sensor " << f.sensor; }

class QuenloManualFeed : public QuenloTest, public testing::WithParamInterface<Feed> {
protected:
    void Start()
    {
        WriteExeFile("printerdef.txt", GetParam().printer);
        StartBoards(1);
        window_ = MakeWindow();
        window_->StartWindowThreads();
        ASSERT_TRUE(WaitForLinks(*window_));
        ui_->Loop().Send([this] {
            window_->Window().SetRoot(platform::ui::BuildSkin(R"(<?xml version="1.0" encoding="UTF-8"?>
<Window size="400,300"><VerticalLayout name="root">
  <Button name="Toolbar_MoveUp_Y"/><Button name="Toolbar_MoveDown_Y"/>
</VerticalLayout></Window>)").root);
        });
        window_->SetUiReady();
        window_->RefreshToolbar();
        ui_->Loop().Send([this] { window_->RunQueuedUiCommands(); });
        ASSERT_TRUE(window_->IsPaperPresent());
    }
    void Engage(uint8_t level)
    {
        if (GetParam().sensor == 0) return;
        sims_[0]->SetSensor(GetParam().sensor, level);
        ASSERT_TRUE(Eventually([&] { return window_->Sensors().GetSensorState(0, GetParam().sensor) == level; }));
    }
};

TEST_P(QuenloManualFeed, EngagedFeedIgnoresTheYButtonsOnPressAndRelease)
{
    Start();
    ASSERT_EQ(window_->Store().IsPrinterTypeDai(), std::string(GetParam().printer).find("DAI") == 0);
    MachineState& s = window_->State();

    // Pressed while the feed is engaged.
    Engage(1);
    window_->OnJogButtonEvent("Toolbar_MoveDown_Y", "mousedown");
    if (GetParam().ignored) {
        EXPECT_EQ(s.yDownMoveActive.load(), 0);
        EXPECT_FALSE(Eventually([this] { return sims_[0]->MotorMoving(2); }, 0.5));
    } else {
        EXPECT_EQ(s.yDownMoveActive.load(), 1);
        EXPECT_TRUE(Eventually([this] { return sims_[0]->MotorMoving(2); }));
    }
    window_->OnJogButtonEvent("Toolbar_MoveDown_Y", "mouseup");
    EXPECT_TRUE(Eventually([this] { return !sims_[0]->MotorMoving(2); }));
    // A press is refused while the window's last status still shows Y moving.
    ASSERT_TRUE(Eventually([this] { return window_->Links().Board(0)->GetParamValue("板卡状态", "ymoveStatus") == 0; }));

    // Pressed with the feed free, released once it is engaged: the release is not the operator's.
    Engage(0);
    window_->OnJogButtonEvent("Toolbar_MoveUp_Y", "mousedown");
    ASSERT_EQ(s.yUpMoveActive.load(), 1);
    ASSERT_TRUE(Eventually([this] { return sims_[0]->MotorMoving(2); }));
    Engage(1);
    window_->OnJogButtonEvent("Toolbar_MoveUp_Y", "mouseup");
    if (GetParam().ignored) {
        EXPECT_EQ(s.yUpMoveActive.load(), 1);
        EXPECT_TRUE(sims_[0]->MotorMoving(2));
        Engage(0);
        window_->OnJogButtonEvent("Toolbar_MoveUp_Y", "mouseup");
    }
    EXPECT_EQ(s.yUpMoveActive.load(), 0);
    EXPECT_TRUE(Eventually([this] { return !sims_[0]->MotorMoving(2); }));
}

INSTANTIATE_TEST_SUITE_P(Printers, QuenloManualFeed,
                         testing::Values(Feed{"DAI_B_1H_1G", 4, true}, Feed{"DAI_B_1H_1G", 5, true},
                                         Feed{"DAI_B_1H_1G", 0, false}, Feed{"A_B_1H_1G", 4, false}));

}  // namespace
}  // namespace quenlotest
