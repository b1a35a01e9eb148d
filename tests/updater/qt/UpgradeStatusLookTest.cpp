// The upgrade dialog's status text: in its 15-point font from the start, red while it shows the
// success text of the language in use and in the normal colour for any other text.
#include <gtest/gtest.h>

#include <QLabel>

#include <string>
#include <vector>

#include "QtTestSupport.h"
#include "boardlink/link/Cwinpcap.h"
#include "common/LangText.h"
#include "platform/os/TextCodec.h"
#include "platform/qt/QtDialogHost.h"
#include "platform/qt/QtUiLoop.h"
#include "platform/ui/DialogUnits.h"
#include "platform/ui/DpiScale.h"
#include "updater/CBoardUpgradeDlg.h"
#include "updater/UpgradeTexts.h"
#include "updater/UpgradeWorkerLink.h"

namespace {

using namespace platform::ui;

// Counts pixels that are close to pure red. Blended glyph edges fall out: (255, 0, 0) counts,
// while (255, 128, 128) does not, because green and blue may be 80 at most.
int RedInk(const QImage& image) {
    int red = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QColor c(image.pixel(x, y));
            red += c.red() >= 200 && c.green() <= 80 && c.blue() <= 80;
        }
    return red;
}

// The parameter is true for English and false for Chinese; it sets both the global language flag
// and the dialog's own language.
class UpgradeStatusLook : public testing::TestWithParam<bool> {
protected:
    platform::qt::QtUiLoop loop;
    platform::qt::QtDialogHost host;
};

TEST_P(UpgradeStatusLook, TheSuccessTextIsRedInTheStatusFont)
{
    const bool englishBefore = g_englishMode;
    g_englishMode = GetParam();
    Cwinpcap board;
    // One board is enough, as no upgrade is started here: the status texts are sent to the dialog
    // directly.
    const std::vector<Cwinpcap*> boards{&board};
    BoardUpgradeBindings bindings;
    bindings.boards = &boards;
    CBoardUpgradeDlg dialog(loop, bindings);
    dialog.SetLanguage(GetParam() ? DialogLanguage::English : DialogLanguage::Chinese);
    ASSERT_TRUE(dialog.Create());
    dialog.ShowWindow(SW_SHOW);
    DialogControl* status = dialog.GetDlgItem(CBoardUpgradeDlg::IDC_STATUS);
    ASSERT_NE(status, nullptr);
    ASSERT_TRUE(status->GetFont().has_value());
    EXPECT_EQ(status->GetFont()->face, "Microsoft Sans Serif");
    EXPECT_EQ(status->GetFont()->points, 15);
    // No value means that the control has no colour of its own and is drawn in the normal one.
    EXPECT_FALSE(status->GetTextColor().has_value());

    // Sends a status text by the worker's message and then brings the label up to date. The
    // message carries the address of a local string, so the text must be taken over before
    // SendMessage returns.
    auto showStatus = [&](const std::string& text) {
        const std::u16string wide = platform::Utf8ToUtf16(text);
        dialog.SendMessage(UpgradeWorkerLink::kMsgStatus, 0, reinterpret_cast<intptr_t>(&wide));
        host.Sync(dialog);
    };
    showStatus(UpgradeSuccessText());
    // A COLORREF keeps red in its lowest byte, so the same colour is 0x000000FF here and (255, 0,
    // 0) in Qt.
    EXPECT_EQ(status->GetTextColor(), 0x000000FFu);  // COLORREF of red
    auto* label = qobject_cast<QLabel*>(host.WidgetOf(status));
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->palette().color(QPalette::Active, QPalette::WindowText), QColor(255, 0, 0));
    // The size follows the screen: a point is 1/72 inch, so at 96 dpi 15 points come to 20 pixels.
    EXPECT_EQ(label->font().pixelSize(), FontPointsToPixels(15, GetScreenDpi().y));
    qt_test::Pump(20);
    EXPECT_GT(RedInk(qt_test::Grab(*label)), 20);

    // Sent to the same dialog while it is still red, which shows that the colour is taken away
    // again and not just left unset.
    showStatus(UpgradeFailedText());
    EXPECT_FALSE(status->GetTextColor().has_value());
    EXPECT_NE(label->palette().color(QPalette::Active, QPalette::WindowText), QColor(255, 0, 0));
    EXPECT_EQ(RedInk(qt_test::Grab(*label)), 0);
    EXPECT_EQ(label->font().pixelSize(), FontPointsToPixels(15, GetScreenDpi().y));
    dialog.DestroyWindow();
    g_englishMode = englishBefore;
}

INSTANTIATE_TEST_SUITE_P(Languages, UpgradeStatusLook, testing::Values(true, false),
                         [](const testing::TestParamInfo<bool>& info) { return info.param ? "English" : "Chinese"; });

}  // namespace
