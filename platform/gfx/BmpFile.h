#pragma once
// Our own BMP reader and writer. Written files are 32-bit BI_RGB bitmaps with a 14-byte file
// header and a 40-byte information header, rows bottom-up, pixels B, G, R, A: the alpha byte is
// kept, which other writers drop. The reader takes 32-bit (BI_RGB, or BI_BITFIELDS with the usual
// masks) and 24-bit files, bottom-up or top-down, and refuses anything truncated or inconsistent.
#include "platform/gfx/Bitmap.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace platform::gfx {

constexpr int kBmpHeaderSize = 54;

std::vector<uint8_t> EncodeBmp(const Bitmap& bitmap);
std::optional<Bitmap> DecodeBmp(const uint8_t* data, size_t size);

// False when the bitmap is null or the file cannot be written.
bool SaveBmp(const Bitmap& bitmap, const std::string& path);
std::optional<Bitmap> LoadBmp(const std::string& path);

} // namespace platform::gfx
