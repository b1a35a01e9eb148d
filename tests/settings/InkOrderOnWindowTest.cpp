// The ink order page inside the wizard on a main window: "Check Nozzle" goes through the main
// dialog's request table and starts the nozzle check pattern on the window.
#include <gtest/gtest.h>

#include <memory>

#include "patterns/PatternPrinting.h"
#include "platform/ui/DialogInput.h"
#include "settings/CInkConfigWnd.h"
#include "tests/settings/WizardOnWindowFixture.h"

namespace quenlotest {
namespace {

using namespace platform::ui;

class InkOrderOnWindow : public WizardOnWindowFixture {
protected:
    void RegisterPages(WizardPageRegistry& registry) override { RegisterSettingsPages(registry); }
    void SetUp() override {
        WizardOnWindowFixture::SetUp();
        patterns_ = std::make_unique<PatternPrinting>(*window_, *requests_);
        window_->Canvas().SetCaption("T");
    }
    void TearDown() override {
        g_stopPatternFeed = 1;
        patterns_.reset();
        g_stopPatternFeed = 0;
        WizardOnWindowFixture::TearDown();
    }
    std::unique_ptr<PatternPrinting> patterns_;
};

TEST_F(InkOrderOnWindow, CheckNozzleOnThePagePrintsTheNozzleCheck) {
    ASSERT_TRUE(ui_->Loop().Send([&] {
        host_->ShowConfigWnd(CConfigWnd::kInkOrderPage);
        ASSERT_NE(host_->Wizard(), nullptr);
        auto* page = dynamic_cast<CInkConfigWnd*>(host_->Wizard()->GetPage(CConfigWnd::kInkOrderPage));
        ASSERT_NE(page, nullptr) << "page 4 is the ink order page";
        EXPECT_EQ(page->ChannelCount(), window_->Store().GetModelHeadCount() * 4);
        ASSERT_TRUE(DialogInput(*page).Click(CInkConfigWnd::IDC_CHECK_NOZZLE));
    }));
    patterns_->Printer().Join();
    EXPECT_TRUE(window_->IsPatternPending());
    EXPECT_EQ(window_->GetPatternPassStep(0).feed, 3200);
    EXPECT_EQ(window_->RipQueue().GetHeader().height, 3200u);
    window_->SetPatternPending(false);
    requests_->WaitReapplyIdle();
}

}  // namespace
}  // namespace quenlotest
