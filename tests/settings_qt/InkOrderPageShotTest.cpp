// The ink order page as the operator sees it, in English and in Chinese, saved as screenshots
// (ZORVIK_SHOT_DIR, else /tmp). Its channel and socket boxes are made while the page opens, after
// the display has built the window, and must show like the template's own.
#include <gtest/gtest.h>

#include <QComboBox>

#include <string>

#include "DialogShotFixture.h"
#include "settings/CInkConfigWnd.h"
#include "settings/InkOrderFields.h"

namespace {

using namespace platform::ui;
using namespace shottest;

struct Case {
    DialogLanguage language;
    const char* file;
};

class InkOrderPageShot : public DialogShotTest, public ::testing::WithParamInterface<Case> {
protected:
    void SetUp() override {
        SetUpShot("Model-A_SP1_8_4_x;");
        if (HasFatalFailure()) return;
        for (int i = 0; i < 16; ++i) codec_->setValue(settings_, InkOrderFields::SequenceField(i), i % 4);
        for (int j = 0; j < 4; ++j) codec_->setValue(settings_, InkOrderFields::SocketField(j), j + 1);
    }
};

TEST_P(InkOrderPageShot, ShowsTheBoxesMadeWhileItOpens) {
    const Case& c = GetParam();
    CInkConfigWnd page(loop, 4, 4);
    page.SetColorNames({u"Y", u"M", u"C", u"K", u"Lc", u"Lm", u"Lk", u"W"});
    page.BindMessages(codec_.get(), &messages_);
    page.SetLanguage(c.language);
    ASSERT_TRUE(page.Create());
    page.ShowWindow(SW_SHOW);
    QWidget* window = nullptr;
    const QImage shot = Shoot(page, c.file, &window);
    ASSERT_NE(window, nullptr);

    for (int id : {page.ChannelComboId(0), page.ChannelComboId(15), page.SocketComboId(3)}) {
        SCOPED_TRACE(id);
        DialogControl* control = page.GetDlgItem(id);
        ASSERT_NE(control, nullptr);
        auto* combo = qobject_cast<QComboBox*>(host.WidgetOf(control));
        ASSERT_NE(combo, nullptr);
        EXPECT_TRUE(combo->isVisible());
        EXPECT_EQ(combo->currentText().toStdU16String(), control->GetWindowText());
        // Something is drawn where the box stands.
        const QRect r(combo->mapTo(window, QPoint(0, 0)), combo->size());
        EXPECT_GT(qt_test::InkPixels(shot, r.adjusted(2, 2, -2, -2), qt_test::Rgb(shot, r.left() + 1, r.top() + 1)), 5);
    }
    EXPECT_EQ(page.GetDlgItem(page.ChannelComboId(0))->GetWindowText(), u"K") << "the I3200 view of Y, M, C, K";
    page.DestroyWindow();
}

INSTANTIATE_TEST_SUITE_P(Languages, InkOrderPageShot,
                         ::testing::Values(Case{DialogLanguage::English, "ink_order_page_en.png"},
                                           Case{DialogLanguage::Chinese, "ink_order_page_zh.png"}),
                         NameFromFile());

}  // namespace
