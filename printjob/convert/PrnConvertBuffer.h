#pragma once
// Buffers sized from a job file's header: refused (false) when they could never fit in memory,
// instead of letting the allocation end the program.
#include <cstdint>
#include <vector>

bool AllocateConvertBuffer(std::vector<uint8_t>& buffer, uint64_t bytes);

// a x b (x c); the largest value when the product does not fit 64 bits (no buffer is that large).
uint64_t CheckedProduct(uint64_t a, uint64_t b, uint64_t c = 1);
