// The waveform editor's window as the operator sees it, under both language settings (its texts
// are Chinese in both): a two-segment table drawn in the curve pane, saved as screenshots
// (ZORVIK_SHOT_DIR, else the temp folder).
#include <gtest/gtest.h>

#include <QImage>
#include <QWidget>

#include <cstdlib>
#include <string>

#include "QtTestSupport.h"
#include "platform/qt/QtDialogHost.h"
#include "platform/qt/QtUiLoop.h"
#include "platform/ui/DialogControls.h"
#include "waveform/CWaveSetMain.h"

namespace {

using namespace platform::ui;

// The folder from the variable must already exist; otherwise the save in the test reports false.
std::string ShotPath(const std::string& name) {
    const char* dir = std::getenv("ZORVIK_SHOT_DIR");
    return std::string(dir != nullptr ? dir : "/tmp") + "/" + name;
}

struct Case {
    DialogLanguage language;
    const char* file;
};

// The frame lives in the test body, so it is already destroyed when TearDown empties the global
// tables for the next case.
class EditorShot : public ::testing::TestWithParam<Case> {
protected:
    void TearDown() override {
        ClearWaveSlots();
        g_headTabSlots.clear();
        g_currentHeadTab = 0;
    }
    platform::qt::QtUiLoop loop;
    platform::qt::QtDialogHost host;
};

TEST_P(EditorShot, TwoSegmentTableInTheCurvePane) {
    const Case& c = GetParam();
    CWaveSetMain frame(loop);
    frame.SetLanguage(c.language);
    frame.Top().SetLanguage(c.language);
    frame.Curve().SetLanguage(c.language);
    ASSERT_TRUE(frame.Open());
    frame.MoveWindow(UiRect{0, 0, 1800, 600});
    frame.OnSize(1800, 600);
    // The tables are filled after the window is open and sized, and Rescale follows so that the
    // view works with the new values.
    for (auto& segments : g_waveSegments) segments = {{0, 20, 125}, {20, 0, 250}};
    for (auto& markers : g_waveMarkers) markers = {50};
    frame.Curve().SetVsdName("VSD1-1");
    frame.Curve().Rescale();
    // With nothing selected yet, the right arrow picks the first segment; without this key the red
    // pixel checked at the end would not be there.
    frame.Curve().OnKeyDown(CBottomFormView::VK_RIGHT);
    // The syncs come after the last change to the model, so the widgets show the final state.
    host.Sync(frame);
    host.Sync(frame.Top());
    host.Sync(frame.Curve());
    QWidget* window = host.WindowOf(frame);
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->windowTitle(), QString::fromUtf8("波形调试"));
    EXPECT_EQ(frame.Top().GetDlgItemText(CTopFormView::IDC_SAVE_WFM), u"保存WFM");
    EXPECT_EQ(frame.Curve().GetDlgItemText(CBottomFormView::IDC_VSD_LABEL), u"VSD1-1");
    qt_test::Pump(50);
    EXPECT_TRUE(qt_test::Grab(*window).save(QString::fromStdString(ShotPath(c.file))));

    // The curve pane paints the drawing: ruler, blue marker column, the selected ramp in red.
    QWidget* surface = host.WidgetOf(frame.Curve().GetDlgItem(CBottomFormView::IDC_SURFACE));
    ASSERT_NE(surface, nullptr);
    const QImage curve = qt_test::Grab(*surface);
    // The size is asserted first because reading a pixel outside a QImage gives no valid colour.
    ASSERT_GE(curve.width(), 1800);
    ASSERT_GE(curve.height(), 500);
    // Despite its name this holds the pixel column of the marker at 50.
    const int x53 = frame.Curve().X(50);
    // Row 20 is the black line that closes the ruler; the white drawing area starts at row 21.
    EXPECT_EQ(QColor(curve.pixel(1000, 20)), QColor(0, 0, 0));
    EXPECT_EQ(QColor(curve.pixel(1000, 21)), QColor(255, 255, 255));
    EXPECT_EQ(QColor(curve.pixel(x53, 200)), QColor(0, 0, 220));
    // One pixel right of and one above the origin lies on the first ramp as it starts to rise from
    // 0 volts.
    EXPECT_EQ(QColor(curve.pixel(1, frame.Curve().Y(0) - 1)), QColor(255, 0, 0));
    frame.OnCancel();
}

INSTANTIATE_TEST_SUITE_P(Languages, EditorShot,
                         ::testing::Values(Case{DialogLanguage::English, "wave_editor_en.png"},
                                           Case{DialogLanguage::Chinese, "wave_editor_zh.png"}));

}  // namespace
