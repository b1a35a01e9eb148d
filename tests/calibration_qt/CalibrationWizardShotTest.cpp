// The calibration wizard on its settings page shown by the display backend (offscreen), with 3
// and 8 heads in English and Chinese, saved as screenshots (ZORVIK_SHOT_DIR, else /tmp) and
// checked by the widgets' properties: the settings page covers the tab control, the title is
// a readable yellow-on-blue banner, one visible row per head inside the voltage group.
#include <gtest/gtest.h>

#include <QFontMetrics>
#include <QLabel>
#include <QWidget>

#include <cstdlib>
#include <memory>
#include <string>

#include "QtTestSupport.h"
#include "boardlink/link/Cwinpcap.h"
#include "boardlink/store/MessageSet.h"
#include "calibration/CCalibrationConfigWnd.h"
#include "calibration/CCalibrationMfcWnd.h"
#include "codec/Decode.h"
#include "platform/qt/QtDialogHost.h"
#include "platform/qt/QtUiLoop.h"
#include "platform/qt/SkinLook.h"
#include "platform/ui/DialogInput.h"
#include "tests/boardlink/support/TestBoard.h"

namespace {

using namespace platform::ui;

// The unnamed namespace gives this file its own copy, so the functions of the same name in the
// neighbouring tests do not clash when linked together.
std::string ShotPath(const std::string& name) {
    const char* dir = std::getenv("ZORVIK_SHOT_DIR");
    return std::string(dir != nullptr ? dir : "/tmp") + "/" + name;
}

QRect ToQRect(const UiRect& r) { return QRect(r.left, r.top, r.Width(), r.Height()); }

// Language and head count vary together as one parameter, because the expected rows, the group
// count and the screenshot name depend on the pair.
struct ShotCase {
    DialogLanguage language;
    int heads;
};

class WizardShot : public ::testing::TestWithParam<ShotCase> {};

// The test prepares a board with one voltage value per head, hands it to the wizard, clicks
// through to the settings page and then compares widgets with the model. The setters run before
// Create, and the click comes after it.
TEST_P(WizardShot, SettingsPageWithItsVoltageRows) {
    const ShotCase c = GetParam();
    platform::qt::QtUiLoop loop;
    platform::qt::QtDialogHost host;
    MessageSet messages(linktest::LoadBoardCodec());
    ASSERT_NE(messages.GetCodec(), nullptr);
    // The wizard receives the address of this board, so the board is declared first and outlives
    // it.
    Cwinpcap board;
    board.SetCodec(messages.GetCodec());
    // The key carries the head number, PluseWidth0 up to PluseWidth7 with 8 heads. Each head gets
    // the raw value 256, and the rows are later expected to show it as 50, so the two numbers must
    // be changed together.
    for (int h = 0; h < c.heads; ++h)
        messages.GetCodec()->setValue(board.GetMessage("电压状态"), "PluseWidth" + std::to_string(h), 256);
    CalibrationPageRegistry registry;
    RegisterCalibrationPages(registry);
    std::vector<int> map;
    // The map is the identity: 3 heads give 0, 1, 2.
    for (int h = 0; h < c.heads; ++h) map.push_back(h);

    auto wizard = std::make_unique<CCalibrationMfcWnd>(loop, registry, std::map<std::string, std::vector<double>>(),
                                                       c.heads, 800);
    wizard->SetLanguage(c.language);
    // Three heads make three groups, eight heads make two. The check on IDC_PRINT_R3 near the end
    // depends on this choice.
    wizard->SetGroupCount(c.heads == 3 ? 3 : 2);
    wizard->SetDataSocketMap(map);
    wizard->BindMessages(messages.GetCodec(), messages.GetMap());
    wizard->SetBoards({&board});
    // The list runs parallel to the one given to SetBoards: one board, which carries all the
    // heads.
    wizard->SetBoardHeadCounts({c.heads});
    ASSERT_TRUE(wizard->Create()) << wizard->GetLastError();
    ASSERT_TRUE(DialogInput(*wizard).Click(1130));
    host.Sync(*wizard);
    qt_test::Pump(50);
    QWidget* window = host.WindowOf(*wizard);
    ASSERT_NE(window, nullptr);

    auto* page = dynamic_cast<CCalibrationConfigWnd*>(wizard->GetPage(kCalibrationSettingsPage));
    ASSERT_NE(page, nullptr);
    QWidget* pageWidget = host.WindowOf(*page);
    ASSERT_NE(pageWidget, nullptr);
    EXPECT_TRUE(pageWidget->isVisible());
    EXPECT_EQ(pageWidget->geometry(), ToQRect(wizard->GetDlgItem(CCalibrationMfcWnd::IDC_TABS)->GetRect()))
        << "the page covers the tab control";
    auto* title = qobject_cast<QLabel*>(host.WidgetOf(wizard->GetDlgItem(CCalibrationMfcWnd::IDC_TITLE)));
    ASSERT_NE(title, nullptr);
    const bool english = c.language == DialogLanguage::English;
    EXPECT_EQ(title->text(), english ? QStringLiteral("Calibration Setting") : QStringLiteral("校准设置"));
    // The text colour is read from the palette, so this says what the label was given; whether it
    // can be read on the screen is checked from the grabbed picture further down.
    EXPECT_EQ(title->palette().color(QPalette::WindowText), QColor(255, 255, 0));
    // A title as wide as the wizard is a banner, whatever colour the wizard gives it.
    EXPECT_GE(title->width(), 800);
    // The page laid over the tab control covers the title's lowest rows: the title fits above it.
    const QRect titleArea = qt_test::UncoveredRows(*title);
    EXPECT_GE(titleArea.height(), 12);
    // BannerProblem returns its finding as text, so a failure prints what is wrong instead of a
    // bare false.
    EXPECT_EQ(qt_test::BannerProblem(qt_test::Grab(*window), titleArea), "");
    // The font is worked out for the uncovered height, not the label's full height. A font fitted
    // to title->height() could have its lower part hidden by the page.
    EXPECT_LE(QFontMetrics(platform::qt::skin::BannerFont(titleArea.height(), title->text())).height(), titleArea.height());

    // The row count is asserted first, since an empty list would let the loop below pass without
    // checking anything.
    ASSERT_EQ(int(page->VoltageRows().size()), c.heads);
    const QRect box = ToQRect(page->GetDlgItem(CCalibrationConfigWnd::IDC_VOLTAGE_GROUP)->GetRect());
    for (const auto& row : page->VoltageRows()) {
        QWidget* rowWidget = host.WindowOf(*row);
        ASSERT_NE(rowWidget, nullptr);
        EXPECT_TRUE(rowWidget->isVisible());
        EXPECT_TRUE(box.contains(rowWidget->geometry()));
        EXPECT_EQ(row->GetDlgItemText(CHorizontalCalibrationGroup::IDC_EDIT), u"50");
    }
    // The control must be visible with 3 heads and hidden with 8, so both directions are covered
    // by the set of cases.
    EXPECT_EQ(host.WidgetOf(page->GetDlgItem(CCalibrationConfigWnd::IDC_PRINT_R3))->isVisible(), c.heads == 3);

    const QImage shot = qt_test::Grab(*window);
    // Head count and language are both in the name, for example calibration_wizard_3_en.png, so
    // the four cases do not overwrite each other's picture.
    const std::string name = "calibration_wizard_" + std::to_string(c.heads) + (english ? "_en.png" : "_zh.png");
    EXPECT_TRUE(shot.save(QString::fromStdString(ShotPath(name))));
    wizard->OnClose();
    wizard->DestroyWindow();
}

INSTANTIATE_TEST_SUITE_P(Shots, WizardShot,
                         ::testing::Values(ShotCase{DialogLanguage::English, 3}, ShotCase{DialogLanguage::English, 8},
                                           ShotCase{DialogLanguage::Chinese, 3}, ShotCase{DialogLanguage::Chinese, 8}),
                         [](const auto& info) {
                             // The resulting names are en3, en8, zh3 and zh8, distinct as
                             // GoogleTest requires.
                             return std::string(info.param.language == DialogLanguage::English ? "en" : "zh") +
                                    std::to_string(info.param.heads);
                         });

}  // namespace
