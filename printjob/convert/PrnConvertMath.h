#pragma once
// Conversions of the converters' floating-point figures to whole numbers: truncated toward zero,
// NaN as 0, out-of-range values held at the range's ends (a plain cast would be undefined).
#include <cmath>
#include <cstdint>
#include <limits>

inline int64_t TruncToInt64(double v)
{
    if (std::isnan(v))
        return 0;
    if (v >= 9.2e18)
        return std::numeric_limits<int64_t>::max();
    if (v <= -9.2e18)
        return std::numeric_limits<int64_t>::min();
    return int64_t(v);
}

inline int TruncToInt(double v)
{
    const int64_t w = TruncToInt64(v);
    if (w > std::numeric_limits<int>::max())
        return std::numeric_limits<int>::max();
    if (w < std::numeric_limits<int>::min())
        return std::numeric_limits<int>::min();
    return int(w);
}

// v rounded down to a multiple of m (m > 0; v >= 0).
inline int64_t RoundDownTo(int64_t v, int64_t m) { return m > 0 ? v - v % m : v; }
