// The head voltage dialog opened by request 1124 on a main window over two simulated boards, one
// with narrow and one with wide pulse widths: 50 % reaches every head as that board's code.
#include <gtest/gtest.h>

#include <memory>

#include "platform/ui/DialogInput.h"
#include "settings/FlashSprayDlg.h"
#include "settings/HeadVoltageDlg.h"
#include "settings/OperatorDialogOpeners.h"
#include "tests/settings/WizardOnWindowFixture.h"

namespace quenlotest {
namespace {

using namespace platform::ui;

// Two boards let one test compare pulse widths. The dialogs under test are not wizard pages, so
// the registration that the base class requires is left empty.
class VoltageOnWindow : public WizardOnWindowFixture {
protected:
    int BoardCount() const override { return 2; }
    std::vector<uint8_t> BoardImage() override { return MainBoardImage(2); }
    void RegisterPages(WizardPageRegistry&) override {}
};

TEST_F(VoltageOnWindow, FiftyPercentReachesEveryHeadOfANarrowAndAWidePulseBoard) {
    // Widens all eight heads of board 1 only; board 0 stays at its 30.
    for (int h = 0; h < 8; ++h)
        sims_[1]->SetHeadPulseWidth(h, 300);
    // The widths have to arrive in the links' status values before the dialog is used, since the
    // code sent depends on them. Head 7 is checked because it was set last.
    ASSERT_TRUE(Eventually([&] {
        return window_->Links().Board(1)->GetParamValue("电压状态", "PluseWidth7") == 300 &&
               window_->Links().Board(0)->GetParamValue("电压状态", "PluseWidth7") == 30;
    }));
    std::unique_ptr<OperatorDialogOpeners> openers;
    ASSERT_TRUE(ui_->Loop().Send([&] {
        openers = std::make_unique<OperatorDialogOpeners>(OperatorDialogOpeners::FromWindow(*window_, ui_->Loop(), handle_));
        openers->RegisterRequests(*requests_);
        // Queued before the dispatch because Current() must already be the opened dialog when this
        // runs. Calling it directly here would find no dialog to type into.
        ui_->Loop().Post([&] {
            DialogInput input(*openers->Current());
            input.EnterText(CPrinterVoltageConfig::IDC_VOLTAGE, u"50");
            input.Click(IDOK);
        });
        requests_->Dispatch(request::kVoltageDialog, 0, 0);
    }));
    // Waits on the test thread, outside the UI loop's Send(), before the heads are read.
    openers->WaitVoltageSent();
    for (int h = 0; h < 8; ++h) {
        // The same 50 % gives 20 on a head of width 30 and 256 on one of width 300. Polled, as the
        // simulated boards take the values on their own time.
        EXPECT_TRUE(Eventually([&] { return sims_[0]->HeadVoltage(h) == 20; })) << "narrow head " << h;
        EXPECT_TRUE(Eventually([&] { return sims_[1]->HeadVoltage(h) == 256; })) << "wide head " << h;
    }
    ui_->Loop().Send([&] { openers.reset(); });
}

// The spray settings of 1125 reach board 0: span and period in 8 ns ticks, count, motor 2.
TEST_F(VoltageOnWindow, SprayOfTwoSecondsAtAThousandHertzReachesBoardZeroInTicks) {
    std::unique_ptr<OperatorDialogOpeners> openers;
    ASSERT_TRUE(ui_->Loop().Send([&] {
        openers = std::make_unique<OperatorDialogOpeners>(OperatorDialogOpeners::FromWindow(*window_, ui_->Loop(), handle_));
        openers->RegisterRequests(*requests_);
    }));
    ASSERT_TRUE(ui_->Loop().Send([&] {
        ui_->Loop().Post([&] {
            DialogInput input(*openers->Current());
            input.EnterText(CSparyConfigWnd::IDC_FREQUENCY, u"1000");
            input.EnterText(CSparyConfigWnd::IDC_INTERVAL, u"2");
            input.EnterText(CSparyConfigWnd::IDC_QUANTITY, u"100");
            input.Click(IDOK);
        });
        requests_->Dispatch(request::kSprayDialog, 0, 0);
    }));
    // Waits for the matching period, not just for any command: 1000 Hz is 1 ms, and 1,000,000 ns /
    // 8 ns = 125000 ticks. The checks below then read that last command.
    ASSERT_TRUE(Eventually([&] {
        const auto sent = sims_[0]->SprayCommands();
        return !sent.empty() && sent.back().frequency == 125000;
    }));
    EXPECT_EQ(sims_[0]->SprayCommands().back().word, 250000000u);  // 2 s in 8 ns ticks
    EXPECT_EQ(sims_[0]->SprayCommands().back().motorId, 2);
    EXPECT_EQ(sims_[0]->SprayCommands().back().count, 100);
    // The openers were made on the UI loop, so they are released there too, before the local
    // pointer goes out of scope.
    ui_->Loop().Send([&] { openers.reset(); });
}

}  // namespace
}  // namespace quenlotest
