// The label strip and the step mark on the canvas: sizes, colours and the pixels set.
#include "printjob/convert/JobLabelDrawing.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

using platform::gfx::Argb;

// Columns (x) that hold any yellow pixel: the text's extent across the strip.
std::pair<int, int> YellowColumns(const platform::gfx::Bitmap& b)
{
    int lo = b.Width(), hi = -1;
    for (int y = 0; y < b.Height(); ++y)
        for (int x = 0; x < b.Width(); ++x)
            if (b.GetPixel(x, y) == platform::gfx::kYellow) {
                lo = std::min(lo, x);
                hi = std::max(hi, x);
            }
    return {lo, hi};
}

TEST(JobLabelDrawing, LabelOf150DotsAt720By600)
{
    CDrawCanvas canvas;
    canvas.SetScale(3);  // whatever an earlier drawing left: the label draws at scale 1
    DrawLabelText(canvas, u"Label 12m", 720, 600, 150);
    ASSERT_TRUE(canvas.m_bitmap);
    EXPECT_EQ(canvas.m_bitmap->Width(), 152);   // w: 150 up to a multiple of 4
    EXPECT_EQ(canvas.m_bitmap->Height(), 690);  // 152 / 110 x 600 x 600 / 720 = 690.9
    size_t yellow = 0, other = 0;
    for (int y = 0; y < 690; ++y)
        for (int x = 0; x < 152; ++x) {
            const Argb p = canvas.m_bitmap->GetPixel(x, y);
            yellow += p == platform::gfx::kYellow;
            other += p != platform::gfx::kYellow && p != platform::gfx::kWhite;
        }
    EXPECT_GT(yellow, 100u);
    EXPECT_EQ(other, 0u);
}

TEST(JobLabelDrawing, SevenLettersXAreDrawnSmaller)
{
    CDrawCanvas canvas;
    DrawLabelText(canvas, u"xxxxxxx", 720, 720, 150);
    const auto seven = YellowColumns(*canvas.m_bitmap);
    DrawLabelText(canvas, u"xxxxxxxx", 720, 720, 150);
    const auto eight = YellowColumns(*canvas.m_bitmap);
    // The glyph height runs across the strip: 100 px against 150 px.
    const double ratio = double(seven.second - seven.first + 1) / double(eight.second - eight.first + 1);
    EXPECT_GT(ratio, 0.55);
    EXPECT_LT(ratio, 0.8);
}

TEST(JobLabelDrawing, SizesThatComeOutZeroLeaveNoPicture)
{
    CDrawCanvas canvas;
    DrawLabelText(canvas, u"x", 0, 600, 150);   // no x resolution
    EXPECT_FALSE(canvas.m_bitmap);
    DrawLabelText(canvas, u"x", 720, 600, -10);
    EXPECT_FALSE(canvas.m_bitmap);
}

// Which pixels the step mark sets on a 20 x 220 white canvas.
void ExpectStepMark(int n, int index, Argb colour)
{
    SCOPED_TRACE(testing::Message() << "n " << n << " colour index " << index);
    CDrawCanvas canvas;
    canvas.SetScale(1);
    canvas.CreateBitmap(20, 220, true);
    DrawStepMark(canvas, n, index);
    const platform::gfx::Bitmap& b = *canvas.m_bitmap;
    for (int y = 0; y < 220; ++y)
        for (int x = 0; x < 20; ++x) {
            const bool line = y == 100 || y == n;
            const bool edge = (x < 4 || x >= 16) && y <= n + 59 && !(y >= 100 && y < n);
            ASSERT_EQ(b.GetPixel(x, y), line || edge ? colour : platform::gfx::kWhite) << x << "," << y;
        }
}

TEST(JobLabelDrawing, StepMarkLinesAndEdges)
{
    ExpectStepMark(140, 2, platform::gfx::kMagenta);
    ExpectStepMark(150, 1, platform::gfx::kCyan);
    ExpectStepMark(60, 3, platform::gfx::kYellow);   // below 100: edges on every row to n + 59
    ExpectStepMark(140, 0, platform::gfx::kBlack);
    ExpectStepMark(140, 4, platform::gfx::kBlack);   // any other index: black
    ExpectStepMark(140, -1, platform::gfx::kBlack);
}

} // namespace
