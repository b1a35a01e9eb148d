// Nozzle check and discard test: the staircase puts nozzle q on row 2q of its row phase in step
// column q mod steps, the drop-size references, the block slots and the nozzle numbers.
#include <gtest/gtest.h>

#include <set>

#include "patterns/NozzleCheckPattern.h"
#include "tests/patterns/PatternTextRecorder.h"

namespace {

using platform::gfx::Argb;
using platform::gfx::Bitmap;
constexpr Argb kWhite = 0xFFFFFFFFu;

CDrawCanvas Plain(int width, int height, int scale = 1)
{
    CDrawCanvas canvas;
    canvas.SetScale(scale);
    canvas.CreateBitmap(width, height, true);
    return canvas;
}

std::set<int> Inked(const Bitmap& b, int y, int from = 0, int to = -1)
{
    std::set<int> x;
    for (int i = from; i < (to < 0 ? b.Width() : to); ++i)
        if (b.GetPixel(i, y) != kWhite) x.insert(i);
    return x;
}

std::set<int> Range(int from, int last)
{
    std::set<int> r;
    for (int i = from; i <= last; ++i) r.insert(i);
    return r;
}

TEST(NozzleCheckPattern, DefaultWidths)
{
    EXPECT_EQ(int(NozzleCheckStepWidth(50, 20)), 35);
    EXPECT_EQ(NozzleCheckBlockWidth(50, 20), 978);
}

TEST(NozzleCheckPattern, BlockStaircaseAndReferences)
{
    for (int scale : {1, 2}) {
        SCOPED_TRACE(scale);
        PatternTextRecorder texts;
        CDrawCanvas canvas = Plain(2000, 1700, scale);
        DrawNozzleCheckBlock(canvas, 0, 800, platform::gfx::kCyan, 1, 1, 0, 35, 20, 1);
        const Bitmap& b = *canvas.m_bitmap;
        const int xe = 700;
        // Nozzle q of phase 1 on row 801 + 2q, in step column q mod 20 (35 units each).
        for (int q : {0, 1, 19, 20, 399}) {
            const int row = 801 + 2 * q, i = q % 20;
            std::set<int> expected = Range((35 * i) / scale, (35 * (i + 1)) / scale);
            for (int u : {14, 30, 46, 62, 78}) expected.insert((xe + u) / scale);
            const auto shortLine = Range((xe + 110) / scale, (xe + 126) / scale);  // odd parity: 16 further right
            expected.insert(shortLine.begin(), shortLine.end());
            const auto longLine = Range((xe + 134) / scale, (xe + 254) / scale);
            expected.insert(longLine.begin(), longLine.end());
            EXPECT_EQ(Inked(b, row), expected) << q;
        }
        EXPECT_TRUE(Inked(b, 800).empty()) << "phase 1 prints the odd rows";
        EXPECT_TRUE(Inked(b, 1601).empty());
        // Drop sizes: fixed columns, the cycling one and the one by thirds of the band.
        const struct { int t, unit; uint8_t alpha; } dots[] = {
            {0, 14, 0xFF}, {0, 30, 0xEE}, {0, 46, 0xDD}, {0, 62, 0xFF}, {2, 62, 0xEE}, {4, 62, 0xDD}, {6, 62, 0xFF},
            {264, 78, 0xFF}, {266, 78, 0xDD}, {530, 78, 0xDD}, {532, 78, 0xEE}};
        for (const auto& d : dots)
            EXPECT_EQ(b.GetPixel((xe + d.unit) / scale, 801 + d.t), platform::gfx::WithAlpha(0xFF00FFFFu, d.alpha))
                << d.t << " " << d.unit;
        EXPECT_EQ(b.GetPixel((xe + 134) / scale, 801), 0xFF00FFFFu);
        ASSERT_EQ(texts.calls.size(), 1u);
        EXPECT_EQ(texts.calls[0].text, "C1-2");
        EXPECT_EQ(texts.calls[0].x, (xe + 279) / scale);
        EXPECT_EQ(texts.calls[0].y, 1100);
        EXPECT_EQ(texts.calls[0].degrees, 90.0);
        EXPECT_EQ(texts.calls[0].colour, platform::gfx::kWhite);
        EXPECT_EQ(texts.calls[0].pixelSize, 150 / scale);
    }
}

TEST(NozzleCheckPattern, ShortLineShiftsOnEvenStackedLevels)
{
    CDrawCanvas canvas;
    canvas.SetCaption("T");
    NozzleCheckShape shape;
    shape.heads = 4;
    shape.groups = 2;
    BuildNozzleCheckPattern(canvas, shape);
    const Bitmap& b = *canvas.m_bitmap;
    EXPECT_EQ(b.Width(), 8 * 978 * 2 + 2400);
    EXPECT_EQ(b.Height(), 3200);
    // Head k's first block at 2400 + 8 B (k mod G); xe = x + 700. Level 0 (heads 0, 1) is even.
    for (int k = 0; k < 4; ++k) {
        const int xe = 2400 + 8 * 978 * (k % 2) + 700;
        const int row = 800 * k + 400;
        const int shift = (k / 2) % 2 == 0 ? 16 : 0;
        EXPECT_EQ(b.GetPixel(xe + 94 + shift, row), 0xFFFFFF00u) << k;
        EXPECT_EQ(b.GetPixel(xe + 126 - 16 + shift, row), 0xFFFFFF00u) << k;
        EXPECT_EQ(b.GetPixel(xe + 94 + shift - 1, row), kWhite) << k;
        EXPECT_EQ(b.GetPixel(xe + 110 + shift + 1, row), kWhite) << k;
    }
    // Colour and nozzle row of the eight slots of head 3 (on odd rows from slot 4).
    const Argb order[4] = {0xFFFFFF00u, 0xFFFF00FFu, 0xFF00FFFFu, 0xFF000000u};
    for (int slot = 0; slot < 8; ++slot) {
        const int x = 2400 + 8 * 978 + 978 * slot;
        const int phase = slot / 4;
        EXPECT_EQ(b.GetPixel(x + 700 + 134, 2400 + 100 + phase), order[slot % 4]) << slot;
        EXPECT_EQ(b.GetPixel(x + 700 + 134, 2400 + 101 - phase), kWhite) << slot;
    }
}

TEST(NozzleDiscardPattern, SizesOfBothBuilders)
{
    NozzleCheckShape shape;
    shape.heads = 4;
    shape.groups = 1;
    CDrawCanvas canvas;
    canvas.SetCaption("T");
    BuildNozzleDiscardTestPattern(canvas, shape, true);
    EXPECT_EQ(canvas.m_bitmap->Width(), 14240);
    EXPECT_EQ(canvas.m_bitmap->Height(), 3200);
    shape.groups = 2;
    shape.scale = 2;
    BuildNozzleDiscardTestPattern(canvas, shape, false);
    EXPECT_EQ(canvas.m_bitmap->Width(), 14240);
    // Head 1 starts in the second group column: its black lower-row block at slot 8 + 7.
    EXPECT_EQ(canvas.m_bitmap->GetPixel((1780 * 15 + 1610) / 2, 800 + 101), 0xFF000000u);
}

TEST(NozzleDiscardPattern, NozzleNumbersAndRows)
{
    PatternTextRecorder texts;
    CDrawCanvas canvas = Plain(1780, 800);
    DrawNozzleDiscardBlock(canvas, 0, 0, platform::gfx::kMagenta, 0, 0, 2);
    // Nozzle q on row 2q in step column q mod 20, numbered (q + 1) mod 100 except in column 0.
    const struct { int q; const char* number; int x, y; } cases[] = {
        {0, "1", -50, 0}, {1, "2", 75, 2}, {98, "99", 1350, 196}, {99, "0", 1425, 198}, {100, "101", -50, 200},
        {101, "2", 75, 202}, {380, "381", -50, 760 - 15}, {399, "0", 1425, 798 - 15}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.q);
        const int i = c.q % 20, row = 2 * c.q;
        std::set<int> expected = Range(75 * i, 75 * i + 75);
        for (int u : {1555, 1570, 1585}) expected.insert(u);
        const auto line = Range(1610, 1730);
        expected.insert(line.begin(), line.end());
        EXPECT_EQ(Inked(*canvas.m_bitmap, row), expected);
        const PatternTextCall* t = texts.Find(c.number, c.y);
        ASSERT_NE(t, nullptr);
        EXPECT_EQ(t->x, c.x);
        EXPECT_EQ(t->pixelSize, 23);
        EXPECT_EQ(t->colour, platform::gfx::kBlack);
    }
    EXPECT_EQ(texts.calls.size(), 401u);
    EXPECT_EQ(texts.calls.back().text, "M3-1");
    EXPECT_EQ(texts.calls.back().x, 1745);
}

} // namespace
