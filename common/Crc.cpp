/*
 * Computes CRC-32 and CRC-8 byte by byte through 256-entry tables that are built at compile time,
 * so no set-up call is needed and concurrent use shares constant data only.
 */
#include "common/Crc.h"

#include <array>

namespace {

constexpr std::array<uint32_t, 256> MakeCrc32Table() {
    std::array<uint32_t, 256> table{};
    for (uint32_t n = 0; n < 256; ++n) {
        uint32_t c = n;
        // Reflected form: the low bit leaves first. For n = 128, seven plain shifts give 1 and the
        // eighth gives 0xEDB88320.
        for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
        table[n] = c;
    }
    return table;
}

constexpr std::array<uint8_t, 256> MakeCrc8Table() {
    std::array<uint8_t, 256> table{};
    for (unsigned n = 0; n < 256; ++n) {
        uint8_t c = uint8_t(n);
        // Here the high bit leaves first: n = 1 is shifted to 0x80 and the eighth step gives 0x07.
        for (int k = 0; k < 8; ++k) c = uint8_t((c & 0x80) ? (c << 1) ^ 0x07 : c << 1);
        table[n] = c;
    }
    return table;
}

constexpr auto kCrc32Table = MakeCrc32Table();
constexpr auto kCrc8Table = MakeCrc8Table();

}  // namespace

uint32_t Crc32(uint32_t start, const void* data, size_t length) {
    if (data == nullptr) return 0;
    const auto* p = static_cast<const uint8_t*>(data);
    // Undoes the final inversion of an earlier result, which is what lets a CRC continue over the
    // next piece of data.
    uint32_t c = ~start;
    auto step = [&c](uint8_t byte) { c = kCrc32Table[(c ^ byte) & 0xff] ^ (c >> 8); };
    // Same result as the single-byte loop below, which handles the remaining 0 to 7 bytes.
    while (length >= 8) {
        for (int i = 0; i < 8; ++i) step(p[i]);
        p += 8;
        length -= 8;
    }
    while (length--) step(*p++);
    return ~c;
}

uint8_t Crc8(const void* data, size_t length) {
    if (data == nullptr) return 0;
    const auto* p = static_cast<const uint8_t*>(data);
    uint8_t c = 0;
    while (length--) c = kCrc8Table[c ^ *p++];
    return c;
}
