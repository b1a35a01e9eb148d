/*
 * Builds the default PRN header, converts it to and from its 84 file bytes, and derives the image
 * size from it. FromBytes takes the bytes as they are, so a caller that cares about the layout
 * tests the first word with IsKnownPrnMagic.
 */
#include "common/PrnHeader.h"

#include <cstring>

PRN_HEADER::PRN_HEADER()
{
    std::memset(this, 0, sizeof(*this));
    magic = kPrnMagicVKDR;
    reserved4 = 1;
    channels = 4;
    bitsPerPixel = 2;
    xDpi = 720;
    yDpi = 600;
    reserved44 = 1;
}

PRN_HEADER PRN_HEADER::FromBytes(const uint8_t* bytes)
{
    PRN_HEADER h;
    // The twelve 32-bit fields lie without gaps from magic on, so word i sits at byte 4 * i;
    // bytesPerLine, word 9, is at byte 36. Changing the fields means changing the count here and
    // in ToBytes.
    uint32_t* words = &h.magic;
    for (size_t i = 0; i < 12; ++i)
        words[i] = PrnLoadLe32(bytes + 4 * i);
    std::memcpy(h.reserved48, bytes + 48, sizeof(h.reserved48));
    return h;
}

void PRN_HEADER::ToBytes(uint8_t* bytes) const
{
    const uint32_t* words = &magic;
    for (size_t i = 0; i < 12; ++i)
        PrnStoreLe32(bytes + 4 * i, words[i]);
    std::memcpy(bytes + 48, reserved48, sizeof(reserved48));
}

double PRN_HEADER::GetWidthMm() const
{
    // The division is done in double to keep fractions of an inch: 1800 pixels at 720 dpi are 2.5
    // inches, or 63.5 mm.
    return double(width) / double(xDpi) * 25.4;
}

double PRN_HEADER::GetLengthMm() const
{
    return double(height) / double(yDpi) * 25.4;
}

bool IsKnownPrnMagic(const void* firstWord)
{
    const uint32_t w = PrnLoadLe32(static_cast<const uint8_t*>(firstWord));
    return w == kPrnMagicVKDR || w == kPrnMagicFyft || w == kPrnMagic5555 || w == kPrnMagicDUZI ||
           w == 0;
}
