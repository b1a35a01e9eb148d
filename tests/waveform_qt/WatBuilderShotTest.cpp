// The package builder as the operator sees it, in English and in Chinese: every control at its
// place with its text, saved as a screenshot (ZORVIK_SHOT_DIR, else the temp folder).
#include <gtest/gtest.h>

#include <QLabel>
#include <QPushButton>
#include <QWidget>

#include <cstdlib>
#include <string>

#include "QtTestSupport.h"
#include "platform/qt/QtDialogHost.h"
#include "platform/qt/QtUiLoop.h"
#include "platform/ui/DialogControls.h"
#include "waveform/C5WaveConfig.h"

namespace {

using namespace platform::ui;

// The temp folder is used when the variable is unset. The folder is not created here, so a missing
// one shows up as a failed save in the test.
std::string ShotPath(const std::string& name) {
    const char* dir = std::getenv("ZORVIK_SHOT_DIR");
    return std::string(dir != nullptr ? dir : "/tmp") + "/" + name;
}

struct Case {
    DialogLanguage language;
    const char16_t* load;
    const char16_t* generate;
    const char16_t* row5;
    const char* file;
};

// The loop and the host belong to the fixture and the dialog to the test body, so the dialog is
// gone before the two it works with.
class BuilderShot : public ::testing::TestWithParam<Case> {
protected:
    platform::qt::QtUiLoop loop;
    platform::qt::QtDialogHost host;
};

TEST_P(BuilderShot, EveryControlShowsWithItsText) {
    const Case& c = GetParam();
    C5WaveConfig dialog(loop);
    dialog.SetLanguage(c.language);
    ASSERT_TRUE(dialog.Create());
    // The dialog is shown and filled before the sync, so the widgets checked below are expected to
    // be visible and to carry these texts.
    dialog.ShowWindow(SW_SHOW);
    dialog.SetDlgItemText(C5WaveConfig::kPathEdits[0], u"/home/user/waves/wave1.wfm");
    dialog.SetDlgItemText(C5WaveConfig::kVersionEdits[0], u"0A01");
    dialog.SetDlgItemText(C5WaveConfig::IDC_USER_ID, u"513");
    host.Sync(dialog);
    QWidget* window = host.WindowOf(dialog);
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->windowTitle(), QString("WAT"));
    EXPECT_EQ(dialog.GetDlgItemText(C5WaveConfig::IDC_LOAD_WAT), c.load);
    EXPECT_EQ(dialog.GetDlgItemText(C5WaveConfig::IDC_GENERATE), c.generate);
    // Counts the controls that carry the label of the fifth row. Exactly one must match, so a
    // missing label fails as well as a repeated one.
    int found = 0;
    for (DialogControl* control : dialog.GetControls()) {
        QWidget* widget = host.WidgetOf(control);
        ASSERT_NE(widget, nullptr);
        EXPECT_TRUE(widget->isVisible());
        if (control->GetWindowText() == c.row5) ++found;
    }
    EXPECT_EQ(found, 1);
    // 691 x 207 dialog units: wider than high by more than three times.
    EXPECT_GT(window->width(), 3 * window->height());
    // Gives the event loop time to paint before the picture is taken.
    qt_test::Pump(50);
    const QImage shot = qt_test::Grab(*window);
    EXPECT_TRUE(shot.save(QString::fromStdString(ShotPath(c.file))));
    // The generate button shows its text: ink inside its rectangle.
    const UiRect r = dialog.GetDlgItem(C5WaveConfig::IDC_GENERATE)->GetRect();
    // The inset of 4 pixels on each side, hence 8 off the width and height, keeps the button's
    // frame out of the count. The pixel at offset 3, 3 supplies the background colour to compare
    // with, and more than 10 differing pixels count as text.
    EXPECT_GT(qt_test::InkPixels(shot, QRect(r.left + 4, r.top + 4, r.Width() - 8, r.Height() - 8),
                                 qt_test::Rgb(shot, r.left + 3, r.top + 3)),
              10);
    dialog.DestroyWindow();
}

// The cases write to different file names, so one language's picture does not overwrite the
// other's.
INSTANTIATE_TEST_SUITE_P(Languages, BuilderShot,
                         ::testing::Values(Case{DialogLanguage::English, u"Load", u"Generate", u"Wave 5",
                                                "wat_builder_en.png"},
                                           Case{DialogLanguage::Chinese, u"加载", u"生成", u"波形5",
                                                "wat_builder_zh.png"}));

}  // namespace
