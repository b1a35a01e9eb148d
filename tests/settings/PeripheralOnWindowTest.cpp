// The I/O test page on a main window over three simulated boards: the suction pumps of H9 reach
// board 1's drive word and nothing else, and closing the wizard leaves no pump on.
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <thread>

#include "platform/ui/DialogInput.h"
#include "settings/DevicePages.h"
#include "settings/PeripheralTestPage.h"
#include "tests/settings/WizardOnWindowFixture.h"

namespace quenlotest {
namespace {

using namespace platform::ui;

// Drives the I/O test page inside a real main window connected to three simulated boards, and
// reads the drive word each board ends up with. Clicks and page queries are sent to the UI loop,
// while the words reach the boards later on their own path, so results are polled with Eventually.
// Three boards are needed to show that a pump reaches its own board and leaves its neighbours at
// zero.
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
        // Offsets count from 0 while the labels count from 1, so H9 is offset 8, the first pump of
        // board 1.
        ASSERT_TRUE(DialogInput(page).Click(CPeripheralTestDlg::kSuctionFirst + 8));  // H9
    }));
    EXPECT_TRUE(Eventually([&] { return sims_[1]->DriveWord() == 0x1000; }));
    // Checked once board 1 has its word, when the click is known to have gone through.
    EXPECT_EQ(sims_[0]->DriveWord(), 0u);
    EXPECT_EQ(sims_[2]->DriveWord(), 0u);
    ASSERT_TRUE(ui_->Loop().Send([&] { ASSERT_TRUE(DialogInput(*host_->Wizard()).Close()); }));
    // The operator never unticked the pump, so the zero must come from closing the wizard.
    EXPECT_TRUE(Eventually([&] { return sims_[1]->DriveWord() == 0; })) << "no pump left on";
}


// The vacuum against the carriage's reported position: 720 dpi, origin at 2835 pulses.
class VacuumOnWindow : public PeripheralOnWindow {
protected:
    void SetUp() override {
        PeripheralOnWindow::SetUp();
        // A fatal failure in the base SetUp returns only from that function. Without this check
        // the code below would use a window that may not exist.
        if (HasFatalFailure()) return;
        ASSERT_TRUE(ui_->Loop().Send([&] {
            Decode* codec = window_->Messages().GetCodec();
            _Message* settings = window_->Messages().GetMap()->at(CMessageInfoBase::kEepromMessage);
            codec->setValue(settings, "m_x_resolution", 1);
            codec->setValue(settings, "origin_position", 2835);
        }));
    }
    void ClickVacuum(int box) {
        ASSERT_TRUE(ui_->Loop().Send([&] {
            host_->ShowConfigWnd(CConfigWnd::kIoTestPage);
            Dialog& page = *host_->Wizard()->GetPage(CConfigWnd::kIoTestPage);
            ASSERT_TRUE(DialogInput(page).Click(CPeripheralTestDlg::kVacuumFirst + box));
        }));
    }
    bool Ticked(int box) {
        bool ticked = false;
        // Send returns after the lambda has run, so writing to the local variable by reference is
        // sound.
        ui_->Loop().Send([&] {
            Dialog& page = *host_->Wizard()->GetPage(CConfigWnd::kIoTestPage);
            ticked = page.IsDlgButtonChecked(CPeripheralTestDlg::kVacuumFirst + box) == BST_CHECKED;
        });
        return ticked;
    }
};

TEST_F(VacuumOnWindow, TwoMillimetresFromTheOriginWarnsAndNoBoardGetsAVacuumWord) {
    // 57 dots at 720 dpi are 57 / 720 * 25.4 = 2.01 mm, more than the page accepts as being at the
    // origin.
    sims_[0]->SetMotorPosition(MotionModel::kX, 2835 + 57);
    // The click has to wait until the window knows the new position, or the page would judge the
    // vacuum by an older one.
    ASSERT_TRUE(Eventually([&] { return window_->BoardStatus(0, "Pose") == 2835 + 57; }));
    ClickVacuum(0);
    EXPECT_TRUE(Eventually([&] { return !script_.Shown().empty(); }));
    // A word that must not arrive cannot be polled for, so the test allows time for a stray one to
    // turn up before checking for zero.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    for (const auto& sim : sims_) EXPECT_EQ(sim->DriveWord(), 0u);
    // The refused box must not stay ticked, or the page would show a vacuum that is not running.
    EXPECT_FALSE(Ticked(0));
}

TEST_F(VacuumOnWindow, AtTheOriginTheVacuumReachesBoardZeroAndClosingTheWizardSwitchesItOff) {
    // 10 dots are about 0.35 mm, which still counts as the origin.
    sims_[0]->SetMotorPosition(MotionModel::kX, 2835 + 10);
    ASSERT_TRUE(Eventually([&] { return window_->BoardStatus(0, "Pose") == 2835 + 10; }));
    ClickVacuum(0);
    // Only the low four bits are compared, so other bits of the drive word do not affect the
    // result.
    EXPECT_TRUE(Eventually([&] { return (sims_[0]->DriveWord() & 0xFu) == 0x1u; }));
    EXPECT_TRUE(script_.Shown().empty());
    EXPECT_TRUE(Ticked(0));
    ASSERT_TRUE(ui_->Loop().Send([&] { ASSERT_TRUE(DialogInput(*host_->Wizard()).Close()); }));
    EXPECT_TRUE(Eventually([&] { return (sims_[0]->DriveWord() & 0xFu) == 0; })) << "no vacuum left on";
}

}  // namespace
}  // namespace quenlotest
