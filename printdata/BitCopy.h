#pragma once

#include <cstdint>

// Copies n bits; bit b of a buffer is bit 7 - (b mod 8) of byte b / 8 (most significant first).
// Destination bits outside the n bits keep their value, also while another thread writes them
// (the partly written edge bytes are changed atomically).
void BitCopy(const uint8_t* src, int64_t srcBit, uint8_t* dst, int64_t dstBit, int64_t n);
