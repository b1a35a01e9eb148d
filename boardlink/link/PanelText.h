#pragma once
// The key-board panel's display lines on the wire: 16 bytes of GBK text per line.
#include <array>
#include <cstdint>
#include <string_view>

// Line addresses of the display, lines 1 to 4.
inline constexpr uint16_t kPanelLineAddresses[4] = {0x80, 0x90, 0xA0, 0xB0};
inline constexpr size_t kPanelLineBytes = 16;

// Copies the GBK text into the 16-byte buffer and fills the rest with blanks. A two-byte
// character that would not fit whole is left out (the display would show half a glyph).
void PadPanelText16(uint8_t* out16, std::string_view gbkText);
std::array<uint8_t, kPanelLineBytes> PadPanelText16(std::string_view gbkText);
