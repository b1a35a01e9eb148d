// The bidirectional pattern's two bands: sizes, order and the reference dots of band B.
#include <gtest/gtest.h>

#include "patterns/BidirectionalPattern.h"

namespace {

TEST(BidirectionalPattern, BandsAndReferenceDots)
{
    for (int scale : {1, 2}) {
        SCOPED_TRACE(scale);
        CDrawCanvas canvas;
        canvas.SetCaption("T");
        canvas.m_dotCode = 0xDD;
        const PatternBands bands = BuildBidirectionalPattern(canvas, 2, scale, PatternColourOfCode(2));
        ASSERT_EQ(bands.size(), 2u);
        EXPECT_EQ(canvas.m_bitmap, nullptr);
        for (const auto& b : bands) {
            EXPECT_EQ(b->Width(), 15000 / scale);
            EXPECT_EQ(b->Height(), 1600);
        }
        const auto& a = *bands[0];
        const auto& b = *bands[1];
        for (int i : {0, 10, 20}) {
            const int dot = (4000 + 300 * i + 149) / scale;
            EXPECT_EQ(b.GetPixel(dot, 0), 0xDDFF00FFu) << i;
            EXPECT_EQ(b.GetPixel(dot, 598), 0xDDFF00FFu) << i;
            EXPECT_EQ(b.GetPixel(dot, 1), 0xFFFFFFFFu) << i;
            // Band A: mark i shifted by its value i - 10, from row 40.
            EXPECT_EQ(a.GetPixel(int(i - 10 + double(4000 + 300 * i + 149) / scale), 40), 0xDDFF00FFu) << i;
        }
    }
    EXPECT_EQ(PatternColourOfCode(0), 0xFF000000u);
    EXPECT_EQ(PatternColourOfCode(1), 0xFF00FFFFu);
    EXPECT_EQ(PatternColourOfCode(3), 0xFFFFFF00u);
    EXPECT_EQ(PatternColourOfCode(7), 0xFF000000u);
}

} // namespace
