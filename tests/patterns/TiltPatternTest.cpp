// Tilt and head joint: patch dots, phases and drop sizes, every patch on the canvas, the head
// joint's line rows, its first feed and the part-1 column moved by the overlap difference.
#include <gtest/gtest.h>

#include "patterns/TiltPattern.h"
#include "tests/patterns/PatternTextRecorder.h"

namespace {

using platform::gfx::Argb;
using platform::gfx::Bitmap;
constexpr Argb kWhite = 0xFFFFFFFFu, kY = 0xFFFFFF00u, kM = 0xFFFF00FFu, kC = 0xFF00FFFFu, kK = 0xFF000000u;

TEST(TiltPattern, PatchesByColourDropSizeAndPhase)
{
    for (int scale : {1, 2}) {
        SCOPED_TRACE(scale);
        PatternTextRecorder texts;
        CDrawCanvas canvas;
        canvas.SetCaption("T");
        BuildTiltPattern(canvas, 2, 1, scale);
        const Bitmap& b = *canvas.m_bitmap;
        EXPECT_EQ(b.Height(), 3200);
        struct Patch {
            int k;
            Argb dot;
            int firstRow;  // of head 1's first row of patches (rows 800 ..)
        };
        // Head 1 starts 10 units right: patch k at x = 10 + 300 k.
        const std::vector<Patch> patches{{0, 0xFFFFFF00u, 800}, {3, 0xFF000000u, 800}, {4, 0xFFFFFF00u, 801},
                                         {9, 0xEEFF00FFu, 800},  {13, 0xEEFF00FFu, 801}, {18, 0xDD00FFFFu, 800},
                                         {23, 0xDD000000u, 801}};
        for (const Patch& p : patches) {
            SCOPED_TRACE(p.k);
            const int x = 10 + 300 * p.k;
            const int dot = (x + 449) / scale, from = (x + 340) / scale, to = (x + 390) / scale;
            ASSERT_LT(dot, b.Width()) << "every patch is on the canvas";
            for (int row : {p.firstRow, p.firstRow + 2, p.firstRow + 798}) {
                EXPECT_EQ(b.GetPixel(dot, row), p.dot) << row;
                EXPECT_EQ(b.GetPixel(from, row), p.dot);
                EXPECT_EQ(b.GetPixel(to - 1, row), p.dot);
                EXPECT_EQ(b.GetPixel(to, row), kWhite);
                EXPECT_EQ(b.GetPixel(from - 1, row), kWhite);
            }
            EXPECT_EQ(b.GetPixel(dot, p.firstRow + 1), kWhite) << "every second row";
            EXPECT_EQ(b.GetPixel(dot, p.firstRow == 800 ? 799 : 800), kWhite);
            // The second row of patches of head 1 (rows 2400 ..), the same patch.
            EXPECT_EQ(b.GetPixel(dot, p.firstRow + 1600), p.dot);
        }
        // Below the stamp every pixel belongs to a patch: head 1's first row and both second rows.
        int inked = 0;
        for (int y = 800; y < 3200; ++y)
            for (int x = 0; x < b.Width(); ++x) inked += b.GetPixel(x, y) != kWhite;
        const int perRow = 1 + 50 / scale;
        EXPECT_EQ(inked, 3 * 24 * 400 * perRow);
        ASSERT_EQ(texts.calls.size(), 48u) << "labels on the second rows only";
        EXPECT_EQ(texts.calls[0].text, "H1");
        EXPECT_EQ(texts.calls[0].y, 2100);
        EXPECT_EQ(texts.calls[0].x, 400 / scale);
        EXPECT_EQ(texts.calls[24].text, "H2");
        EXPECT_EQ(texts.calls[47].x, (10 + 300 * 23 + 400) / scale);
        EXPECT_EQ(texts.calls[47].y, 2900);
        EXPECT_EQ(texts.calls[47].pixelSize, 50);
    }
}

TEST(TiltPattern, LastPatchOfTheLastGroupIsOnTheCanvas)
{
    CDrawCanvas canvas;
    canvas.SetCaption("T");
    PatternTextRecorder texts;
    // Two groups of two heads: head 3 (group column 1) starts at 7200 + 30.
    BuildTiltPattern(canvas, 4, 2, 1);
    const int x = 7200 + 30 + 300 * 23;
    EXPECT_EQ(canvas.m_bitmap->GetPixel(x + 449, 2400 + 1), 0xDD000000u);
    EXPECT_EQ(canvas.m_bitmap->GetPixel(x + 340, 2400 + 1), 0xDD000000u);
}

int Count(const Bitmap& b, int x, Argb colour)
{
    int n = 0;
    for (int y = 0; y < b.Height(); ++y) n += b.GetPixel(x, y) == colour;
    return n;
}

TEST(HeadJoint, OneHeadPerGroup)
{
    for (int scale : {1, 2}) {
        SCOPED_TRACE(scale);
        CDrawCanvas canvas;
        canvas.SetCaption("T");
        HeadJointShape shape;
        shape.heads = 2;
        shape.scale = scale;
        shape.headColours = {kK, kC, kM, kY, kY, kM, kC, kK};  // fourth yellow: the third, from row 0
        shape.overlapSums = {0};
        EXPECT_EQ(HeadJointFeed(shape), 0);
        const PatternBands bands = BuildHeadJointPattern(canvas, shape);
        ASSERT_EQ(bands.size(), 2u);
        EXPECT_FALSE(canvas.m_bitmap);
        const Bitmap &a = *bands[0], &b = *bands[1];
        EXPECT_EQ(a.Width(), 8000 / scale);
        EXPECT_EQ(a.Height(), 1600);
        const int column = 3000 / scale;
        for (int j = 2; j <= 18; ++j) {
            for (int r = 0; r < 4; ++r) {
                EXPECT_EQ(a.GetPixel(column, 40 * j + r), r == 1 || r == 3 ? kM : kWhite) << j << " " << r;
                EXPECT_EQ(b.GetPixel(column, 40 * j + r), r == 2 ? kM : kWhite) << j << " " << r;
            }
        }
        EXPECT_EQ(Count(a, column, kM), 34);
        EXPECT_EQ(Count(b, column, kM), 17);
        EXPECT_EQ(a.GetPixel(120 / scale, 81), kM);
        EXPECT_EQ(a.GetPixel(7119 / scale, 81), kM);
        EXPECT_EQ(a.GetPixel(7220 / scale + 1, 81), kWhite);
        // Bars of band A: units 0..120 and 7100..7220 on all 800 rows.
        EXPECT_EQ(Count(a, 0, kM), 800);
        EXPECT_EQ(Count(a, 7220 / scale, kM), 800);
        EXPECT_EQ(Count(b, 0, kM), 0);
    }
}

TEST(HeadJoint, PartOneFollowsTheGroupsOverlap)
{
    CDrawCanvas canvas;
    canvas.SetCaption("T");
    HeadJointShape shape;
    shape.heads = 4;
    shape.groups = 2;
    shape.headsPerGroup = 2;
    shape.headColours = {kY, kM, kC, kK, kK, kC, kM, kY};
    shape.overlapSums = {10, 40};
    EXPECT_EQ(HeadJointFeed(shape), 790);
    const PatternBands bands = BuildHeadJointPattern(canvas, shape);
    const Bitmap& b = *bands[1];
    EXPECT_EQ(b.Width(), 16000);
    // Group 0: black from its shifted row 1601; group 1: magenta 30 rows lower than its nominal 2400.
    EXPECT_EQ(b.GetPixel(3000, 1600 + 1 + 82), kK);
    EXPECT_EQ(Count(b, 3000, kK), 17);
    EXPECT_EQ(b.GetPixel(11000, 2430 + 82), kM);
    EXPECT_EQ(b.GetPixel(11000, 2430 + 722), kM);
    EXPECT_EQ(Count(b, 11000, kM), 17);
    // Band A: group 1 on its first head's rows (800 ..), from the unshifted row.
    EXPECT_EQ(bands[0]->GetPixel(11000, 800 + 81), kM);
    shape.overlapSums = {900, 0};
    EXPECT_EQ(HeadJointFeed(shape), 0) << "a negative feed gives 0";
}

}  // namespace
