// The step and mechanical calibration pages in the calibration wizard and the move test page,
// shown by the display backend (offscreen) in English and Chinese, saved as screenshots
// (ZORVIK_SHOT_DIR, else /tmp) and checked by the widgets' properties.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QLineEdit>
#include <QWidget>

#include <cstdlib>
#include <memory>
#include <string>

#include "QtTestSupport.h"
#include "boardlink/store/MessageSet.h"
#include "calibration/CCalibrationMfcWnd.h"
#include "calibration/CMechanicalCalibrationWnd.h"
#include "calibration/CMoveTestDlg.h"
#include "calibration/CStepCalibrationWnd.h"
#include "codec/Decode.h"
#include "common/LangText.h"
#include "platform/qt/QtDialogHost.h"
#include "platform/qt/QtUiLoop.h"
#include "platform/ui/DialogInput.h"
#include "tests/boardlink/support/TestBoard.h"

namespace {

using namespace platform::ui;

// An unset variable gives a null pointer, which must not reach the std::string constructor, so it
// selects /tmp. The name is appended after one slash, so step_page_en.png ends up as
// /tmp/step_page_en.png. Nothing here creates the directory; a path that cannot be written shows
// up as a failed save() in the tests.
std::string ShotPath(const std::string& name) {
    const char* dir = std::getenv("ZORVIK_SHOT_DIR");
    return std::string(dir != nullptr ? dir : "/tmp") + "/" + name;
}

// QRect's four-number constructor takes left, top, width and height, not right and bottom, hence
// Width() and Height().
QRect ToQRect(const UiRect& r) { return QRect(r.left, r.top, r.Width(), r.Height()); }

// Each test body runs once per language. The flag g_englishMode is global and outlives the
// fixture, so TearDown puts it back to false; otherwise the English run would leave it set for
// whatever runs next in the process. The dialogs get their language separately through
// SetLanguage.
class PagesShot : public ::testing::TestWithParam<DialogLanguage> {
protected:
    void SetUp() override { g_englishMode = GetParam() == DialogLanguage::English; }
    void TearDown() override { g_englishMode = false; }
    bool English() const { return GetParam() == DialogLanguage::English; }
    std::string Suffix() const { return English() ? "_en.png" : "_zh.png"; }
};

TEST_P(PagesShot, StepAndMechanicalPagesInTheWizard) {
    platform::qt::QtUiLoop loop;
    platform::qt::QtDialogHost host;
    MessageSet messages(linktest::LoadBoardCodec());
    ASSERT_NE(messages.GetCodec(), nullptr);
    CalibrationPageRegistry registry;
    RegisterCalibrationPages(registry);
    // Declared after the loop, host, messages and registry, the wizard is destroyed before them,
    // and it was built from or bound to most of these.
    auto wizard = std::make_unique<CCalibrationMfcWnd>(loop, registry, std::map<std::string, std::vector<double>>(), 8, 320);
    wizard->SetLanguage(GetParam());
    wizard->SetGroupCount(2);
    wizard->BindMessages(messages.GetCodec(), messages.GetMap());
    ASSERT_TRUE(wizard->Create()) << wizard->GetLastError();
    // The model's rectangle of the tab control is the reference for the page widget. A child
    // widget's geometry() is in its parent's coordinates, so the two can be compared directly.
    const QRect tabs = ToQRect(wizard->GetDlgItem(CCalibrationMfcWnd::IDC_TABS)->GetRect());

    // The wizard opens on the step page.
    host.Sync(*wizard);
    qt_test::Pump(50);
    // The cast yields null both for an absent page and for a page of another class, so the
    // assertion below covers both cases.
    auto* step = dynamic_cast<CStepCalibrationWnd*>(wizard->GetPage(kCalibrationStepPage));
    ASSERT_NE(step, nullptr);
    QWidget* stepWidget = host.WindowOf(*step);
    ASSERT_NE(stepWidget, nullptr);
    EXPECT_TRUE(stepWidget->isVisible());
    EXPECT_EQ(stepWidget->geometry(), tabs);
    auto* pulse = qobject_cast<QLineEdit*>(host.WidgetOf(step->GetDlgItem(CStepCalibrationWnd::IDC_PULSE)));
    ASSERT_NE(pulse, nullptr);
    // The test writes no value beforehand, so 20000 is the text a freshly bound page starts with.
    EXPECT_EQ(pulse->text(), QStringLiteral("20000"));
    EXPECT_FALSE(pulse->isEnabled());
    // isVisible() is also false when a parent is hidden. The page was found visible above, so a
    // false result here tells about the control itself.
    EXPECT_FALSE(host.WidgetOf(step->GetDlgItem(CStepCalibrationWnd::IDC_MATERIAL))->isVisible()) << "no material list";
    auto* print = qobject_cast<QAbstractButton*>(host.WidgetOf(step->GetDlgItem(CStepCalibrationWnd::IDC_ROUGH_PRINT)));
    ASSERT_NE(print, nullptr);
    EXPECT_EQ(print->text(), English() ? QStringLiteral("Print") : QStringLiteral("打印"));
    EXPECT_TRUE(qt_test::Grab(*host.WindowOf(*wizard)).save(QString::fromStdString(ShotPath("step_page" + Suffix()))));

    // The click goes to the dialog model, so the widgets are looked at only after the next Sync.
    ASSERT_TRUE(DialogInput(*wizard).Click(1128));  // "Mechanine"
    host.Sync(*wizard);
    qt_test::Pump(50);
    auto* mech = dynamic_cast<CMechanicalCalibrationWnd*>(wizard->GetPage(kCalibrationMechanicalPage));
    ASSERT_NE(mech, nullptr);
    QWidget* mechWidget = host.WindowOf(*mech);
    ASSERT_NE(mechWidget, nullptr);
    EXPECT_TRUE(mechWidget->isVisible());
    // This uses the pointer taken before the page switch: the step page's widget has to be hidden,
    // not deleted, when another page comes forward.
    EXPECT_FALSE(stepWidget->isVisible());
    const QRect positions = ToQRect(mech->GetDlgItem(CMechanicalCalibrationWnd::IDC_POSITION_GROUP)->GetRect());
    const QRect overlaps = ToQRect(mech->GetDlgItem(CMechanicalCalibrationWnd::IDC_OVERLAP_GROUP)->GetRect());
    // The position rows must be visible without exception, and the count then fixes their number
    // at four.
    int shown = 0;
    for (const auto& row : mech->PositionRows()) {
        QWidget* w = host.WindowOf(*row);
        ASSERT_NE(w, nullptr);
        EXPECT_TRUE(w->isVisible());
        // contains() accepts a row that touches the frame's edge; only a row reaching beyond it
        // fails.
        EXPECT_TRUE(positions.contains(w->geometry()));
        ++shown;
    }
    EXPECT_EQ(shown, 4);
    shown = 0;
    for (const auto& row : mech->OverlapRows()) {
        QWidget* w = host.WindowOf(*row);
        ASSERT_NE(w, nullptr);
        // Hidden overlap rows need a window too, but they are left out of the frame check and the
        // count, so six is the number of visible rows and not the size of the list.
        if (!w->isVisible()) continue;
        EXPECT_TRUE(overlaps.contains(w->geometry()));
        ++shown;
    }
    EXPECT_EQ(shown, 6);
    // The id is streamed into the message because one expectation serves three controls.
    for (int id : {CMechanicalCalibrationWnd::IDC_NOZZLE_GROUP, CMechanicalCalibrationWnd::IDC_WAVE_PRINT,
                   CMechanicalCalibrationWnd::IDC_TEST2})
        EXPECT_FALSE(host.WidgetOf(mech->GetDlgItem(id))->isVisible()) << id;
    EXPECT_TRUE(host.WidgetOf(mech->GetDlgItem(CMechanicalCalibrationWnd::IDC_TEST1))->isVisible());
    // The picture is not compared with a stored one; only a failed write fails the test here.
    EXPECT_TRUE(qt_test::Grab(*host.WindowOf(*wizard)).save(QString::fromStdString(ShotPath("mechanical_page" + Suffix()))));
    wizard->OnClose();
    wizard->DestroyWindow();
}

// The move test page stands alone, outside the wizard, so the test calls ShowWindow itself before
// syncing the host. The expected values are those of a page nobody has touched: the destination
// direction checked, the gear control disabled and the width at 1800.
TEST_P(PagesShot, MoveTestPage) {
    platform::qt::QtUiLoop loop;
    platform::qt::QtDialogHost host;
    MessageSet messages(linktest::LoadBoardCodec());
    ASSERT_NE(messages.GetCodec(), nullptr);
    CMoveTestDlg page(loop);
    page.SetLanguage(GetParam());
    page.BindMessages(messages.GetCodec(), messages.GetMap());
    ASSERT_TRUE(page.Create()) << page.GetLastError();
    page.ShowWindow(SW_SHOWNORMAL);
    host.Sync(page);
    qt_test::Pump(50);
    QWidget* window = host.WindowOf(page);
    ASSERT_NE(window, nullptr);
    auto* destination = qobject_cast<QAbstractButton*>(host.WidgetOf(page.GetDlgItem(CMoveTestDlg::IDC_DIRECTION1)));
    ASSERT_NE(destination, nullptr);
    EXPECT_EQ(destination->text(), English() ? QStringLiteral("Destination") : QStringLiteral("终点方向"));
    EXPECT_TRUE(destination->isChecked());
    EXPECT_FALSE(host.WidgetOf(page.GetDlgItem(CMoveTestDlg::IDC_GEAR))->isEnabled());
    auto* width = qobject_cast<QLineEdit*>(host.WidgetOf(page.GetDlgItem(CMoveTestDlg::IDC_PLATFORM)));
    ASSERT_NE(width, nullptr);
    EXPECT_EQ(width->text(), QStringLiteral("1800"));
    EXPECT_TRUE(qt_test::Grab(*window).save(QString::fromStdString(ShotPath("move_test_page" + Suffix()))));
    page.DestroyWindow();
}

// The lambda supplies the last part of the test name, as in Shots/PagesShot.MoveTestPage/en.
// GoogleTest needs these names to be unique within the suite.
INSTANTIATE_TEST_SUITE_P(Shots, PagesShot, ::testing::Values(DialogLanguage::English, DialogLanguage::Chinese),
                         [](const auto& info) { return info.param == DialogLanguage::English ? "en" : "zh"; });

}  // namespace
