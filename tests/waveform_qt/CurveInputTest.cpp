// The operator's mouse and keys on the waveform editor's curve pane reach the curve view: a click
// in the ruler adds a marker, a right click removes it, the wheel zooms (with Shift alone the
// voltage axis), the arrow keys step through the segments, a double click edits the segment.
#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>
#include <QWheelEvent>

#include <cmath>
#include <set>

#include "QtTestSupport.h"
#include "platform/qt/QtDialogHost.h"
#include "platform/qt/QtUiLoop.h"
#include "waveform/CWaveSetMain.h"
#include "waveform/WaveEditorSlots.h"

namespace {

using namespace platform::ui;

// Sends synthetic Qt events to the curve surface widget and reads the results back from the view
// and the global slot tables. The loop is declared before the frame because the frame is built on
// it and has to be destroyed first.
class CurveInput : public ::testing::Test {
protected:
    void SetUp() override {
        frame.SetLanguage(DialogLanguage::English);
        ASSERT_TRUE(frame.Open());
        frame.MoveWindow(UiRect{0, 0, 1200, 500});
        frame.OnSize(1200, 500);
        // Each slot gets the same table, a ramp from 0 up to 20 and one back down to 0, so the
        // tests hold whichever slot is current.
        for (auto& segments : g_waveSegments) segments = {{0, 20, 125}, {20, 0, 250}};
        for (auto& markers : g_waveMarkers) markers = {50};
        frame.Curve().Rescale();
        // The surface widget is looked up after both syncs, once the host has seen the frame and
        // its curve pane.
        host.Sync(frame);
        host.Sync(frame.Curve());
        surface = host.WidgetOf(frame.Curve().GetDlgItem(CBottomFormView::IDC_SURFACE));
        ASSERT_NE(surface, nullptr);
        ASSERT_TRUE(surface->isVisible());
    }
    // The slot tables and head tabs are globals that outlive the fixture; left filled, they would
    // leak into the next test.
    void TearDown() override {
        frame.OnCancel();
        ClearWaveSlots();
        g_headTabSlots.clear();
        g_currentHeadTab = 0;
    }
    CBottomFormView& Curve() { return frame.Curve(); }
    const std::set<double>& Markers() { return g_waveMarkers[size_t(CurrentWaveSlot())]; }
    // A delta of 120 is one notch of an ordinary wheel. The pixel delta stays empty, so the angle
    // delta alone carries the turn, and sendEvent delivers before it returns, so the event can
    // live on the stack.
    void Wheel(int delta, Qt::KeyboardModifiers modifiers) {
        QWheelEvent wheel(QPointF(100, 100), surface->mapToGlobal(QPointF(100, 100)), QPoint(), QPoint(0, delta),
                          Qt::NoButton, modifiers, Qt::NoScrollPhase, false);
        QApplication::sendEvent(surface, &wheel);
    }

    platform::qt::QtUiLoop loop;
    platform::qt::QtDialogHost host;
    CWaveSetMain frame{loop};
    QWidget* surface = nullptr;
};

TEST_F(CurveInput, ARulerClickAddsAMarkerAndARightClickNearItRemovesIt) {
    ASSERT_GE(CurrentWaveSlot(), 0);
    // Taken before the click, so the expected marker position uses the scale in force when the
    // click lands.
    const double unitsPerPixel = 10 / (Curve().ScaleX() * Curve().ZoomX());
    QTest::mouseClick(surface, Qt::LeftButton, {}, QPoint(300, 10));
    ASSERT_EQ(Markers().size(), 2u);
    // The set is sorted, so its last entry is the new marker as long as 300 pixels lie beyond the
    // seeded marker at 50.
    EXPECT_NEAR(*Markers().rbegin(), 300 * unitsPerPixel, 1e-9);
    EXPECT_EQ(Curve().GetFocus(), Curve().GetDlgItem(CBottomFormView::IDC_SURFACE));

    // Below the ruler a click adds nothing.
    QTest::mouseClick(surface, Qt::LeftButton, {}, QPoint(400, 200));
    EXPECT_EQ(Markers().size(), 2u);

    // One pixel beside the marker and far below the ruler: removal tolerates a near miss and,
    // unlike adding, works down in the drawing.
    QTest::mouseClick(surface, Qt::RightButton, {}, QPoint(Curve().X(50) + 1, 200));
    EXPECT_EQ(Markers().count(50), 0u);
    EXPECT_EQ(Markers().size(), 1u);
}

TEST_F(CurveInput, TheWheelZoomsTimeAndWithShiftAloneTheVoltage) {
    Wheel(120, Qt::NoModifier);
    EXPECT_EQ(Curve().ZoomX(), 5);
    EXPECT_EQ(Curve().ZoomY(), 4);
    Wheel(-120, Qt::ShiftModifier);
    // The time zoom is not checked here, but the step from 5 to 4 below would fail if this turn
    // had changed it.
    EXPECT_EQ(Curve().ZoomY(), 3);
    // Shift with another key is no Shift alone: time again.
    Wheel(-120, Qt::ShiftModifier | Qt::ControlModifier);
    EXPECT_EQ(Curve().ZoomX(), 4);
    EXPECT_EQ(Curve().ZoomY(), 3);
}

TEST_F(CurveInput, ArrowKeysStepThroughTheSegmentsAndMovesFollowTheRuler) {
    QTest::mouseClick(surface, Qt::LeftButton, {}, QPoint(600, 300));  // the focus, no segment
    EXPECT_EQ(Curve().Selected(), -1);
    QTest::keyClick(surface, Qt::Key_Right);
    EXPECT_EQ(Curve().Selected(), 0);
    QTest::keyClick(surface, Qt::Key_Right);
    QTest::keyClick(surface, Qt::Key_Right);  // no third segment
    EXPECT_EQ(Curve().Selected(), 1);
    QTest::keyClick(surface, Qt::Key_Left);
    EXPECT_EQ(Curve().Selected(), 0);

    // The move is built by hand and sent straight to the widget, so the position is exact and does
    // not depend on the real pointer.
    QMouseEvent inRuler(QEvent::MouseMove, QPointF(123, 10), surface->mapToGlobal(QPointF(123, 10)), Qt::NoButton,
                        Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(surface, &inRuler);
    EXPECT_EQ(Curve().CursorX(), 123);
    QMouseEvent below(QEvent::MouseMove, QPointF(123, 100), surface->mapToGlobal(QPointF(123, 100)), Qt::NoButton,
                      Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(surface, &below);
    // -1 means that the pointer is outside the ruler; y 100 is below it, while y 10 above was
    // inside.
    EXPECT_EQ(Curve().CursorX(), -1);
}

TEST_F(CurveInput, ADoubleClickOnASegmentEditsIt) {
    int asked = 0;
    // The editor gets the values by reference: what it writes is taken over when it returns true.
    // The length arrives as 10 microseconds although the table holds 125, so the stored number is
    // not in microseconds.
    Curve().SetSegmentEditor([&](double& start, double& end, double& lengthUs) {
        ++asked;
        EXPECT_EQ(start, 0);
        EXPECT_EQ(end, 20);
        EXPECT_EQ(lengthUs, 10);
        end = 30;
        return true;
    });
    // Time 0 at 0 volts is the point where the first ramp starts.
    QTest::mouseDClick(surface, Qt::LeftButton, {}, QPoint(Curve().X(0), Curve().Y(0)));
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(Curve().Selected(), 0);
    EXPECT_EQ(g_waveSegments[size_t(CurrentWaveSlot())][0].endVoltage, 30);
    // Neighbouring segments share their voltage: the new end of 30 also becomes the start of the
    // next segment, so the curve stays joined.
    EXPECT_EQ(g_waveSegments[size_t(CurrentWaveSlot())][1].startVoltage, 30);
}

}  // namespace
