// The calibration settings page in the calibration wizard of a main window over a simulated
// board: its voltage Apply goes through the main dialog's request table as the program wires it
// and the board takes the new voltage codes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "calibration/CCalibrationConfigWnd.h"
#include "settings/CHorizontalCalibrationGroup.h"
#include "operations/settings/HeadVoltageSends.h"
#include "tests/calibration/CalibrationWizardOnWindowFixture.h"

namespace quenlotest {
namespace {

using namespace platform::ui;

class VoltageApplyOnWindow : public CalibrationWizardOnWindow {};

TEST_F(VoltageApplyOnWindow, ApplyOnThePageChangesTheBoardsVoltageCodes) {
    OpenWizard("A_B_4H_1G");
    if (HasFatalFailure()) return;
    // The page makes its voltage rows once the board has reported its heads' pulse widths.
    ASSERT_TRUE(Eventually([&] {
        Cwinpcap* board = window_->Links().Board(0);
        return board->GetParamValue("电压状态", "PluseWidth0") != 0 && board->GetParamValue("电压状态", "PluseWidth1") != 0;
    }, 60));
    auto* page = ShowPage<CCalibrationConfigWnd>(kCalibrationSettingsPage);
    ASSERT_NE(page, nullptr);
    std::vector<int> socketMap;
    bool narrow = false;
    ASSERT_TRUE(ui_->Loop().Send([&] {
        const std::vector<int32_t> map = window_->Store().GetDataSocketMap();
        socketMap.assign(map.begin(), map.end());
        narrow = window_->Links().Board(0)->HasNarrowPulseWidths();
    }));
    ASSERT_GE(socketMap.size(), 2u);
    ASSERT_GE(page->VoltageRows().size(), 2u);
    // The heads of list positions 0 and 1 on the board.
    const int head0 = socketMap[0], head1 = socketMap[1];
    ASSERT_TRUE(head0 >= 0 && head0 < 8 && head1 >= 0 && head1 < 8 && head0 != head1);
    const uint32_t code40 = uint32_t(VoltagePercentToCode(40, narrow));
    const uint32_t code90 = uint32_t(VoltagePercentToCode(90, narrow));
    ASSERT_NE(sims_[0]->HeadVoltage(head0), code40);
    ASSERT_NE(sims_[0]->HeadVoltage(head1), code90);

    recorder_.Clear();
    ASSERT_TRUE(ui_->Loop().Send([&] {
        ASSERT_TRUE(DialogInput(*page->VoltageRows()[0]).EnterText(CHorizontalCalibrationGroup::IDC_EDIT, u"40"));
        ASSERT_TRUE(DialogInput(*page->VoltageRows()[1]).EnterText(CHorizontalCalibrationGroup::IDC_EDIT, u"90"));
        ASSERT_TRUE(DialogInput(*page).Click(CCalibrationConfigWnd::IDC_VOLTAGE_APPLY));
    }));
    // The page's worker sends 1186; the table answers at once and a worker of its own sends.
    EXPECT_TRUE(Eventually([&] {
        return sims_[0]->HeadVoltage(head0) == code40 && sims_[0]->HeadVoltage(head1) == code90;
    }, 60)) << sims_[0]->HeadVoltage(head0) << " " << sims_[0]->HeadVoltage(head1);
    bool asked = false;
    ASSERT_TRUE(ui_->Loop().Send([&] {
        for (size_t i = 0; i < recorder_.messages.size(); ++i)
            if (recorder_.messages[i] == request::kHeadVoltages) {
                asked = true;
                EXPECT_EQ(recorder_.results[i], 0);
            }
    }));
    EXPECT_TRUE(asked);
}

}  // namespace
}  // namespace quenlotest
