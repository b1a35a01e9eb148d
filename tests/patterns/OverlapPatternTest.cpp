// The overlap pattern: its size, the numbering of the repeats around the stored overlap and the
// runs of a stacked pair moving one row apart per repeat.
#include <gtest/gtest.h>

#include "patterns/OverlapPattern.h"
#include "tests/patterns/PatternTextRecorder.h"

namespace {

using platform::gfx::Bitmap;

OverlapPatternShape TwoGroups(double storedOverlap, int scale = 1)
{
    OverlapPatternShape shape;
    shape.heads = 4;
    shape.groups = 2;
    shape.scale = scale;
    shape.overlap = [storedOverlap](int) { return storedOverlap; };
    return shape;
}

std::vector<std::string> Numbers(const PatternTextRecorder& texts)
{
    std::vector<std::string> n;
    for (const auto& c : texts.calls)
        if (c.text.find('H') == std::string::npos) n.push_back(c.text);
    return n;
}

TEST(OverlapPattern, SizeAndNumbering)
{
    const struct { double stored; int first, last; } cases[] = {{40, 26, 55}, {14, 1, 30}, {15, 1, 30}, {16, 2, 31}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stored);
        PatternTextRecorder texts;
        CDrawCanvas canvas;
        canvas.SetCaption("T");
        BuildOverlapPattern(canvas, TwoGroups(c.stored));
        EXPECT_EQ(canvas.m_bitmap->Width(), 18000);
        EXPECT_EQ(canvas.m_bitmap->Height(), 3200);
        EXPECT_EQ(canvas.m_overlapCount, 30);
        const auto numbers = Numbers(texts);
        ASSERT_EQ(numbers.size(), 2u * 30u) << "heads 0 and 1 have a head stacked under them";
        EXPECT_EQ(numbers.front(), std::to_string(c.first));
        EXPECT_EQ(numbers[29], std::to_string(c.last));
        EXPECT_EQ(numbers[30], std::to_string(c.first)) << "the second group's marks";
        size_t labels = 0;
        for (const auto& t : texts.calls) labels += t.text == "H1-H3 " || t.text == "H2-H4 ";
        EXPECT_EQ(labels, 2u);
    }
}

TEST(OverlapPattern, RepeatsMoveOneRowApart)
{
    for (int scale : {1, 2}) {
        SCOPED_TRACE(scale);
        CDrawCanvas canvas;
        canvas.SetCaption("T");
        canvas.m_dotCode = 0xEE;
        BuildOverlapPattern(canvas, TwoGroups(40, scale));
        const Bitmap& b = *canvas.m_bitmap;
        // Overlap 25: the upper run of repeat r on row 799 - 13 - r / 2, the lower one on row
        // 1600 + 12 + (r + 1) / 2, at the second group's columns from 9000.
        for (int r : {0, 1, 2, 29}) {
            const int upper = 9000 + 300 * r, lower = upper + 100;
            EXPECT_EQ(b.GetPixel(upper / scale, 1599 - 13 - r / 2), 0xEE000000u) << r;
            EXPECT_EQ(b.GetPixel((upper + 159) / scale, 1599 - 13 - r / 2), 0xEE000000u) << r;
            EXPECT_EQ(b.GetPixel((lower + 159) / scale, 2400 + 12 + (r + 1) / 2), 0xEE000000u) << r;
            EXPECT_EQ(b.GetPixel((lower + 159) / scale, 2400 + 12 + (r + 1) / 2 + 1), 0xFFFFFFFFu) << r;
        }
    }
}

} // namespace
