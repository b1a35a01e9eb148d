// The setup wizard shown by the display backend (offscreen), on the other options page and the
// sensor page in English and Chinese, saved as screenshots (ZORVIK_SHOT_DIR, else /tmp). Checked by
// properties: the title, the tab labels, the page shown, every control's widget as the model has
// it, and a click on a tab switching page, title and flags together.
#include <gtest/gtest.h>

#include <QFontMetrics>
#include <QLabel>
#include <QTabBar>
#include <QTest>
#include <QWidget>

#include <cstdlib>
#include <memory>
#include <string>

#include "QtTestSupport.h"
#include "boardlink/store/MessageSet.h"
#include "platform/os/TextCodec.h"
#include "platform/qt/QtDialogHost.h"
#include "platform/qt/QtUiLoop.h"
#include "platform/qt/SkinLook.h"
#include "platform/ui/DialogInput.h"
#include "settings/SetupWizardHost.h"
#include "tests/boardlink/support/TestBoard.h"

namespace {

using namespace platform::ui;

std::string ShotPath(const std::string& name) {
    const char* dir = std::getenv("ZORVIK_SHOT_DIR");
    return std::string(dir != nullptr ? dir : "/tmp") + "/" + name;
}

class WizardShot : public ::testing::TestWithParam<DialogLanguage> {
protected:
    void SetUp() override {
        messages = std::make_unique<MessageSet>(linktest::LoadBoardCodec());
        RegisterSettingsPages(registry);
        SetupWizardHost::Sources s;
        s.loop = &loop;
        s.language = GetParam();
        s.codec = messages->GetCodec();
        s.messages = messages->GetMap();
        s.autoInkStack = &state.autoInkStack;
        s.motionTest = &state.motionTest;
        wizardHost = std::make_unique<SetupWizardHost>(s, registry);
    }
    void TearDown() override { wizardHost.reset(); }

    CConfigWnd& Open(int page) {
        wizardHost->ShowConfigWnd(page);
        CConfigWnd& w = *wizardHost->Wizard();
        host.Sync(w);
        qt_test::Pump(50);
        return w;
    }
    QTabBar* Bar(CConfigWnd& w) { return host.WidgetOf(w.GetDlgItem(CConfigWnd::IDC_TABS))->findChild<QTabBar*>(); }
    void ExpectWidgetsAsModel(const Dialog& dialog) {
        for (DialogControl* control : dialog.GetControls()) {
            QWidget* widget = host.WidgetOf(control);
            ASSERT_NE(widget, nullptr) << control->GetDlgCtrlID();
            EXPECT_EQ(widget->isVisible(), control->IsWindowVisible()) << control->GetDlgCtrlID();
            EXPECT_EQ(widget->isEnabled(), control->IsWindowEnabled()) << control->GetDlgCtrlID();
        }
    }

    platform::qt::QtUiLoop loop;
    platform::qt::QtDialogHost host;
    std::unique_ptr<MessageSet> messages;
    WizardPageRegistry registry;
    MachineState state;
    std::unique_ptr<SetupWizardHost> wizardHost;
};

TEST_P(WizardShot, OtherOptionsAndSensorPagesShowAsTheModelHasThem) {
    const bool english = GetParam() == DialogLanguage::English;
    CConfigWnd& w = Open(CConfigWnd::kOtherPage);
    ASSERT_TRUE(DialogInput(w).Click(CConfigWnd::kPageButtons[CConfigWnd::kSensorPage]));
    host.Sync(w);
    qt_test::Pump(50);

    QWidget* window = host.WindowOf(w);
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(window->isVisible());
    const QSize expected = english ? QSize(713, 380) : QSize(699, 392);
    const UiRect size = w.MapDialogRect(UiRect{0, 0, expected.width(), expected.height()});
    // The template's size at least; larger where a page's shown controls need more room.
    EXPECT_GE(window->width(), size.Width());
    EXPECT_GE(window->height(), size.Height());
    QTabBar* bar = Bar(w);
    ASSERT_NE(bar, nullptr);
    ASSERT_EQ(bar->count(), 2);
    EXPECT_EQ(bar->tabText(0).toStdU16String(), ToHalfWidthText(w.PageLabel(CConfigWnd::kOtherPage), 0));
    EXPECT_EQ(bar->tabText(1).toStdU16String(), ToHalfWidthText(w.PageLabel(CConfigWnd::kSensorPage), 0));
    EXPECT_EQ(bar->currentIndex(), 1);
    auto* title = qobject_cast<QLabel*>(host.WidgetOf(w.GetDlgItem(CConfigWnd::IDC_TITLE)));
    ASSERT_NE(title, nullptr);
    EXPECT_EQ(title->text().toStdString(), english ? "Sensor config" : "传感器设置");
    Dialog& sensors = *w.GetPage(CConfigWnd::kSensorPage);
    Dialog& others = *w.GetPage(CConfigWnd::kOtherPage);
    EXPECT_TRUE(host.WindowOf(sensors)->isVisible());
    EXPECT_FALSE(host.WindowOf(others)->isVisible());
    ExpectWidgetsAsModel(sensors);
    const QImage shot = qt_test::Grab(*window);
    EXPECT_TRUE(shot.save(QString::fromStdString(ShotPath(english ? "wizard_sensor_en.png" : "wizard_sensor_zh.png"))));
    // The title is a banner: yellow on #293955, not cut at the bottom.
    // The page covers the title's lowest rows: the title fits in the rows above it.
    const QRect titleArea = qt_test::UncoveredRows(*title);
    EXPECT_GE(title->width(), 800);
    EXPECT_GE(titleArea.height(), 12);
    EXPECT_EQ(qt_test::BannerProblem(shot, titleArea), "");
    EXPECT_LE(QFontMetrics(platform::qt::skin::BannerFont(titleArea.height(), title->text())).height(), titleArea.height());

    // A click on the first tab goes through the wizard: page, title and flags agree.
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(0).center());
    ASSERT_TRUE(qt_test::PumpUntil([&] { return w.GetCurrentPage() == CConfigWnd::kOtherPage; }));
    host.Sync(w);
    qt_test::Pump(50);
    EXPECT_TRUE(host.WindowOf(others)->isVisible());
    EXPECT_EQ(title->text().toStdString(), english ? "Other config" : "其他设置");
    ExpectWidgetsAsModel(others);
    EXPECT_FALSE(host.WidgetOf(others.GetDlgItem(33028))->isVisible()) << "Big MB stays hidden";
    EXPECT_TRUE(qt_test::Grab(*window).save(QString::fromStdString(ShotPath(english ? "wizard_other_en.png" : "wizard_other_zh.png"))));
}

INSTANTIATE_TEST_SUITE_P(Languages, WizardShot, ::testing::Values(DialogLanguage::English, DialogLanguage::Chinese),
                         [](const auto& info) { return info.param == DialogLanguage::English ? "English" : "Chinese"; });

}  // namespace
