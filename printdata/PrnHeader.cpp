/*
 * Decodes the packed legacy header: nine little-endian words in field order, then twelve bytes
 * copied unchanged.
 */
#include "printdata/PrnHeader.h"

#include <cstring>

PrnLegacyHeader PrnLegacyHeader::FromBytes(const uint8_t* bytes)
{
    PrnLegacyHeader h{};
    uint32_t* words = &h.magic;
    for (size_t i = 0; i < 9; ++i)
        words[i] = PrnLoadLe32(bytes + 4 * i);
    std::memcpy(h.unused36, bytes + 36, sizeof(h.unused36));
    return h;
}
