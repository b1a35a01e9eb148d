// The flash spray dialog of request 1125 on a main window over a simulated board: it starts from
// the settings the board reports back, and OK sends them to the board again in its units.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "platform/ui/DialogInput.h"
#include "settings/FlashSprayDlg.h"
#include "settings/OperatorDialogOpeners.h"
#include "tests/settings/WizardOnWindowFixture.h"

namespace quenlotest {
namespace {

using namespace platform::ui;

class SprayOnWindow : public WizardOnWindowFixture {
protected:
    std::vector<uint8_t> BoardImage() override { return MainBoardImage(1); }
    void RegisterPages(WizardPageRegistry&) override {}
};

TEST_F(SprayOnWindow, ShowsTheSettingsTheBoardHoldsAndOkSendsThemInTicks) {
    // The board holds what it was last sent: 2 s, 100 sprays at 1000 Hz (period 0.001 s).
    ASSERT_TRUE(window_->SendSpraySettings(2, 100, 1000));
    Cwinpcap* board = window_->Links().Board(0);
    ASSERT_TRUE(Eventually([&] {
        return board->GetParamValue("闪喷参数", "printtime") == 2 && board->GetParamValue("闪喷参数", "printcount") == 100 &&
               board->GetParamValue("闪喷参数", "printperiod") > 0;
    }));
    EXPECT_DOUBLE_EQ(board->GetParamValue("闪喷参数", "printperiod"), 0.001);
    const size_t sentBefore = sims_[0]->SprayCommands().size();

    std::unique_ptr<OperatorDialogOpeners> openers;
    std::string interval, quantity, frequency;
    ASSERT_TRUE(ui_->Loop().Send([&] {
        openers = std::make_unique<OperatorDialogOpeners>(OperatorDialogOpeners::FromWindow(*window_, ui_->Loop(), handle_));
        openers->RegisterRequests(*requests_);
        ui_->Loop().Post([&] {
            Dialog& dialog = *openers->Current();
            interval = platform::Utf16ToUtf8(dialog.GetDlgItemText(CSparyConfigWnd::IDC_INTERVAL));
            quantity = platform::Utf16ToUtf8(dialog.GetDlgItemText(CSparyConfigWnd::IDC_QUANTITY));
            frequency = platform::Utf16ToUtf8(dialog.GetDlgItemText(CSparyConfigWnd::IDC_FREQUENCY));
            DialogInput(dialog).Click(IDOK);
        });
        requests_->Dispatch(request::kSprayDialog, 0, 0);
    }));
    EXPECT_EQ(interval, "2");
    EXPECT_EQ(quantity, "100");
    EXPECT_EQ(frequency, "1000");

    ASSERT_TRUE(Eventually([&] { return sims_[0]->SprayCommands().size() > sentBefore; }));
    const SprayCommand sent = sims_[0]->SprayCommands().back();
    EXPECT_EQ(sent.word, 250000000u);  // 2 s in 8 ns ticks
    EXPECT_EQ(sent.frequency, 125000);  // 1 ms in 8 ns ticks
    EXPECT_EQ(sent.count, 100);
    EXPECT_EQ(sent.motorId, 2);
    ui_->Loop().Send([&] { openers.reset(); });
}

}  // namespace
}  // namespace quenlotest
