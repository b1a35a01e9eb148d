#include "printdata/PrnHeader.h"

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

PrnLegacyHeader PrnLegacyHeader::FromBytes(const uint8_t* bytes)
{
    PrnLegacyHeader h{};
    uint32_t* words = &h.magic;
    for (size_t i = 0; i < 9; ++i)
        words[i] = PrnLoadLe32(bytes + 4 * i);
    std::memcpy(h.unused36, bytes + 36, sizeof(h.unused36));
    return h;
}

bool IsKnownPrnMagic(const void* firstWord)
{
    const uint32_t w = PrnLoadLe32(static_cast<const uint8_t*>(firstWord));
    return w == kPrnMagicVKDR || w == kPrnMagicFyft || w == kPrnMagic5555 || w == kPrnMagicDUZI ||
           w == 0;
}
