#pragma once
// The header of a job file as the converters read it: the first 84 bytes, deciphered when needed,
// in the 84-byte layout ("VKDR", "DUZI") or the legacy 48-byte one ("fyft", 0x5555 or 0), whose
// data starts at byte 48. Output headers of the file converters keep the source's layout, so the
// field setters write at the offsets of that layout.
#include "common/PrnHeader.h"

#include <array>
#include <string>
#include <cstddef>
#include <cstdint>

struct PrnSourceHeader {
    std::array<uint8_t, kPrnHeaderSize> bytes{}; // as read and deciphered; bytes not read are 0
    bool legacy = false;
    uint32_t magic = 0;
    uint32_t width = 0;
    uint32_t height = 0;
    uint32_t channels = 0;
    uint32_t bitsPerPixel = 0;
    uint32_t xDpi = 0;
    uint32_t yDpi = 0;
    uint32_t bytesPerLine = 0;
    uint32_t dataStart = 0; // 84, or 48 for the legacy layout

    // Bytes of the header in its own layout: 84 or 48.
    size_t Size() const { return legacy ? 48 : kPrnHeaderSize; }

    // Change one field in `bytes` (and here), at the offset of the header's own layout.
    void SetHeight(uint32_t v);
    void SetChannels(uint32_t v);
    void SetBitsPerPixel(uint32_t v);
    void SetBytesPerLine(uint32_t v);
    void SetYDpi(uint32_t v);

    // The 84-byte form: a legacy header's fields moved to their 84-byte places, every other byte as
    // read; with `ownMagic` the first word becomes "VKDR".
    PRN_HEADER Mapped(bool ownMagic) const;
};

// Reads a header from the first `got` bytes of a file held in `bytes` (84 bytes, zero past `got`),
// deciphering them in place first. False for an unknown first word or a file shorter than its
// layout's header.
bool ParsePrnSourceHeader(uint8_t* bytes, size_t got, PrnSourceHeader& out);

// True when a file of `fileBytes` holds `rows` whole rows (every channel) after the header. A
// damaged size field is refused with this before any buffer is sized from it: the buffers are
// small multiples of what the file must hold.
bool PrnSourceHoldsRows(const PrnSourceHeader& header, uint64_t fileBytes, uint64_t rows = 1);

// The size of the file at `path`; 0 when it cannot be read.
uint64_t PrnSourceFileBytes(const std::string& path);

// True when the file at `path` has a readable header and ends before the rows the header declares.
// False for a file that cannot be read or whose header is not a PRN header (others refuse those).
bool PrnFileIsShort(const std::string& path);
