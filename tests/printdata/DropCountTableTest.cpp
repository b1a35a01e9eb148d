#include "printdata/DropCountTable.h"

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

}  // namespace

TEST(DropCountTable, EveryEntryCountsItsEightPixels)
{
    std::vector<DropCountEntry> table(kDropCountEntries);
    BuildDropCountTable(table.data());
    for (uint32_t v = 0; v < kDropCountEntries; ++v) {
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
    uint64_t sums[3] = {5, 6, 7};
    AccumulateLineDrops(line.data(), line.size(), sums, DropCountTable());
    uint64_t naive[3] = {5, 6, 7};
    NaiveCount(line.data(), line.size(), naive);
    EXPECT_EQ(sums[0], naive[0]);
    EXPECT_EQ(sums[1], naive[1]);
    EXPECT_EQ(sums[2], naive[2]);
}
