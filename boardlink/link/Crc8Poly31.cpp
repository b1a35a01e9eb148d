/*
 * Computes a CRC-8 with one table lookup per byte, from a table built at compile time.
 */
#include "boardlink/link/Crc8Poly31.h"

#include <array>

namespace {

constexpr std::array<uint8_t, 256> MakeTable()
{
    std::array<uint8_t, 256> table{};
    for (int i = 0; i < 256; ++i) {
        uint8_t crc = static_cast<uint8_t>(i);
        // Eight shifts per entry: index 1 reaches 0x80 after seven, and the eighth yields 0x31.
        for (int bit = 0; bit < 8; ++bit)
            crc = static_cast<uint8_t>((crc & 0x80) ? (crc << 1) ^ 0x31 : crc << 1);
        table[i] = crc;
    }
    return table;
}

constexpr std::array<uint8_t, 256> kTable = MakeTable();

}  // namespace

uint8_t Crc8Poly31(const uint8_t* data, uint8_t length)
{
    uint8_t crc = 0;
    // Null data gives 0, the same result as a zero length.
    if (!data)
        return crc;
    for (uint8_t i = 0; i < length; ++i)
        crc = kTable[crc ^ data[i]];
    return crc;
}
