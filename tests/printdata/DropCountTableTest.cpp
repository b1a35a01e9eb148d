/*
 * Checks drop counting over 2-bit pixels by three routes: the table built per byte pair, the line
 * sum that is given this table, and CountLineDrops, which takes no table. The results are compared
 * with plain counts written here. Pixel value 3 goes to sums[0], 2 to sums[1] and 1 to sums[2];
 * value 0 has no sum.
 */
#include "printdata/DropCountTable.h"

#include "printdata/CpuFeatures.h"

#include "TestSimdLevel.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

namespace {

// Takes four pixels from a byte, top pair first, and adds to the totals already in sums. Byte 0xE4
// holds 3, 2, 1, 0, so each sum grows by one and the last pixel is skipped.
void NaiveCount(const uint8_t* bytes, size_t n, uint64_t sums[3])
{
    for (size_t i = 0; i < n; ++i)
        for (int shift = 6; shift >= 0; shift -= 2) {
            int p = (bytes[i] >> shift) & 3;
            if (p)
                ++sums[3 - p];
        }
}

}  // namespace

TEST(DropCountTable, EveryEntryCountsItsEightPixels)
{
    std::vector<DropCountEntry> table(kDropCountEntries);
    BuildDropCountTable(table.data());
    for (uint32_t v = 0; v < kDropCountEntries; ++v) {
        // Index 3 - value matches the order of the entry's fields: v = 0x0003 has one pixel of
        // value 3 and seven empty ones, so c becomes 1, 0, 0, 7.
        int c[4] = {0, 0, 0, 0};
        for (int px = 0; px < 8; ++px)
            ++c[3 - ((v >> (2 * px)) & 3)];
        const DropCountEntry& e = table[v];
        ASSERT_EQ(e.big, c[0]) << v;
        ASSERT_EQ(e.middle, c[1]) << v;
        ASSERT_EQ(e.small, c[2]) << v;
        ASSERT_EQ(e.none, c[3]) << v;
        ASSERT_EQ(e.big + e.middle + e.small + e.none, 8);
    }
}

TEST(DropCountTable, SharedTableMatchesBuiltTable)
{
    std::vector<DropCountEntry> table(kDropCountEntries);
    BuildDropCountTable(table.data());
    const DropCountEntry* shared = DropCountTable();
    // Two bytes, low byte first: 0xC0 is one big drop in the first byte, 0x01 one small drop in the second.
    const DropCountEntry& e = shared[0xC0 | (0x01 << 8)];
    EXPECT_EQ(e.big, 1);
    EXPECT_EQ(e.small, 1);
    EXPECT_EQ(e.none, 6);
    for (uint32_t v = 0; v < kDropCountEntries; v += 257)
        EXPECT_EQ(shared[v].big, table[v].big);
}

TEST(DropCountTable, AccumulateMatchesNaiveCountOnRandomLines)
{
    std::mt19937 rng(7);
    std::vector<uint8_t> line(4096);
    for (auto& b : line)
        b = static_cast<uint8_t>(rng());
    // Starting from non-zero totals shows that the call adds to sums and does not overwrite them.
    uint64_t sums[3] = {5, 6, 7};
    AccumulateLineDrops(line.data(), line.size(), sums, DropCountTable());
    uint64_t naive[3] = {5, 6, 7};
    NaiveCount(line.data(), line.size(), naive);
    EXPECT_EQ(sums[0], naive[0]);
    EXPECT_EQ(sums[1], naive[1]);
    EXPECT_EQ(sums[2], naive[2]);
}

TEST(DropCountTable, WordCountMatchesTheTableWalkAtEveryLengthAndOffset)
{
    // The former store loop: one table look-up per byte pair, an odd last byte left out.
    auto tableWalk = [](const uint8_t* line, size_t bytes, uint64_t sums[3]) {
        const DropCountEntry* table = DropCountTable();
        // Written as i + 1 < bytes so that a length of 0 ends the loop at once; bytes - 1 would
        // wrap around.
        for (size_t i = 0; i + 1 < bytes; i += 2) {
            const DropCountEntry& e = table[line[i] | (line[i + 1] << 8)];
            sums[0] += e.big;
            sums[1] += e.middle;
            sums[2] += e.small;
        }
    };
    std::mt19937 rng(11);
    std::vector<uint8_t> line(8200);
    for (auto& b : line)
        b = static_cast<uint8_t>(rng());
    // Among the lengths below, 8192 alone reaches this run, which piles 8000 drops into one sum
    // and would overflow a narrow partial count.
    std::fill(line.begin() + 3000, line.begin() + 5000, 0xFF);  // long runs of big drops
    // Every path the CPU runs: the portable word count and the vector count above it.
    for (SimdLevel level : {SimdLevel::Portable, SimdLevel::Avx512}) {
        LimitSimdLevelForTest(level);
        for (size_t offset : {0u, 1u, 3u, 7u}) {
            for (size_t bytes : {0u, 1u, 2u, 7u, 8u, 9u, 15u, 16u, 63u, 64u, 65u, 127u, 255u, 256u, 257u, 511u, 2049u, 8192u}) {
                uint64_t want[3] = {1, 2, 3}, got[3] = {1, 2, 3};
                tableWalk(line.data() + offset, bytes, want);
                CountLineDrops(line.data() + offset, bytes, got);
                EXPECT_EQ(got[0], want[0]) << int(level) << " " << offset << " " << bytes;
                EXPECT_EQ(got[1], want[1]) << int(level) << " " << offset << " " << bytes;
                EXPECT_EQ(got[2], want[2]) << int(level) << " " << offset << " " << bytes;
            }
        }
    }
    // The limit outlives the loop, so the base level is put back for the tests that follow.
    LimitSimdLevelForTest(TestBaseLevel());
}
