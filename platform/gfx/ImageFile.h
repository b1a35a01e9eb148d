#pragma once
// Picture files: BMP through our own reader and writer (alpha kept), PNG and JPEG (and whatever
// else Qt reads) through Qt's image I/O. Encoders are found by MIME type, as the system looks them up.
#include "platform/gfx/Bitmap.h"

#include <optional>
#include <string>
#include <string_view>

namespace platform::gfx {

enum class ImageEncoder { Bmp, Png, Jpeg };

// The encoder for "image/bmp", "image/png" or "image/jpeg", compared without regard to case.
std::optional<ImageEncoder> FindImageEncoder(std::string_view mimeType);

// Reads a BMP with our reader when it can, else through Qt; nullopt when nothing can read it.
std::optional<Bitmap> LoadImageFile(const std::string& path);

// Writes the picture; quality (0..100) only matters for JPEG. False on failure.
bool SaveImageFile(const Bitmap& bitmap, const std::string& path, ImageEncoder encoder, int quality = 90);

} // namespace platform::gfx
