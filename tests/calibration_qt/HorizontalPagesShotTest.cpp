// The horizontal and colour calibration pages in the wizard and the printer installation dialog
// shown by the display backend (offscreen), with 8 heads in English and Chinese, saved as
// screenshots (ZORVIK_SHOT_DIR, else /tmp) and checked by the widgets' properties: the page covers
// the tab control, one visible row per head inside its frame, the captions in the language.
#include <gtest/gtest.h>

#include <QWidget>

#include <cstdlib>
#include <memory>
#include <string>

#include "QtTestSupport.h"
#include "boardlink/store/MessageSet.h"
#include "calibration/CCalibrationMfcWnd.h"
#include "calibration/CHorizontalCalibrationWnd.h"
#include "calibration/CHorizontalCalibrationWnd2.h"
#include "calibration/CPrinterInstallWnd.h"
#include "calibration/HorizontalCalibrationPages.h"
#include "codec/Decode.h"
#include "platform/os/TextCodec.h"
#include "platform/qt/QtDialogHost.h"
#include "platform/qt/QtUiLoop.h"
#include "platform/ui/DialogInput.h"
#include "tests/boardlink/support/TestBoard.h"

namespace {

using namespace platform::ui;

// One constant feeds both the dialogs' constructors and the expected row count, so the two cannot
// drift apart.
constexpr int kHeads = 8;

// The test for null comes before the string is built, because std::string must not be constructed
// from a null pointer.
std::string ShotPath(const std::string& name) {
    const char* dir = std::getenv("ZORVIK_SHOT_DIR");
    return std::string(dir != nullptr ? dir : "/tmp") + "/" + name;
}

// Turns a model rectangle into the form that QWidget::geometry() returns, so that equality and
// contains() work on like values.
QRect ToQRect(const UiRect& r) { return QRect(r.left, r.top, r.Width(), r.Height()); }

// SetUp puts known values into the EEPROM message before a test body creates its dialog. The
// dialogs are then bound to the same codec and map, which is how the prepared values reach the
// expected texts.
class HorizontalShot : public ::testing::TestWithParam<DialogLanguage> {
protected:
    void SetUp() override {
        // A fatal failure in SetUp makes GoogleTest skip the test body, so the bodies can use the
        // codec without testing it again.
        ASSERT_NE(messages_.GetCodec(), nullptr);
        _Message* eeprom = messages_.GetMap()->at(CMessageInfoBase::kEepromMessage);
        messages_.GetCodec()->setValue(eeprom, "m_x_print_Resolution", 1);
        messages_.GetCodec()->setValue(eeprom, "m_print_vsd", 1);
        // This 1.0 goes with the text 28 expected in the first right-to-left row below; change
        // them together.
        messages_.GetCodec()->setValue(eeprom, "m_grille_spacel10", 1.0);
        messages_.GetCodec()->setValue(eeprom, "m_hor_calibration_number", 30);
        messages_.GetCodec()->setValue(eeprom, "m_hor_color", 0);
    }
    bool English() const { return GetParam() == DialogLanguage::English; }
    std::string Suffix() const { return English() ? "_en.png" : "_zh.png"; }
    // A template because the pages and the installation dialog keep rows of different classes. It
    // needs only that WindowOf accepts the row. A failed ASSERT leaves the helper, not the calling
    // test.
    template <class Row>
    void ExpectRowsInside(const std::vector<std::unique_ptr<Row>>& rows, const QRect& frame) {
        ASSERT_EQ(int(rows.size()), kHeads);
        for (const auto& row : rows) {
            QWidget* w = host_.WindowOf(*row);
            ASSERT_NE(w, nullptr);
            EXPECT_TRUE(w->isVisible());
            // The frame comes from the model and the geometry from the widget, both relative to
            // the dialog that holds the rows.
            EXPECT_TRUE(frame.contains(w->geometry()));
        }
    }

    platform::qt::QtUiLoop loop_;
    platform::qt::QtDialogHost host_;
    // The members are destroyed in reverse order and after the test body's locals, so the codec
    // and map outlive the dialogs bound to them.
    MessageSet messages_{linktest::LoadBoardCodec()};
};

// The test walks through two pages of one wizard. The click, Sync and Pump are repeated for each
// page before its widgets are looked up, and the second half also checks that the first page has
// gone from view.
TEST_P(HorizontalShot, WizardPagesWithTheirRows) {
    CalibrationPageRegistry registry;
    RegisterCalibrationPages(registry);
    // Both calls fill the same registry, and they come before the wizard is built from it.
    RegisterHorizontalCalibrationPages(registry);
    auto wizard = std::make_unique<CCalibrationMfcWnd>(loop_, registry, std::map<std::string, std::vector<double>>(),
                                                       kHeads, 800);
    wizard->SetLanguage(GetParam());
    wizard->SetGroupCount(2);
    wizard->BindMessages(messages_.GetCodec(), messages_.GetMap());
    ASSERT_TRUE(wizard->Create()) << wizard->GetLastError();
    const QRect tabs = ToQRect(wizard->GetDlgItem(CCalibrationMfcWnd::IDC_TABS)->GetRect());

    // kPageButtons is indexed by page number, so the button clicked and the page fetched below
    // come from the same constant.
    ASSERT_TRUE(DialogInput(*wizard).Click(CCalibrationMfcWnd::kPageButtons[kCalibrationHorizontalPage]));
    host_.Sync(*wizard);
    qt_test::Pump(50);
    auto* page = dynamic_cast<CHorizontalCalibrationWnd*>(wizard->GetPage(kCalibrationHorizontalPage));
    ASSERT_NE(page, nullptr);
    QWidget* pageWidget = host_.WindowOf(*page);
    ASSERT_NE(pageWidget, nullptr);
    EXPECT_TRUE(pageWidget->isVisible());
    EXPECT_EQ(pageWidget->geometry(), tabs);
    for (int d = 0; d < 2; ++d) {
        // Direction 0 belongs to the RL frame and direction 1 to the LR frame; a swapped pair
        // would put the rows outside the frame they are tested against.
        const int frameId = d == 0 ? CHorizontalCalibrationWnd::IDC_FRAME_RL : CHorizontalCalibrationWnd::IDC_FRAME_LR;
        ExpectRowsInside(page->Rows(d), ToQRect(page->GetDlgItem(frameId)->GetRect()));
    }
    // This agrees with the formula in the frame's caption: 1.0 / 25.4 * 720 is about 28.35, shown
    // as the whole number 28.
    EXPECT_EQ(page->Rows(0)[0]->GetDlgItemText(CHorizontalCalibrationGroup::IDC_VALUE), u"28");
    // Converted to UTF-8 so that the expected texts can be ordinary string literals in both
    // languages.
    EXPECT_EQ(platform::Utf16ToUtf8(page->GetDlgItemText(CHorizontalCalibrationWnd::IDC_FRAME_RL)),
              English() ? "L<-R Group(Distance(mm)/25.4*720)" : "左<-右组间距(距离(mm)/25.4*720)");
    QImage shot = qt_test::Grab(*host_.WindowOf(*wizard));
    EXPECT_TRUE(shot.save(QString::fromStdString(ShotPath("horizontal_calibration" + Suffix()))));

    ASSERT_TRUE(DialogInput(*wizard).Click(CCalibrationMfcWnd::kPageButtons[kCalibrationColorPage]));
    host_.Sync(*wizard);
    qt_test::Pump(50);
    auto* colour = dynamic_cast<CHorizontalCalibrationWnd2*>(wizard->GetPage(kCalibrationColorPage));
    ASSERT_NE(colour, nullptr);
    ASSERT_NE(host_.WindowOf(*colour), nullptr);
    EXPECT_TRUE(host_.WindowOf(*colour)->isVisible());
    // pageWidget was fetched before the switch, so the first page's widget must still exist and
    // merely be hidden.
    EXPECT_FALSE(pageWidget->isVisible());
    ExpectRowsInside(colour->Rows(), ToQRect(colour->GetDlgItem(CHorizontalCalibrationWnd2::IDC_FRAME)->GetRect()));
    // The edits are addressed by offset from the first id, so + 3 is the fourth one. This asks the
    // model's control, not the Qt widget.
    EXPECT_FALSE(colour->Rows()[0]->GetDlgItem(CHorizontalCalibrationPrinter2::IDC_FIRST_EDIT + 3)->IsWindowEnabled());
    shot = qt_test::Grab(*host_.WindowOf(*wizard));
    EXPECT_TRUE(shot.save(QString::fromStdString(ShotPath("colour_calibration" + Suffix()))));
    wizard->OnClose();
    wizard->DestroyWindow();
}

// The dialog is not part of the wizard, so it is created and shown directly. It shares the row
// check with the pages, which works because its rows also lie in a frame of their own.
TEST_P(HorizontalShot, InstallationDialog) {
    CPrinterInstallWnd dialog(loop_, kHeads);
    dialog.SetLanguage(GetParam());
    dialog.BindMessages(messages_.GetCodec(), messages_.GetMap());
    ASSERT_TRUE(dialog.Create()) << dialog.GetLastError();
    dialog.ShowWindow(SW_SHOWNORMAL);
    host_.Sync(dialog);
    qt_test::Pump(50);
    QWidget* window = host_.WindowOf(dialog);
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->windowTitle(), English() ? QStringLiteral("Printer Installation") : QStringLiteral("喷头安装"));
    ExpectRowsInside(dialog.Rows(), ToQRect(dialog.GetDlgItem(CPrinterInstallWnd::IDC_FRAME)->GetRect()));
    // The label is expected to be the same in both languages, unlike the window title above.
    EXPECT_EQ(dialog.Rows()[0]->GetDlgItemText(CHorizontalCalibrationGroup::IDC_LABEL), u"H1-1(mm)");
    const QImage shot = qt_test::Grab(*window);
    EXPECT_TRUE(shot.save(QString::fromStdString(ShotPath(std::string("printer_install") + Suffix()))));
    dialog.DestroyWindow();
}

// Two tests times two languages give four runs, named with the endings en and zh.
INSTANTIATE_TEST_SUITE_P(Shots, HorizontalShot, ::testing::Values(DialogLanguage::English, DialogLanguage::Chinese),
                         [](const auto& info) { return info.param == DialogLanguage::English ? "en" : "zh"; });

}  // namespace
