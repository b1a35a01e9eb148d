/*
 * Checks the bitmap's pixel store and its drawing calls by comparing the exact set of pixels that
 * changed. The tests start from a known fill, draw once or twice and read the result back through
 * GetPixel, so a stray or missing pixel shows up in the set or its size. Colours with alpha below
 * FF are used on purpose in several places: they must come back unchanged, which shows that
 * drawing replaces pixels and does not blend them.
 */
#include "platform/gfx/Bitmap.h"

#include <gtest/gtest.h>

#include <set>
#include <utility>

using namespace platform::gfx;

namespace {

// Collects the coordinates of pixels whose full 32-bit value equals colour, alpha included. A
// blended or softened pixel is therefore missing from the result.
std::set<std::pair<int, int>> PixelsOf(const Bitmap& b, Argb colour)
{
    std::set<std::pair<int, int>> out;
    for (int y = 0; y < b.Height(); ++y)
        for (int x = 0; x < b.Width(); ++x)
            if (b.GetPixel(x, y) == colour)
                out.insert({x, y});
    return out;
}

} // namespace

TEST(Bitmap, PixelWritesKeepAlphaUnblended)
{
    Bitmap b(4, 3, kWhite);
    b.SetPixel(1, 2, 0x12345678);
    b.SetPixel(0, 0, 0x00000000);
    b.SetPixel(3, 1, 0xEE000000);
    // Writes beside the picture change nothing, so only the three inside it count against the 12
    // pixels below. Reading outside gives 0, the same value as a fully transparent black pixel
    // such as (0, 0) here.
    b.SetPixel(-1, 0, kBlack); // clipped
    b.SetPixel(4, 0, kBlack);
    EXPECT_EQ(b.GetPixel(1, 2), 0x12345678u);
    EXPECT_EQ(b.GetPixel(0, 0), 0x00000000u);
    EXPECT_EQ(b.GetPixel(3, 1), 0xEE000000u);
    EXPECT_EQ(PixelsOf(b, kWhite).size(), 12u - 3u);
    EXPECT_EQ(b.GetPixel(9, 9), 0u);
}

TEST(Bitmap, NewBitmapIsFilledAndNonPositiveSizesAreNull)
{
    Bitmap b(5, 2, 0xFF808080);
    EXPECT_EQ(PixelsOf(b, 0xFF808080).size(), 10u);
    EXPECT_TRUE(Bitmap(0, 5).IsNull());
    EXPECT_TRUE(Bitmap(5, -1).IsNull());
}

TEST(Bitmap, FilledRectangleIsExactAndClipped)
{
    Bitmap b(10, 10, kWhite);
    // The rectangle spans columns 8 to 12 and rows -2 to 1. Of these, columns 8 and 9 and rows 0
    // and 1 lie inside the picture, which leaves four pixels. A width of 0 further down draws
    // nothing.
    b.FillRect(8, -2, 5, 4, 0xDDFF00FF);
    std::set<std::pair<int, int>> want{{8, 0}, {9, 0}, {8, 1}, {9, 1}};
    EXPECT_EQ(PixelsOf(b, 0xDDFF00FF), want);
    b.FillRect(2, 2, 0, 3, kBlack);
    EXPECT_TRUE(PixelsOf(b, kBlack).empty());
}

// pixels is the longer of the two distances plus 1, as both ends are drawn: from (1, 1) to (4, 13)
// the steps are 3 and 12, so 13 pixels.
struct LineCase {
    int x0, y0, x1, y1;
    size_t pixels;
};

class BitmapLine : public ::testing::TestWithParam<LineCase> {};

TEST_P(BitmapLine, OnePixelWideWithBothEnds)
{
    const LineCase c = GetParam();
    Bitmap b(20, 20, kWhite);
    b.DrawLine(c.x0, c.y0, c.x1, c.y1, 0xEE00FFFF);
    const auto px = PixelsOf(b, 0xEE00FFFF);
    EXPECT_EQ(px.size(), c.pixels);
    EXPECT_TRUE(px.count({c.x0, c.y0}));
    EXPECT_TRUE(px.count({c.x1, c.y1}));
    // Nothing else than white and the line colour: no anti-aliased edge.
    EXPECT_EQ(PixelsOf(b, kWhite).size() + px.size(), 400u);
}

INSTANTIATE_TEST_SUITE_P(Cases, BitmapLine,
                         ::testing::Values(LineCase{2, 3, 9, 3, 8},   // horizontal
                                           LineCase{9, 3, 2, 3, 8},   // drawn right to left
                                           LineCase{4, 1, 4, 15, 15}, // vertical
                                           LineCase{0, 0, 7, 7, 8},   // diagonal
                                           LineCase{1, 1, 4, 13, 13}, // steep
                                           LineCase{5, 5, 5, 5, 1})); // a single point

TEST(Bitmap, LineOutsideThePictureIsClipped)
{
    Bitmap b(10, 10, kWhite);
    // The line crosses all ten columns of row 4 although its end lies far outside. The second line
    // stays at negative x throughout, so the count must remain 10.
    b.DrawLine(-5, 4, 100000, 4, kBlack);
    EXPECT_EQ(PixelsOf(b, kBlack).size(), 10u);
    b.DrawLine(-50, -50, -10, 200, kBlack);
    EXPECT_EQ(PixelsOf(b, kBlack).size(), 10u);
}

TEST(Bitmap, StretchedImageUsesNearestPixels)
{
    Bitmap src(2, 1);
    src.SetPixel(0, 0, 0xFFFFFF00);
    src.SetPixel(1, 0, 0xDD000000);
    Bitmap dst(6, 3, kWhite);
    // Two source pixels spread over four columns, so columns 1 and 2 take the first and 3 and 4
    // the second, with no mixed colour between them. The single source row fills both target rows.
    dst.DrawImage(src, 1, 1, 4, 2);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 6; ++x) {
            Argb want = kWhite;
            if (y >= 1 && x >= 1 && x <= 4)
                want = x <= 2 ? 0xFFFFFF00 : 0xDD000000;
            EXPECT_EQ(dst.GetPixel(x, y), want) << x << "," << y;
        }
}

TEST(Bitmap, TransposeAndMirror)
{
    Bitmap b(3, 2);
    // Each pixel stores its own place, y in the green byte and x in the blue one, so a value tells
    // where it came from.
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x)
            b.SetPixel(x, y, Argb(0xFF000000 | (y << 8) | x));
    const Bitmap t = b.Transposed();
    ASSERT_EQ(t.Width(), 2);
    ASSERT_EQ(t.Height(), 3);
    // Transposing returns a new bitmap in which (x, y) holds the old (y, x). These comparisons
    // read b and must come before the mirroring, which changes b in place.
    EXPECT_EQ(t.GetPixel(0, 2), b.GetPixel(2, 0));
    EXPECT_EQ(t.GetPixel(1, 0), b.GetPixel(0, 1));
    b.MirrorLeftRight();
    // In a width of 3, column x moves to 2 - x, so (0, 1) now holds the pixel made for x = 2, y =
    // 1.
    EXPECT_EQ(b.GetPixel(0, 1), Argb(0xFF000102));
    EXPECT_EQ(b.GetPixel(2, 0), Argb(0xFF000000));
}
