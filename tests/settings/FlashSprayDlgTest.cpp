// The flash spray dialog: the values it starts from, the quantity limit that follows the
// frequency, and what OK and Cancel return.
#include <gtest/gtest.h>

#include <memory>

#include "codec/Decode.h"
#include "platform/ui/DialogInput.h"
#include "settings/FlashSprayDlg.h"
#include "shell/ShellPrompts.h"
#include "tests/settings/WizardFixture.h"

namespace wizard_test {
namespace {

using namespace platform::ui;
using D = CSparyConfigWnd;

// Each test starts from a stored spray of 2, 100 and 0.001. A test that needs another value calls
// SetSpray before Open, because the edits are filled from the store when the dialog opens.
class FlashSpray : public WizardTest {
protected:
    void SetUp() override {
        WizardTest::SetUp();
        shell::SetShellPrompts(prompts_.get());
        SetSpray("printtime", 2);
        SetSpray("printcount", 100);
        // Stored as a period but shown as a frequency: 1 / 0.001 gives the 1000 the tests expect.
        SetSpray("printperiod", 0.001);
    }
    void TearDown() override {
        // The shell holds a bare pointer to the fixture's prompts, so it is taken back before the
        // base class tears down.
        shell::SetShellPrompts(nullptr);
        WizardTest::TearDown();
    }
    void SetSpray(const char* field, double v) {
        messages_->GetCodec()->setValue(messages_->GetMap()->at("闪喷参数"), field, v);
    }
    std::unique_ptr<D> Open() {
        auto dlg = std::make_unique<D>(loop_);
        Bind(*dlg, DialogLanguage::English);
        dlg->ShowWindow(SW_SHOW);
        return dlg;
    }
};

TEST_F(FlashSpray, StartsFromTheStoredSpray) {
    auto dlg = Open();
    EXPECT_EQ(Text(*dlg, D::IDC_INTERVAL), "2");
    EXPECT_EQ(Text(*dlg, D::IDC_QUANTITY), "100");
    EXPECT_EQ(Text(*dlg, D::IDC_FREQUENCY), "1000");
    DialogInput input(*dlg);
    ASSERT_TRUE(input.Click(IDOK));
    EXPECT_TRUE(dlg->IsAccepted());
    EXPECT_EQ(dlg->GetInterval(), 2);
    EXPECT_EQ(dlg->GetQuantity(), 100);
    EXPECT_EQ(dlg->GetFrequency(), 1000);
}

TEST_F(FlashSpray, PeriodZeroShowsFrequencyZero) {
    // Zero has no inverse, so the dialog must show 0 here instead of dividing.
    SetSpray("printperiod", 0);
    auto dlg = Open();
    EXPECT_EQ(Text(*dlg, D::IDC_FREQUENCY), "0");
}

TEST_F(FlashSpray, QuantityAboveALoweredFrequencyIsRefusedNotZeroed) {
    auto dlg = Open();
    DialogInput input(*dlg);
    ASSERT_TRUE(input.EnterText(D::IDC_FREQUENCY, u"50"));
    // The limit follows the frequency on a timer, so one period has to pass before the stored 100
    // is over the new limit of 50.
    Tick(D::kLimitMs);
    EXPECT_EQ(Text(*dlg, D::IDC_QUANTITY), "100");  // still shown
    input.Click(IDOK);
    loop_.RunPending();
    EXPECT_EQ(Text(*dlg, D::IDC_QUANTITY), "100");
    EXPECT_FALSE(dlg->IsAccepted());
    // The getters give the accepted values, not the edits: 0 here while the edit still shows 100.
    EXPECT_EQ(dlg->GetQuantity(), 0);
    ASSERT_FALSE(Boxes().empty());
    EXPECT_NE(Boxes().back().text.find(u"Quantity"), std::u16string::npos);
    ASSERT_TRUE(input.EnterText(D::IDC_QUANTITY, u"40"));
    ASSERT_TRUE(input.Click(IDOK));
    EXPECT_TRUE(dlg->IsAccepted());
    EXPECT_EQ(dlg->GetQuantity(), 40);
    EXPECT_EQ(dlg->GetFrequency(), 50);
}

TEST_F(FlashSpray, IntervalOutOfRangeBecomesZeroOnLeavingTheEdit) {
    auto dlg = Open();
    DialogInput input(*dlg);
    ASSERT_TRUE(input.EnterText(D::IDC_INTERVAL, u"11"));
    // The range is checked when the edit loses the focus, so the focus is moved to another edit;
    // 11 then turns into 0.
    ASSERT_TRUE(input.Focus(D::IDC_QUANTITY));
    loop_.RunPending();
    EXPECT_EQ(Text(*dlg, D::IDC_INTERVAL), "0");
}

// The edits held 2, 100 and 1000, so zeros show that Cancel does not pass them on.
TEST_F(FlashSpray, CancelReturnsZerosUnaccepted) {
    auto dlg = Open();
    DialogInput input(*dlg);
    input.Click(IDCANCEL);
    EXPECT_FALSE(dlg->IsAccepted());
    EXPECT_EQ(dlg->GetInterval(), 0);
    EXPECT_EQ(dlg->GetQuantity(), 0);
    EXPECT_EQ(dlg->GetFrequency(), 0);
}

}  // namespace
}  // namespace wizard_test
