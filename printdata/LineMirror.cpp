/*
 * Mirrors a line in place, swapping bytes from both ends inward through a constant table that
 * reverses each byte's pixels, so 0x1B becomes 0xE4.
 */
#include "printdata/LineMirror.h"

#include <array>
#include <utility>

namespace {

constexpr std::array<uint8_t, 256> MakeReverseTable()
{
    std::array<uint8_t, 256> t{};
    for (unsigned v = 0; v < 256; ++v)
        t[v] = uint8_t(((v & 0x03) << 6) | ((v & 0x0C) << 2) | ((v & 0x30) >> 2) | ((v & 0xC0) >> 6));
    return t;
}

constexpr std::array<uint8_t, 256> kReversed = MakeReverseTable();

} // namespace

void MirrorLine2Bit(uint8_t* line, size_t bytes)
{
    size_t i = 0, j = bytes;
    while (j > i + 1) {
        --j;
        const uint8_t a = kReversed[line[i]];
        line[i] = kReversed[line[j]];
        line[j] = a;
        ++i;
    }
    // With an odd byte count the middle byte has no partner and is only reversed.
    if (j == i + 1)
        line[i] = kReversed[line[i]];
}
