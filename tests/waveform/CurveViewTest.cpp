// The curve view on one slot of two segments: scales, texts, markers, zoom, keys, edits.
#include <gtest/gtest.h>

#include "platform/ui/MessageMap.h"
#include "platform/ui/PlainUiLoop.h"
#include "tests/waveform/WaveEditorFixture.h"
#include "waveform/CBottomFormView.h"

using namespace platform::ui;

namespace {

// Counts the edit notifications of the view.
class EditCounter : public Dialog {
public:
    explicit EditCounter(UiLoop& loop) : Dialog(loop, 62833) {
        AddMessageMap({ON_MESSAGE(CBottomFormView::kWaveEditedMessage, [this](uintptr_t, intptr_t) {
            ++edits;
            // The sender gets 0 back; the count is the sole effect.
            return intptr_t{0};
        })});
    }
    int edits = 0;
};

// Pins the message number at compile time, so a changed constant stops the build.
static_assert(CBottomFormView::kWaveEditedMessage == 1224);

class CurveViewTest : public WaveEditorTest {
protected:
    void SetUp() override {
        WaveEditorTest::SetUp();
        ASSERT_TRUE(counter.Create());
        view.SetNotifyWindow(&counter);
        view.SetClientSize(1200, 400);
        g_waveSegments[0] = {{0, 20, 125}, {20, 0, 250}};
        // Takes the scales from the segments just set, so it has to follow them.
        view.Rescale();
    }
    // A pixel on the ruler band that lies `units` time units from the start.
    int RulerX(double units) const { return int(units * view.ScaleX() * view.ZoomX() / 10); }

    // The order matters: counter and view are built on loop, and view, which is given counter's
    // address, is destroyed before it.
    PlainUiLoop loop;
    EditCounter counter{loop};
    CBottomFormView view{loop};
};

}  // namespace

TEST_F(CurveViewTest, ScalesAndTextsOfTheSlot) {
    EXPECT_DOUBLE_EQ(view.ScaleX(), 1000.0 / 376);
    // 16.5 x 20 V spans 330 pixels at full zoom; at the starting zoom of 4 out of 10 a volt takes
    // 6.6 pixels.
    EXPECT_DOUBLE_EQ(view.ScaleY(), 16.5);
    view.DrawCurve();
    // Without a selection the segment part is empty and the text starts with a line break. 375
    // units / 12.5 = 30 us, and 1 / 30 us = 33.333 kHz.
    EXPECT_EQ(view.InfoText(), "\n总时间:30.000(us)\n频率:33.333(khz)");
    view.OnKeyDown(CBottomFormView::VK_RIGHT);
    EXPECT_EQ(view.InfoText(), "起始电压:0.000(V)\n终点电压:20.000(V)\n时间:10.000(us)\n总时间:30.000(us)\n频率:33.333(khz)");
}

TEST_F(CurveViewTest, RulerClicksAddMarkersToAllSlotsUpToTen) {
    // Row 20 is already below the ruler band, so this click sets no marker and sends no
    // notification; row 19 in the loop below still counts.
    view.OnLButtonDown(100, 20);
    EXPECT_TRUE(g_waveMarkers[0].empty());
    EXPECT_EQ(counter.edits, 0);
    for (int y : {3, 19}) view.OnLButtonDown(100 + y, y);
    for (const auto& markers : g_waveMarkers) EXPECT_EQ(markers.size(), 2u);
    EXPECT_EQ(counter.edits, 2);
    // Nine more clicks after two markers: the eighth fills the slot to ten, the ninth is dropped
    // without a notification, which leaves ten edits.
    for (int i = 0; i < 9; ++i) view.OnLButtonDown(200 + 10 * i, 10);
    EXPECT_EQ(g_waveMarkers[0].size(), 10u);
    EXPECT_EQ(g_waveMarkers[39].size(), 10u);
    EXPECT_EQ(counter.edits, 10);
}

TEST_F(CurveViewTest, RightClickRemovesAMarkerWithinFiveUnitsEverywhere) {
    const int x = 300;
    const double at = x / (view.ScaleX() * view.ZoomX() / 10);
    // One marker lies exactly five units away and one 4.9. The limit itself is outside the reach,
    // so the click removes the second and keeps the first.
    for (auto& markers : g_waveMarkers) markers = {at + 5.0, at - 4.9};
    view.OnRButtonDown(x, 200);
    for (const auto& markers : g_waveMarkers) EXPECT_EQ(markers, (std::set<double>{at + 5.0}));
    EXPECT_EQ(counter.edits, 1);
    // Nothing is left within reach, so the same click changes no slot and notifies nobody.
    view.OnRButtonDown(x, 200);
    EXPECT_EQ(g_waveMarkers[0].size(), 1u);
    EXPECT_EQ(counter.edits, 1);
}

TEST_F(CurveViewTest, NoMarkerBeforeTheScaleIsKnown) {
    // This view never gets a Rescale(), so it cannot turn pixels into time units and ignores both
    // clicks.
    CBottomFormView fresh(loop);
    fresh.SetNotifyWindow(&counter);
    fresh.SetClientSize(1200, 400);
    fresh.OnLButtonDown(50, 10);
    fresh.OnRButtonDown(50, 10);
    for (const auto& markers : g_waveMarkers) EXPECT_TRUE(markers.empty());
    EXPECT_EQ(counter.edits, 0);
}

TEST_F(CurveViewTest, ZoomStaysWithinTwoAndTen) {
    // Each full notch of 120 moves the zoom by one from its start at 4; twenty are more than
    // enough to hit either limit. The second argument picks the vertical zoom.
    for (int i = 0; i < 20; ++i) view.OnMouseWheel(120, false);
    EXPECT_EQ(view.ZoomX(), 10);
    EXPECT_EQ(view.ZoomY(), 4);
    for (int i = 0; i < 20; ++i) view.OnMouseWheel(-120, false);
    EXPECT_EQ(view.ZoomX(), 2);
    // Half a notch changes nothing. At the lower limit a step up would be visible, so this is not
    // just the limit at work.
    view.OnMouseWheel(60, false);
    EXPECT_EQ(view.ZoomX(), 2);
    for (int i = 0; i < 20; ++i) view.OnMouseWheel(120, true);
    EXPECT_EQ(view.ZoomY(), 10);
    EXPECT_EQ(view.ZoomX(), 2);
}

TEST_F(CurveViewTest, ArrowKeysWalkTheSegments) {
    // With nothing selected, left has no effect. Later the walk stops at the first and last
    // segment: it neither wraps round nor goes back to -1.
    view.OnKeyDown(CBottomFormView::VK_LEFT);
    EXPECT_EQ(view.Selected(), -1);
    view.OnKeyDown(CBottomFormView::VK_RIGHT);
    EXPECT_EQ(view.Selected(), 0);
    view.OnKeyDown(CBottomFormView::VK_RIGHT);
    view.OnKeyDown(CBottomFormView::VK_RIGHT);
    EXPECT_EQ(view.Selected(), 1);
    view.OnKeyDown(CBottomFormView::VK_LEFT);
    view.OnKeyDown(CBottomFormView::VK_LEFT);
    EXPECT_EQ(view.Selected(), 0);
}

TEST_F(CurveViewTest, ClickSelectsTheSegmentUnderThePoint) {
    // Midpoint of the falling segment, and a point far from both.
    const int x = (view.X(125) + view.X(375)) / 2, y = (view.Y(20) + view.Y(0)) / 2;
    view.OnLButtonDown(x, y);
    EXPECT_EQ(view.Selected(), 1);
    // Moves 40 pixels off the curve in the same column. Here y = (238 + 370) / 2 = 304, which is
    // above Y(0) - 2 = 368, so the click lands at row 264 and clears the selection.
    view.OnLButtonDown(x, view.Y(0) - 2 > y ? y - 40 : y + 40);
    EXPECT_EQ(view.Selected(), -1);
}

TEST_F(CurveViewTest, DoubleClickEditsTheSegmentAndItsNeighbours) {
    g_waveSegments[1] = {{1, 2, 50}, {2, 3, 60}};  // another slot: takes lengths, never voltages
    g_waveSegments[2] = {};
    // start, end and lengthUs are what the editor hands back; the rest is the expected state of
    // both slots and the number of notifications.
    struct Case {
        const char* name;
        double start, end, lengthUs;
        std::vector<WaveSegment> slot0, slot1;
        int edits;
    };
    // In the first row, segment 1 now starts at 2 V, so segment 0 must end at 2 V to keep the
    // curve joined; 20 us is still 250 units, so slot 1 stays. In the second, 12 us x 12.5 = 150
    // units goes to both slots. Unchanged values send no notification.
    const Case cases[] = {
        {"voltages only", 2, 18, 20, {{0, 2, 125}, {2, 18, 250}}, {{1, 2, 50}, {2, 3, 60}}, 1},
        {"length reaches every slot", 0, 20, 12, {{0, 20, 150}, {20, 0, 250}}, {{1, 2, 150}, {2, 3, 60}}, 1},
        {"unchanged", 0, 20, 10, {{0, 20, 125}, {20, 0, 250}}, {{1, 2, 50}, {2, 3, 60}}, 0},
    };
    for (const Case& c : cases) {
        // Slots and counter are global or shared between the rows, so each row starts from fresh
        // values.
        g_waveSegments[0] = {{0, 20, 125}, {20, 0, 250}};
        g_waveSegments[1] = {{1, 2, 50}, {2, 3, 60}};
        counter.edits = 0;
        // The row's name decides which segment is edited, so renaming the first row would make it
        // edit segment 0.
        const int editIndex = std::string(c.name) == "voltages only" ? 1 : 0;
        // Takes the place of the edit window: it fills in the row's values and returns true to
        // accept them. It refers to the current row, so it is set again for each one.
        view.SetSegmentEditor([&](double& s, double& e, double& l) {
            s = c.start;
            e = c.end;
            l = c.lengthUs;
            return true;
        });
        // Start and end time of the edited segment in units; their middle, with the middle of its
        // voltages, is a point on the line.
        const double t0 = editIndex == 0 ? 0 : 125, t1 = editIndex == 0 ? 125 : 375;
        const WaveSegment before = g_waveSegments[0][size_t(editIndex)];
        view.OnLButtonDblClk((view.X(t0) + view.X(t1)) / 2, (view.Y(before.startVoltage) + view.Y(before.endVoltage)) / 2);
        EXPECT_EQ(view.Selected(), editIndex) << c.name;
        EXPECT_EQ(g_waveSegments[0], c.slot0) << c.name;
        EXPECT_EQ(g_waveSegments[1], c.slot1) << c.name;
        // A new length changes existing segments but adds none to an empty slot.
        EXPECT_TRUE(g_waveSegments[2].empty()) << c.name;
        EXPECT_EQ(counter.edits, c.edits) << c.name;
    }
}
