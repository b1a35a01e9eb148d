// Line test bitmaps: widths, the column counts of both forms, the segments of each head, the
// arrows of each direction word (text recorder) and the scales of both builders.
#include <gtest/gtest.h>

#include <set>

#include "patterns/LineTestPattern.h"
#include "tests/patterns/PatternTextRecorder.h"

namespace {

using platform::gfx::Argb;
using platform::gfx::Bitmap;
constexpr Argb kWhite = 0xFFFFFFFFu;

// Columns inked on row y (the caption of band 0 lies above row 75 + its height; rows tested are
// far below or the band is plain).
std::set<int> Inked(const Bitmap& b, int y)
{
    std::set<int> x;
    for (int i = 0; i < b.Width(); ++i)
        if (b.GetPixel(i, y) != kWhite) x.insert(i);
    return x;
}

LineTestShape Shape(int heads, int groups, double steps, int dpi = 720)
{
    LineTestShape s;
    s.heads = heads;
    s.groups = groups;
    s.steps = steps;
    s.xDpi = dpi;
    s.colour = platform::gfx::kCyan;
    return s;
}

TEST(LineTestPattern, WidthsOfTheStepCounts)
{
    EXPECT_EQ(LineTestWidth(20), 8689);
    EXPECT_EQ(LineTestWidth(57), 24000);
    CDrawCanvas canvas;
    const PatternBands bands = BuildLineTestPattern(canvas, Shape(2, 1, 57), 1);
    ASSERT_EQ(bands.size(), 4u);
    for (const auto& b : bands) {
        EXPECT_EQ(b->Width(), 24000);
        EXPECT_EQ(b->Height(), 800);
    }
    EXPECT_EQ(canvas.m_bitmap, nullptr) << "the bands belong to the list";
}

TEST(LineTestPattern, OnePassDrawsCountPlusOneColumnsPerHead)
{
    PatternTextRecorder texts;
    CDrawCanvas canvas;
    canvas.m_dotCode = 0xDD;
    const PatternBands bands = BuildLineTestPattern(canvas, Shape(2, 1, 20), 1);
    // Band 0 holds head 1 (reverse order), which is odd: segments from x + 280 on even columns.
    std::set<int> expected;
    for (int i = 0; i <= 20; ++i) {
        const int x = 100 + 400 * i;
        expected.insert(x + 200);
        if (i % 2 == 0)
            for (int c = x + 280; c <= x + 320; ++c) expected.insert(c);
    }
    EXPECT_EQ(Inked(*bands[0], 798), expected);
    EXPECT_EQ(bands[0]->GetPixel(300, 798), 0xDD00FFFFu) << "dots carry the drop size";
    EXPECT_EQ(bands[0]->GetPixel(380, 798), 0xFF00FFFFu) << "segments are full colour";
    EXPECT_TRUE(Inked(*bands[1], 799).empty()) << "even rows only";
    // Band 1 holds head 0: segments from x + 80.
    EXPECT_EQ(Inked(*bands[1], 400).count(180), 1u);
    EXPECT_EQ(Inked(*bands[1], 400).count(380), 0u);
    EXPECT_EQ(Inked(*bands[1], 400).size(), size_t(21 + 11 * 41));
}

TEST(LineTestPattern, ThreeGroupsPlaceTheSegmentByGroup)
{
    PatternTextRecorder texts;  // labels out of the pixels
    CDrawCanvas canvas;
    const PatternBands bands = BuildLineTestPattern(canvas, Shape(3, 3, 20), 1);
    // Head h in band H - 1 - h: its segment 100 (h + 1) right of each column.
    for (int h = 0; h < 3; ++h) {
        const std::set<int> row = Inked(*bands[size_t(2 - h)], 500);
        EXPECT_EQ(row.size(), size_t(21 * 42)) << h;
        EXPECT_EQ(row.count(100), 1u);
        EXPECT_EQ(row.count(100 + 100 * (h + 1)), 1u) << h;
        EXPECT_EQ(row.count(100 + 100 * (h + 1) + 40), 1u) << h;
    }
}

TEST(LineTestPattern, ArrowsOfEachDirectionWord)
{
    const struct {
        uint32_t word;
        const char* first;   // arrow of the first H bands
        const char* second;  // and of the others
    } cases[] = {{0, "\u2191", "\u2191"}, {1, "\u2193", "\u2193"}, {0x80000000u, "\u2191", "\u2193"},
                 {0x80000001u, "\u2193", "\u2191"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.word);
        PatternTextRecorder texts;
        CDrawCanvas canvas;
        const PatternBands bands = BuildLineTestPattern(canvas, Shape(2, 1, 20), c.word);
        size_t labels = 0;
        for (size_t k = 0; k < texts.calls.size(); ++k) {
            const PatternTextCall& t = texts.calls[k];
            if (t.text == "+" || t.text == "-") continue;
            ++labels;
            const bool first = texts.targets[k] == bands[0].get() || texts.targets[k] == bands[1].get();
            const int head = texts.targets[k] == bands[0].get() || texts.targets[k] == bands[2].get() ? 2 : 1;
            EXPECT_EQ(t.text, "H1-H" + std::to_string(head) + (first ? c.first : c.second));
            EXPECT_EQ(t.degrees, 90.0);
            EXPECT_EQ(t.pixelSize, 50);
            EXPECT_EQ(t.colour, platform::gfx::kMagenta) << "cyan lines get magenta labels";
        }
        EXPECT_EQ(labels, size_t(4 * 11));
    }
}

TEST(LineTestPattern, LabelCentredOnItsColumnAndSigns)
{
    PatternTextRecorder texts;
    CDrawCanvas canvas;
    canvas.SetScale(1);
    canvas.CreateBitmap(9000, 800, true);
    DrawLineTestColumns(canvas, 0, 0, platform::gfx::kMagenta, 0, 2, 0, true);
    ASSERT_EQ(texts.calls.size(), 4u);  // columns 0 and 2, "+", "-"
    const PatternTextCall& label = texts.calls[0];
    EXPECT_EQ(label.colour, platform::gfx::kBlack);
    EXPECT_GT(label.x, 200) << "the turned text extends left of its origin";
    EXPECT_LT(label.y, 400);
    EXPECT_EQ(texts.calls[1].x - label.x, 800);
    EXPECT_EQ(texts.calls[2].text, "+");
    EXPECT_EQ(texts.calls[2].x, 200);
    EXPECT_EQ(texts.calls[2].y, 600);
    EXPECT_EQ(texts.calls[2].pixelSize, 200);
    EXPECT_EQ(texts.calls[3].text, "-");
    EXPECT_EQ(texts.calls[3].x, 100 + 800 + 300);
}

TEST(LineTestPattern, TwoPassTwentyColumnsByGroup)
{
    PatternTextRecorder texts;
    CDrawCanvas canvas;
    canvas.m_dotCode = 0xEE;
    const PatternBands bands = BuildLineTestPattern2Pass(canvas, Shape(2, 2, 20), 0x80000000u);
    ASSERT_EQ(bands.size(), 2u);
    EXPECT_EQ(bands[0]->Height(), 1600);
    const auto dots = [&](size_t image, int row) {
        std::set<int> m;
        for (int x : Inked(*bands[image], row))
            if ((x - 300) % 400 == 0 && bands[image]->GetPixel(x, row) != 0xFF00FFFFu) m.insert((x - 300) / 400);
        return m;
    };
    // First image: r = m mod 4 is 0 for every head, 2 and 3 for group 0 only.
    EXPECT_EQ(dots(0, 1000), (std::set<int>{0, 4, 8, 12, 16}));
    EXPECT_EQ(dots(0, 400), (std::set<int>{0, 2, 3, 4, 6, 7, 8, 10, 11, 12, 14, 15, 16, 18, 19}));
    // Second image: r = 1 for every head, 2 for group 0 (offset 1), 3 for group 1.
    EXPECT_EQ(dots(1, 400), (std::set<int>{1, 2, 5, 6, 9, 10, 13, 14, 17, 18}));
    EXPECT_EQ(dots(1, 1000), (std::set<int>{1, 3, 5, 7, 9, 11, 13, 15, 17, 19}));
    // Group 0 in the second image with offset 1 puts its segment on the odd side.
    EXPECT_EQ(bands[1]->GetPixel(400 * 2 + 100 + 280, 400), 0xFF00FFFFu);
    EXPECT_EQ(bands[1]->GetPixel(400 * 1 + 100 + 80, 400), 0xFF00FFFFu);
}

TEST(LineTestPattern, TwoPassOtherGroupCountsDrawSignsOnly)
{
    PatternTextRecorder texts;
    CDrawCanvas canvas;
    const PatternBands bands = BuildLineTestPattern2Pass(canvas, Shape(4, 4, 20), 1);
    for (int y = 0; y < bands[1]->Height(); y += 7) EXPECT_TRUE(Inked(*bands[1], y).empty()) << y;
    ASSERT_EQ(texts.calls.size(), size_t(2 * 4 * 2));
    for (const auto& t : texts.calls) {
        EXPECT_TRUE(t.text == "+" || t.text == "-");
        EXPECT_EQ(t.colour, platform::gfx::kCyan) << "signs alone take the pattern colour";
    }
    EXPECT_EQ(texts.calls[1].x, 400 + 8000);
}

TEST(LineTestPattern, ScalesOfTheTwoBuilders)
{
    for (int dpi : {397, 450}) {
        SCOPED_TRACE(dpi);
        CDrawCanvas canvas;
        EXPECT_EQ(BuildLineTestPattern(canvas, Shape(1, 2, 20, dpi), 1)[0]->Width(), 8689 / 2);
        EXPECT_EQ(BuildLineTestPattern2Pass(canvas, Shape(1, 2, 20, dpi), 1)[0]->Width(), 8689);
    }
}

} // namespace
