// The horizontal calibration print: canvas sizes, the block slots of each level, the block's runs
// for several bases, the head bar's column, the overlap marks and the labels (text recorder).
#include <gtest/gtest.h>

#include <set>

#include "patterns/HorCalibrationPrintPattern.h"
#include "patterns/PatternMarks.h"
#include "tests/patterns/PatternTextRecorder.h"

namespace {

using platform::gfx::Argb;
using platform::gfx::Bitmap;
constexpr Argb kWhite = 0xFFFFFFFFu;

// Collects the inked stretches of row y as half-open column ranges. Anything other than pure white
// counts as ink, so neighbouring pixels of different colours join into one run, and a row without
// ink gives an empty list.
std::vector<std::pair<int, int>> Runs(const Bitmap& b, int y)
{
    std::vector<std::pair<int, int>> runs;  // [from, to)
    for (int x = 0; x < b.Width(); ++x) {
        if (b.GetPixel(x, y) == kWhite) continue;
        int e = x;
        while (e < b.Width() && b.GetPixel(e, y) != kWhite) ++e;
        runs.push_back({x, e});
        // Column e is already known to be white or past the edge, so the loop's own ++x may step
        // over it.
        x = e;
    }
    return runs;
}

CDrawCanvas Plain(int width, int height, int scale)
{
    CDrawCanvas canvas;
    canvas.SetScale(scale);
    canvas.CreateBitmap(width, height, true);
    return canvas;
}

TEST(HorCalibrationPrint, BlockRunsForEachBaseAndScale)
{
    // The expected counts fit rows 40 apart for as long as row + base stays below 799. Base 100
    // ends at row 680 (780), since 720 would give 820; base 798 leaves row 0 alone and 799 leaves
    // nothing. A base beyond the block's 800 rows must also draw no runs.
    const struct { int base, scale, runs, lastRow; } cases[] = {
        {0, 1, 20, 760}, {100, 1, 18, 680}, {0, 2, 20, 760}, {798, 1, 1, 0}, {799, 1, 0, -1}, {1600, 2, 0, -1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << "base " << c.base << " scale " << c.scale);
        PatternTextRecorder texts;
        CDrawCanvas canvas = Plain(3000, 1600, c.scale);
        canvas.m_dotCode = 0xDD;  // the block ignores it
        DrawHorCalibrationBlock(canvas, 1001, 800, platform::gfx::kCyan, 0, c.base, false);
        // Starting last at -1 lets a block without runs match the lastRow of the empty cases.
        int rows = 0, last = -1;
        for (int y = 0; y < 1600; ++y) {
            const auto runs = Runs(*canvas.m_bitmap, y);
            if (runs.empty()) continue;
            ++rows;
            last = y - 800;
            ASSERT_EQ(runs.size(), 1u);
            // Both edges are divided by the scale separately, not the width. At scale 2 the run
            // goes from 1001 / 2 = 500 to 1806 / 2 = 903, which is 403 pixels, while 805 / 2 would
            // give 402.
            EXPECT_EQ(runs[0], std::make_pair(1001 / c.scale, (1001 + 805) / c.scale));
            EXPECT_EQ((y - 800) % 40, 0);
            EXPECT_EQ(canvas.m_bitmap->GetPixel(runs[0].first, y), 0xEE00FFFFu);
        }
        EXPECT_EQ(rows, c.runs);
        EXPECT_EQ(last, c.lastRow);
        ASSERT_EQ(texts.calls.size(), 1u) << "the label is drawn even without runs";
        EXPECT_EQ(texts.calls[0].text, "C1-1");
        EXPECT_EQ(texts.calls[0].x, (1001 + 280) / c.scale);
        // The label sits halfway down the rows that the base leaves: base 100 gives 800 + 350 =
        // 1150. Base 1600 makes the term negative and lifts the label to 400, above the block's
        // top. Rows are not divided by the scale, unlike x and the text size.
        EXPECT_EQ(texts.calls[0].y, 800 + (800 - c.base) / 2);
        EXPECT_EQ(texts.calls[0].pixelSize, 100 / c.scale);
    }
}

TEST(HorCalibrationPrint, BlockLabelsAndBase)
{
    PatternTextRecorder texts;
    CDrawCanvas canvas = Plain(3000, 3200, 1);
    DrawHorCalibrationBlock(canvas, 0, 1600, platform::gfx::kYellow, 2, 40, true);
    // With the last argument false no "Base:" text is drawn, so the two calls together make three
    // texts. The head index 2 is printed as 3.
    DrawHorCalibrationBlock(canvas, 0, 1600, 0xFF123456u, 2, 40, false);
    ASSERT_EQ(texts.calls.size(), 3u);
    EXPECT_EQ(texts.calls[0].text, "Y3-1");
    EXPECT_EQ(texts.calls[1].text, "Base:40");
    EXPECT_EQ(texts.calls[1].x, 50);
    EXPECT_EQ(texts.calls[1].y, 50);
    EXPECT_EQ(texts.calls[2].text, "3-1") << "no name for another colour";
    for (const auto& t : texts.calls) EXPECT_EQ(t.colour, platform::gfx::kBlack);
}

TEST(HorCalibrationPrint, HeadBarColumnOnTheOddOffsets)
{
    for (int scale : {1, 2}) {
        SCOPED_TRACE(scale);
        PatternTextRecorder texts;
        CDrawCanvas canvas = Plain(1000, 800, scale);
        canvas.m_dotCode = 0xEE;
        DrawHeadBar(canvas, 200, 0, platform::gfx::kMagenta, 1, 3);
        const Bitmap& b = *canvas.m_bitmap;
        std::set<int> rows;
        for (int y = 0; y < 800; ++y)
            if (b.GetPixel((200 + 39) / scale, y) != kWhite) rows.insert(y);
        // Row 400 is the one even row expected in this column. Row 601 is odd, so the loop below
        // inserts it again and the set keeps it once.
        std::set<int> expected{400, 601};  // (239 lies under both reference lines)
        for (int y = 101; y <= 699; y += 2) expected.insert(y);
        EXPECT_EQ(rows, expected);
        EXPECT_EQ(b.GetPixel((200 + 39) / scale, 101), 0xEEFF00FFu);
        // Dots from x + 59 to x + 98 and the closing line on 699 from x + 20 to x + 120.
        EXPECT_EQ(Runs(b, 103), (std::vector<std::pair<int, int>>{{239 / scale, 239 / scale + 1},
                                                                  {259 / scale, 298 / scale + 1}}));
        // The closing line covers columns 220 to 320, which takes in both the dot at 239 and the
        // stretch 259 to 298. Row 699 therefore shows one run where row 103 shows two.
        EXPECT_EQ(Runs(b, 699), (std::vector<std::pair<int, int>>{{220 / scale, 320 / scale + 1}}));
        // Alpha 0xFF tells the closing line from the dots, which carry the canvas's m_dotCode
        // 0xEE.
        EXPECT_EQ(b.GetPixel(220 / scale, 699), 0xFFFF00FFu);
        EXPECT_EQ(Runs(b, 400), (std::vector<std::pair<int, int>>{{200 / scale, 399 / scale + 1}}));
        EXPECT_TRUE(Runs(b, 701).empty());
        ASSERT_EQ(texts.calls.size(), 1u);
        EXPECT_EQ(texts.calls[0].text, "H4");
        EXPECT_EQ(texts.calls[0].y, 600);
    }
}

TEST(HorCalibrationPrint, OverlapMarksOfAStackedPair)
{
    PatternTextRecorder texts;
    CDrawCanvas canvas = Plain(2000, 1600, 1);
    canvas.m_dotCode = 0xFF;
    canvas.m_overlapCount = 1;
    // The overlap of 29 is split between the two marks: 15 rows up from 799 and 14 rows down from
    // 800, the larger half going up. The label prints the last argument, 30, and not the 29 that
    // places the marks.
    DrawOverlapUpperMark(canvas, 150, 799, 0, 1, platform::gfx::kMagenta, 29, true, 30);
    DrawOverlapLowerMark(canvas, 150, 800, platform::gfx::kMagenta, 29);
    EXPECT_EQ(Runs(*canvas.m_bitmap, 799 - 15), (std::vector<std::pair<int, int>>{{150, 310}}));
    EXPECT_EQ(Runs(*canvas.m_bitmap, 800 + 14), (std::vector<std::pair<int, int>>{{250, 410}}));
    ASSERT_EQ(texts.calls.size(), 1u);
    EXPECT_EQ(texts.calls[0].text, "H1-H2 30");
    EXPECT_EQ(texts.calls[0].y, 799 - 15 - 200);

    // Repeats: the upper run rises r / 2 rows and is numbered r + overlap + 1; the lower falls
    // (r + 1) / 2 rows.
    PatternTextRecorder numbers;
    CDrawCanvas rep = Plain(2000, 1600, 1);
    rep.m_overlapCount = 4;
    DrawOverlapUpperMark(rep, 0, 799, 0, 1, platform::gfx::kBlack, 10, false, -1);
    DrawOverlapLowerMark(rep, 0, 800, platform::gfx::kBlack, 10);
    // Repeats stand 300 columns apart. Because r / 2 + (r + 1) / 2 equals r, each repeat moves its
    // two marks one row further apart in total: repeat 3 rises 1 row to 793 and falls 2. The lower
    // run starts 100 columns right of its upper partner.
    EXPECT_EQ(Runs(*rep.m_bitmap, 794), (std::vector<std::pair<int, int>>{{0, 160}, {300, 460}}));
    EXPECT_EQ(Runs(*rep.m_bitmap, 793), (std::vector<std::pair<int, int>>{{600, 760}, {900, 1060}}));
    EXPECT_EQ(Runs(*rep.m_bitmap, 805), (std::vector<std::pair<int, int>>{{100, 260}}));
    EXPECT_EQ(Runs(*rep.m_bitmap, 806), (std::vector<std::pair<int, int>>{{400, 560}, {700, 860}}));
    ASSERT_EQ(numbers.calls.size(), 4u);
    EXPECT_EQ(numbers.calls[0].text, "11");
    EXPECT_EQ(numbers.calls[3].text, "14");
}

TEST(HorCalibrationPrint, SeveralGroupsCanvasAndBlockSlots)
{
    for (int scale : {1, 2}) {
        SCOPED_TRACE(scale);
        PatternTextRecorder texts;
        CDrawCanvas canvas;
        canvas.SetCaption("T");
        HorCalibrationPrintShape shape;
        shape.heads = 4;
        shape.groups = 2;
        shape.scale = scale;
        BuildHorCalibrationPattern(canvas, shape, 0);
        ASSERT_TRUE(canvas.m_bitmap);
        // The width is the 11200 units ahead of the blocks plus 8 slots of 800. Only the width
        // shrinks with the scale; the height stays 6400 for both.
        EXPECT_EQ(canvas.m_bitmap->Width(), 17600 / scale);
        EXPECT_EQ(canvas.m_bitmap->Height(), 6400);
        EXPECT_EQ(canvas.m_overlapCount, 1);
        // Each level's 8 slots of 800 units from X0 = 11200: the first group's head (row 800 l)
        // black on the even slots, the second group's head (800 rows lower) yellow, magenta,
        // cyan, black on the odd ones.
        const Argb colours[4] = {0xEEFFFF00u, 0xEEFF00FFu, 0xEE00FFFFu, 0xEE000000u};
        for (int level = 0; level < 2; ++level)
            for (int slot = 0; slot < 8; ++slot) {
                // The sample lies in the middle of a slot and 400 rows into a block. As 400 is a
                // multiple of the 40-row spacing, it hits a run when the base is 0; a row in
                // between would be white in every slot.
                const int x = (11200 + 800 * slot + 400) / scale, y = 1600 * level + 400;
                const bool even = slot % 2 == 0;
                EXPECT_EQ(canvas.m_bitmap->GetPixel(x, y), even ? 0xEE000000u : kWhite) << level << " " << slot;
                EXPECT_EQ(canvas.m_bitmap->GetPixel(x, y + 800), even ? kWhite : colours[slot / 2])
                    << level << " " << slot;
            }
        // Slot 7 starts at 16800 and a block is 805 wide, so it would end at 17605. The canvas
        // cuts it at 17600, and the last column must still be inked.
        EXPECT_EQ(canvas.m_bitmap->GetPixel((17600 - 1) / scale, 1200), 0xEE000000u) << "slot 7 reaches the edge";
        std::set<std::string> labels;
        for (const auto& t : texts.calls) labels.insert(t.text);
        // Labels were gathered in a set, so this checks that each text occurs, not how often or in
        // what order.
        for (const char* l : {"K1-1", "Y2-1", "K2-1", "K3-1", "C4-1", "Base:0", "H1-H3 0", "H4"})
            EXPECT_EQ(labels.count(l), 1u) << l;
    }
}

TEST(HorCalibrationPrint, OneGroupComparesTheHalvesOfTheStack)
{
    CDrawCanvas canvas;
    canvas.SetCaption("T");
    HorCalibrationPrintShape shape;
    shape.heads = 2;
    BuildHorCalibrationPatternOneGroup(canvas, shape, 100);
    EXPECT_EQ(canvas.m_bitmap->Width(), 2200 * 2 + 6400);
    EXPECT_EQ(canvas.m_bitmap->Height(), 4800);
    // Head 0: black blocks on even slots from row 100 + 1600; head 1: colours on odd slots, base 0.
    EXPECT_EQ(canvas.m_bitmap->GetPixel(4400 + 400, 1700), 0xEE000000u);
    // Together with the inked row 1700 this pins the start of the runs to the base: runs counted
    // from 1600 would fall on 1680 and 1720 and leave 1700 white.
    EXPECT_EQ(canvas.m_bitmap->GetPixel(4400 + 400, 1699), kWhite);
    EXPECT_EQ(canvas.m_bitmap->GetPixel(4400 + 800 + 400, 800), 0xEEFFFF00u);
    // Row 760 is the last of the 20 runs of a block with base 0, so the base of 100 given to the
    // builder must not shorten head 1's blocks.
    EXPECT_EQ(canvas.m_bitmap->GetPixel(4400 + 7 * 800 + 400, 800 + 760), 0xEE000000u);
}

} // namespace
