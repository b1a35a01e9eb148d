#pragma once
// Doubles that go into integer fields of board frames. Casting a value that does not fit (a feed
// divided by a negative step factor, a blank EEPROM word read as 4294967295) is undefined and
// reaches the board as 0x80000000; every such conversion goes through these instead.
#include <cstdint>
#include <optional>

// v truncated toward zero, as the field takes it; nothing for NaN and values outside the field.
inline std::optional<int32_t> FrameInt32(double v)
{
    if (!(v > -2147483649.0 && v < 2147483648.0))
        return std::nullopt;
    return static_cast<int32_t>(v);
}

inline std::optional<uint32_t> FrameUint32(double v)
{
    if (!(v > -1.0 && v < 4294967296.0))
        return std::nullopt;
    return static_cast<uint32_t>(v);
}

// For settings with a default: v when it fits, else the fallback.
inline int32_t FrameInt32Or(double v, int32_t fallback)
{
    const std::optional<int32_t> r = FrameInt32(v);
    return r ? *r : fallback;
}
