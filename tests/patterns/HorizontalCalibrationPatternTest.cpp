// The horizontal calibration pattern's two bitmaps, pixel for pixel at 720 and 360 dpi, and its
// labels through the text recorder.
#include <gtest/gtest.h>

#include <map>
#include <set>

#include "patterns/HorizontalCalibrationPattern.h"
#include "tests/patterns/PatternTextRecorder.h"

namespace {

using platform::gfx::Argb;
using platform::gfx::Bitmap;
constexpr Argb kWhite = 0xFFFFFFFFu;

struct Drawn {
    std::unique_ptr<Bitmap> reference, colour, blank;
};

Drawn Draw(int groups, int heads, int scale, int direction)
{
    CDrawCanvas canvas;
    canvas.m_dotCode = 0xEE;  // differs from the caption's black
    canvas.SetCaption("T");
    HorizontalPatternShape shape{groups, heads, scale, platform::gfx::kBlack};
    Drawn d;
    d.reference = BuildHorizontalColorPattern(canvas, shape, direction);
    d.colour = std::move(canvas.m_bitmap);
    canvas.CreateBitmap(groups * 7500, 800 * heads, false);
    d.blank = std::move(canvas.m_bitmap);
    return d;
}

// Columns of row y that differ from the blank canvas, with the colour found there.
std::map<int, Argb> Marks(const Bitmap& b, const Bitmap& blank, int y)
{
    std::map<int, Argb> m;
    for (int x = 0; x < b.Width(); ++x)
        if (b.GetPixel(x, y) != blank.GetPixel(x, y)) m[x] = b.GetPixel(x, y);
    return m;
}

size_t CountMarks(const Bitmap& b, const Bitmap& blank)
{
    size_t n = 0;
    for (int y = 0; y < b.Height(); ++y) n += Marks(b, blank, y).size();
    return n;
}

// Columns of the eleven ticks (dot and 40-unit run) of direction 1 in a cell at x, at scale 1.
std::set<int> TickColumns(int cellX, bool shifted)
{
    std::set<int> c;
    for (int i = 0; i <= 10; ++i) {
        const int shift = shifted ? 5 - i : 0;
        c.insert(cellX + 149 + 150 * i + shift);
        for (int x = cellX + 190 + 150 * i; x < cellX + 230 + 150 * i; ++x) c.insert(x + shift);
    }
    return c;
}

std::set<int> Keys(const std::map<int, Argb>& m)
{
    std::set<int> k;
    for (const auto& [x, c] : m) k.insert(x);
    return k;
}

TEST(HorizontalCalibrationPattern, OneGroupFourHeadsAt720Dpi)
{
    PatternTextRecorder texts;
    const Drawn d = Draw(1, 4, 1, 1);
    ASSERT_TRUE(d.reference && d.colour);
    EXPECT_EQ(d.reference->Width(), 7500);
    EXPECT_EQ(d.reference->Height(), 3200);
    EXPECT_EQ(d.colour->Width(), 7500);
    EXPECT_EQ(d.colour->Height(), 3200);

    // Head 2's upper cells: reference row 80 of the cell (1680) holds the ticks of all four cells
    // and the dotted borders at the cell starts.
    std::set<int> expected;
    for (int cell = 0; cell < 4; ++cell) {
        const auto t = TickColumns(cell * 1875, false);
        expected.insert(t.begin(), t.end());
        expected.insert(cell * 1875 + 1);
    }
    const auto ref = Marks(*d.reference, *d.blank, 1680);
    EXPECT_EQ(Keys(ref), expected);
    for (const auto& [x, c] : ref) EXPECT_EQ(c, 0xEE000000u) << x;
    EXPECT_TRUE(Marks(*d.reference, *d.blank, 1681).size() == 0u);
    EXPECT_EQ(Keys(Marks(*d.reference, *d.blank, 1678)), (std::set<int>{1, 1876, 3751, 5626}));  // border only

    // Its yellow colour ticks on row 50 of the cell, shifted 5 - i columns; the border there is
    // 0xCC000000 on the even rows of the upper half.
    const auto col = Marks(*d.colour, *d.blank, 1650);
    std::set<int> yellow;
    for (const auto& [x, c] : col)
        if (x < 1875) yellow.insert(x);
    auto expectYellow = TickColumns(0, true);
    expectYellow.insert(1);
    EXPECT_EQ(yellow, expectYellow);
    EXPECT_EQ(col.at(149 + 5), 0xEEFFFF00u);
    EXPECT_EQ(col.at(149 + 1500 - 5), 0xEEFFFF00u);
    EXPECT_EQ(col.at(1), 0xCC000000u);
    EXPECT_EQ(col.at(1875 + 154), 0xEEFF00FFu);
    EXPECT_EQ(col.at(3750 + 154), 0xEE00FFFFu);
    EXPECT_EQ(col.at(5625 + 154), 0xEE000000u);
    // The lower half's colour rows are the odd ones, from row 51.
    EXPECT_TRUE(Marks(*d.colour, *d.blank, 2050).empty());
    EXPECT_EQ(Marks(*d.colour, *d.blank, 2051).at(154), 0xEEFFFF00u);
    EXPECT_TRUE(Marks(*d.colour, *d.blank, 1651).empty());

    // Nothing else: 85 reference rows and 100 colour rows of 11 x 41 dots, 200 border dots a cell.
    EXPECT_EQ(CountMarks(*d.reference, *d.blank), size_t(32) * (85 * 451 + 200));
    EXPECT_EQ(CountMarks(*d.colour, *d.blank), size_t(32) * (100 * 451 + 200));

    // Labels: reference values -5 .. 5 under every cell, 50 units further left when negative.
    const struct { const char* text; int x; } refLabels[] = {{"-5", 110}, {"-1", 710}, {"0", 910}, {"5", 1660}};
    for (const auto& l : refLabels) {
        const PatternTextCall* c = texts.Find(l.text, 1600 + 250);
        ASSERT_NE(c, nullptr) << l.text;
        EXPECT_EQ(c->x, l.x) << l.text;
        EXPECT_EQ(c->pixelSize, 50);
        EXPECT_EQ(c->colour, 0xFF808080u);
    }
    const struct { const char* text; int x, y; } colourLabels[] = {
        {"Y1-1", 850, 300}, {"M1-1", 2725, 300}, {"C1-1", 4600, 300}, {"K1-1", 6475, 300},
        {"Y1-2", 850, 700}, {"K1-2", 6475, 700}, {"Y4-2", 850, 3100}};
    for (const auto& l : colourLabels) {
        const PatternTextCall* c = texts.Find(l.text, l.y);
        ASSERT_NE(c, nullptr) << l.text;
        EXPECT_EQ(c->x, l.x) << l.text;
        EXPECT_EQ(c->pixelSize, 200);
    }
    EXPECT_EQ(texts.calls.size(), size_t(32 * 11 + 32));
}

TEST(HorizontalCalibrationPattern, TwoGroupsAt360DpiHalveTheColumns)
{
    PatternTextRecorder texts;
    const Drawn d = Draw(2, 4, 2, 1);
    EXPECT_EQ(d.reference->Width(), 7500);
    EXPECT_EQ(d.reference->Height(), 3200);
    // Head 1 (group column 1, first level) starts at unit column 7500: pixel column 3750.
    const auto ref = Marks(*d.reference, *d.blank, 800 + 80);
    EXPECT_EQ(ref.count(3749), 0u);
    EXPECT_EQ(ref.count(3750), 1u);                // border (7501 / 2)
    EXPECT_EQ(ref.count((7600 + 49) / 2), 1u);     // tick 0's dot
    EXPECT_EQ(ref.count((7600 + 90) / 2), 1u);     // its run, 20 columns
    EXPECT_EQ(ref.count((7600 + 130) / 2 - 1), 1u);
    EXPECT_EQ(ref.count((7600 + 130) / 2), 0u);
    const auto col = Marks(*d.colour, *d.blank, 800 + 50);
    EXPECT_EQ(col.at((7600 + 49) / 2 + 5), 0xEEFFFF00u);  // the shift is whole pixels
    EXPECT_EQ(col.count((7600 + 49) / 2), 0u);
    // Head 2 lies under head 0.
    EXPECT_EQ(Marks(*d.reference, *d.blank, 1600 + 80).count((100 + 49) / 2), 1u);
    const PatternTextCall* label = texts.Find("Y2-1", 800 + 300);
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->x, (7500 + 850) / 2);
    EXPECT_EQ(label->pixelSize, 100);
    ASSERT_NE(texts.Find("-5", 800 + 250), nullptr);
    EXPECT_EQ(texts.Find("-5", 800 + 250)->x, (7600 + 10) / 2);
}

TEST(HorizontalCalibrationPattern, LeftToRightTickColumns)
{
    const Drawn d = Draw(1, 1, 1, 0);
    std::set<int> expected{1};
    for (int i = 0; i <= 10; ++i) {
        expected.insert(100 + 150 * i + 99);
        for (int x = 100 + 150 * i + 20; x < 100 + 150 * i + 60; ++x) expected.insert(x);
    }
    std::set<int> cell0;
    for (int x : Keys(Marks(*d.reference, *d.blank, 80)))
        if (x < 1875) cell0.insert(x);
    EXPECT_EQ(cell0, expected);
}

TEST(HorizontalCalibrationPattern, ColourNamesFromTheCanvasList)
{
    PatternTextRecorder texts;
    CDrawCanvas canvas;
    canvas.m_colorNames = {u"Lc", u"Lm", u"C", u"K"};
    canvas.m_firstHead = 2;
    canvas.SetScale(1);
    canvas.CreateBitmap(7500, 800, true);
    DrawHorizontalColorCell(canvas, 1, 1875, 400, platform::gfx::kMagenta, 1, 1, 0);
    ASSERT_EQ(texts.calls.size(), 1u);
    EXPECT_EQ(texts.calls[0].text, "Lm3-2");
}

} // namespace
