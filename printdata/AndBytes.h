#pragma once

#include <cstddef>
#include <cstdint>

// dst[i] = src[i] & mask[i] for i < n, 64 bits at a time; src and dst may be the same buffer.
void AndBytes(const uint8_t* src, uint8_t* dst, const uint8_t* mask, size_t n);
