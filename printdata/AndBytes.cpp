#include "printdata/AndBytes.h"

#include <cstring>

void AndBytes(const uint8_t* src, uint8_t* dst, const uint8_t* mask, size_t n) {
    const size_t words = n / 8;
    for (size_t w = 0; w < words; ++w) {
        uint64_t a, m;
        std::memcpy(&a, src + 8 * w, 8);
        std::memcpy(&m, mask + 8 * w, 8);
        a &= m;
        std::memcpy(dst + 8 * w, &a, 8);
    }
    for (size_t i = words * 8; i < n; ++i) dst[i] = static_cast<uint8_t>(src[i] & mask[i]);
}
