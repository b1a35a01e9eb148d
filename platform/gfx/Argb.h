#pragma once
// 32-bit ARGB colours with straight (not premultiplied) alpha, A in the top byte.
#include <cstdint>

namespace platform::gfx {

using Argb = uint32_t;

constexpr Argb MakeArgb(uint8_t a, uint8_t r, uint8_t g, uint8_t b)
{
    return Argb(a) << 24 | Argb(r) << 16 | Argb(g) << 8 | Argb(b);
}
constexpr uint8_t AlphaOf(Argb c) { return uint8_t(c >> 24); }
constexpr Argb RgbOf(Argb c) { return c & 0x00FFFFFFu; }
constexpr Argb WithAlpha(Argb c, uint8_t a) { return RgbOf(c) | Argb(a) << 24; }

constexpr Argb kWhite = 0xFFFFFFFFu;
constexpr Argb kBlack = 0xFF000000u;
constexpr Argb kYellow = 0xFFFFFF00u;
constexpr Argb kMagenta = 0xFFFF00FFu;
constexpr Argb kCyan = 0xFF00FFFFu;

} // namespace platform::gfx
