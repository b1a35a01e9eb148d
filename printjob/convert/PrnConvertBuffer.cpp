/*
 * Computes buffer sizes and allocates zero-filled buffers, reporting sizes that cannot be met as a
 * result instead of an exception.
 */
#include "printjob/convert/PrnConvertBuffer.h"

#include "printdata/MemoryLimit.h"

#include <cstddef>
#include <limits>
#include <new>

bool AllocateConvertBuffer(std::vector<uint8_t>& buffer, uint64_t bytes)
{
    if (bytes > std::numeric_limits<size_t>::max() || !FitsInMemory(bytes))
        return false;
    try {
        buffer.assign(size_t(bytes), 0);
    } catch (const std::bad_alloc&) {
        return false;
    }
    return true;
}

uint64_t CheckedProduct(uint64_t a, uint64_t b, uint64_t c)
{
    uint64_t ab = 0, abc = 0;
    // The products are checked in order, so an overflowing a x b gives the maximum even when c is
    // 0.
    if (__builtin_mul_overflow(a, b, &ab) || __builtin_mul_overflow(ab, c, &abc))
        return std::numeric_limits<uint64_t>::max();
    return abc;
}
