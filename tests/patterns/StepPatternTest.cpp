// Step patterns: the rough lines, the reference and vernier scales of the exact pattern and the
// bands they land in.
#include <gtest/gtest.h>

#include <set>

#include "common/LangText.h"
#include "patterns/StepPattern.h"
#include "tests/patterns/PatternTextRecorder.h"

namespace {

using platform::gfx::Argb;
using platform::gfx::Bitmap;
constexpr Argb kWhite = 0xFFFFFFFFu;

// Collects the non-white stretches of row y within [from, to) as half-open pairs. Touching colours
// count as one run, and a run crossing a limit is cut there. Ink on pixels 1 and 2 alone gives {1,
// 3}.
std::vector<std::pair<int, int>> Runs(const Bitmap& b, int y, int from, int to)
{
    std::vector<std::pair<int, int>> runs;
    for (int x = from; x < to; ++x) {
        if (b.GetPixel(x, y) == kWhite) continue;
        int e = x;
        while (e < to && b.GetPixel(e, y) != kWhite) ++e;
        runs.push_back({x, e});
        // Pixel e is white or the end of the range, so the loop's increment may step over it.
        x = e;
    }
    return runs;
}

TEST(StepPattern, RoughLinesOneFeedApart)
{
    for (bool english : {false, true}) {
        g_englishMode = english;
        PatternTextRecorder texts;
        CDrawCanvas canvas;
        canvas.SetCaption("T");
        BuildStepRoughPattern(canvas, 4, 2);
        const Bitmap& b = *canvas.m_bitmap;
        EXPECT_EQ(b.Width(), 3200);
        EXPECT_EQ(b.Height(), 6400);
        // The second line lies 4 * 800 = 3200 rows below the first, at 3250, and its label follows
        // by the same distance, from 100 to 3300.
        for (int row : {50, 4 * 800 + 50}) {
            EXPECT_EQ(Runs(b, row, 0, b.Width()), (std::vector<std::pair<int, int>>{{0, 3200}})) << row;
            EXPECT_EQ(b.GetPixel(0, row), 0xFF808080u);
        }
        ASSERT_EQ(texts.calls.size(), 2u);
        EXPECT_EQ(texts.calls[0].text, english ? "End_Line" : "终止线 ");
        EXPECT_EQ(texts.calls[0].y, 100);
        EXPECT_EQ(texts.calls[1].text, english ? "Start_Line" : "起始线");
        EXPECT_EQ(texts.calls[1].x, 10);
        EXPECT_EQ(texts.calls[1].y, 3300);
        EXPECT_EQ(texts.calls[1].pixelSize, 150);
    }
    // The flag is global and the loop leaves it true, which would switch later tests to English
    // labels.
    g_englishMode = false;
}

TEST(StepPattern, ExactScalesAndTheirBands)
{
    for (int scale : {1, 2}) {
        SCOPED_TRACE(scale);
        PatternTextRecorder texts;
        CDrawCanvas canvas;
        canvas.SetCaption("T");
        StepExactShape shape;
        shape.heads = 2;
        shape.scale = scale;
        shape.colour = platform::gfx::kCyan;
        // Mapped rows 1005: r = 200, q = 1: the reference on band 2, the vernier on band 1.
        const PatternBands bands = BuildStepExactPattern(canvas, shape, 1005, false);
        ASSERT_EQ(bands.size(), 4u);
        EXPECT_EQ(bands[0]->Width(), 14173 / scale);
        const int x0 = 686;
        const auto& ref = *bands[2];
        for (int n = 0; n < 8; ++n) {
            // The window starts at x0 + 40 to keep the margin dot out of the count. Reference
            // lines climb from row 200 in steps of 10 to row 130.
            const auto runs = Runs(ref, 200 - 10 * n, (x0 + 40) / scale, (x0 + 12800) / scale);
            ASSERT_EQ(runs.size(), 21u);
            // The last inked unit is scaled before 1 is added for the open end: at scale 2, mark 0
            // covers units 786 to 995, giving {393, 498}.
            for (int k : {0, 20})
                EXPECT_EQ(runs[size_t(k)], std::make_pair((x0 + 600 * k + 100) / scale, (x0 + 600 * k + 309) / scale + 1));
        }
        EXPECT_EQ(ref.GetPixel((x0 + 100) / scale, 200), 0xFF00FFFFu);
        EXPECT_EQ(ref.GetPixel(0, 130), 0xFF00FFFFu) << "margin dot";
        EXPECT_EQ(ref.GetPixel(4 / scale, 129), kWhite);
        EXPECT_TRUE(Runs(ref, 201, 0, ref.Width()).empty());
        // Vernier mark k shifted by v = 10 - k rows: mark 0 on rows 105 .. 35, mark 20 on 85 .. 15.
        const auto& vern = *bands[1];
        // Unshifted lines start at row 95. Mark 0 moves down 10 rows, so 105 is its first line and
        // 95 its second; mark 20 moves up 10, which leaves row 95 white.
        EXPECT_EQ(vern.GetPixel((x0 + 290) / scale, 105), 0xFF00FFFFu);
        EXPECT_EQ(vern.GetPixel((x0 + 290) / scale, 95), 0xFF00FFFFu);
        EXPECT_EQ(vern.GetPixel((x0 + 12000 + 499) / scale, 85), 0xFF00FFFFu);
        EXPECT_EQ(vern.GetPixel((x0 + 12000 + 499) / scale, 95), kWhite);
        EXPECT_EQ(vern.GetPixel((x0 + 6000 + 400) / scale, 95), 0xFF00FFFFu) << "mark 10 unshifted";
        for (int y = 300; y < 800; ++y) ASSERT_TRUE(Runs(*bands[0], y, 0, bands[0]->Width()).empty()) << y;
        for (int y = 0; y < 800; ++y) ASSERT_TRUE(Runs(*bands[3], y, 0, bands[3]->Width()).empty()) << y;
        // One label per mark, reading 10 - k and placed at row 95 plus that value, hence 105 for
        // the first and 85 for the last.
        ASSERT_EQ(texts.calls.size(), 21u);
        EXPECT_EQ(texts.calls.front().text, "10");
        EXPECT_EQ(texts.calls[10].text, "0");
        EXPECT_EQ(texts.calls.back().text, "-10");
        EXPECT_EQ(texts.calls.front().x, (x0 + 250) / scale);
        EXPECT_EQ(texts.calls.front().y, 105);
        EXPECT_EQ(texts.calls.back().y, 85);
    }
}

TEST(StepPattern, SeriesDrawsTheSecondPair)
{
    PatternTextRecorder texts;
    CDrawCanvas canvas;
    StepExactShape shape;
    shape.heads = 2;
    const PatternBands bands = BuildStepExactPattern(canvas, shape, 705, true);  // r = 700, q = 0
    ASSERT_EQ(bands.size(), 4u);
    // The reference moves with the mapped rows while the vernier stays at row 95 of band 1, so
    // with q = 0 both share that band. The series repeats the pair two bands lower, on band 3,
    // which also doubles the 21 labels.
    for (size_t band : {1u, 3u}) EXPECT_EQ(bands[band]->GetPixel(686 + 100, 700), 0xFF000000u) << band;
    for (size_t band : {1u, 3u}) EXPECT_EQ(bands[band]->GetPixel(686 + 6000 + 400, 95), 0xFF000000u) << band;
    EXPECT_EQ(texts.calls.size(), 42u);
    // The split into q and r takes 5 off first: 4 gives -1, and 3205 gives 3200 = 4 * 800, one
    // past band 3. Both yield an empty result.
    EXPECT_TRUE(BuildStepExactPattern(canvas, shape, 4, false).empty()) << "rows above the first band";
    EXPECT_TRUE(BuildStepExactPattern(canvas, shape, 3205, false).empty()) << "rows past the last band";
}

} // namespace
