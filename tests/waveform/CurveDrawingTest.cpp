// The curve of one slot drawn off-screen: every line at its pixels, in its pen.
#include <gtest/gtest.h>

#include "platform/ui/PlainUiLoop.h"
#include "tests/waveform/WaveEditorFixture.h"
#include "waveform/CBottomFormView.h"
#include "waveform/WaveCurveRender.h"

using namespace platform::ui;

namespace {

// Pixel values as the bitmap returns them, alpha first, then red, green and blue. The pens of the
// expected lines are the view's own constants of similar names, written with the class name.
constexpr uint32_t kWhite = 0xFFFFFFFF, kBlack = 0xFF000000, kRed = 0xFFFF0000, kBlue = 0xFF0000DC,
                   kGreen = 0xFF00DC00;

class CurveDrawingTest : public WaveEditorTest {
protected:
    void SetUp() override {
        WaveEditorTest::SetUp();
        view.SetClientSize(1200, 400);
        // Start voltage, end voltage and length, where 12.5 length units make 1 us: 125 is 10 us,
        // 250 is 20 us, and the slot lasts 375 units or 30 us.
        g_waveSegments[0] = {{0, 20, 125}, {20, 0, 250}};
        g_waveMarkers[0] = {50};
        // Needs the client size and the segments set above, and must precede the mouse and key
        // input, which works on the scaled curve.
        view.Rescale();
        view.OnKeyDown(CBottomFormView::VK_RIGHT);  // segment 0 selected
        view.OnMouseMove(600, 10);                   // cursor on the ruler
    }
    PlainUiLoop loop;
    CBottomFormView view{loop};
};

}  // namespace

TEST_F(CurveDrawingTest, LinesAtTheirPlacesAndPens) {
    // X(t) = t x 1000/376 x 0.4, Y(v) = 370 - v x 6.6
    const CurveDrawing drawing = view.BuildDrawing();
    ASSERT_FALSE(drawing.empty);
    // Pixels are cut to whole numbers: X(125) = 132.98 gives 132, and Y(20) = 370 - 132 = 238. The
    // selected segment has the 3-pixel red pen.
    EXPECT_EQ(drawing.lines[0], (CurveLine{0, 370, 132, 238, 3, CBottomFormView::kRed}));
    EXPECT_EQ(drawing.lines[1], (CurveLine{132, 238, 398, 370, 1, CBottomFormView::kBlack}));
    EXPECT_EQ(drawing.lines[2], (CurveLine{0, 385, 0, 400, 1, CBottomFormView::kBlack}));   // 0 us: 15 px
    EXPECT_EQ(drawing.lines[3], (CurveLine{13, 390, 13, 400, 1, CBottomFormView::kBlack}));  // 1 us: 10 px
    EXPECT_EQ(drawing.lines[7], (CurveLine{66, 385, 66, 400, 1, CBottomFormView::kBlack}));  // 5 us: 15 px
    // Ticks up to 30 us (u < T + 13), then ruler, marker, cursor.
    ASSERT_EQ(drawing.lines.size(), 2u + 32u + 3u);
    // Tick t sits at index 2 + t, behind the two curve lines. 31 us is 387.5 units, still below
    // 375 + 13 = 388, while 32 us is 400; so ticks 0 to 31 are drawn, 32 in number.
    EXPECT_EQ(drawing.lines[33], (CurveLine{412, 390, 412, 400, 1, CBottomFormView::kBlack}));  // 31 us
    EXPECT_EQ(drawing.lines[34], (CurveLine{0, 20, 1200, 20, 1, CBottomFormView::kBlack}));
    // The marker at 50 units: 50 x 1000/376 x 0.4 = 53.19, cut to 53.
    EXPECT_EQ(drawing.lines[35], (CurveLine{53, 0, 53, 400, 3, CBottomFormView::kBlue}));
    EXPECT_EQ(drawing.lines[36], (CurveLine{600, 0, 600, 400, 1, CBottomFormView::kGreen}));
}

TEST_F(CurveDrawingTest, PixelsOfTheDrawnSlot) {
    const platform::gfx::Bitmap picture = RenderCurve(view.BuildDrawing(), 1200, 400);
    struct Probe {
        const char* what;
        int x, y;
        uint32_t colour;
    };
    // Most probes pair a pixel on a line with its neighbours, so a line that is shifted or too
    // thick fails as well. The falling ramp's middle lies halfway between (132, 238) and (398,
    // 370), at (265, 304).
    const Probe probes[] = {
        {"ruler line", 1000, 20, kBlack},          {"above the ruler", 1000, 19, kWhite},
        {"below the ruler", 1000, 21, kWhite},     {"15 px tick top", 0, 385, kBlack},
        {"above 15 px tick", 0, 384, kWhite},      {"10 px tick top", 13, 390, kBlack},
        {"above 10 px tick", 13, 389, kWhite},     {"5 us tick", 66, 385, kBlack},
        {"beside a tick", 14, 395, kWhite},        {"marker left", 52, 200, kBlue},
        {"marker centre", 53, 200, kBlue},         {"marker right", 54, 200, kBlue},
        {"left of marker", 51, 200, kWhite},       {"right of marker", 55, 200, kWhite},
        {"cursor", 600, 100, kGreen},              {"left of cursor", 599, 100, kWhite},
        {"right of cursor", 601, 100, kWhite},     {"selected ramp start", 1, 369, kRed},
        {"selected ramp end", 131, 239, kRed},     {"falling ramp middle", 265, 304, kBlack},
        {"above falling ramp", 265, 302, kWhite},  {"below falling ramp", 265, 306, kWhite},
        {"far corner", 1100, 300, kWhite},
    };
    for (const Probe& p : probes) EXPECT_EQ(picture.GetPixel(p.x, p.y), p.colour) << p.what;
    // Across a column: the selected ramp (3 px pen) is three pixels deep, the other one.
    int red = 0, black = 0;
    // Stops above the ticks, which start at row 385: columns 66 and 265 also hold the ticks of 5
    // us and 20 us, whose black pixels would spoil the second count.
    for (int y = 250; y < 370; ++y) {
        red += picture.GetPixel(66, y) == kRed;
        black += picture.GetPixel(265, y) == kBlack;
    }
    EXPECT_EQ(red, 3);
    EXPECT_EQ(black, 1);
}
