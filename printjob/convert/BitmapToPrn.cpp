/*
 * Turns drawn pictures into PRN bytes, from a bitmap in memory or from a BMP file. On the file
 * route, ConvertBmpToPrn reads the whole file, BmpToPrnBytes checks it and fills an output buffer
 * pixel by pixel, and the result is stored under its final name before the source is removed. No
 * state is kept between calls.
 */
#include "printjob/convert/BitmapToPrn.h"

#include "boardlink/records/BandBitmap.h"
#include "common/Paths.h"
#include "common/PrnHeader.h"
#include "platform/os/Files.h"
#include "platform/os/Folders.h"
#include "printdata/MemoryLimit.h"

#include <cstdio>
#include <limits>
#include <new>

namespace {

constexpr size_t kFileHeader = 14;
constexpr uint32_t kInfoHeader = 40;
constexpr uint32_t kPixelStart = kFileHeader + kInfoHeader;

uint16_t Le16(const uint8_t* p) { return uint16_t(p[0] | p[1] << 8); }

} // namespace

std::vector<uint8_t> BitmapToPrnBuffer(const platform::gfx::Bitmap& picture, int xResolution, int yResolution)
{
    return RenderPatternToPlanes(picture, xResolution, yResolution);
}

bool BmpToPrnBytes(const uint8_t* bmp, size_t size, int xResolution, int yResolution, std::vector<uint8_t>& prn)
{
    prn.clear();
    // The size test covers the 54 header bytes, so the field reads below stay inside the buffer.
    if (!bmp || size < kPixelStart || bmp[0] != 'B' || bmp[1] != 'M')
        return false;
    const uint8_t* info = bmp + kFileHeader;
    const int32_t w = int32_t(PrnLoadLe32(info + 4));
    // Read as signed, so a top-down BMP, whose height is stored negative, fails the h <= 0 test.
    const int32_t h = int32_t(PrnLoadLe32(info + 8));
    if (PrnLoadLe32(bmp + 10) != kPixelStart || PrnLoadLe32(info) != kInfoHeader || Le16(info + 12) != 1 ||
        Le16(info + 14) != 32 || PrnLoadLe32(info + 16) != 0 || w <= 0 || h <= 0)
        return false;
    const uint64_t rowBytes = uint64_t(w) * 4;
    // Dividing avoids a product that could overflow: with w = 10 a row takes 40 bytes, so h = 3
    // needs at least 120 bytes after the headers.
    if ((size - kPixelStart) / rowBytes < uint64_t(h))
        return false;
    const uint64_t lineBytes = PlaneLineBytes(uint32_t(w));
    // Four plane lines make one output row: w = 10 gives 8-byte lines and 32 bytes per row.
    const uint64_t imageBytes = lineBytes * 4 * uint64_t(h);
    if (imageBytes > std::numeric_limits<size_t>::max() - kPrnHeaderSize || !FitsInMemory(imageBytes))
        return false;
    try {
        prn.assign(size_t(kPrnHeaderSize + imageBytes), 0);
    } catch (const std::bad_alloc&) {
        return false;
    }
    PRN_HEADER header;
    header.width = uint32_t(w);
    header.height = uint32_t(h);
    header.xDpi = uint32_t(xResolution);
    header.yDpi = uint32_t(yResolution);
    header.bytesPerLine = uint32_t(lineBytes);
    header.reserved44 = 1;
    header.ToBytes(prn.data());
    for (int32_t i = 0; i < h; ++i) {
        const uint8_t* row = bmp + kPixelStart + rowBytes * uint64_t(i);
        uint8_t* out = prn.data() + kPrnHeaderSize + lineBytes * 4 * uint64_t(i);
        // The columns are mirrored here: with w = 10, output column 0 takes pixel 9, at byte 36 of
        // the row.
        for (int32_t j = 0; j < w; ++j)
            ApplyPixelToPlanes(out, uint32_t(lineBytes), uint32_t(j), PrnLoadLe32(row + 4 * uint64_t(w - 1 - j)));
    }
    return true;
}

bool ConvertBmpToPrn(const std::string& fileName, int xResolution, int yResolution)
{
    const std::string path = GetExeDir() + fileName;
    std::string bmp;
    if (!platform::ReadFile(path, bmp))
        return false;
    std::vector<uint8_t> prn;
    if (!BmpToPrnBytes(reinterpret_cast<const uint8_t*>(bmp.data()), bmp.size(), xResolution, yResolution, prn))
        return false;
    const std::string target = path + ".prn";
    const std::string partial = target + ".part";
    if (!platform::WriteFile(partial, prn.data(), prn.size()) || std::rename(partial.c_str(), target.c_str()) != 0) {
        platform::RemoveFile(partial);
        return false;
    }
    platform::RemoveFile(path);
    return true;
}
