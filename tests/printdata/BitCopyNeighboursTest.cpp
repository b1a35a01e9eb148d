#include <gtest/gtest.h>

#include "printdata/BitCopy.h"

#include <cstdint>
#include <thread>
#include <vector>

namespace {

// Channel workers place their rows side by side in one composite row: two ranges that meet inside
// a byte are written by two threads at once, and neither may undo the other's bits.
TEST(BitCopyNeighbours, TwoThreadsWritingRangesThatShareAByteKeepEveryBit) {
    const std::vector<uint8_t> ones(64, 0xFF);
    struct Split {
        int64_t at, srcBit;
    };
    for (const Split split : {Split{13, 0}, Split{13, 5}, Split{3, 2}, Split{250, 7}}) {
        for (int round = 0; round < 200; ++round) {
            std::vector<uint8_t> row(40, 0);
            const int64_t total = 300;
            std::thread left([&] { BitCopy(ones.data(), split.srcBit, row.data(), 0, split.at); });
            std::thread right([&] { BitCopy(ones.data(), split.srcBit, row.data(), split.at, total - split.at); });
            left.join();
            right.join();
            for (int64_t b = 0; b < total; ++b)
                ASSERT_TRUE(row[static_cast<size_t>(b / 8)] & (0x80 >> (b % 8)))
                    << "bit " << b << " lost, split at " << split.at << ", round " << round;
            EXPECT_EQ(row[total / 8] & 0x0F, 0) << "bits past the ranges were written";
        }
    }
}

}  // namespace
