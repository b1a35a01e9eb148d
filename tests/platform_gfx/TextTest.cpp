/*
 * Checks font lookup, text measuring and text drawing against each other. The drawing tests
 * measure a text first, draw it on a white bitmap and then take the bounds of the ink, which must
 * lie inside the measured box. Glyph shapes are not compared, so the tests ask only for a minimum
 * of ink, its place and its colour.
 */
#include "platform/gfx/Text.h"

#include <QFontDatabase>
#include <QFontInfo>

#include <gtest/gtest.h>

using namespace platform::gfx;

namespace {

// The start values lie beyond any real coordinate, so the first ink pixel sets all four bounds.
// Without ink, the maxima stay at -1 and the minima stay huge.
struct Ink {
    int count = 0, foreign = 0;
    int minX = 1 << 30, minY = 1 << 30, maxX = -1, maxY = -1;
};

// Takes everything that is not white as ink. A pixel in another colour than the expected one adds
// to foreign and still counts towards the total and the bounds, so a soft edge cannot slip past
// either check.
Ink InkOf(const Bitmap& b, Argb colour)
{
    Ink ink;
    for (int y = 0; y < b.Height(); ++y)
        for (int x = 0; x < b.Width(); ++x) {
            const Argb p = b.GetPixel(x, y);
            if (p == kWhite)
                continue;
            if (p != colour)
                ++ink.foreign;
            ++ink.count;
            ink.minX = std::min(ink.minX, x);
            ink.maxX = std::max(ink.maxX, x);
            ink.minY = std::min(ink.minY, y);
            ink.maxY = std::max(ink.maxY, y);
        }
    return ink;
}

struct TextCase {
    const char* family;
    const char* text;
    int size;
};

class NamedFont : public ::testing::TestWithParam<TextCase> {};

} // namespace

TEST(Text, FontAliases)
{
    EXPECT_EQ(ResolveFontFamily("Microsoft Sans Serif"), "Liberation Sans");
    EXPECT_EQ(ResolveFontFamily("Tahoma"), "Liberation Sans");
    EXPECT_EQ(ResolveFontFamily("微软雅黑"), "WenQuanYi Micro Hei");
    EXPECT_EQ(ResolveFontFamily("DejaVu Sans"), "DejaVu Sans");
}

TEST_P(NamedFont, TextLandsInsideItsMeasuredBoxInItsColour)
{
    const TextCase c = GetParam();
    const Font font{c.family, c.size};
    const TextSize box = MeasureText(c.text, font);
    ASSERT_GT(box.width, 0);
    ASSERT_GT(box.height, c.size / 2);

    // The family really drawn is the installed stand-in.
    QFont probe(QString::fromStdString(ResolveFontFamily(c.family)));
    EXPECT_EQ(QFontInfo(probe).family().toStdString(), ResolveFontFamily(c.family));

    // The box starts at (40, 30), which leaves free space on all four sides. Ink that strays out
    // of the box still lands on the bitmap and is caught by the bounds below, not clipped away.
    Bitmap b(box.width + 80, box.height + 80, kWhite);
    const Argb colour = 0xEEFF00FF;
    DrawText(b, c.text, font, 40, 30, colour);
    const Ink ink = InkOf(b, colour);
    EXPECT_GT(ink.count, 10);
    EXPECT_EQ(ink.foreign, 0) << "pixels in another colour than the text's";
    EXPECT_GE(ink.minX, 40);
    EXPECT_GE(ink.minY, 30);
    EXPECT_LT(ink.maxX, 40 + box.width);
    EXPECT_LT(ink.maxY, 30 + box.height);
}

// The last case has Chinese characters under a name that resolves to Liberation Sans. Its glyphs
// may come from another font, and the measured box must hold them all the same.
INSTANTIATE_TEST_SUITE_P(Families, NamedFont,
                         ::testing::Values(TextCase{"Microsoft Sans Serif", "H12-H3 Base:5", 50},
                                           TextCase{"Tahoma", "Printer4", 23},
                                           TextCase{"微软雅黑", "喷头12 校准", 40},
                                           TextCase{"Microsoft Sans Serif", "喷头1", 30}));

TEST(Text, MeasureGrowsWithTextAndSize)
{
    const Font small{"Microsoft Sans Serif", 20}, big{"Microsoft Sans Serif", 40};
    EXPECT_LT(MeasureText("10", small).width, MeasureText("-10", small).width);
    EXPECT_LT(MeasureText("-10", small).width, MeasureText("-10", big).width);
    // Size 0 measures as width 0 even for a text that is not empty.
    EXPECT_EQ(MeasureText("x", Font{"Microsoft Sans Serif", 0}).width, 0);
}

TEST(Text, RotatedByNinetyDegreesReadsDownwardsLeftOfTheAnchor)
{
    const Font font{"Microsoft Sans Serif", 40};
    const TextSize box = MeasureText("Y12", font);
    Bitmap b(300, 300, kWhite);
    DrawTextRotated(b, "Y12", font, 150, 50, 90, kBlack);
    const Ink ink = InkOf(b, kBlack);
    EXPECT_GT(ink.count, 10);
    EXPECT_EQ(ink.foreign, 0);
    // The quarter turn maps the box's width to the way down and its height to the way left, so the
    // ink lies in x from 150 - height to 150 and in y from 50 to 50 + width.
    EXPECT_GE(ink.minX, 150 - box.height);
    EXPECT_LE(ink.maxX, 150);
    EXPECT_GE(ink.minY, 50);
    EXPECT_LT(ink.maxY, 50 + box.width);
    EXPECT_GT(ink.maxY - ink.minY, ink.maxX - ink.minX) << "turned text is taller than wide";
}

TEST(Text, ClippedAtTheEdgeWithoutHarm)
{
    Bitmap b(20, 20, kWhite);
    // The first text begins outside the top left corner and may show in part, the second lies
    // wholly outside. No ink is required here, only that nothing appears in a foreign colour.
    DrawText(b, "WWWW", Font{"Tahoma", 30}, -10, -10, kBlack);
    DrawText(b, "WWWW", Font{"Tahoma", 30}, 500, 500, kBlack);
    EXPECT_EQ(InkOf(b, kBlack).foreign, 0);
}
