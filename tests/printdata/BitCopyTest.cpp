/*
 * Compares BitCopy with a slow per-bit copy and with hand-worked bytes. GetBit and PutBit fix the
 * bit order the tests assume: bit 0 is the top bit of byte 0, so bit 9 is mask 0x40 of byte 1. The
 * reference starts from the same destination bytes, so stray writes show up as well as wrong bits.
 */
#include "printdata/BitCopy.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

namespace {

bool GetBit(const uint8_t* p, int64_t b) { return (p[b >> 3] >> (7 - (b & 7))) & 1; }
void PutBit(uint8_t* p, int64_t b, bool v) {
    const uint8_t m = static_cast<uint8_t>(0x80 >> (b & 7));
    p[b >> 3] = static_cast<uint8_t>(v ? (p[b >> 3] | m) : (p[b >> 3] & ~m));
}

TEST(BitCopy, MatchesAPerBitReferenceForAllOffsetsAndLengths) {
    std::mt19937 rng(42);
    std::vector<uint8_t> src(64), dst(64), ref(64);
    // The largest range ends at bit 15 + 300 = 315, well inside the 512 bits of each buffer.
    for (int srcBit = 0; srcBit < 16; ++srcBit) {
        for (int dstBit = 0; dstBit < 16; ++dstBit) {
            for (int n = 0; n <= 300; ++n) {
                for (auto& b : src) b = static_cast<uint8_t>(rng());
                // Random bits around the range reveal neighbours that were set as well as
                // neighbours that were cleared.
                for (auto& b : dst) b = static_cast<uint8_t>(rng());
                ref = dst;
                for (int i = 0; i < n; ++i) PutBit(ref.data(), dstBit + i, GetBit(src.data(), srcBit + i));
                BitCopy(src.data(), srcBit, dst.data(), dstBit, n);
                ASSERT_EQ(dst, ref) << "src bit " << srcBit << " dst bit " << dstBit << " n " << n;
            }
        }
    }
}

TEST(BitCopy, ThreeBitsFromBitSixToBitOne) {
    const uint8_t src[2] = {0x02, 0x80};  // bits 6, 7, 8 = 1, 0, 1
    uint8_t dst[2] = {0x00, 0xFF};
    BitCopy(src, 6, dst, 1, 3);
    EXPECT_EQ(dst[0], 0x50);  // bits 1-3 = 1, 0, 1
    EXPECT_EQ(dst[1], 0xFF);
    uint8_t ones[2] = {0xFF, 0xFF};
    BitCopy(src, 6, ones, 1, 3);
    EXPECT_EQ(ones[0], 0xDF);  // only bit 2 cleared
}

TEST(BitCopy, ReadsNoSourceBytePastTheRange) {
    // The source ends exactly with the copied bits; a guard page would catch a read past it, here
    // the sanitizer build does.
    for (int srcBit = 0; srcBit < 8; ++srcBit) {
        for (int n = 1; n <= 64; ++n) {
            // Bytes touched by the range, rounded up: srcBit 7 with n 2 gives 16 / 8 = 2.
            const int64_t bytes = (srcBit + n + 7) / 8;
            std::vector<uint8_t> src(static_cast<size_t>(bytes), 0xA5);
            std::vector<uint8_t> dst(16, 0);
            BitCopy(src.data(), srcBit, dst.data(), 3, n);
            for (int i = 0; i < n; ++i) ASSERT_EQ(GetBit(dst.data(), 3 + i), GetBit(src.data(), srcBit + i));
        }
    }
}

}  // namespace
