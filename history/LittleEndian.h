/*
 * Wraps a 32-bit integer and a double as byte arrays that convert implicitly on assignment and
 * reading, so record code handles them like plain numbers. The byte order comes from shifts on the
 * value, not from copying memory.
 */
#pragma once
// Numbers inside the history records: stored as little-endian bytes whatever the host, with byte
// alignment so the records pack without padding.
#include <bit>
#include <cstdint>

#pragma pack(push, 1)
struct LeInt32 {
    uint8_t bytes[4] = {};

    LeInt32& operator=(int32_t value)
    {
        const auto v = static_cast<uint32_t>(value);
        // Lowest byte first: 392 is 0x188 and is stored as 88 01 00 00.
        for (int i = 0; i < 4; ++i)
            bytes[i] = uint8_t(v >> (8 * i));
        return *this;
    }
    operator int32_t() const
    {
        uint32_t v = 0;
        for (int i = 3; i >= 0; --i)
            v = v << 8 | bytes[i];
        return static_cast<int32_t>(v);
    }
};

struct LeDouble {
    uint8_t bytes[8] = {};

    LeDouble& operator=(double value)
    {
        // Takes the bit pattern, not a rounded number, so fractions survive unchanged.
        const auto v = std::bit_cast<uint64_t>(value);
        for (int i = 0; i < 8; ++i)
            bytes[i] = uint8_t(v >> (8 * i));
        return *this;
    }
    operator double() const
    {
        uint64_t v = 0;
        for (int i = 7; i >= 0; --i)
            v = v << 8 | bytes[i];
        return std::bit_cast<double>(v);
    }
};
#pragma pack(pop)

static_assert(sizeof(LeInt32) == 4 && alignof(LeInt32) == 1);
static_assert(sizeof(LeDouble) == 8 && alignof(LeDouble) == 1);
