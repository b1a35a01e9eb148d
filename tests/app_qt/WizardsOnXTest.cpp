// The whole windowed program in process on an X display (xvfb-run, QT_QPA_PLATFORM=xcb; skipped
// elsewhere) with simulated boards: the operator's clicks open the setup wizard from "config_btn",
// switch its pages, drive the device pages, open the calibration wizard from "calibration_btn",
// switch its pages, and close the program through its close question.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QTabBar>
#include <QTest>

#include "calibration/CCleanConfigWnd.h"
#include "platform/ui/DialogComboBox.h"
#include "tests/app_qt/ProgramOnXFixture.h"

namespace {

using namespace appqt;

class WizardsOnX : public ProgramOnXTest, public ::testing::WithParamInterface<int> {
protected:
    // Drives the first control of the page the operator can use - a check box clicked, else a
    // list chosen from the keyboard - and its model follows.
    void DriveOneControl(Dialog& page)
    {
        for (platform::ui::DialogControl* control : page.GetControls()) {
            auto* box = qobject_cast<QCheckBox*>(host_->Shown().WidgetOf(control));
            if (box == nullptr || !box->isVisible() || !box->isEnabled()) continue;
            const int id = control->GetDlgCtrlID();
            const int before = page.IsDlgButtonChecked(id);
            QTest::mouseClick(box, Qt::LeftButton, Qt::NoModifier, QPoint(6, box->height() / 2));
            EXPECT_TRUE(qt_test::PumpUntil([&] { return page.IsDlgButtonChecked(id) != before; }, 2000)) << id;
            return;
        }
        for (platform::ui::DialogControl* control : page.GetControls()) {
            auto* model = dynamic_cast<platform::ui::ComboBoxControl*>(control);
            auto* combo = qobject_cast<QComboBox*>(host_->Shown().WidgetOf(control));
            if (model == nullptr || combo == nullptr || !combo->isVisible() || !combo->isEnabled() ||
                model->GetCount() < 2)
                continue;
            const int before = model->GetCurSel();
            QTest::keyClick(combo, before + 1 < model->GetCount() ? Qt::Key_Down : Qt::Key_Up);
            EXPECT_TRUE(qt_test::PumpUntil([&] { return model->GetCurSel() != before; }, 2000))
                << control->GetDlgCtrlID();
            return;
        }
        ADD_FAILURE() << "no usable check box or list";
    }

    void DriveSetupWizard(WindowedProgram& program)
    {
        CConfigWnd* wizard = OpenSetupWizard(program);
        ASSERT_NE(wizard, nullptr);

        // Its page buttons, then a tab back to a page already made.
        for (int page : {int(CConfigWnd::kOtherPage), int(CConfigWnd::kSensorPage)}) {
            ASSERT_NE(ShowSetupPage(*wizard, page), nullptr) << page;
            EXPECT_EQ(wizard->GetTitleText(), wizard->PageTitle(page));
        }
        QWidget* tabs = WidgetOf(*wizard, CConfigWnd::IDC_TABS);
        ASSERT_NE(tabs, nullptr);
        auto* bar = tabs->findChild<QTabBar*>();
        ASSERT_NE(bar, nullptr);
        const int tab = wizard->GetTabOf(CConfigWnd::kOtherPage);
        ASSERT_GE(tab, 0);
        QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(tab).center());
        ASSERT_TRUE(qt_test::PumpUntil([&] { return wizard->GetCurrentPage() == CConfigWnd::kOtherPage; }));
        EXPECT_TRUE(qt_test::PumpUntil([&] { return Shown(*wizard->GetPage(CConfigWnd::kOtherPage)); }));
        EXPECT_FALSE(Shown(*wizard->GetPage(CConfigWnd::kSensorPage)));

        // The device pages: media, I/O test, moisturising; one control driven on each.
        for (int page : {int(CConfigWnd::kMaterialPage), int(CConfigWnd::kIoTestPage), int(CConfigWnd::kMoisturePage)}) {
            SCOPED_TRACE(page);
            Dialog* shown = ShowSetupPage(*wizard, page);
            ASSERT_NE(shown, nullptr);
            DriveOneControl(*shown);
        }
        // The cleaning procedure editor: its lists show.
        Dialog* cleaning = ShowSetupPage(*wizard, CConfigWnd::kCleanPage);
        ASSERT_NE(cleaning, nullptr);
        for (int list : {int(CCleanConfigWnd::IDC_PROCEDURES), int(CCleanConfigWnd::IDC_STEPS)}) {
            QWidget* shown = WidgetOf(*cleaning, list);
            EXPECT_TRUE(shown != nullptr && shown->isVisible()) << list;
        }
        CloseWindowOf(*wizard);
    }

    void DriveCalibrationWizard(WindowedProgram& program)
    {
        CCalibrationMfcWnd* wizard = OpenCalibrationWizard(program);
        ASSERT_NE(wizard, nullptr);
        // Step, mechanical, horizontal and colour pages through their buttons.
        for (int page = 0; page < 4; ++page) EXPECT_NE(ShowCalibrationPage(*wizard, page), nullptr) << page;
        CloseWindowOf(*wizard);
    }
};

// The board count: the smallest machine and one with several boards.
TEST_P(WizardsOnX, BothWizardsOpenFromTheRunningProgramAndItClosesOnYes)
{
    StartBoards(GetParam());
    RunProgram([&](WindowedProgram& program) {
        DriveSetupWizard(program);
        if (!HasFatalFailure()) DriveCalibrationWizard(program);
    });
    EXPECT_EQ(closeYes_, 1) << "the close question is asked once";
}

INSTANTIATE_TEST_SUITE_P(Boards, WizardsOnX, ::testing::Values(1, 3));

}  // namespace
