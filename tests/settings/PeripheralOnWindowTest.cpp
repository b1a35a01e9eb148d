// The I/O test page on a main window over three simulated boards: the suction pumps of H9 reach
// board 1's drive word and nothing else, and closing the wizard leaves no pump on.
#include <gtest/gtest.h>

#include <memory>

#include "platform/ui/DialogInput.h"
#include "settings/DevicePages.h"
#include "settings/PeripheralTestPage.h"
#include "tests/settings/WizardOnWindowFixture.h"

namespace quenlotest {
namespace {

using namespace platform::ui;

class PeripheralOnWindow : public WizardOnWindowFixture {
protected:
    int BoardCount() const override { return 3; }
    std::vector<uint8_t> BoardImage() override { return MainBoardImage(3); }
    void RegisterPages(WizardPageRegistry& registry) override { RegisterDevicePages(registry); }
};

TEST_F(PeripheralOnWindow, PumpOfH9ReachesBoardOneAndClosingTheWizardSwitchesItOff) {
    ASSERT_TRUE(ui_->Loop().Send([&] {
        host_->ShowConfigWnd(CConfigWnd::kIoTestPage);
        Dialog& page = *host_->Wizard()->GetPage(CConfigWnd::kIoTestPage);
        ASSERT_TRUE(DialogInput(page).Click(CPeripheralTestDlg::kSuctionFirst + 8));  // H9
    }));
    EXPECT_TRUE(Eventually([&] { return sims_[1]->DriveWord() == 0x1000; }));
    EXPECT_EQ(sims_[0]->DriveWord(), 0u);
    EXPECT_EQ(sims_[2]->DriveWord(), 0u);
    ASSERT_TRUE(ui_->Loop().Send([&] { ASSERT_TRUE(DialogInput(*host_->Wizard()).Close()); }));
    EXPECT_TRUE(Eventually([&] { return sims_[1]->DriveWord() == 0; })) << "no pump left on";
}

}  // namespace
}  // namespace quenlotest
