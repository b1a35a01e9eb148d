#pragma once
// The check byte of a cleaning step record: CRC-8, polynomial 0x31, initial value 0, most
// significant bit first, no reflection, no final XOR ("123456789" gives 0xA2).
#include <cstdint>

// Only the low 8 bits of the length count, as the boards compute it.
uint8_t Crc8Poly31(const uint8_t* data, uint8_t length);
