// The setup wizard on a main window over a simulated board: request 1126 opens it, and a grating
// resolution changed on the other options page reaches the board's EEPROM even when the wizard
// closes at once (bytes 0 to 3 are written only while the wizard's permission stands).
#include <gtest/gtest.h>

#include <memory>

#include "platform/ui/DialogComboBox.h"
#include "platform/ui/DialogInput.h"
#include "settings/COthersConfigWnd.h"
#include "tests/settings/WizardOnWindowFixture.h"

namespace quenlotest {
namespace {

using namespace platform::ui;

class WizardOnWindow : public WizardOnWindowFixture {
protected:
    void RegisterPages(WizardPageRegistry& registry) override { RegisterSettingsPages(registry); }
};

TEST_F(WizardOnWindow, GratingResolutionFromThePageReachesTheBoardAfterAnImmediateClose) {
    BoardSim& sim = *sims_[0];
    const int before = sim.EepromByte(1);
    const int wanted = before == 3 ? 2 : 3;
    bool motionTestWhileOnPage = true;
    ASSERT_TRUE(ui_->Loop().Send([&] {
        EXPECT_EQ(requests_->Dispatch(request::kConfigWindow, 0, 0), 0);
        CConfigWnd* wizard = host_->Wizard();
        ASSERT_NE(wizard, nullptr);
        EXPECT_EQ(wizard->GetCurrentPage(), CConfigWnd::kPrintPage);
        EXPECT_FALSE(cleanSave_) << "the wizard clears the cleaning-table save flag";
        ASSERT_TRUE(DialogInput(*wizard).Click(CConfigWnd::kPageButtons[CConfigWnd::kOtherPage]));
        Dialog& page = *wizard->GetPage(CConfigWnd::kOtherPage);
        ASSERT_TRUE(DialogInput(page).SelectItem(COthersConfigWnd::IDC_X_RESOLUTION, wanted));
        ASSERT_TRUE(DialogInput(page).Click(IDOK));
        motionTestWhileOnPage = window_->State().motionTest.load() != 0;
        // The configuration read's request closes and forgets it at once.
        EXPECT_EQ(requests_->Dispatch(request::kCloseSetupWizard, 0, 0), 0);
        EXPECT_EQ(host_->Wizard(), nullptr);
    }));
    EXPECT_FALSE(motionTestWhileOnPage) << "the old rule would have dropped the byte";
    EXPECT_TRUE(Eventually([&] { return sim.EepromByte(1) == wanted && window_->GetEepromQueueSize() == 0; }));
    EXPECT_TRUE(Eventually([&] { return !window_->EepromAccess().GetLowAddressWrites(); }))
        << "the permission ends once the queue has drained";
    EXPECT_EQ(window_->State().autoInkStack.load(), 1);
    requests_->WaitReapplyIdle();
}

constexpr const char* kSensorFields[] = {"y_lack_paper", "m_ink_sensor_type1", "m_ink_sensor_pose1", "m_wave_type",
                                         "Exsit_Cover_Sensor"};
constexpr uint32_t kSensorBytes[] = {88, 56, 54, 70, 61};

// A board whose sensor bytes are blank, as the configuration read found them.
class BlankSensorsOnWindow : public WizardOnWindow {
protected:
    std::vector<uint8_t> BoardImage() override {
        std::vector<uint8_t> image = MainBoardImage(1);
        for (const char* field : kSensorFields) SetSetting(image, field, 255);
        return image;
    }
};

TEST_F(BlankSensorsOnWindow, SensorPageOnBlankEepromWritesZerosWithTheNextApply) {
    BoardSim& sim = *sims_[0];
    for (uint32_t at : kSensorBytes) ASSERT_EQ(sim.EepromByte(at), 255) << at;
    ASSERT_TRUE(ui_->Loop().Send([&] {
        for (const char* field : kSensorFields) base_.SetParameterValue(field, 255, CMessageInfoBase::kEepromMessage);
        base_.GetChangedNames(CMessageInfoBase::kEepromMessage);  // what a read leaves: nothing changed
        host_->ShowConfigWnd(CConfigWnd::kSensorPage);
        ASSERT_NE(host_->Wizard(), nullptr);
        Dialog& page = *host_->Wizard()->GetPage(CConfigWnd::kSensorPage);
        ASSERT_TRUE(DialogInput(page).Click(IDOK));
    }));
    EXPECT_TRUE(Eventually([&] {
        for (uint32_t at : kSensorBytes)
            if (sim.EepromByte(at) != 0) return false;
        return window_->GetEepromQueueSize() == 0;
    }));
    requests_->WaitReapplyIdle();
}

}  // namespace
}  // namespace quenlotest
