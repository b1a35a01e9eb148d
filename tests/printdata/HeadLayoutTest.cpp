/*
 * Checks the tables and measures that HeadLayout derives from one job's head settings: nozzle row
 * x positions per direction, usable rows after overlap, group sums and heights. Each test fills a
 * settings holder, changes a few arrays or fields and builds the layout, which takes the array
 * pointers at that moment. The holder must outlive the layout, because some queries read the
 * caller's settings again later, while the overlap table is a private copy. The last test covers
 * settings for which no layout is created.
 */
#include "printdata/HeadLayout.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace {

// One job's head settings with the arrays they point to.
struct Heads {
    // The expected numbers below rest on these defaults: 2 x 320 = 640 nozzle rows per head, and
    // 720 dots per inch, so a nozzle row at 0.1 lands on dot 72.
    explicit Heads(int heads, int channels = 4) {
        split.halfBandHeight = split.halfBandHeight2 = split.halfBandHeight10 = 320;
        split.rowGroupLines = 4;
        split.columnUnits = 2;
        split.word6 = 1;
        split.word7 = 4;
        split.word8 = 2;
        split.nozzleRowsPerInch = 600;
        nozzleRowX = {0, 0.1, 0.2, 0.3, 0.5, 0.6, 0.7, 0.8};
        inkSequence.resize(8 * heads);
        // A head has 8 slots in two halves of 4, and each value counts within its half: slot 4
        // holds 0 and so takes nozzleRowX[4], 0.5 x 720 = 360.
        for (int i = 0; i < 8 * heads; ++i) inkSequence[i] = static_cast<uint8_t>(i % 4);
        left.assign(heads, 0.0);
        right.assign(heads, 0.0);
        overlap.assign(heads * channels, 0);
        fan.assign(heads, 0);
        yOffsets.assign(heads, 0);
        s.bitsPerPixel = 2;
        s.channels = static_cast<uint32_t>(channels);
        s.headCount = heads;
        s.xDpi = 720;
        s.lineMapHeads = static_cast<uint32_t>(heads);
        s.rowFactor = 1;
        s.dotScale = 1.0;
        s.groupSize = 1;
    }
    // Takes the data pointers afresh on each call, because a test may have replaced a vector's
    // contents since, and a pointer taken earlier could dangle.
    PrnHeadSettings& Settings() {
        s.bandSplit = &split;
        s.nozzleRowX = nozzleRowX.data();
        s.inkSequence = inkSequence.data();
        s.leftSpacing = left.data();
        s.rightSpacing = right.data();
        s.overlapRows = overlap.data();
        s.fanHeads = fan.data();
        s.headYOffsets = yOffsets.data();
        s.rowOffsetsA = offsetsA.empty() ? nullptr : offsetsA.data();
        s.rowOffsetsB = offsetsB.empty() ? nullptr : offsetsB.data();
        return s;
    }
    std::unique_ptr<HeadLayout> Build() { return HeadLayout::Create(Settings()); }

    BandSplit split;
    std::vector<double> nozzleRowX, left, right, offsetsA, offsetsB;
    std::vector<uint8_t> inkSequence, fan;
    std::vector<int32_t> overlap, yOffsets;
    PrnHeadSettings s;
};

std::vector<int> RowX(const HeadLayout& layout, int direction) {
    const int16_t* p = layout.GetRowX(direction);
    return std::vector<int>(p, p + layout.GetRowXCount());
}

TEST(HeadLayout, RowPositionsOfOneHead) {
    Heads h(1);
    auto layout = h.Build();
    ASSERT_TRUE(layout);
    const std::vector<int> expected = {0, 72, 144, 216, 360, 432, 504, 576};
    EXPECT_EQ(RowX(*layout, 0), expected);
    EXPECT_EQ(RowX(*layout, 1), expected);
    EXPECT_EQ(layout->GetRowXMax(4), 576);
    EXPECT_EQ(layout->GetRowXMax(5), 576);
    EXPECT_EQ(layout->GetExtraWidth(), 576);
}

TEST(HeadLayout, ReversedInkSequence) {
    Heads h(1);
    h.inkSequence = {3, 2, 1, 0, 3, 2, 1, 0};
    auto layout = h.Build();
    ASSERT_TRUE(layout);
    // Slot 0 now names nozzle row 3, 0.3 x 720 = 216. The second half is reversed on its own, so
    // slot 4 takes row 7 and gives 576.
    EXPECT_EQ(RowX(*layout, 0), (std::vector<int>{216, 144, 72, 0, 576, 504, 432, 360}));
}

TEST(HeadLayout, FanHeadSwapsHalves) {
    Heads h(1);
    h.fan[0] = 1;
    auto layout = h.Build();
    ASSERT_TRUE(layout);
    EXPECT_EQ(RowX(*layout, 0), (std::vector<int>{360, 432, 504, 576, 0, 72, 144, 216}));
    EXPECT_EQ(RowX(*layout, 1), (std::vector<int>{360, 432, 504, 576, 0, 72, 144, 216}));
}

TEST(HeadLayout, NegativeSpacingShiftsBothDirections) {
    Heads h(2);
    h.left = {0.0, -0.1};   // -72 dots for head 1 in direction 0
    h.right = {0.05, 0.0};  // +36 dots for head 0 in direction 1
    auto layout = h.Build();
    ASSERT_TRUE(layout);
    // Slot order (half, head, channel); head h's first half is slots 4h..4h+3.
    const std::vector<int> dir0 = RowX(*layout, 0);
    const std::vector<int> dir1 = RowX(*layout, 1);
    // The smallest position over both directions is -72, so 72 is added everywhere to bring it to
    // 0. In direction 1 head 0 therefore starts at 36 + 72 = 108 and head 1 at 72.
    EXPECT_EQ(dir0, (std::vector<int>{72, 144, 216, 288, 0, 72, 144, 216,
                                      432, 504, 576, 648, 360, 432, 504, 576}));
    EXPECT_EQ(dir1, (std::vector<int>{108, 180, 252, 324, 72, 144, 216, 288,
                                      468, 540, 612, 684, 432, 504, 576, 648}));
    EXPECT_EQ(layout->GetRowXMax(4), 648);
    EXPECT_EQ(layout->GetRowXMax(5), 684);
    EXPECT_EQ(layout->GetExtraWidth(), 684);
}

TEST(HeadLayout, SpacingRoundsAndRowOffsetsTruncate) {
    Heads h(1);
    h.left = {0.0021};  // 1.512 dots -> 2
    h.s.dotScale = 1.0;
    h.offsetsA = {0.9, -0.6, 2.5, 0, 0, 0, 0, 0};
    h.offsetsB.assign(8, 0.0);
    auto layout = h.Build();
    ASSERT_TRUE(layout);
    const std::vector<int> dir0 = RowX(*layout, 0);
    EXPECT_EQ(dir0[0], 2);        // (2 + 0) + 0.9 truncated
    EXPECT_EQ(dir0[1], 73);       // (2 + 72) - 0.6 truncated
    EXPECT_EQ(dir0[2], 148);      // (2 + 144) + 2.5 truncated
    EXPECT_EQ(RowX(*layout, 1)[1], 72);
}

TEST(HeadLayout, UsableRowsWithFeatheringAreAllRows) {
    Heads h(2);
    h.overlap = {10, 12, 10, 10, 8, 8, 8, 8};
    h.s.featherMode = 1;
    auto layout = h.Build();
    ASSERT_TRUE(layout);
    EXPECT_EQ(layout->GetNozzleRowsPerHead(), 640);
    EXPECT_EQ(layout->GetUsableNozzleRows(), 1280);
    EXPECT_EQ(layout->GetTotalOverlapRows(), 0);
}

TEST(HeadLayout, UsableRowsRemoveTheLargestChannelOverlap) {
    Heads h(2);
    h.overlap = {10, 12, 10, 10, 8, 8, 8, 8};
    auto layout = h.Build();
    ASSERT_TRUE(layout);
    EXPECT_EQ(layout->GetUsableNozzleRows(), 1280 - 20);
    EXPECT_EQ(layout->GetTotalOverlapRows(), 18 + 20 + 18 + 18);
    // Set after the build on purpose: the layout reads this field from the caller's settings at
    // query time, and a stacked pattern keeps all rows.
    h.s.stackedPattern = 1;
    EXPECT_EQ(layout->GetUsableNozzleRows(), 1280);
}

TEST(HeadLayout, UsableRowsOfGroupedHeads) {
    Heads h(4);
    // Heads 0 and 2 take group position 0, heads 1 and 3 position 1.
    h.overlap = {4, 4, 4, 4, 2, 2, 2, 2, 6, 6, 6, 6, 1, 1, 1, 1};
    h.s.nFlat = 1;
    h.s.groupSize = 2;
    h.s.featherMode = 1;
    auto layout = h.Build();
    ASSERT_TRUE(layout);
    // Position 0 sums to 4 + 6 = 10 and position 1 to 2 + 1 = 3. The larger sum comes off once per
    // group position, even with feathering on. GetRowXMax(0) and (1) then give each position's
    // distance to that sum, 0 and 7.
    EXPECT_EQ(layout->GetUsableNozzleRows(), 4 * 640 - 2 * 10);
    EXPECT_EQ(layout->GetMaxGroupSum(), 10);
    EXPECT_EQ(layout->GetRowXMax(0), 0);
    EXPECT_EQ(layout->GetRowXMax(1), 7);
    EXPECT_EQ(layout->GetMaxGroupSpread(), 7);
}

TEST(HeadLayout, GeometryQueries) {
    Heads h(3);
    h.yOffsets = {0, 120, -5};
    h.s.groupSize = 2;
    h.s.lineMapHeads = 3;
    auto layout = h.Build();
    ASSERT_TRUE(layout);
    EXPECT_EQ(layout->GetMaxHeadYOffset(), 120);
    EXPECT_EQ(layout->GetArrayHeight(), 760);
    EXPECT_EQ(layout->GetFirstGroupSpan(), 120);
    EXPECT_EQ(layout->GetLineMapSize(), 4 * 3 * 4 * 2);
    EXPECT_EQ(layout->GetRowsPerChannel(), 2);
    EXPECT_EQ(layout->GetHalfBandHeight(), 320);
    EXPECT_EQ(layout->GetRowGroupLines(), 4);
    EXPECT_EQ(layout->GetColumnUnits(), 2);
    EXPECT_EQ(layout->GetNozzleRowsPerInch(), 600);
    // The new list has the same length, so the vector keeps its storage and the layout's pointer
    // sees the new values. With all offsets negative the result stops at 0.
    h.yOffsets = {-3, -1, -2};
    EXPECT_EQ(layout->GetMaxHeadYOffset(), 0);
}

TEST(HeadLayout, OverlapTableIsACopy) {
    Heads h(2);
    h.overlap = {1, 2, 3, 4, 5, 6, 7, 8};
    auto layout = h.Build();
    ASSERT_TRUE(layout);
    h.overlap[5] = 99;
    EXPECT_EQ(layout->GetOverlapTable()[5], 6);
}

TEST(HeadLayout, RefusesSettingsThatDescribeNoLayout) {
    struct Case {
        const char* what;
        std::function<void(Heads&)> spoil;
    };
    // Each spoiler edits a field that Settings() leaves alone or a vector it reads again, so the
    // change survives the build. In the last case 100 x 720 = 72000 dots exceeds 32767, the
    // largest 16-bit entry.
    const Case cases[] = {
        {"no heads", [](Heads& h) { h.s.headCount = 0; }},
        {"five channels", [](Heads& h) { h.s.channels = 5; }},
        {"ink sequence past its half", [](Heads& h) { h.inkSequence[3] = 4; }},
        {"grouped heads without a group", [](Heads& h) { h.s.nFlat = 1; h.s.groupSize = 0; }},
        {"groups of five", [](Heads& h) { h.s.nFlat = 1; h.s.groupSize = 5; }},
        {"x offset past 16 bits", [](Heads& h) { h.left[0] = 100.0; }},
    };
    for (const Case& c : cases) {
        Heads h(1);
        c.spoil(h);
        EXPECT_FALSE(h.Build()) << c.what;
    }
    Heads h(1);
    // Build() would point bandSplit back at the split, so the pointers are filled first, one is
    // cleared, and Create is called directly.
    h.Settings();
    h.s.bandSplit = nullptr;
    EXPECT_FALSE(HeadLayout::Create(h.s));
}

}  // namespace
