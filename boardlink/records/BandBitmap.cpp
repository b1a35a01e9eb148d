/*
 * Turns an ARGB picture into a PRN buffer. RenderPatternToPlanes sizes the buffer with
 * PlaneLineBytes, writes the header and walks the picture backwards; ApplyPixelToPlanes maps each
 * pixel to 2-bit plane values, which SetBufferBit stores. Bits are only ORed in, so the buffer has
 * to start as zeros.
 */
#include "boardlink/records/BandBitmap.h"

#include "common/PrnHeader.h"

#include <cstring>

using platform::gfx::Argb;

void SetBufferBit(uint8_t* buffer, uint32_t n, bool flag)
{
    if (flag)
        buffer[n / 8] |= uint8_t(1u << (7 - n % 8));
}

uint32_t PlaneLineBytes(uint32_t width)
{
    // Width 33 needs 66 bits, so 9 bytes, which round up to 16.
    return ((2 * width + 7) / 8 + 7) / 8 * 8;
}

void ApplyPixelToPlanes(uint8_t* row, uint32_t lineBytes, uint32_t x, Argb pixel)
{
    if (pixel == 0xFFFFFFFFu)
        return;
    const uint32_t planeBits = lineBytes * 8;
    auto put = [&](uint32_t plane, int value) {
        // The four plane lines of a row lie one after another. With lineBytes 8, plane 2 and x 3
        // give bit 2 * 64 + 6 = 134, so value 3 sets the two lowest bits of byte 16.
        const uint32_t bit = plane * planeBits + 2 * x;
        SetBufferBit(row, bit, value & 2);
        SetBufferBit(row, bit + 1, value & 1);
    };
    auto putAll = [&](int value) {
        for (uint32_t p = 0; p < 4; ++p)
            put(p, value);
    };
    // Grey matches none of the four plane colours, so it is caught before the colour switch
    // returns on it.
    if (pixel == 0xFF808080u) {
        putAll(3);
        return;
    }
    int plane;
    switch (pixel & 0x00FFFFFFu) {
    case 0xFFFF00: plane = 0; break;
    case 0xFF00FF: plane = 1; break;
    case 0x00FFFF: plane = 2; break;
    case 0x000000: plane = 3; break;
    default: return;
    }
    switch (pixel >> 24) {
    case 0xFF: put(plane, 3); break;
    case 0xEE: put(plane, 2); break;
    case 0xDD: put(plane, 1); break;
    case 0xCC:
    case 0xBB: putAll(3); break;
    case 0xAA: putAll(1); break;
    default: break;
    }
}

std::vector<uint8_t> RenderPatternToPlanes(const platform::gfx::Bitmap& bitmap, int xResolution, int yResolution)
{
    const uint32_t w = uint32_t(bitmap.Width()), h = uint32_t(bitmap.Height());
    const uint32_t lineBytes = PlaneLineBytes(w);
    PRN_HEADER header;
    header.width = 4 * lineBytes; // the plane line's capacity in pixels
    header.height = h;
    header.xDpi = uint32_t(xResolution);
    header.yDpi = uint32_t(yResolution);
    header.bytesPerLine = lineBytes;
    header.reserved44 = 1;

    const size_t rowBytes = size_t(4) * lineBytes;
    std::vector<uint8_t> buffer(kPrnHeaderSize + rowBytes * h, 0);
    header.ToBytes(buffer.data());
    for (uint32_t r = 0; r < h; ++r) {
        uint8_t* row = buffer.data() + kPrnHeaderSize + r * rowBytes;
        const Argb* source = bitmap.Row(int(h - 1 - r));
        for (uint32_t x = 0; x < w; ++x)
            ApplyPixelToPlanes(row, lineBytes, x, source[w - 1 - x]);
    }
    return buffer;
}
