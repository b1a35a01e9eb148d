// The head voltage dialog: the percentage shown for the reference head's pulse width, which
// channel is the reference, and what OK and Cancel return.
#include <gtest/gtest.h>

#include <memory>

#include "codec/Decode.h"
#include "platform/ui/DialogInput.h"
#include "platform/ui/DialogRange.h"
#include "settings/HeadVoltageDlg.h"
#include "shell/ShellPrompts.h"
#include "tests/settings/WizardFixture.h"

namespace wizard_test {
namespace {

using namespace platform::ui;

// Each row pairs a width with the percentage expected for it. Widths 20 and 40 give 50 and 100, 41
// and 100 give 0, and 256 gives 50 again, so the result does not simply rise with the width. 333
// and 400 both give 100.
TEST(HeadVoltageRules, PulseWidthToPercent) {
    struct Case {
        double width;
        int percent;
    };
    for (const Case c : {Case{20, 50}, Case{40, 100}, Case{0, 0}, Case{256, 50}, Case{333, 100}, Case{400, 100},
                         Case{100, 0}, Case{41, 0}}) {
        SCOPED_TRACE(c.width);
        EXPECT_EQ(VoltagePercentOfPulseWidth(c.width), c.percent);
    }
}

class HeadVoltage : public WizardTest {
protected:
    // The shell keeps a raw pointer to prompts_, so TearDown clears it before the base fixture is
    // torn down.
    void SetUp() override {
        WizardTest::SetUp();
        shell::SetShellPrompts(prompts_.get());
    }
    void TearDown() override {
        shell::SetShellPrompts(nullptr);
        WizardTest::TearDown();
    }
    // Widths go to fields numbered from 0 in list order. The field name's spelling is the lookup
    // key and has to stay as it is.
    void SetWidths(std::initializer_list<double> widths) {
        int n = 0;
        for (double w : widths)
            messages_->GetCodec()->setValue(board_.GetMessage("电压状态"), "PluseWidth" + std::to_string(n++), w);
    }
    // The map and the messages are handed over before ShowWindow, so the dialog already has them
    // when it opens. Call SetWidths first for the same reason.
    std::unique_ptr<CPrinterVoltageConfig> Open(std::vector<int> map, DialogLanguage language = DialogLanguage::English) {
        auto dlg = std::make_unique<CPrinterVoltageConfig>(loop_);
        dlg->SetDataSocketMap(std::move(map));
        Bind(*dlg, language);
        dlg->ShowWindow(SW_SHOW);
        return dlg;
    }
    int Slider(const CPrinterVoltageConfig& d) const {
        return const_cast<CPrinterVoltageConfig&>(d).GetDlgItemAs<SliderControl>(CPrinterVoltageConfig::IDC_SLIDER)->GetPos();
    }
};

// Only channel 0 has a width, so entry 9, which stands for channel 1, is not followed: width 20
// shows as 50.
TEST_F(HeadVoltage, OneLiveChannelShowsChannelZeroWhateverTheMap) {
    SetWidths({20, 0, 0, 0, 0, 0, 0, 0});
    auto dlg = Open({9});
    EXPECT_EQ(dlg->GetChannelCount(), 1);
    EXPECT_EQ(Slider(*dlg), 50);
    EXPECT_EQ(Text(*dlg, CPrinterVoltageConfig::IDC_VOLTAGE), "50");
}

// Three widths are non-zero, so the map counts: channel 1's width 40 shows as 100, where channel
// 0's 20 would show 50.
TEST_F(HeadVoltage, TwoChannelsShowTheMappedChannel) {
    SetWidths({20, 40, 8, 0, 0, 0, 0, 0});
    auto dlg = Open({9, 0});  // entry 9: channel 1
    EXPECT_EQ(dlg->GetChannelCount(), 3);
    EXPECT_EQ(Slider(*dlg), 100);
    EXPECT_EQ(Text(*dlg, CPrinterVoltageConfig::IDC_VOLTAGE), "100");
}

// The copy runs one way, from slider to text. OK returns the text, so 37 typed after the slider
// moved to 64 wins.
TEST_F(HeadVoltage, TypedNumberCountsAndTheSliderCopiesOnlyWhenMoved) {
    SetWidths({20, 0, 0, 0, 0, 0, 0, 0});
    auto dlg = Open({0});
    DialogInput input(*dlg);
    ASSERT_TRUE(input.EnterText(CPrinterVoltageConfig::IDC_VOLTAGE, u"37"));
    EXPECT_EQ(Slider(*dlg), 50);
    ASSERT_TRUE(input.MoveSlider(CPrinterVoltageConfig::IDC_SLIDER, 64));
    EXPECT_EQ(Text(*dlg, CPrinterVoltageConfig::IDC_VOLTAGE), "64");
    ASSERT_TRUE(input.EnterText(CPrinterVoltageConfig::IDC_VOLTAGE, u"37"));
    ASSERT_TRUE(input.Click(IDOK));
    EXPECT_EQ(dlg->GetResult(), 37);
    EXPECT_TRUE(dlg->IsAccepted());
    EXPECT_EQ(mainDialog_.requests.size(), 0u);
}

// The inputs are a number above 100, a text without digits and a negative number. Each gets a
// fresh dialog, so no earlier result carries over.
TEST_F(HeadVoltage, BadNumbersKeepTheDialogOpenAndReturnNothing) {
    SetWidths({20, 0, 0, 0, 0, 0, 0, 0});
    for (const char16_t* typed : {u"150", u"abc", u"-3"}) {
        auto dlg = Open({0});
        DialogInput input(*dlg);
        ASSERT_TRUE(input.EnterText(CPrinterVoltageConfig::IDC_VOLTAGE, typed));
        input.Click(IDOK);
        EXPECT_EQ(dlg->GetResult(), -1);
        EXPECT_FALSE(dlg->IsAccepted());
        ASSERT_FALSE(Boxes().empty());
        EXPECT_NE(Boxes().back().text.find(u"Voltage(%)"), std::u16string::npos);
    }
}

// The result stays -1 although the slider shows a valid 50, so callers can tell Cancel from a
// chosen percentage.
TEST_F(HeadVoltage, CancelReturnsMinusOne) {
    SetWidths({256, 0, 0, 0, 0, 0, 0, 0});
    auto dlg = Open({0}, DialogLanguage::Chinese);
    EXPECT_EQ(Slider(*dlg), 50);
    DialogInput input(*dlg);
    input.Click(IDCANCEL);
    EXPECT_EQ(dlg->GetResult(), -1);
    EXPECT_FALSE(dlg->IsAccepted());
    EXPECT_EQ(mainDialog_.requests.size(), 0u);
}

}  // namespace
}  // namespace wizard_test
