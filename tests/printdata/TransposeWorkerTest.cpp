#include "printdata/TransposeWorker.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

namespace {

bool GetBit(const uint8_t* p, int64_t b) { return (p[b >> 3] >> (7 - (b & 7))) & 1; }

TEST(TransposeWorker, ForwardAndReverseMatchAPerBitReference) {
    std::mt19937 rng(7);
    for (int rowBytes = 1; rowBytes <= 40; rowBytes += 3) {
        const int bitCount = rowBytes * 8;
        for (int rows = 8; rows <= 304; rows += 24) {
            std::vector<uint8_t> head(static_cast<size_t>(rows) * rowBytes);
            for (auto& b : head) b = static_cast<uint8_t>(rng());
            const int streamRowBytes = rows / 8;
            for (int direction : {0, 1}) {
                std::vector<uint8_t> stream(static_cast<size_t>(bitCount) * streamRowBytes, 0xCC);
                // Split over up to three workers with uneven slices.
                const int groups = rows / 8;
                const int cuts[] = {0, groups / 3, groups / 3 + (groups + 1) / 2, groups};
                for (int w = 0; w < 3; ++w) {
                    if (cuts[w + 1] <= cuts[w]) continue;
                    TransposeParams p;
                    p.headData = head.data();
                    p.firstRow = cuts[w] * 8;
                    p.rowCount = (cuts[w + 1] - cuts[w]) * 8;
                    p.stream = stream.data();
                    p.firstOutByte = cuts[w];
                    p.bitCount = bitCount;
                    p.streamRowBytes = streamRowBytes;
                    p.rowBytes = rowBytes;
                    p.direction = direction;
                    TransposeWorker(p);
                }
                for (int sr = 0; sr < bitCount; ++sr) {
                    for (int hr = 0; hr < rows; ++hr) {
                        // Forward: stream row = bit column. Reverse: row B - 1 - (c xor 1), i.e. the pixels
                        // mirrored and the two bits of each pixel kept in order.
                        const int column = direction == 0 ? sr : ((bitCount - 1 - sr) ^ 1);
                        const bool want = GetBit(head.data() + static_cast<size_t>(hr) * rowBytes, column);
                        ASSERT_EQ(GetBit(stream.data() + static_cast<size_t>(sr) * streamRowBytes, hr), want)
                            << "rowBytes " << rowBytes << " rows " << rows << " dir " << direction << " stream row " << sr
                            << " head row " << hr;
                    }
                }
            }
        }
    }
}

TEST(TransposeWorker, ReverseMirrorsPixelsAndKeepsTheirBitOrder) {
    // One group of 8 rows, 2 bytes a row (8 pixels at 2 bits): pixel 0 = 0b10 in row 0 only.
    const int rowBytes = 2, bitCount = 16;
    std::vector<uint8_t> head(8 * rowBytes, 0);
    head[0] = 0x80;
    std::vector<uint8_t> fwd(bitCount, 0), rev(bitCount, 0);
    TransposeParams p;
    p.headData = head.data();
    p.rowCount = 8;
    p.bitCount = bitCount;
    p.streamRowBytes = 1;
    p.rowBytes = rowBytes;
    p.stream = fwd.data();
    TransposeWorker(p);
    p.direction = 1;
    p.stream = rev.data();
    TransposeWorker(p);
    EXPECT_EQ(fwd[0], 0x80);          // high bit of pixel 0, first head row in the top bit
    EXPECT_EQ(rev[bitCount - 2], 0x80);  // the same bit: pixel 0 is now the last pixel, its high bit first
    for (int r = 0; r < bitCount; ++r) {
        EXPECT_EQ(fwd[r], r == 0 ? 0x80 : 0) << r;
        EXPECT_EQ(rev[r], r == bitCount - 2 ? 0x80 : 0) << r;
    }
    // Forward stream row 0 equals reverse stream row B - 2 for any data.
    std::mt19937 rng(3);
    for (auto& b : head) b = static_cast<uint8_t>(rng());
    p.direction = 0;
    p.stream = fwd.data();
    TransposeWorker(p);
    p.direction = 1;
    p.stream = rev.data();
    TransposeWorker(p);
    EXPECT_EQ(fwd[0], rev[bitCount - 2]);
    EXPECT_EQ(fwd[1], rev[bitCount - 1]);
}

TEST(TransposeWorker, OtherDirectionsDoNothing) {
    std::vector<uint8_t> head(32, 0xFF), stream(32, 0x11);
    TransposeParams p;
    p.headData = head.data();
    p.rowCount = 8;
    p.stream = stream.data();
    p.bitCount = 32;
    p.streamRowBytes = 1;
    p.rowBytes = 4;
    p.direction = 2;
    TransposeWorker(p);
    EXPECT_EQ(stream, std::vector<uint8_t>(32, 0x11));
}

}  // namespace
