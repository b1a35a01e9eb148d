/*
 * Shuffles the 2-bit pixels of n pass rows among those rows and compares the result with the
 * threshold table. At each pixel position the rows are rotated by a step taken from the table, so
 * the values are kept and only their row changes. BuildShuffleMasks derives the mask sets from the
 * loaded table and sizes the scratch buffers; ShufflePassRows needs both and rewrites the rows in
 * place. The table must therefore be loaded before the masks are built, with the line length the
 * rows are meant for.
 */
#include "printdata/ShuffleMasks.h"

#include "ThresholdTestUtil.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

namespace {

using testutil::PixelAt;

constexpr uint32_t kBpl = 40;  // 160 pixels at 2 bits

struct PassRows {
    PassRows(int n, size_t length) : data(n, std::vector<uint8_t>(length)) {}
    // The pointers lead into data, so they hold only while its rows are not resized or replaced.
    std::vector<uint8_t*> Pointers() {
        std::vector<uint8_t*> p;
        for (auto& r : data) p.push_back(r.data());
        return p;
    }
    std::vector<std::vector<uint8_t>> data;
};

// Rows with empty pixels here and there (about one in four).
PassRows RandomRows(int n, size_t length, uint32_t seed) {
    std::mt19937 rng(seed);
    PassRows rows(n, length);
    for (auto& r : rows.data)
        for (size_t x = 0; x < length * 4; ++x) testutil::SetPixel(r.data(), static_cast<int>(x), 2, rng() % 4);
    return rows;
}

TEST(ShuffleMasks, ShuffleKeepsTheDotsOfEveryPixel) {
    ASSERT_TRUE(testutil::UseRepoTable(2, kBpl, kBpl * 4));
    for (int n = 2; n <= 8; ++n) {
        ShuffleScratch scratch;
        ShuffleMaskSets sets;
        ASSERT_TRUE(BuildShuffleMasks(n, scratch, sets));
        // 40 bytes are five whole 8-byte words, 37 are four words and five tail bytes, 8 is a
        // single word and 3 is tail only.
        for (int32_t length : {40, 37, 8, 3}) {
            for (int group : {0, 1, 600}) {
                for (int colour = 0; colour < 4; ++colour) {
                    PassRows rows = RandomRows(n, length, n * 1000 + length + group + colour);
                    // Taken before the call, because the rows are changed in place.
                    const auto before = rows.data;
                    auto ptrs = rows.Pointers();
                    // The limit n * 16 is half the pixels of a word over all rows: with n = 4, a
                    // word has 128 pixels and stays only if all of them are inked.
                    ShufflePassRows(ptrs.data(), scratch, sets, n, colour, group, length, n * 16);
                    const uint16_t step = static_cast<uint16_t>(65536 / n);
                    int moved = 0;
                    // Words (and tail bytes) inked in every pixel of every row are left as they are.
                    auto fullUnit = [&](int x) {
                        // For length 37 the words end at pixel 128; pixel 130 is then judged with
                        // its tail byte, pixels 128 to 131.
                        const int wholeWordPixels = length / 8 * 32;
                        const int first = x < wholeWordPixels ? x / 32 * 32 : x / 4 * 4;
                        const int count = x < wholeWordPixels ? 32 : 4;
                        for (int l = 0; l < n; ++l)
                            for (int q = first; q < first + count; ++q)
                                if (!PixelAt(before[l].data(), q, 2)) return false;
                        return true;
                    };
                    for (int x = 0; x < length * 4; ++x) {
                        // Target row l takes the pixel of source row (l + t / step) mod n.
                        const int k = fullUnit(x) ? 0 : ThresholdAt(12 + colour, group, x) / step;
                        for (int l = 0; l < n; ++l) {
                            // The modulo also covers a quotient of n: for n = 3 the step is 21845,
                            // and 65535 / 21845 is 3, which means no move.
                            const unsigned expected = PixelAt(before[(l + k) % n].data(), x, 2);
                            ASSERT_EQ(PixelAt(rows.data[l].data(), x, 2), expected)
                                << n << " passes, length " << length << " x " << x << " row " << l;
                        }
                        moved += k % n != 0;
                    }
                    // Makes sure the table really moved something, as a shuffle that did nothing
                    // could otherwise pass.
                    EXPECT_GT(moved, 0);
                }
            }
        }
    }
}

TEST(ShuffleMasks, FullWordsStayAndAWordWithOneGapIsShuffled) {
    ASSERT_TRUE(testutil::UseRepoTable(2, kBpl, kBpl * 4));
    const int n = 4;
    ShuffleScratch scratch;
    ShuffleMaskSets sets;
    ASSERT_TRUE(BuildShuffleMasks(n, scratch, sets));
    std::mt19937 rng(5);
    PassRows rows(n, 19);
    for (int l = 0; l < n; ++l)
        for (int x = 0; x < 19 * 4; ++x) testutil::SetPixel(rows.data[l].data(), x, 2, 1 + rng() % 3);
    // Pixel 40 is in byte 10, so word 1 has 127 inked pixels of 128. One gap in one row releases
    // the word in all rows.
    testutil::SetPixel(rows.data[2].data(), 40, 2, 0);  // word 1 gets one empty pixel
    // Pixel 73 is in byte 18, which leaves 15 inked pixels of 16 there.
    testutil::SetPixel(rows.data[1].data(), 73, 2, 0);  // so does the tail byte 18
    const auto before = rows.data;
    auto ptrs = rows.Pointers();
    ShufflePassRows(ptrs.data(), scratch, sets, n, 1, 7, 19, n * 16);
    for (int l = 0; l < n; ++l) {
        EXPECT_TRUE(std::equal(before[l].begin(), before[l].begin() + 8, rows.data[l].begin())) << "full word, row " << l;
        EXPECT_EQ(rows.data[l][17], before[l][17]) << "full tail byte, row " << l;
    }
    bool changed = false, tailChanged = false;
    for (int l = 0; l < n; ++l) {
        changed |= !std::equal(before[l].begin() + 8, before[l].begin() + 16, rows.data[l].begin() + 8);
        tailChanged |= rows.data[l][18] != before[l][18];
    }
    EXPECT_TRUE(changed);
    EXPECT_TRUE(tailChanged);
}

TEST(ShuffleMasks, AllZeroTableLeavesTheRows) {
    FreeThresholdTable();
    std::vector<uint8_t> damaged = testutil::RepoTableBytes();
    // One flipped bit is enough for the load to fail. The thresholds then read as 0, each quotient
    // is 0 and every row keeps its own pixels.
    damaged[100] ^= 1;
    EXPECT_FALSE(LoadThresholdTableFromBuffer(2, kBpl, kBpl * 4, damaged.data(), damaged.size()));
    ShuffleScratch scratch;
    ShuffleMaskSets sets;
    ASSERT_TRUE(BuildShuffleMasks(3, scratch, sets));
    PassRows rows = RandomRows(3, kBpl, 8);
    const auto before = rows.data;
    auto ptrs = rows.Pointers();
    ShufflePassRows(ptrs.data(), scratch, sets, 3, 0, 11, kBpl, 48);
    EXPECT_EQ(rows.data, before);
    FreeThresholdTable();
}

TEST(ShuffleMasks, MaskSetsAreRotationsWithOneSubMaskPerPixel) {
    ASSERT_TRUE(testutil::UseRepoTable(2, kBpl, kBpl * 4));
    const int n = 3;
    ShuffleScratch scratch;
    ShuffleMaskSets sets;
    ASSERT_TRUE(BuildShuffleMasks(n, scratch, sets));
    ASSERT_EQ(sets.size(), 3u);
    for (const auto& s : scratch) EXPECT_EQ(s.size(), n * kBpl * 16);
    // Set i, colour k, sub-mask s, threshold row j: a set holds 4 * n blocks of 544 rows.
    auto row = [&](int i, int k, int s, int j) { return sets[i].data() + ((k * n + s) * 544 + j) * kBpl; };
    for (int i = 0; i < n; ++i)
        for (int k = 0; k < 4; ++k)
            for (int j : {0, 300, 543})
                for (int x = 0; x < static_cast<int>(kBpl) * 4; ++x) {
                    // Target row i = 2 with a threshold of 30000 takes source (2 + 1) % 3 = 0.
                    const int owner = (i + ThresholdAt(12 + k, j, x) / 21845) % n;
                    // Exactly one sub-mask lets the pixel through, so OR-ing the masked sources
                    // neither loses nor mixes values.
                    for (int s = 0; s < n; ++s) ASSERT_EQ(PixelAt(row(i, k, s, j), x, 2), s == owner ? 3u : 0u);
                }
}

TEST(ShuffleMasks, RefusesPassCountsOutsideTwoToEight) {
    ASSERT_TRUE(testutil::UseRepoTable(2, kBpl, kBpl * 4));
    ShuffleScratch scratch;
    ShuffleMaskSets sets;
    // A single row has no other row to trade with, and nine is past the limit.
    for (int n : {-1, 0, 1, 9}) EXPECT_FALSE(BuildShuffleMasks(n, scratch, sets)) << n;
}

TEST(ShuffleMasks, CountDrops32) {
    struct Case {
        uint8_t bytes[8];
        int drops;
    };
    const Case cases[] = {
        {{0, 0, 0, 0, 0, 0, 0, 0}, 0},
        {{0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}, 32},
        {{0x55, 0x55, 0x55, 0x55, 0x55, 0x55, 0x55, 0x55}, 32},
        {{0xAA, 0, 0, 0, 0, 0, 0, 0x01}, 5},
        {{0x80, 0x40, 0x20, 0x10, 0x08, 0x04, 0x02, 0x01}, 8},
        {{0xC0, 0x30, 0x0C, 0x03, 0, 0, 0, 0}, 4},
    };
    // Counts inked pixels, not bits or drop sizes: 0xAA is four pixels of value 2, and the 0x01 at
    // the end makes five.
    for (const Case& c : cases) EXPECT_EQ(CountDrops32(c.bytes), c.drops);
}

}  // namespace
