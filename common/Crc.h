#pragma once
// Check sums of the waveform data: CRC-32 (IEEE 802.3, as zlib) and CRC-8.

#include <cstddef>
#include <cstdint>

// start 0 begins a CRC; an earlier result continues it over following data.
// Null data gives 0; length 0 gives start.
uint32_t Crc32(uint32_t start, const void* data, size_t length);

// CRC-8, polynomial 0x07, initial 0, MSB first, no reflection, no final XOR.
uint8_t Crc8(const void* data, size_t length);
