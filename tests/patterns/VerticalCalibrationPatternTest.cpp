// Vertical calibration: the colour blocks and their phases, the test columns and their start row,
// the labels, and the left / right test's four colours per head.
#include <gtest/gtest.h>

#include "common/LangText.h"
#include "patterns/VerticalCalibrationPattern.h"
#include "tests/patterns/PatternTextRecorder.h"

namespace {

using platform::gfx::Argb;
using platform::gfx::Bitmap;
constexpr Argb kWhite = 0xFFFFFFFFu, kY = 0xFFFFFF00u, kM = 0xFFFF00FFu, kC = 0xFF00FFFFu, kK = 0xFF000000u;

// Head 0 lists its colours K, C, M, Y (its fourth is yellow), head 1 Y, M, C, K.
VerticalPatternShape Shape(int scale)
{
    VerticalPatternShape shape;
    shape.heads = 2;
    shape.groups = 1;
    shape.scale = scale;
    shape.headColours = {kK, kC, kM, kY, kY, kM, kC, kK};
    return shape;
}

int RunLength(const Bitmap& b, int x, int fromRow, Argb colour)
{
    int n = 0;
    while (fromRow + n < b.Height() && b.GetPixel(x, fromRow + n) == colour) ++n;
    return n;
}

TEST(VerticalCalibration, TestColumnsStartRowAndColour)
{
    PatternTextRecorder texts;
    CDrawCanvas canvas;
    canvas.SetCaption("T");
    const PatternBands bands = BuildVerticalCalibrationPattern(canvas, Shape(1));
    ASSERT_EQ(bands.size(), 2u);
    EXPECT_FALSE(canvas.m_bitmap);
    const Bitmap& b = *bands[0];
    EXPECT_EQ(b.Width(), 6400);
    EXPECT_EQ(b.Height(), 1600);
    // Downward columns at unit 1600. Head 0: fourth entry yellow, so the magenta third from row 0.
    EXPECT_EQ(RunLength(b, 1600, 0, kM), 800);
    EXPECT_EQ(RunLength(b, 1720, 0, kM), 800) << "bar up to unit 120, end drawn";
    EXPECT_EQ(b.GetPixel(1721, 500), kWhite);
    // Head 1: black from row 801, 799 bar rows.
    EXPECT_EQ(b.GetPixel(1600, 800), kWhite);
    EXPECT_EQ(RunLength(b, 1600, 801, kK), 799);
    EXPECT_EQ(RunLength(b, 3020, 801, kK), 799) << "second bar at unit 1420";
    // Fine lines of head 1 from row 801: 1720..2019 and 2080..2379 on rows 801 and 803, 1900..2199
    // on row 802.
    for (int row : {801, 803, 841}) {
        EXPECT_EQ(b.GetPixel(1720, row), kK) << row;
        EXPECT_EQ(b.GetPixel(2019, row), kK);
        EXPECT_EQ(b.GetPixel(2050, row), kWhite);
        EXPECT_EQ(b.GetPixel(2379, row), kK);
        EXPECT_EQ(b.GetPixel(2380, row), kWhite);
    }
    EXPECT_EQ(b.GetPixel(1899, 802), kWhite);
    EXPECT_EQ(b.GetPixel(1900, 802), kK);
    EXPECT_EQ(b.GetPixel(2199, 802), kK);
    EXPECT_EQ(b.GetPixel(2200, 802), kWhite);
    EXPECT_EQ(b.GetPixel(1800, 804), kWhite) << "every 40 rows";
    // Stripe pair: 2420..2719 on rows Y + 4n, + 1; 2710..3009 on rows Y + 4n + 1, + 2.
    EXPECT_EQ(b.GetPixel(2420, 801), kK);
    EXPECT_EQ(b.GetPixel(2420, 802), kK);
    EXPECT_EQ(b.GetPixel(2420, 803), kWhite);
    EXPECT_EQ(b.GetPixel(3009, 801), kWhite);
    EXPECT_EQ(b.GetPixel(3009, 802), kK);
    EXPECT_EQ(b.GetPixel(3009, 803), kK);
    // The upward columns are in band 2, at unit 3200.
    EXPECT_EQ(RunLength(*bands[1], 3200, 0, kM), 800);
    EXPECT_EQ(bands[0]->GetPixel(3200, 400), kWhite);

    ASSERT_NE(texts.Find("M1↓", 300), nullptr);
    EXPECT_EQ(texts.Find("M1↓", 300)->x, 1745);
    EXPECT_EQ(texts.Find("M1↓", 300)->degrees, 90.0);
    EXPECT_EQ(texts.Find("M1↓", 300)->colour, kWhite);
    ASSERT_NE(texts.Find("K2↓", 1100), nullptr);
    EXPECT_NE(texts.Find("K2↑", 1100), nullptr);
    EXPECT_EQ(texts.Find("K2↑", 1100)->x, 3345);
}

TEST(VerticalCalibration, ColourBlocksTakeTheirPhaseFromTheGroupsFirstHead)
{
    PatternTextRecorder texts;
    CDrawCanvas canvas;
    canvas.SetScale(1);
    canvas.CreateBitmap(6400, 1600, true);
    const VerticalPatternShape shape = Shape(1);
    DrawVerticalColorBlocks(canvas, 0, 2, 800, shape.headColours, 1, false);
    const Bitmap& b = *canvas.m_bitmap;
    // Head 0 lists Y at position 3 (phase 1), M at 2 (0), C at 1 (1), K at 0 (0). Head 1 shares its
    // group's first head, whatever its own list says.
    struct Column {
        int x;
        Argb colour;
        std::vector<int> rowsFrom0;  // of rows 0 .. 6 within the head
    };
    const std::vector<Column> columns{
        {0, kY, {1, 2, 5, 6}}, {199, kY, {1, 2, 5, 6}}, {200, kY, {2, 3, 6}}, {399, kY, {2, 3, 6}},
        {400, kM, {0, 1, 4, 5}}, {600, kM, {1, 2, 5, 6}}, {800, kC, {1, 2, 5, 6}}, {1200, kK, {0, 1, 4, 5}},
        {1400, kK, {1, 2, 5, 6}},
    };
    for (int head : {0, 1}) {
        for (const Column& c : columns) {
            for (int r = 0; r < 7; ++r) {
                const bool set = std::find(c.rowsFrom0.begin(), c.rowsFrom0.end(), r) != c.rowsFrom0.end();
                EXPECT_EQ(b.GetPixel(c.x, 800 * head + r), set ? c.colour : kWhite) << c.x << " row " << r;
            }
        }
    }
    EXPECT_EQ(b.GetPixel(1600, 1), kWhite) << "four blocks of 400 units";
    EXPECT_EQ(b.GetPixel(1599, 1), kK);
}

TEST(VerticalCalibration, BlockLabelsDivideTheHeadHeightTwice)
{
    for (bool english : {false, true}) {
        g_englishMode = english;
        for (int scale : {1, 2}) {
            SCOPED_TRACE(scale);
            PatternTextRecorder texts;
            CDrawCanvas canvas;
            canvas.m_firstHead = 2;
            const PatternBands bands = BuildVerticalCalibrationPattern(canvas, Shape(scale));
            const std::string left = english ? "Printer4←" : "喷头4←", right = english ? "Printer4→" : "喷头4→";
            const PatternTextCall* l = nullptr;
            const PatternTextCall* r = nullptr;
            for (const auto& c : texts.calls) {
                if (c.text == left) l = &c;
                if (c.text == right) r = &c;
            }
            ASSERT_NE(l, nullptr);
            ASSERT_NE(r, nullptr);
            // 720 dpi: unit 800 of the head's 1600; 360 dpi: unit 400 (pixel 200).
            EXPECT_EQ(l->x, scale == 1 ? 800 : 200);
            EXPECT_EQ(r->x, scale == 1 ? 5600 : 2600);
            EXPECT_EQ(l->pixelSize, 150);
            EXPECT_LT(l->y, 1200);
            EXPECT_GT(l->y, 1000);
            EXPECT_EQ(l->colour, kWhite);
        }
    }
    g_englishMode = false;
}

TEST(VerticalCalibration, LeftRightTestDrawsAllFourColoursForEveryHead)
{
    for (int scale : {1, 2}) {
        SCOPED_TRACE(scale);
        PatternTextRecorder texts;
        CDrawCanvas canvas;
        canvas.SetCaption("T");
        VerticalPatternShape shape = Shape(scale);
        shape.headColours = {kK, kK, kK, kK, kK, kK, kK, kK};  // ignored
        BuildVerticalTestPattern(canvas, shape);
        const Bitmap& b = *canvas.m_bitmap;
        EXPECT_EQ(b.Width(), 6400 / scale);
        for (int y = 85; y < 115; ++y)
            for (int x = 130 / scale; x < 700 / scale; ++x) ASSERT_EQ(b.GetPixel(x, y), kWhite) << "not stamped";
        const Argb order[4] = {kY, kM, kC, kK};
        // Both heads' columns from their first row (shift 0): one run over the 1600 rows.
        for (int j = 0; j < 4; ++j) EXPECT_EQ(RunLength(b, 1600 * j / scale, 0, order[j]), 1600) << j;
        for (int head : {0, 1}) {
            for (int j = 0; j < 4; ++j) {
                const char* letters[4] = {"Y", "M", "C", "K"};
                EXPECT_NE(texts.Find(letters[j] + std::to_string(head + 1) + "↓", 800 * head + 300), nullptr);
            }
        }
    }
}

}  // namespace
