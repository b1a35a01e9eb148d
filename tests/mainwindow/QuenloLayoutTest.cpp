// The main window's panes after the configuration read: the preview split ratios the board holds
// lay them out on every layout event (the read's, a width-only resize, a second read after a
// reconnection) and the tick does not store the layout's own ratios over them; without stored
// ratios the panes keep the skin's sizes at any window size and nothing is stored. The media
// width button shows only on a machine with a media sensor.
#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "QuenloFixture.h"
#include "codec/Decode.h"
#include "platform/ui/UiControl.h"

namespace quenlotest {
namespace {

struct Split {
    const char* name;
    double widthRatio, heightRatio;  // "m_width_ratio", "m_height_ratio" on the board (-0.01: blank)
    int previewHeight, settingsWidth;  // "v_preview" and "h_preview" after the read (1280 x 600);
                                       // a fixed height of 0 is the skin's (none)
    int settingsWidthAt1000;           // "h_preview" once the window is 1000 wide
};

void PrintTo(const Split& c, std::ostream* out) { *out << c.name; }

constexpr uint32_t kKitTimerId = 1;  // the window's kit timer, on "Toolbar_StartPrint"

class QuenloLayout : public QuenloTest, public testing::WithParamInterface<Split> {
protected:
    platform::ui::UiControl* Control(const char16_t* name) { return window_->Window().FindControl(name); }
    // What the kit's layout gives the panes: the window w wide, the panes as the skin or the
    // fixed sizes make them.
    void Place(int w, int previewHeight, int settingsWidth)
    {
        OnUi([&] {
            window_->Window().GetRoot()->SetPos({0, 0, w, 800});
            Control(u"h_total")->SetPos({0, 110, w, 710});
            Control(u"v_total")->SetPos({0, 110, w - settingsWidth, 710});
            Control(u"v_preview")->SetPos({0, 710 - previewHeight, w - settingsWidth, 710});
            Control(u"h_preview")->SetPos({w - settingsWidth, 110, w, 710});
            return 0;
        });
    }
    // The window's reaction to the kit's "windowsize" for the root.
    void LayoutEvent()
    {
        OnUi([&] {
            const platform::ui::UiRect rect = window_->Window().GetRoot()->GetPos();
            window_->JobView().Details().UpdatePreviewLayout(rect.Width(), rect.Height());
            return 0;
        });
    }
    int FixedHeight(const char16_t* name) { return OnUi([&] { return Control(name)->GetFixedHeight(); }); }
    int FixedWidth(const char16_t* name) { return OnUi([&] { return Control(name)->GetFixedWidth(); }); }
    double Setting(const char* key)
    {
        return window_->Messages().GetCodec()->getParmentValue(window_->Messages().GetMessage("EEPROM设置"), key);
    }
    void Tick()
    {
        OnUi([&] {
            window_->SavePreviewSplitRatios();
            return 0;
        });
    }
    void Read()
    {
        window_->LoadConfiguration();
        window_->Config().JoinStartupChecks();
        ASSERT_EQ(window_->Config().GetProgress(), 100.0) << "the read did not run to its end";
    }
};

TEST_P(QuenloLayout, StoredSplitRatiosLayThePanesOutOnEveryLayoutEvent)
{
    const Split c = GetParam();
    std::vector<uint8_t> image = MainBoardImage(1);
    SetSetting(image, "m_width_ratio", c.widthRatio);
    SetSetting(image, "m_height_ratio", c.heightRatio);
    StartBoards(1, image);
    window_ = MakeWindow();
    ASSERT_TRUE(window_->CreateMainWindow());
    // The test plays the kit's layout and its ticks itself.
    OnUi([&] { return window_->Window().KillTimer(Control(u"Toolbar_StartPrint"), kKitTimerId); });
    ASSERT_TRUE(WaitForLinks(*window_));
    // As the skin lays the window out before the read: a 380 px settings pane, a 300 px preview.
    Place(1280, 300, 380);
    LayoutEvent();
    const double unread = Setting("m_width_ratio");
    Tick();  // before the read: nothing to store the layout against
    EXPECT_EQ(Setting("m_width_ratio"), unread);

    Read();
    EXPECT_EQ(FixedHeight(u"v_preview"), c.previewHeight);
    EXPECT_EQ(FixedWidth(u"h_preview"), c.settingsWidth);
    // The kit lays the panes out so (a few pixels either way); the tick stores nothing over the
    // board's ratios.
    const int shownHeight = c.previewHeight > 0 ? c.previewHeight : 300;
    Place(1280, shownHeight + 3, c.settingsWidth + 3);
    Tick();
    EXPECT_DOUBLE_EQ(Setting("m_width_ratio"), c.widthRatio);
    EXPECT_DOUBLE_EQ(Setting("m_height_ratio"), c.heightRatio);

    // Only the width changes: the settings pane keeps its share (or the skin's width) instead of
    // stretching.
    Place(1000, shownHeight, c.settingsWidth);
    LayoutEvent();
    EXPECT_EQ(FixedWidth(u"h_preview"), c.settingsWidthAt1000);
    EXPECT_EQ(FixedHeight(u"v_preview"), c.previewHeight);
    Place(1000, shownHeight, c.settingsWidthAt1000);  // as the kit then lays them out
    Tick();
    EXPECT_DOUBLE_EQ(Setting("m_width_ratio"), c.widthRatio);
    EXPECT_DOUBLE_EQ(Setting("m_height_ratio"), c.heightRatio);

    // A second read (as after a reconnection) lays them out the same way.
    Place(1280, shownHeight, c.settingsWidth);
    Read();
    EXPECT_EQ(FixedHeight(u"v_preview"), c.previewHeight);
    EXPECT_EQ(FixedWidth(u"h_preview"), c.settingsWidth);
    Tick();
    EXPECT_DOUBLE_EQ(Setting("m_width_ratio"), c.widthRatio);
    EXPECT_DOUBLE_EQ(Setting("m_height_ratio"), c.heightRatio);

    // A split that moved from the board's ratios is stored, and the next layout event keeps it.
    // (Without stored ratios the panes follow the skin, and only the window's size moves them.)
    if (c.widthRatio < 0) return;
    Place(1280, 360, c.settingsWidth);
    Tick();
    EXPECT_NEAR(Setting("m_width_ratio"), 60, 0.01);
    Place(1000, 360, c.settingsWidth);
    LayoutEvent();
    EXPECT_EQ(FixedHeight(u"v_preview"), 360);
}

// v_total is 600 high; h_total 1280 wide (1000 after the resize).
INSTANTIATE_TEST_SUITE_P(Ratios, QuenloLayout,
                         testing::Values(Split{"stored", 40, 25, 240, 320, 250},
                                         Split{"blank", -0.01, -0.01, 0, 380, 380}),
                         [](const testing::TestParamInfo<Split>& info) { return std::string(info.param.name); });

class QuenloMediaWidthButton : public QuenloTest, public testing::WithParamInterface<double> {};

// "测宽" sits in the layout "AutoMediaPosition", which the read shows exactly when the machine
// has a media sensor ("y_test_paper" not 0).
TEST_P(QuenloMediaWidthButton, ShowsOnlyWithAMediaSensor)
{
    std::vector<uint8_t> image = MainBoardImage(1);
    SetSetting(image, "y_test_paper", GetParam());
    StartBoards(1, image);
    window_ = MakeWindow();
    ASSERT_TRUE(window_->CreateMainWindow());
    ASSERT_TRUE(WaitForLinks(*window_));
    window_->LoadConfiguration();
    window_->Config().JoinStartupChecks();
    ASSERT_EQ(window_->Config().GetProgress(), 100.0) << "the read did not run to its end";
    const auto shown = [&] {
        bool result = false;
        ui_->Loop().Send([&] {
            window_->RunQueuedUiCommands();
            platform::ui::UiControl* button = window_->Window().FindControl(u"Toolbar_AutoMediaPosition");
            result = button != nullptr;
            for (platform::ui::UiControl* c = button; c != nullptr; c = c->GetParent())
                result = result && c->IsVisible();
        });
        return result;
    };
    EXPECT_EQ(shown(), GetParam() != 0);
}

INSTANTIATE_TEST_SUITE_P(Sensor, QuenloMediaWidthButton, testing::Values(0.0, 1.0));

}  // namespace
}  // namespace quenlotest
