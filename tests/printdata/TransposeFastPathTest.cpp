// The tiled/SIMD transposition against the plain byte-at-a-time routine it replaced.
#include "printdata/TransposeWorker.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <ostream>
#include <random>
#include <vector>

namespace {

// The former routine, kept as the reference.
void ReferenceTranspose(const TransposeParams& p) {
    if (p.direction != 0 && p.direction != 1) return;
    if (!p.headData || !p.stream || p.rowCount <= 0 || p.rowBytes <= 0) return;
    static const std::array<uint64_t, 256> spread = [] {
        std::array<uint64_t, 256> t{};
        for (int v = 0; v < 256; ++v)
            for (int i = 0; i < 8; ++i)
                if (v & (1 << i)) t[v] |= uint64_t{0x80} << (8 * i);
        return t;
    }();
    int columns = p.rowBytes;
    if (columns > p.bitCount / 8) columns = p.bitCount / 8;
    const int groups = p.rowCount / 8;
    const int B = p.bitCount;
    const uint8_t* first = p.headData + static_cast<size_t>(p.firstRow) * p.rowBytes;
    const size_t groupStride = static_cast<size_t>(8) * p.rowBytes;
    for (int g = 0; g < groups; ++g) {
        for (int x = 0; x < columns; ++x) {
            const uint8_t* in = first + static_cast<size_t>(g) * groupStride + x;
            uint64_t v = 0;
            for (int r = 0; r < 8; ++r) v |= spread[in[static_cast<size_t>(r) * p.rowBytes]] >> r;
            for (int j = 0; j < 8; ++j) {
                const int row = p.direction == 0 ? 8 * x + j : B - 8 * x - 1 - (j ^ 1);
                p.stream[static_cast<size_t>(row) * p.streamRowBytes + p.firstOutByte + g] =
                    static_cast<uint8_t>(v >> (8 * (7 - j)));
            }
        }
    }
}

struct Case {
    int rowBytes;
    int bitCount;  // below rowBytes x 8: the extra input bytes are not transposed
    int rows;      // all head rows (multiple of 8)
    int firstRow;
    int rowCount;
    int firstOutByte;
    int streamPad;  // stream row bytes beyond the rows' groups
    int density;    // percent of non-zero input bytes
};

void PrintTo(const Case& c, std::ostream* os)
{
    *os << c.rowBytes << "B_" << c.bitCount << "bits_rows" << c.firstRow << "+" << c.rowCount << "_of" << c.rows << "_"
        << c.density << "pct";
}

class TransposeFastPath : public ::testing::TestWithParam<Case> {};

TEST_P(TransposeFastPath, MatchesTheReferenceByteForByte) {
    const Case c = GetParam();
    std::mt19937 rng(static_cast<unsigned>(c.rowBytes * 131 + c.rows * 7 + c.density));
    std::vector<uint8_t> head(static_cast<size_t>(c.rows) * c.rowBytes);
    for (auto& b : head) b = static_cast<int>(rng() % 100) < c.density ? static_cast<uint8_t>(rng() | 1) : 0;
    const int streamRowBytes = c.firstOutByte + c.rowCount / 8 + c.streamPad;
    for (int direction : {0, 1}) {
        std::vector<uint8_t> want(static_cast<size_t>(c.bitCount) * streamRowBytes, 0xA5);
        std::vector<uint8_t> got = want;
        TransposeParams p;
        p.headData = head.data();
        p.firstRow = c.firstRow;
        p.rowCount = c.rowCount;
        p.firstOutByte = c.firstOutByte;
        p.bitCount = c.bitCount;
        p.streamRowBytes = streamRowBytes;
        p.rowBytes = c.rowBytes;
        p.direction = direction;
        p.stream = want.data();
        ReferenceTranspose(p);
        p.stream = got.data();
        TransposeWorker(p);
        ASSERT_EQ(got.size(), want.size());
        for (size_t i = 0; i < want.size(); ++i)
            ASSERT_EQ(got[i], want[i]) << "direction " << direction << " stream row " << i / streamRowBytes
                                       << " byte " << i % streamRowBytes;
    }
}

INSTANTIATE_TEST_SUITE_P(
    SizesAndDensities, TransposeFastPath,
    ::testing::Values(
        // Smallest: one group, one byte.
        Case{1, 8, 8, 0, 8, 0, 0, 100},
        // Odd widths below, at and around one SIMD block and one tile.
        Case{15, 120, 16, 0, 16, 0, 0, 100}, Case{16, 128, 24, 0, 24, 0, 1, 100},
        Case{17, 136, 40, 0, 40, 0, 0, 50}, Case{31, 248, 136, 0, 136, 0, 0, 100},
        Case{33, 264, 520, 0, 520, 0, 0, 100}, Case{47, 376, 1032, 0, 1032, 0, 3, 30},
        // Several tiles in both directions, an odd group count, sparse and blank input.
        Case{100, 800, 1048, 0, 1048, 0, 0, 30}, Case{250, 2000, 1544, 0, 1544, 0, 0, 5},
        Case{64, 512, 520, 0, 520, 0, 0, 0},
        // A worker's slice: rows and output bytes offset, the stream wider than its share.
        Case{77, 616, 2048, 264, 1032, 33, 7, 30}, Case{40, 320, 1024, 512, 512, 64, 0, 100},
        // Fewer bits than input bytes: trailing input bytes are ignored.
        Case{36, 200, 528, 0, 528, 0, 0, 100}, Case{20, 8, 24, 0, 24, 0, 0, 100}));

}  // namespace
