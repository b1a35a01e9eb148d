/*
 * Reads PRN headers of two layouts into one set of fields and tests whether a file is long enough
 * for its rows. A parsed header holds the raw bytes beside the decoded fields, and the setters
 * change both together at the offset its own layout uses. PrnFileIsShort joins the parse, the file
 * size and the row test.
 */
#include "printjob/convert/PrnConvertSource.h"

#include "printjob/convert/PrnConvertBuffer.h"

#include <sys/stat.h>

#include "common/DataCipher.h"

#include <cstdio>
#include <cstring>

namespace {

// Offsets of width, height, channels, bits per pixel, x and y resolution and bytes per line.
struct Layout {
    size_t width, height, channels, bpp, xDpi, yDpi, bpl;
};
constexpr Layout kFull{8, 12, 16, 20, 24, 28, 36};
constexpr Layout kLegacy{20, 16, 28, 32, 4, 8, 12};

const Layout& LayoutOf(bool legacy) { return legacy ? kLegacy : kFull; }

} // namespace

void PrnSourceHeader::SetHeight(uint32_t v)
{
    height = v;
    PrnStoreLe32(&bytes[LayoutOf(legacy).height], v);
}

void PrnSourceHeader::SetChannels(uint32_t v)
{
    channels = v;
    PrnStoreLe32(&bytes[LayoutOf(legacy).channels], v);
}

void PrnSourceHeader::SetBitsPerPixel(uint32_t v)
{
    bitsPerPixel = v;
    PrnStoreLe32(&bytes[LayoutOf(legacy).bpp], v);
}

void PrnSourceHeader::SetBytesPerLine(uint32_t v)
{
    bytesPerLine = v;
    PrnStoreLe32(&bytes[LayoutOf(legacy).bpl], v);
}

void PrnSourceHeader::SetYDpi(uint32_t v)
{
    yDpi = v;
    PrnStoreLe32(&bytes[LayoutOf(legacy).yDpi], v);
}

PRN_HEADER PrnSourceHeader::Mapped(bool ownMagic) const
{
    std::array<uint8_t, kPrnHeaderSize> b = bytes;
    if (legacy) {
        // The values come from the decoded fields because the layouts overlap in the bytes: offset
        // 12 is the legacy line size but the full layout's height, so copying within b could read
        // a value already overwritten.
        PrnStoreLe32(&b[kFull.width], width);
        PrnStoreLe32(&b[kFull.height], height);
        PrnStoreLe32(&b[kFull.channels], channels);
        PrnStoreLe32(&b[kFull.bpp], bitsPerPixel);
        PrnStoreLe32(&b[kFull.xDpi], xDpi);
        PrnStoreLe32(&b[kFull.yDpi], yDpi);
        PrnStoreLe32(&b[kFull.bpl], bytesPerLine);
    }
    if (ownMagic)
        PrnStoreLe32(&b[0], kPrnMagicVKDR);
    return PRN_HEADER::FromBytes(b.data());
}

bool ParsePrnSourceHeader(uint8_t* bytes, size_t got, PrnSourceHeader& out)
{
    // Reset first, so a failed parse leaves a default header and no earlier values.
    out = PrnSourceHeader{};
    if (got < 4)
        return false;
    // Works in place on the caller's buffer and must precede the reading of the magic.
    DecryptPrnHeaderIfNeeded(bytes);
    const uint32_t magic = PrnLoadLe32(bytes);
    bool legacy;
    if (magic == kPrnMagicVKDR || magic == kPrnMagicDUZI)
        legacy = false;
    else if (magic == kPrnMagicFyft || magic == kPrnMagic5555 || magic == 0)
        legacy = true;
    else
        return false;
    const size_t size = legacy ? 48 : kPrnHeaderSize;
    if (got < size)
        return false;
    // Copies the full kPrnHeaderSize bytes even when a legacy file gave just 48, so the buffer
    // must have that size whatever was read.
    std::memcpy(out.bytes.data(), bytes, kPrnHeaderSize);
    out.legacy = legacy;
    out.magic = magic;
    const Layout& l = LayoutOf(legacy);
    out.width = PrnLoadLe32(bytes + l.width);
    out.height = PrnLoadLe32(bytes + l.height);
    out.channels = PrnLoadLe32(bytes + l.channels);
    out.bitsPerPixel = PrnLoadLe32(bytes + l.bpp);
    out.xDpi = PrnLoadLe32(bytes + l.xDpi);
    out.yDpi = PrnLoadLe32(bytes + l.yDpi);
    out.bytesPerLine = PrnLoadLe32(bytes + l.bpl);
    out.dataStart = uint32_t(size);
    return true;
}

bool PrnSourceHoldsRows(const PrnSourceHeader& header, uint64_t fileBytes, uint64_t rows)
{
    // Keeps the subtraction below from wrapping when the file ends inside its header.
    if (fileBytes < header.dataStart)
        return false;
    const uint64_t row = CheckedProduct(header.bytesPerLine, header.channels, rows);
    return row <= fileBytes - header.dataStart;
}

uint64_t PrnSourceFileBytes(const std::string& path)
{
    struct stat st {};
    // A failed lookup reads as an empty file, which PrnSourceHoldsRows rejects.
    if (::stat(path.c_str(), &st) != 0 || st.st_size < 0)
        return 0;
    return uint64_t(st.st_size);
}

bool PrnFileIsShort(const std::string& path)
{
    std::FILE* f = std::fopen(path.c_str(), "rb");
    // A file that cannot be opened or parsed is not reported as short, so false does not prove
    // that it is complete.
    if (f == nullptr)
        return false;
    uint8_t bytes[kPrnHeaderSize] = {};
    const size_t got = std::fread(bytes, 1, sizeof bytes, f);
    std::fclose(f);
    PrnSourceHeader header;
    if (!ParsePrnSourceHeader(bytes, got, header))
        return false;
    return !PrnSourceHoldsRows(header, PrnSourceFileBytes(path), header.height);
}
