#include "printdata/TransposeWorker.h"

#include <array>
#include <cstddef>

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

}  // namespace

void TransposeWorker(const TransposeParams& p) {
    if (p.direction != 0 && p.direction != 1) return;
    if (!p.headData || !p.stream || p.rowCount <= 0 || p.rowBytes <= 0) return;
    int columns = p.rowBytes;
    if (columns > p.bitCount / 8) columns = p.bitCount / 8;
    const int groups = p.rowCount / 8;
    const int B = p.bitCount;
    for (int g = 0; g < groups; ++g) {
        const uint8_t* rows = p.headData + static_cast<size_t>(p.firstRow + 8 * g) * p.rowBytes;
        const size_t outByte = static_cast<size_t>(p.firstOutByte + g);
        for (int x = 0; x < columns; ++x) {
            uint64_t v = 0;
            for (int r = 0; r < 8; ++r) v |= kSpread[rows[static_cast<size_t>(r) * p.rowBytes + x]] >> r;
            // Byte i of v holds input bit i of the eight rows, row 0 in its most significant bit.
            for (int j = 0; j < 8; ++j) {
                const uint8_t out = static_cast<uint8_t>(v >> (8 * (7 - j)));
                const int row = p.direction == 0 ? 8 * x + j : B - 8 * x - 1 - (j ^ 1);
                p.stream[static_cast<size_t>(row) * p.streamRowBytes + outByte] = out;
            }
        }
    }
}
