/*
 * Converts bitmaps to and from BMP bytes, with thin file wrappers around the two conversions.
 * Encoding writes fixed header fields and then the rows from the bottom up. Decoding checks the
 * header fields, the pixel format and the total size in that order before it creates a bitmap, so
 * the copy loop can read without further bounds checks.
 */
#include "platform/gfx/BmpFile.h"

#include <cstdio>
#include <fstream>
#include <iterator>

namespace platform::gfx {
namespace {

constexpr uint32_t kBiRgb = 0;
constexpr uint32_t kBiBitfields = 3;
constexpr int32_t kPixelsPerMetre = 3780; // 96 dpi
constexpr int64_t kMaxPixels = int64_t(1) << 28;

void Put16(std::vector<uint8_t>& out, size_t at, uint16_t v)
{
    out[at] = uint8_t(v);
    out[at + 1] = uint8_t(v >> 8);
}
void Put32(std::vector<uint8_t>& out, size_t at, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        out[at + i] = uint8_t(v >> (8 * i));
}
uint16_t Get16(const uint8_t* p) { return uint16_t(p[0] | p[1] << 8); }
uint32_t Get32(const uint8_t* p)
{
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

} // namespace

std::vector<uint8_t> EncodeBmp(const Bitmap& bitmap)
{
    if (bitmap.IsNull())
        return {};
    const uint32_t w = uint32_t(bitmap.Width()), h = uint32_t(bitmap.Height());
    const size_t imageSize = size_t(w) * h * 4;
    std::vector<uint8_t> out(kBmpHeaderSize + imageSize, 0);
    out[0] = 'B';
    out[1] = 'M';
    Put32(out, 2, uint32_t(out.size()));
    Put32(out, 10, kBmpHeaderSize);
    Put32(out, 14, 40);
    Put32(out, 18, w);
    // A positive height marks the rows as bottom-up, matching the loop below. Pixels of four bytes
    // need no row padding.
    Put32(out, 22, h);
    Put16(out, 26, 1);
    Put16(out, 28, 32);
    Put32(out, 30, kBiRgb);
    Put32(out, 34, uint32_t(imageSize));
    Put32(out, 38, kPixelsPerMetre);
    Put32(out, 42, kPixelsPerMetre);
    size_t at = kBmpHeaderSize;
    for (int y = int(h) - 1; y >= 0; --y) {
        const Argb* row = bitmap.Row(y);
        for (uint32_t x = 0; x < w; ++x, at += 4)
            Put32(out, at, row[x]); // little-endian ARGB is B, G, R, A
    }
    return out;
}

std::optional<Bitmap> DecodeBmp(const uint8_t* data, size_t size)
{
    // Requiring the full 54 bytes first keeps the fixed-offset reads below inside the data.
    if (!data || size < kBmpHeaderSize || data[0] != 'B' || data[1] != 'M')
        return std::nullopt;
    const uint32_t pixelOffset = Get32(data + 10);
    const uint32_t infoSize = Get32(data + 14);
    // The sum is 64-bit, so a huge header size cannot wrap round and pass.
    if (infoSize < 40 || 14 + uint64_t(infoSize) > size)
        return std::nullopt;
    const int32_t width = int32_t(Get32(data + 18));
    const int32_t rawHeight = int32_t(Get32(data + 22));
    const uint16_t planes = Get16(data + 26), bitCount = Get16(data + 28);
    const uint32_t compression = Get32(data + 30);
    if (width <= 0 || rawHeight == 0 || rawHeight == INT32_MIN || planes != 1)
        return std::nullopt;
    const bool topDown = rawHeight < 0;
    const int64_t height = topDown ? -int64_t(rawHeight) : rawHeight;
    // The product is formed in 64 bits and capped at 2^28 pixels, which is 1 GiB of pixel memory,
    // before anything is allocated.
    if (int64_t(width) * height > kMaxPixels)
        return std::nullopt;

    if (bitCount == 32 && compression == kBiBitfields) {
        // The masks follow a 40-byte header or sit inside a larger one at the same place.
        if (14 + 40 + 12 > size)
            return std::nullopt;
        const uint8_t* m = data + 14 + 40;
        if (Get32(m) != 0x00FF0000u || Get32(m + 4) != 0x0000FF00u || Get32(m + 8) != 0x000000FFu)
            return std::nullopt;
    } else if (!((bitCount == 32 || bitCount == 24) && compression == kBiRgb)) {
        return std::nullopt;
    }
    // Rows in the file are padded to a multiple of 4 bytes: 5 pixels of 24 bits take 15 bytes and
    // occupy 16.
    const uint64_t rowSize = (uint64_t(width) * bitCount / 8 + 3) / 4 * 4;
    // Pixels may not start inside the headers, and each row, the last one included, must be
    // present with its padding.
    if (pixelOffset < 14 + infoSize || pixelOffset + rowSize * uint64_t(height) > size)
        return std::nullopt;

    Bitmap bitmap(width, int(height));
    if (bitmap.IsNull())
        return std::nullopt;
    for (int64_t fileRow = 0; fileRow < height; ++fileRow) {
        const uint8_t* src = data + pixelOffset + fileRow * rowSize;
        // In a bottom-up file of height 3, file row 0 becomes picture row 2.
        Argb* dst = bitmap.Row(int(topDown ? fileRow : height - 1 - fileRow));
        for (int32_t x = 0; x < width; ++x) {
            // 32-bit files keep their fourth byte as alpha, while 24-bit pixels become opaque.
            if (bitCount == 32)
                dst[x] = Get32(src + 4 * size_t(x));
            else
                dst[x] = MakeArgb(0xFF, src[3 * x + 2], src[3 * x + 1], src[3 * x]);
        }
    }
    return bitmap;
}

bool SaveBmp(const Bitmap& bitmap, const std::string& path)
{
    // Encoding comes before the file is opened, so a null bitmap does not truncate an existing
    // file.
    const std::vector<uint8_t> bytes = EncodeBmp(bitmap);
    if (bytes.empty())
        return false;
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    // A failed open or write leaves the stream in a failed state, so this one test covers opening,
    // writing and flushing.
    return bool(out.flush());
}

std::optional<Bitmap> LoadBmp(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return std::nullopt;
    // The extra parentheses stop this from being parsed as a function declaration. An empty file
    // gives size 0, which DecodeBmp refuses.
    const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    return DecodeBmp(bytes.data(), bytes.size());
}

} // namespace platform::gfx
