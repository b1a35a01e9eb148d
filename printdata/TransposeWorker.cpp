#include "printdata/TransposeWorker.h"

#include <array>
#include <cstddef>
#include <cstring>

namespace {

// Bit i of the byte goes to the most significant bit of byte i of the value.
constexpr std::array<uint64_t, 256> MakeSpread() {
    std::array<uint64_t, 256> t{};
    for (int v = 0; v < 256; ++v)
        for (int i = 0; i < 8; ++i)
            if (v & (1 << i)) t[v] |= uint64_t{0x80} << (8 * i);
    return t;
}
constexpr std::array<uint64_t, 256> kSpread = MakeSpread();
constexpr int kBlock = 32;

}  // namespace

void TransposeWorker(const TransposeParams& p) {
    if (p.direction != 0 && p.direction != 1) return;
    if (!p.headData || !p.stream || p.rowCount <= 0 || p.rowBytes <= 0) return;
    int columns = p.rowBytes;
    if (columns > p.bitCount / 8) columns = p.bitCount / 8;
    const int groups = p.rowCount / 8;
    const int B = p.bitCount;
    const uint8_t* first = p.headData + static_cast<size_t>(p.firstRow) * p.rowBytes;
    const size_t groupStride = static_cast<size_t>(8) * p.rowBytes;
    // Blocks of up to kBlock row groups: the block's input rows stay in cache while the columns are
    // walked, and every stream row receives up to kBlock consecutive bytes per block.
    for (int g0 = 0; g0 < groups; g0 += kBlock) {
        const int blockGroups = groups - g0 < kBlock ? groups - g0 : kBlock;
        const uint8_t* block = first + static_cast<size_t>(g0) * groupStride;
        for (int x = 0; x < columns; ++x) {
            uint8_t bytes[8][kBlock];
            for (int g = 0; g < blockGroups; ++g) {
                const uint8_t* in = block + static_cast<size_t>(g) * groupStride + x;
                uint64_t v = 0;
                for (int r = 0; r < 8; ++r) v |= kSpread[in[static_cast<size_t>(r) * p.rowBytes]] >> r;
                // Byte i of v holds input bit i of the eight rows, row 0 in its most significant bit.
                for (int j = 0; j < 8; ++j) bytes[j][g] = static_cast<uint8_t>(v >> (8 * (7 - j)));
            }
            for (int j = 0; j < 8; ++j) {
                const int row = p.direction == 0 ? 8 * x + j : B - 8 * x - 1 - (j ^ 1);
                std::memcpy(p.stream + static_cast<size_t>(row) * p.streamRowBytes + p.firstOutByte + g0, bytes[j],
                            static_cast<size_t>(blockGroups));
            }
        }
    }
}
