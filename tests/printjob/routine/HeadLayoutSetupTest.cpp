// The head layout of the engine set-up against hand-computed records.
#include "printjob/routine/HeadLayoutSetup.h"

#include <gtest/gtest.h>

#include <vector>

#include "printjob/routine/JobContext.h"

namespace {

// N heads of the model, all working from head 0, in `groups` head groups; every store value 0.
HeadLayoutInputs Heads(int n, int groups = 2)
{
    // n has to divide evenly by groups, hence Heads(1, 1) and Heads(3, 1) below. The default
    // resolutions give v = (600 / 600) x 720 / 720 = 1; tests that want interleaving raise
    // scaledYDpi.
    HeadLayoutInputs in;
    in.modelHeads = in.workHeads = in.jobHeads = n;
    in.groupCount = groups;
    in.headsPerGroup = n / groups;
    in.bandHeight = 800;
    in.xDpi = 720;
    in.scaledYDpi = 600;
    in.xPrintResolution = 720;
    in.xResolution = 720;
    in.totalHeadCount = n;
    in.workFlags.assign(size_t(n), 1);
    in.boardHeadCounts = {n};
    // n is captured by copy because the layout calls this after Heads has returned. Each head maps
    // to the socket of its own number, whichever flag is passed.
    in.socketMap = [n](bool) {
        std::vector<int32_t> m;
        for (int i = 0; i < n; ++i) m.push_back(i);
        return m;
    };
    // Fills four entries per head, so the caller's buffer needs room for 4 x heads; the values
    // repeat 0 to 3.
    in.inkSequence = [](HeadLayoutInputs::InkOrder, int8_t* buffer, int heads, int) {
        for (int i = 0; i < 4 * heads; ++i) buffer[i] = int8_t(i % 4);
    };
    return in;
}

// Takes the first n offsets only, leaving out what the context holds beyond the heads under test.
std::vector<int32_t> Offsets(const JobContext& job, int n)
{
    return std::vector<int32_t>(job.headYOffsets.begin(), job.headYOffsets.begin() + n);
}

// The table gives each head its place in the stack, and a place is one band of 800 rows. Head 1
// has place 2 and so offset 1600; head 3 has place 1 and so 800. All overlaps are 0, so the
// offsets are plain multiples.
TEST(HeadLayoutSetup, SixHeadsInterleaveByThreeWhenVIsAnOddMultipleOfThree)
{
    struct Case {
        int scaledYDpi;
        bool interleaved;
    };
    // v = (Y / 600) x X / D with X = D = 720: 3 and 9 interleave by 3; 6 is a multiple of J.
    for (const Case c : {Case{1800, true}, Case{5400, true}, Case{3600, false}}) {
        SCOPED_TRACE(c.scaledYDpi);
        HeadLayoutInputs in = Heads(6);
        in.scaledYDpi = c.scaledYDpi;
        in.featherTypeIndex = 1.0;
        // Starts at 0 so that a layout which never asks for the table cannot pass the check for
        // mode 3.
        unsigned asked = 0;
        in.interleaveTable = [&](unsigned mode) {
            asked = mode;
            std::vector<uint8_t> t = {0, 2, 4, 1, 3, 5};
            t.resize(128, 0);
            return t;
        };
        JobContext job;
        BuildHeadLayout(in, job);
        EXPECT_EQ(job.interleaveHeads, c.interleaved);
        // The case with v = 6 checks the flag only; the values below belong to the interleaved
        // layout.
        if (!c.interleaved) continue;
        EXPECT_EQ(asked, 3u);
        EXPECT_EQ(job.groupMode, 3u);
        EXPECT_EQ(job.heads.groupSize, 2u);
        EXPECT_EQ(job.job.interleaveHeads, 1);
        EXPECT_EQ(Offsets(job, 6), (std::vector<int32_t>{0, 1600, 3200, 800, 2400, 4000}));
    }
}

// Nine boards of eight heads interleaved by two: every head, those at order places past 64 too,
// has the overlaps of the heads below it subtracted (one row each here).
TEST(HeadLayoutSetup, SeventyTwoInterleavedHeadsAllTakeTheirOverlaps)
{
    constexpr int kHeads = 72;
    HeadLayoutInputs in = Heads(kHeads);
    in.scaledYDpi = 1200;  // v = 2
    in.featherTypeIndex = 1.0;
    in.overlapT = [](int) { return 1.0; };
    std::vector<uint8_t> order(128, 0);
    // Even heads take places 0 to 35 and odd heads 36 to 71: head 2 gets 1, head 3 gets 37. Odd
    // heads from 57 on reach place 64 and above.
    for (int i = 0; i < kHeads; ++i) order[size_t(i)] = uint8_t(i / 2 + (i % 2) * (kHeads / 2));
    in.interleaveTable = [&](unsigned) { return order; };
    JobContext job;
    BuildHeadLayout(in, job);
    ASSERT_TRUE(job.interleaveHeads);
    // A place p is p bands of 800 less p overlaps of one row, which is p x 799; head 71 at place
    // 71 gives 56800 - 71 = 56729.
    for (int i = 0; i < kHeads; ++i)
        EXPECT_EQ(job.headYOffsets[size_t(i)], order[size_t(i)] * 799) << "head " << i;
}

// The two-pass layout fills the interleave table without setting interleaveHeads, so code that
// reads the table has to look at both flags.
TEST(HeadLayoutSetup, EightColourFourGroupPrinterPrintsTwoPassesOverFourGroups)
{
    HeadLayoutInputs in = Heads(8);
    in.type8C4G = true;
    in.colourCount = 8;
    std::vector<int> codes;
    in.log = [&](int code, const char*) { codes.push_back(code); };
    // EXPECT is used here because an ASSERT cannot stand in a function that returns a value.
    in.interleaveTable = [](unsigned mode) {
        EXPECT_EQ(mode, 4u);
        std::vector<uint8_t> t = {0, 1, 4, 5, 2, 3, 6, 7};
        t.resize(128, 0);
        return t;
    };
    // Before the table is applied, places 0 to 3 have offset 0 and places 4 to 7 have 800. Head 2
    // takes place 4 and gets 800; head 4 takes place 2 and gets 0.
    JobContext job;
    BuildHeadLayout(in, job);
    EXPECT_TRUE(job.twoPassFourGroup);
    EXPECT_FALSE(job.interleaveHeads);
    EXPECT_EQ(job.heads.groupSize, 4u);
    EXPECT_EQ(std::vector<uint8_t>(job.interleaveTable.begin(), job.interleaveTable.begin() + 8),
              (std::vector<uint8_t>{0, 1, 4, 5, 2, 3, 6, 7}));
    // Groups of four heads 800 rows apart, then taken in the table's order.
    EXPECT_EQ(Offsets(job, 8), (std::vector<int32_t>{0, 0, 800, 800, 0, 0, 800, 800}));
    EXPECT_EQ(codes, std::vector<int>{4193});
}

// The two T values differ so that the order of subtraction shows: head 1 loses T(1) first.
// Starting with T(0) would give 790 instead of 780.
TEST(HeadLayoutSetup, OneHeadGroupStacksBandsThenSubtractsTheOverlaps)
{
    HeadLayoutInputs in = Heads(3, 1);
    in.groupOverlap = [](int) { return 77; };             // ignored with one group
    in.overlapT = [](int s) { return 10.0 * (s + 1); };   // T(0) = 10, T(1) = 20
    JobContext job;
    BuildHeadLayout(in, job);
    // 800 - T(1); 1600 - T(1) - T(0).
    EXPECT_EQ(Offsets(job, 3), (std::vector<int32_t>{0, 780, 1570}));
}

// One shift serves both lists, taken from the smallest value in either. In the first case that is
// -3 on the left, so 3 is added to all four values and right and left keep their distance from
// each other.
TEST(HeadLayoutSetup, NegativeGrilleSpacingsAreShiftedSoTheSmallestIsZero)
{
    struct Case {
        std::vector<double> right, left, wantRight, wantLeft;
    };
    const Case cases[] = {
        {{-2, 1}, {0.5, -3}, {1, 4}, {3.5, 0}},
        {{1, 2}, {0.5, 0}, {1, 2}, {0.5, 0}},
    };
    for (const Case& c : cases) {
        HeadLayoutInputs in = Heads(2);
        in.grilleSpacing = [&](bool headOrder, double* right, double* left, int count) {
            EXPECT_FALSE(headOrder);
            // The case lists hold two values each, so count must not exceed the two heads asked
            // for.
            for (int i = 0; i < count; ++i) {
                right[i] = c.right[size_t(i)];
                left[i] = c.left[size_t(i)];
            }
        };
        JobContext job;
        BuildHeadLayout(in, job);
        EXPECT_EQ(std::vector<double>(job.rightSpacing.begin(), job.rightSpacing.begin() + 2), c.wantRight);
        EXPECT_EQ(std::vector<double>(job.leftSpacing.begin(), job.leftSpacing.begin() + 2), c.wantLeft);
    }
}

// The socket provider still returns 0 and 1, so the -1 is put in by the layout from the work
// flags. The routing map holds unsigned bytes and marks the head with 255.
TEST(HeadLayoutSetup, HeadSwitchedOffHasNoSocketAndIsNotRouted)
{
    HeadLayoutInputs in = Heads(2);
    in.workFlags = {1, 0};
    JobContext job;
    BuildHeadLayout(in, job);
    EXPECT_EQ(job.socketMap, (std::vector<int32_t>{0, -1}));
    EXPECT_EQ(job.frames.routingMap, (std::vector<uint8_t>{0, 255}));
}

TEST(HeadLayoutSetup, NewerHeadBoardWithHdPrinterUsesT16bAndRowB)
{
    // One group is needed here: with the default of two, 1 / 2 would give 0 heads per group.
    HeadLayoutInputs in = Heads(1, 1);
    in.newHeadBoard = true;
    in.typeHd = true;
    JobContext job;
    BuildHeadLayout(in, job);
    EXPECT_EQ(job.heads.headBoardType, 2u);
    EXPECT_EQ(job.frames.mode16, 1);
    EXPECT_EQ(job.frames.wordsPerHeadColumn, 400);
    EXPECT_EQ(job.bandSplit.rowGroupLines, 2u);
    ASSERT_EQ(job.lineOrder.size(), 16u);
    // One head: the first 8 entries of T16b, then its last 8.
    EXPECT_EQ(job.lineOrder, (std::vector<uint16_t>{0, 1, 2, 3, 12, 13, 14, 15, 8, 9, 10, 11, 4, 5, 6, 7}));
    EXPECT_EQ(job.nozzleRowX, std::vector<double>(kNozzleRowB, kNozzleRowB + 8));

    // Only typeHd changes, and a new context is filled, so nothing from the first layout can carry
    // over into the comparison.
    in.typeHd = false;  // the plain newer board: T16a and row A
    JobContext plain;
    BuildHeadLayout(in, plain);
    EXPECT_EQ(plain.lineOrder[0], 14);
    EXPECT_NE(plain.nozzleRowX, std::vector<double>(kNozzleRowB, kNozzleRowB + 8));
}

// The records hold raw pointers into the context. They are good only while that context lives and
// its arrays are not reallocated.
TEST(HeadLayoutSetup, RecordsPointAtTheContextsArrays)
{
    JobContext job;
    // The inputs are a temporary that is gone after this statement, so the context must not keep
    // pointers into them.
    BuildHeadLayout(Heads(2), job);
    const PrnHeadSettings& h = job.heads;
    EXPECT_EQ(h.headYOffsets, job.headYOffsets.data());
    EXPECT_EQ(h.lineMap, job.lineMap.data());
    EXPECT_EQ(h.bandSplit, &job.bandSplit);
    EXPECT_EQ(h.boardLayout, &job.frames);
    EXPECT_EQ(job.bandSplit.halfBandHeight, 400u);
    EXPECT_EQ(job.bandSplit.nozzleRowsPerInch, 600u);
    EXPECT_EQ(h.headCount, 2);
    EXPECT_EQ(job.job.headCount, 2u);
}

}  // namespace
