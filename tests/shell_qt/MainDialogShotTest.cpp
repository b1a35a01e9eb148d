// The main dialog and its progress windows shown by the display backend (offscreen), in English and
// Chinese: dialog 2222 while connecting and while reading, windows 179 and 6326. The bar and the
// text sit at the template's places (the Chinese layout's own); shots go to ZORVIK_SHOT_DIR, else
// /tmp.
#include <gtest/gtest.h>

#include <QWidget>

#include <cstdlib>
#include <string>

#include "QtTestSupport.h"
#include "common/LangText.h"
#include "platform/qt/QtDialogHost.h"
#include "platform/qt/QtUiLoop.h"
#include "platform/ui/DialogControls.h"
#include "platform/ui/ScriptedPrompts.h"
#include "tests/shell/MainDialogFake.h"

namespace {

using namespace platform::ui;
using main_dialog_test::FakeMainWindow;

// Runs the main dialog over a fake main window and compares the Qt widgets with the dialog's own
// model of places and visibility. The tests do not call the dialog's update code: they change the
// fake's state or the shared progress value, then pump events until the dialog has reacted. SetUp
// sets the global language flag and TearDown clears it, so each test starts from a known mode.
std::string ShotPath(const std::string& name)
{
    const char* dir = std::getenv("ZORVIK_SHOT_DIR");
    return std::string(dir != nullptr ? dir : "/tmp") + "/" + name;
}

QRect ToQRect(const UiRect& r) { return QRect(r.left, r.top, r.Width(), r.Height()); }

class MainDialogShot : public ::testing::TestWithParam<int> {
protected:
    void SetUp() override
    {
        // Set before the dialog is built, so that texts chosen during creation already follow the
        // tested language.
        g_englishMode = English();
        window.boards = 1000;  // no offline question during the test
        dialog = std::make_unique<CQuenloMFCDlg>(loop, prompts, GetParam(),
                                                 [this](CQuenloMFCDlg&) -> MainDialogServices* { return &window; });
        ASSERT_TRUE(dialog->Create());
        dialog->ShowWindow(SW_SHOW);
        dialog->CreateMainWindow();
        qt_test::Pump();
    }
    void TearDown() override
    {
        // The dialog goes first, while the loop, the prompts and the fake window it was given
        // still exist.
        dialog.reset();
        // The flag is global to the process; left on, it would carry English into tests that run
        // later.
        g_englishMode = false;
    }
    // 1033 and 2052 are the Windows language ids of US English and simplified Chinese.
    bool English() const { return GetParam() == 1033; }
    std::string Suffix() const { return English() ? "_en.png" : "_zh.png"; }
    void ExpectAtModelPlace(Dialog& d, int id)
    {
        QWidget* widget = host.WidgetOf(d.GetDlgItem(id));
        ASSERT_NE(widget, nullptr) << id;
        // Both rectangles are relative to the parent window, so they can be compared without
        // mapping.
        EXPECT_EQ(widget->geometry(), ToQRect(d.GetDlgItem(id)->GetRect())) << id;
        EXPECT_EQ(widget->isVisible(), d.GetDlgItem(id)->IsWindowVisible()) << id;
    }

    platform::qt::QtUiLoop loop;
    platform::qt::QtDialogHost host;
    ScriptedPrompts backend;
    // Built from the loop and the backend, so it must be declared after both.
    UiPrompts prompts{loop, backend};
    FakeMainWindow window;
    std::unique_ptr<CQuenloMFCDlg> dialog;
};

TEST_P(MainDialogShot, ConnectingAndReading)
{
    QWidget* shown = host.WindowOf(*dialog);
    ASSERT_NE(shown, nullptr);
    const DialogControl* text = dialog->GetDlgItem(CQuenloMFCDlg::kStatusTextId);
    // The two language templates differ in the height of this text, 36 against 43, which shows
    // that each language uses its own layout.
    EXPECT_EQ(text->GetTemplateRect().height, English() ? 36 : 43);
    ExpectAtModelPlace(*dialog, CQuenloMFCDlg::kBarId);
    ExpectAtModelPlace(*dialog, CQuenloMFCDlg::kStatusTextId);
    EXPECT_TRUE(qt_test::Grab(*shown).save(QString::fromStdString(ShotPath("main_dialog_connecting" + Suffix()))));

    window.open = true;
    window.percentage = 42.5;
    ASSERT_TRUE(qt_test::PumpUntil([&] {
        // 42.5 percent is shown as position 43: the half is rounded up, where cutting it off would
        // give 42 and this wait would fail.
        return dialog->GetDlgItemAs<ProgressControl>(CQuenloMFCDlg::kBarId)->GetPos() == 43;
    }));
    qt_test::Pump();
    ExpectAtModelPlace(*dialog, CQuenloMFCDlg::kBarId);
    EXPECT_TRUE(qt_test::Grab(*shown).save(QString::fromStdString(ShotPath("main_dialog_reading" + Suffix()))));
}

TEST_P(MainDialogShot, ProgressWindowAndNoticeBox)
{
    // Only the value is written here; the dialog notices it while events are pumped and opens the
    // progress window by itself.
    dialog->SharedProgress() = 0.3;
    ASSERT_TRUE(qt_test::PumpUntil([&] { return dialog->SharedProgressWindow() != nullptr; }));
    COperationProgress* progress = dialog->SharedProgressWindow();
    qt_test::Pump();
    QWidget* bar = host.WindowOf(*progress);
    ASSERT_NE(bar, nullptr);
    ExpectAtModelPlace(*progress, COperationProgress::kBarId);
    // The title is the same text in both languages, so there is no branch on the language.
    EXPECT_EQ(bar->windowTitle().toStdU16String(), u"设置波形!");
    EXPECT_TRUE(qt_test::Grab(*bar).save(QString::fromStdString(ShotPath("progress_179" + Suffix()))));
    dialog->SharedProgress() = 1.0;
    // A value of 1.0 means finished and takes the window away, so the progress pointer above must
    // not be used after this.
    ASSERT_TRUE(qt_test::PumpUntil([&] { return dialog->SharedProgressWindow() == nullptr; }));

    // This special value also opens a window, but as a notice with a text item, which is why the
    // text and not the bar is checked below.
    dialog->SharedProgress() = CQuenloMFCDlg::kNoticeValue;
    ASSERT_TRUE(qt_test::PumpUntil([&] { return dialog->SharedProgressWindow() != nullptr; }));
    COperationProgress* notice = dialog->SharedProgressWindow();
    qt_test::Pump();
    QWidget* box = host.WindowOf(*notice);
    ASSERT_NE(box, nullptr);
    ExpectAtModelPlace(*notice, COperationProgress::kTextId);
    EXPECT_TRUE(qt_test::Grab(*box).save(QString::fromStdString(ShotPath("progress_6326" + Suffix()))));
    dialog->SharedProgress() = 1.0;
    ASSERT_TRUE(qt_test::PumpUntil([&] { return dialog->SharedProgressWindow() == nullptr; }));
}

INSTANTIATE_TEST_SUITE_P(Languages, MainDialogShot, ::testing::Values(1033, 2052),
                         [](const ::testing::TestParamInfo<int>& info) {
                             return info.param == 1033 ? std::string("English") : std::string("Chinese");
                         });

}  // namespace
