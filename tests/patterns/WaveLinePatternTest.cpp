// Wave line and horizontal position: the block's reference lines and stepped dashes, where each
// head's blocks lie in the grouped form, the rulers and combs of both forms and the row groups of
// the overlap ruler.
#include <gtest/gtest.h>

#include <set>

#include "patterns/WaveLinePattern.h"
#include "tests/patterns/PatternTextRecorder.h"

namespace {

using platform::gfx::Argb;
using platform::gfx::Bitmap;
// Draws the wave line and horizontal position patterns into an in-memory canvas and checks single
// pixels, ink totals and recorded text calls against fixed positions. Distances across are in
// units that the canvas scale divides, while rows are not divided, so scale 2 halves x and leaves
// y alone. A PatternTextRecorder stands ready before the drawing starts and collects the text
// calls, so labels are checked by their arguments and not by pixels. A head takes 800 rows, which
// puts head h at row 800 h.
constexpr Argb kWhite = 0xFFFFFFFFu, kY = 0xFFFFFF00u, kK = 0xFF000000u, kC = 0xFF00FFFFu;

// Counts the pixels that differ from opaque white, from fromRow down to the last row. A start row
// past the picture gives 0. Near-white and transparent pixels count as ink as well.
int Inked(const Bitmap& b, int fromRow = 0)
{
    int n = 0;
    for (int y = fromRow; y < b.Height(); ++y)
        for (int x = 0; x < b.Width(); ++x) n += b.GetPixel(x, y) != kWhite;
    return n;
}

TEST(WaveLine, BlockReferenceLinesAndDashes)
{
    struct Case {
        int scale;
        int inked;  // dashes 40 x 20 runs, reference 800 rows of three dots and a bar
    };
    // At scale 1 a dash is 55 pixels wide and the bar, units 3160 to 3280, is 121. At scale 2
    // units 0 to 54 fall on pixels 0 to 27, so 28, and the bar on 1580 to 1640, so 61.
    // Neighbouring dashes share 5 units across but lie on different rows, so no pixel is counted
    // twice.
    for (const Case& c : {Case{1, 40 * 20 * 55 + 800 * (3 + 121)}, Case{2, 40 * 20 * 28 + 800 * (3 + 61)}}) {
        SCOPED_TRACE(c.scale);
        PatternTextRecorder texts;
        CDrawCanvas canvas;
        canvas.SetScale(c.scale);
        canvas.CreateBitmap(11000, 800, true);
        DrawWaveLineBlock(canvas, 0, 0, kY, 0, 0, 0);
        const Bitmap& b = *canvas.m_bitmap;
        const int s = c.scale;
        // The first and last row stand for the full height of the reference lines. The three dots
        // carry the block's colour with alpha FF, EE and DD, stored as they are and not blended
        // with the white.
        for (int t : {0, 799}) {
            EXPECT_EQ(b.GetPixel(3105 / s, t), 0xFFFFFF00u);
            EXPECT_EQ(b.GetPixel(3125 / s, t), 0xEEFFFF00u);
            EXPECT_EQ(b.GetPixel(3135 / s, t), 0xDDFFFF00u);
            EXPECT_EQ(b.GetPixel(3160 / s, t), kY);
            EXPECT_EQ(b.GetPixel(3280 / s, t), kY);
            EXPECT_EQ(b.GetPixel(3280 / s + 1, t), kWhite);
        }
        // Dash m covers units 1000 + 50 m .. + 54 on rows m + 40 k.
        EXPECT_EQ(b.GetPixel(1000 / s, 0), kY);
        EXPECT_EQ(b.GetPixel(1000 / s, 1), kWhite);
        EXPECT_EQ(b.GetPixel(1054 / s, 0), kY);
        EXPECT_EQ(b.GetPixel(1056 / s + 1, 0), kWhite);
        EXPECT_EQ(b.GetPixel(1050 / s, 1), kY);
        // Dash 39 is the last of a run and ends at 1000 + 50 * 39 + 54 = 3004. Row 799 is 39 + 40
        // * 19, the end of the twentieth run, and on row 38 dash 38 already stops at 2954.
        EXPECT_EQ(b.GetPixel(3004 / s, 39), kY);
        EXPECT_EQ(b.GetPixel(3004 / s, 799), kY);
        EXPECT_EQ(b.GetPixel(3004 / s, 38), kWhite);
        // The expected total takes the bar as unbroken in all 800 rows, so a white label painted
        // over it would lower the count.
        EXPECT_EQ(Inked(b), c.inked);
        ASSERT_EQ(texts.calls.size(), 1u);
        EXPECT_EQ(texts.calls[0].text, "Y1");
        EXPECT_EQ(texts.calls[0].x, 3295 / s);
        EXPECT_EQ(texts.calls[0].y, 300);
        EXPECT_EQ(texts.calls[0].pixelSize, 150 / s);
        EXPECT_EQ(texts.calls[0].degrees, 90.0);
        EXPECT_EQ(texts.calls[0].colour, kWhite);
    }
}

TEST(WaveLine, GroupedHeadsSideBySide)
{
    PatternTextRecorder texts;
    CDrawCanvas canvas;
    canvas.SetCaption("T");
    BuildWaveLinePatternGrouped(canvas, 6, 2, 1);
    const Bitmap& b = *canvas.m_bitmap;
    EXPECT_EQ(b.Width(), 22000);
    EXPECT_EQ(b.Height(), 4800);
    struct Block {
        int head, x;
        Argb colour;
    };
    // x is 10240 * (head % 2) + 2560 * the colour's place, with yellow at 0, cyan at 2 and black
    // at 3. Head 3 in cyan gives 10240 + 5120 = 15360.
    for (const Block& k : {Block{0, 0, kY}, Block{4, 7680, kK}, Block{1, 10240, kY}, Block{3, 15360, kC},
                           Block{5, 17920, kK}}) {
        EXPECT_EQ(b.GetPixel(k.x + 3105, 800 * k.head + 400), (k.colour & 0x00FFFFFFu) | 0xFF000000u) << k.head;
        EXPECT_EQ(b.GetPixel(k.x + 1000, 800 * k.head + 40), k.colour) << "the same rows for every block";
    }
    // This is unit 2080 of the block at 17920. Row 400 is a multiple of 40 and so carries dash 0,
    // units 1000 to 1054, which leaves this point white between the dash and the reference lines.
    EXPECT_EQ(b.GetPixel(20000, 800 + 400), kWhite);
    // Head numbers in labels start at 1, so Y2 belongs to head 1 and its row is 800 + 300.
    EXPECT_NE(texts.Find("Y2", 1100), nullptr);
    EXPECT_EQ(texts.Find("Y2", 1100)->x, 10240 + 3295);
    // One group: the four blocks of every head at 0 .. 7680.
    BuildWaveLinePattern(canvas, 2, 2);
    // The bitmap is fetched from the canvas again, since b was bound to the one of the build
    // before. Scale 2 turns 11000 units into 5500 pixels, while row 1200 is still row 400 of head
    // 1.
    EXPECT_EQ(canvas.m_bitmap->Width(), 5500);
    EXPECT_EQ(canvas.m_bitmap->GetPixel((7680 + 3105) / 2, 1200), kK);
}

TEST(HorizontalPosition, OneGroupRulersAndCombs)
{
    PatternTextRecorder texts;
    CDrawCanvas canvas;
    canvas.SetCaption("T");
    BuildHorizontalPositionPattern(canvas, 1, 2);
    EXPECT_EQ(canvas.m_bitmap->Width(), 10000);
    EXPECT_EQ(Inked(*canvas.m_bitmap, 200), 0) << "one head: stamped, no ruler, no comb";
    EXPECT_TRUE(texts.calls.empty());

    BuildHorizontalPositionPattern(canvas, 2, 1);
    // Bound after the second build, because the first one left a bitmap of another size in the
    // canvas.
    const Bitmap& b = *canvas.m_bitmap;
    EXPECT_EQ(b.Width(), 20000);
    // Ruler of head 0: row 100 g + j from 200 j to 200 j + 100; comb on head 1's first row.
    EXPECT_EQ(b.GetPixel(1000, 205), kK);
    EXPECT_EQ(b.GetPixel(1100, 205), kK);
    EXPECT_EQ(b.GetPixel(1101, 205), kWhite);
    EXPECT_EQ(b.GetPixel(999, 205), kWhite);
    // Row 799 is g = 7, j = 99, so the last ruler line starts at 200 * 99 = 19800.
    EXPECT_EQ(b.GetPixel(19800, 799), kK);
    // Comb line j runs from 200 j + 80 to 200 j + 180, which gives 80 and 180 for the first and
    // 19880 and 19980 for the last.
    for (int x : {80, 180, 19880, 19980}) EXPECT_EQ(b.GetPixel(x, 800), kK) << x;
    for (int x : {79, 181}) EXPECT_EQ(b.GetPixel(x, 800), kWhite) << x;
    EXPECT_EQ(Inked(b, 801), 0);
    // Eight row groups of 100 numbers. Number v stands at row v up to 699. From 700 on it stands
    // 50 rows higher, so 799 lands on row 749 and keeps clear of head 1's comb on row 800.
    ASSERT_EQ(texts.calls.size(), 800u);
    EXPECT_NE(texts.Find("5", 5), nullptr);
    EXPECT_NE(texts.Find("705", 655), nullptr) << "the last row group's numbers 50 rows higher";
    EXPECT_EQ(texts.Find("705", 655)->x, 1000);
    EXPECT_EQ(texts.Find("705", 655)->pixelSize, 40);
}

TEST(HorizontalPosition, OverlapRulerRowGroups)
{
    struct Case {
        int overlap;
        std::set<int> groups;
    };
    // The cases fit a first group of overlap / 100 - 1, not below 0, followed by up to five more
    // and cut off after group 7. Overlap 199 gives 1 - 1 = 0, 200 gives 1, 750 gives 6 with only 7
    // left after it, and 950 gives 8, so nothing is drawn.
    const std::vector<Case> cases{{0, {0, 1, 2, 3, 4, 5}},   {199, {0, 1, 2, 3, 4, 5}}, {200, {1, 2, 3, 4, 5, 6}},
                                  {750, {6, 7}},            {850, {7}},               {950, {}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.overlap);
        PatternTextRecorder texts;
        CDrawCanvas canvas;
        canvas.SetScale(2);
        canvas.CreateBitmap(20360 + 360, 800, true);
        DrawOverlapRuler(canvas, 360, 0, 0, kC, c.overlap);
        std::set<int> groups;
        for (const auto& t : texts.calls) {
            // A number holds its own place: v / 100 is the row group and v % 100 the step across.
            // With v = 703 the label belongs at x (360 + 600) / 2 = 480 and y 728.
            const int v = std::stoi(t.text);
            groups.insert(v / 100);
            EXPECT_EQ(t.y, v + 25);
            EXPECT_EQ(t.x, (360 + 200 * (v % 100)) / 2);
            EXPECT_EQ(t.colour, kK);
        }
        EXPECT_EQ(groups, c.groups);
        // The set hides missing and repeated numbers, so the count has to confirm 100 labels for a
        // group.
        EXPECT_EQ(texts.calls.size(), 100 * c.groups.size());
        if (c.groups.empty()) {
            EXPECT_EQ(Inked(*canvas.m_bitmap), 0);
        }
        // The first line of a drawn group: row 100 g, units x0 .. x0 + 100.
        for (int g : c.groups) {
            EXPECT_EQ(canvas.m_bitmap->GetPixel(180, 100 * g), kC) << g;
            EXPECT_EQ(canvas.m_bitmap->GetPixel(230, 100 * g), kC) << g;
            EXPECT_EQ(canvas.m_bitmap->GetPixel(231, 100 * g), kWhite) << g;
        }
    }
}

TEST(HorizontalPosition, GroupedCombsNameTheHeadPairs)
{
    PatternTextRecorder texts;
    CDrawCanvas canvas;
    canvas.SetCaption("T");
    BuildHorizontalPositionPatternGrouped(canvas, 4, 2, 1, kC, 0);
    const Bitmap& b = *canvas.m_bitmap;
    EXPECT_EQ(b.Width(), 20360);
    std::vector<std::string> labels;
    // Ruler numbers begin with a digit, so the letter H picks out the comb labels. The row is
    // appended to tie a pair to the head that carries its comb: 800 is head 1 and 2400 is head 3.
    for (const auto& t : texts.calls)
        if (t.text[0] == 'H') labels.push_back(t.text + "@" + std::to_string(t.y));
    EXPECT_EQ(labels, (std::vector<std::string>{"H1-H2@800", "H3-H4@2400"}));
    // Comb of head 1: eight rows 10 apart, lines from x0 + 80 to x0 + 180.
    for (int g = 0; g < 8; ++g) {
        EXPECT_EQ(b.GetPixel(180 + 80, 800 + 10 * g), kC);
        EXPECT_EQ(b.GetPixel(180 + 180, 800 + 10 * g), kC);
        EXPECT_EQ(b.GetPixel(180 + 181, 800 + 10 * g), kWhite);
    }
    EXPECT_EQ(b.GetPixel(180 + 80, 800 + 5), kWhite);
    // Rulers on heads 0 and 2 (overlap 0: row groups 0 to 5).
    EXPECT_EQ(b.GetPixel(180, 1600), kC);
    EXPECT_EQ(b.GetPixel(180, 1600 + 699), kWhite);
}

}  // namespace
