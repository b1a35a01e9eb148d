// The settings echo: column widths, split ratios, the bidirectional field, pass combo, print time.
#include <gtest/gtest.h>

#include <utility>

#include "KitWindowFixture.h"
#include "mainwindow/SettingsEcho.h"
#include "platform/ui/UiCombo.h"
#include "platform/ui/UiList.h"

namespace kittest {
namespace {

// Connects a SettingsEcho to the fixture's kit window and settings message and checks what it
// shows and what it stores. Most of the services only record: writes and overrideClears count
// calls, and adopted keeps the last ratio pair handed to the pane layout. The rename service
// really renames, because the two-way field is looked up by its name. Tests size controls with
// Place, call the echo, then compare settings, texts and counters.
class SettingsEchoTest : public KitWindowTest {
protected:
    void SetUp() override
    {
        // The base set-up must run first: it provides the queue dereferenced below and the
        // definitions whose pointer is copied into the services.
        KitWindowTest::SetUp();
        echo = std::make_unique<SettingsEcho>(
            *queue, SettingsEcho::Services{defs.get(), [this] { return settings; },
                                           [this](_Message*) { ++writes; }, [this] { ++overrideClears; },
                                           [this](const std::string& from, const std::string& to) {
                                               if (auto* c = Control(from)) window->RenameControl(c, platform::Utf8ToUtf16(to));
                                           },
                                           [this](double v, double h) { adopted = {v, h}; }});
    }
    void Place(const std::string& name, int width, int height)
    {
        // The rectangle starts at 0, 0, so its right and bottom edges equal the width and height.
        // The control must exist, as the pointer is not checked.
        Control(name)->SetPos({0, 0, width, height});
    }

    int overrideClears = 0;
    std::pair<double, double> adopted{-1, -1};  // what the pane layout was last handed
    std::unique_ptr<SettingsEcho> echo;
};

TEST_F(SettingsEchoTest, ColumnWidthIsStoredInTenThousandths)
{
    Place("h_task_list", 1000, 500);
    auto* header = window->Find<platform::ui::UiList>(u"task_list")->GetHeader();
    for (size_t i = 0; i < header->GetChildCount(); ++i) header->GetChildAt(i)->SetPos({0, 0, 50, 20});
    // Widths are stored relative to the 1000 wide list: 250 / 1000 x 10000 = 2500, and the 50 wide
    // neighbour gives 500.
    header->GetChildAt(1)->SetPos({0, 0, 250, 20});
    echo->SaveJobListColumnWidths(true);
    EXPECT_DOUBLE_EQ(Setting("list_element_width1"), 2500);
    EXPECT_DOUBLE_EQ(Setting("list_element_width2"), 500);
    // The check column takes its constant width whatever was measured, here 50, yet it still
    // accounts for one of the writes.
    EXPECT_EQ(header->GetChildAt(0)->GetFixedWidth(), SettingsEcho::kCheckColumnWidth);
    EXPECT_EQ(writes, int(header->GetChildCount()));
    echo->SaveJobListColumnWidths(false);
    EXPECT_EQ(writes, int(header->GetChildCount()));
}

TEST_F(SettingsEchoTest, SplitIsStoredOnlyWhenItMovesMoreThanOneHundredth)
{
    Place("v_total", 100, 1000);
    Place("h_total", 1000, 100);
    Place("v_preview", 100, 500);
    Place("h_preview", 300, 100);
    // The panes already have sizes, but until ratios have been adopted a save must not overwrite
    // settings that were not read yet.
    echo->SavePreviewSplitRatios();  // before the settings' own ratios are known
    EXPECT_EQ(writes, 0);
    EXPECT_EQ(overrideClears, 0);
    echo->AdoptSplitRatios(0, 0);
    EXPECT_EQ(adopted, (std::pair<double, double>{0, 0}));
    echo->SavePreviewSplitRatios();
    EXPECT_EQ(adopted, (std::pair<double, double>{0.5, 0.3}));
    // The names run crosswise: m_width_ratio holds the vertical split in percent, 500 / 1000 = 50,
    // and m_height_ratio the horizontal one, 300 / 1000 = 30. Each stored ratio costs one write
    // and one override clear.
    EXPECT_DOUBLE_EQ(Setting("m_width_ratio"), 50);
    EXPECT_DOUBLE_EQ(Setting("m_height_ratio"), 30);
    EXPECT_EQ(writes, 2);
    EXPECT_EQ(overrideClears, 2);

    Place("v_preview", 100, 509);  // 0.009: kept
    echo->SavePreviewSplitRatios();
    EXPECT_EQ(writes, 2);
    EXPECT_DOUBLE_EQ(Setting("m_width_ratio"), 50);
    Place("v_preview", 100, 520);  // 0.02: stored
    echo->SavePreviewSplitRatios();
    EXPECT_EQ(writes, 3);
    EXPECT_NEAR(Setting("m_width_ratio"), 52, 0.01);
    EXPECT_DOUBLE_EQ(echo->VerticalRatio(), 0.52);
}

// Settings without split ratios: the panes keep the skin's sizes (no ratio reaches the pane
// layout) and a window that grows after the read moves the measured split without a write.
TEST_F(SettingsEchoTest, WithoutStoredRatiosAGrowingWindowStoresNothing)
{
    Place("v_total", 100, 1000);
    Place("h_total", 1280, 100);
    Place("v_preview", 100, 400);
    Place("h_preview", 380, 100);
    echo->FollowSkinSplits();
    EXPECT_EQ(adopted, (std::pair<double, double>{0, 0}));
    // The growth shifts both measured ratios by more than a hundredth, 380 / 1280 = 0.297 to 380 /
    // 1366 = 0.278 and 0.4 to 400 / 1100 = 0.364. Still nothing may be written, because the skin's
    // sizes are being followed.
    Place("h_total", 1366, 100);
    Place("v_total", 100, 1100);
    echo->SavePreviewSplitRatios();
    EXPECT_EQ(writes, 0);
    EXPECT_NEAR(echo->HorizontalRatio(), 380.0 / 1366, 1e-9);
    EXPECT_EQ(adopted, (std::pair<double, double>{0, 0}));
    // Ratios read later (another board's settings) are followed and stored as before.
    echo->AdoptSplitRatios(0.5, 0.3);
    // 550 / 1100 is the adopted 0.5 and needs no write; 683 / 1366 = 0.5 differs from the adopted
    // 0.3 and gives the single write.
    Place("v_preview", 100, 550);
    Place("h_preview", 683, 100);
    echo->SavePreviewSplitRatios();
    EXPECT_EQ(writes, 1);
    EXPECT_NEAR(Setting("m_height_ratio"), 50, 0.01);
}

TEST_F(SettingsEchoTest, TwoWayFieldFollowsTheWaveform)
{
    window->RenameControl(Control("adjusted_two_way"), u"adjusted_two_way2");
    echo->BindTwoWayAdjustField(2, 1.5);
    EXPECT_EQ(Text("adjusted_two_way2"), u"1.5");
    // A new index renames the one existing field, so the old name finds nothing afterwards.
    echo->BindTwoWayAdjustField(5, 3.25);
    EXPECT_EQ(Control("adjusted_two_way2"), nullptr);
    EXPECT_EQ(Text("adjusted_two_way5"), u"3.25");
    EXPECT_EQ(echo->GetTwoWayFieldIndex(), 5);
    // A negative index falls back to field 0.
    echo->BindTwoWayAdjustField(-1, 0);
    EXPECT_NE(Control("adjusted_two_way0"), nullptr);
}

TEST_F(SettingsEchoTest, PassComboCountsInSteps)
{
    // A step of 0 counts as 1, giving 1 to 8 passes.
    echo->FillPassCombo(0);
    auto* combo = window->Find<platform::ui::UiCombo>(u"m_print_pass");
    ASSERT_EQ(combo->GetCount(), 8);
    EXPECT_EQ(combo->GetItemAt(0)->GetText(), u"1pass");
    EXPECT_EQ(combo->GetItemAt(7)->GetText(), u"8pass");
    // Filling again replaces the items: with step 3 the second is 2 x 3 = 6 and the eighth 8 x 3 =
    // 24.
    echo->FillPassCombo(3);
    EXPECT_EQ(combo->GetItemAt(1)->GetText(), u"6pass");
    EXPECT_EQ(combo->GetItemAt(7)->GetText(), u"24pass");
}

TEST_F(SettingsEchoTest, PrintTimeHasUnlimitedHours)
{
    EXPECT_EQ(FormatPrintTime(3725), "01:02:05");
    // Hours do not roll over into days: 144000 seconds stay 40 hours.
    EXPECT_EQ(FormatPrintTime(40LL * 3600), "40:00:00");
    EXPECT_EQ(FormatPrintTime(0), "00:00:00");
    // The fraction is cut, not rounded: 3725.9 shows 5 seconds, not 6.
    echo->UpdatePrintTimeDisplay(true, false, 3725.9);
    EXPECT_EQ(Text("print_time"), u"01:02:05");
    echo->UpdatePrintTimeDisplay(true, true, 7200);  // paused: stays
    echo->UpdatePrintTimeDisplay(false, false, 7200);
    EXPECT_EQ(Text("print_time"), u"01:02:05");
}

TEST_F(SettingsEchoTest, JobStatisticsOfAMetreSquare)
{
    TaskInfo job;
    // 7200 dots at 180 dpi are 40 inches, or 1016 mm, along both sides.
    job.header.width = 7200;
    job.header.height = 7200;
    job.header.xDpi = 180;
    job.header.yDpi = 180;
    job.copies_x = 1;
    job.copies_y = 1;
    job.file_path = "/jobs/a.prn";
    const double mm = job.GetPrintLengthMm();
    const TaskStatistics stats = MakeJobStatistics(job);
    EXPECT_DOUBLE_EQ(stats.print_length, mm);
    // Both sides are in millimetres, so the division by 1e6 gives square metres.
    EXPECT_NEAR(stats.area, stats.print_length * job.GetPrintWidthMm() / 1e6, 1e-12);
    EXPECT_EQ(stats.file_path, "/jobs/a.prn");
}

TEST_F(SettingsEchoTest, ContinueWidthAndCameraLamp)
{
    echo->ShowContinueWidthAndYMove(120, -5);
    EXPECT_TRUE(Visible("continue_width_btn"));
    EXPECT_EQ(Text("continue_width"), u"120");
    EXPECT_EQ(Text("y_move"), u"-5");
    echo->ShowCameraLamp(false);
    EXPECT_EQ(Text("statusledcamera"), u"相机");
    EXPECT_EQ(Control("statusledcamera")->GetBkColor(), 0xFFFF0000u);
}

}  // namespace
}  // namespace kittest
