#include "printdata/LineStore.h"

#include "Prn3Fixtures.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

namespace {

void NaiveCount(const uint8_t* bytes, size_t n, uint64_t sums[3])
{
    for (size_t i = 0; i < n; ++i)
        for (int shift = 6; shift >= 0; shift -= 2) {
            int p = (bytes[i] >> shift) & 3;
            if (p)
                ++sums[3 - p];
        }
}

struct StoreFixture {
    explicit StoreFixture(int E, int S, int L, int R, bool lineOrder = true) : heads(1)
    {
        layout = heads.Layout();
        store = LineStore::Create(*layout, E, L, S, L, R, nullptr, lineOrder);
    }
    Prn3Heads heads;
    std::unique_ptr<HeadLayout> layout;
    std::unique_ptr<LineStore> store;
};

}  // namespace

TEST(LineStore, SinglePhaseRingWrapsLines)
{
    StoreFixture f(8, 3, 1, 4);
    ASSERT_TRUE(f.store);
    // Ring of R x S = 12 lines: line n at ring line n mod 12.
    EXPECT_EQ(f.store->LinePointer(0, 13), f.store->LinePointer(0, 1));
    EXPECT_EQ(f.store->LinePointer(0, 1) - f.store->LinePointer(0, 0), 8);
    EXPECT_NE(f.store->LinePointer(1, 0), f.store->LinePointer(0, 0));
}

TEST(LineStore, FourPhasesWithLineOrderFlagClearSwapRingsTwoAndThree)
{
    StoreFixture f(4, 2, 4, 2, false);
    ASSERT_TRUE(f.store);
    const uint8_t* order = f.store->PhaseOrder();
    EXPECT_EQ(order[2], 3);
    EXPECT_EQ(order[3], 2);
    // Lines 2, 6, 10 go to ring 3 at ring lines 0, 1, 2; the line table of mode 2 shows the rings.
    const uint8_t src[4] = {0xC0, 0, 0, 0};
    f.store->WriteLine(0, 2, src, 0, 32, 0);
    f.store->WriteLine(0, 3, src, 0, 2, 8);
    std::vector<uint8_t*> table(LineStore::kTableEntries, nullptr);
    f.store->FillLineTable(0, 1, table.data(), 2);  // pass 1: window segments 0, 1 (S = 2)
    // Entry i + j x S is segment i of phase j; line 2 is ring line 0 = segment 0 of phase 3.
    EXPECT_EQ(table[0 + 3 * 2][0], 0xC0);
    EXPECT_EQ(table[0 + 2 * 2][1], 0xC0);  // line 3 in ring 2, bit 8
    EXPECT_EQ(f.store->LinePointer(0, 6), table[0 + 3 * 2] + 4);
}

TEST(LineStore, WindowOfLastSegmentPassIsInOrder)
{
    const int S = 4, R = 2, E = 4;
    StoreFixture f(E, S, 1, R);
    std::vector<uint8_t*> table(LineStore::kTableEntries, nullptr);
    f.store->FillLineTable(2, S - 1, table.data(), 0);
    for (int i = 0; i < S; ++i)
        EXPECT_EQ(table[static_cast<size_t>(i)], f.store->LinePointer(2, i * R)) << i;
    // Pass 0: the oldest segment is segment 1, the newest segment 0.
    f.store->FillLineTable(2, 0, table.data(), 0);
    EXPECT_EQ(table[0], f.store->LinePointer(2, R));
    EXPECT_EQ(table[S - 1], f.store->LinePointer(2, 0));
}

TEST(LineStore, WriteLineCopiesBitsAtTheDestination)
{
    StoreFixture f(8, 2, 1, 2);
    const uint8_t src[2] = {0xFF, 0xFF};
    uint8_t* line = f.store->WriteLine(1, 3, src, 0, 6, 5);
    EXPECT_EQ(line, f.store->LinePointer(1, 3));
    EXPECT_EQ(line[0], 0x07);
    EXPECT_EQ(line[1], 0xE0);
    // A copy past the end of the line is cut at the line end.
    f.store->WriteLine(1, 3, src, 0, 16, 8 * 8 - 4);
    EXPECT_EQ(line[7], 0x0F);
}

TEST(LineStore, PassesForLines)
{
    StoreFixture f(4, 3, 2, 5);  // R x L = 10
    EXPECT_EQ(f.store->PassesForLines(0), 0);
    EXPECT_EQ(f.store->PassesForLines(1), 1);
    EXPECT_EQ(f.store->PassesForLines(10), 1);
    EXPECT_EQ(f.store->PassesForLines(11), 2);
}

TEST(LineStore, DropCountsEqualNaiveCountsOnRandomData)
{
    // Two phases, segments of 64 lines of 2048 bytes: 65,536 lookups per ring, so the 16-bit
    // accumulators are moved out many times.
    const int E = 2048, S = 3, L = 2, R = 64;
    StoreFixture f(E, S, L, R);
    ASSERT_TRUE(f.store);
    std::mt19937 rng(11);
    std::vector<uint8_t> line(E);
    uint64_t naive[3] = {0, 0, 0};
    const int pass = 4;  // segment 1
    for (int n = 0; n < R * S * L; ++n) {
        for (auto& b : line)
            b = static_cast<uint8_t>(rng());
        f.store->WriteLine(0, n, line.data(), 0, int64_t{E} * 8, 0);
        if ((n / L) / R == pass % S)
            NaiveCount(line.data(), line.size(), naive);
    }
    uint64_t counts[3] = {100, 200, 300};
    f.store->CountDrops(pass, 0, counts);
    EXPECT_EQ(counts[0], naive[0] + 100);
    EXPECT_EQ(counts[1], naive[1] + 200);
    EXPECT_EQ(counts[2], naive[2] + 300);
    EXPECT_GT(naive[0], 65500u * 2);
}

TEST(LineStore, AllBigDropsPastManyAccumulatorFlushes)
{
    const int E = 4096, S = 2, L = 1, R = 40;
    StoreFixture f(E, S, L, R);
    std::vector<uint8_t> full(E, 0xFF);
    for (int n = 0; n < R; ++n)
        f.store->WriteLine(3, n, full.data(), 0, int64_t{E} * 8, 0);
    uint64_t counts[3] = {0, 0, 0};
    f.store->CountDrops(0, 3, counts);
    EXPECT_EQ(counts[0], uint64_t{E} * R * 4);
    EXPECT_EQ(counts[1], 0u);
    EXPECT_EQ(counts[2], 0u);
}

TEST(LineStore, ClearedAndZeroSegmentsAddNothing)
{
    StoreFixture f(16, 2, 1, 4);
    std::vector<uint8_t> ones(16, 0x55);
    for (int n = 0; n < 8; ++n)
        f.store->WriteLine(0, n, ones.data(), 0, 128, 0);
    uint64_t counts[3] = {0, 0, 0};
    f.store->CountDrops(0, 1, counts);  // channel 1 was never written
    EXPECT_EQ(counts[2], 0u);
    f.store->ClearSegment(1);           // segment 1 = lines 4..7
    f.store->CountDrops(1, 0, counts);
    EXPECT_EQ(counts[2], 0u);
    f.store->CountDrops(0, 0, counts);
    EXPECT_EQ(counts[2], 4u * 16 * 4);
}

TEST(LineStore, RefusesBadSizes)
{
    Prn3Heads heads(1);
    auto layout = heads.Layout();
    EXPECT_FALSE(LineStore::Create(*layout, 0, 1, 2, 1, 4, nullptr));
    EXPECT_FALSE(LineStore::Create(*layout, 8, 1, 2, 0, 4, nullptr));
    EXPECT_FALSE(LineStore::Create(*layout, 8, 1, 2, LineStore::kMaxPhases + 1, 4, nullptr));
}
