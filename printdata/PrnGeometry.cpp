/*
 * Turns a raw PRN header, from a file or from the RIP line queue, into the geometry the engine
 * works with, or into an error that says why it is refused. Both paths copy the header fields,
 * check them raw, fold 8 or 6 channels into 4 and trim the height last. The order matters: the
 * checks guard later divisions, and the trim depends on the y resolution after folding. When an
 * error is returned, the geometry may already be partly overwritten.
 */
#include "printdata/PrnGeometry.h"

#include "common/DataCipher.h"

#include <limits>

namespace {

constexpr uint64_t kU32Max = std::numeric_limits<uint32_t>::max();

// Fields that later divide or size buffers; refused rather than printed as garbage.
PrnError CheckRawFields(const PrnGeometry& g)
{
    // Zero is tested ahead of the general test so that it gets its own message.
    if (g.bitsPerPixel == 0)
        return PrnError::ZeroBitsPerPixel;
    if (g.bitsPerPixel != 2)
        return PrnError::UnsupportedBitsPerPixel;
    if (g.bytesPerLine == 0)
        return PrnError::ZeroBytesPerLine;
    if (g.channels == 0)
        return PrnError::ZeroChannels;
    return PrnError::None;
}

// Steps shared by file and queue: 8 and 6 channels become 4 at a higher y resolution.
PrnError NormaliseChannels(PrnGeometry& g, uint32_t headCount)
{
    if (g.channels == 8) {
        if (uint64_t(g.height) * 2 > kU32Max || uint64_t(g.yDpi) * 2 > kU32Max)
            return PrnError::SizeOverflow;
        g.channels = 4;
        g.height *= 2;
        g.yDpi *= 2;
        g.wasEightChannel = 1;
    }
    if (g.channels == 6) {
        g.channels = 4;
        // The height is cut to a multiple of 4 for six heads, else of 2, so that the factor 3/2
        // leaves no fraction: 1003 lines become 1000 and then 1500 with six heads, otherwise 1002
        // and then 1503.
        uint32_t h = headCount == 6 ? g.height / 4 * 4 : g.height / 2 * 2;
        if (uint64_t(h) * 3 / 2 > kU32Max || uint64_t(g.yDpi) * 3 / 2 > kU32Max)
            return PrnError::SizeOverflow;
        g.height = uint32_t(uint64_t(h) * 3 / 2);
        g.yDpi = uint32_t(uint64_t(g.yDpi) * 3 / 2);
        g.wasSixChannel = 1;
    }
    // One row of channel lines must fit a 32-bit size: the reader buffers whole rows.
    if (uint64_t(g.bytesPerLine) * g.channels > kU32Max)
        return PrnError::SizeOverflow;
    // Tested after folding, so an eight-channel source at 300 dpi or a six-channel one at 400 dpi
    // just passes.
    if (g.yDpi < 600)
        return PrnError::LowResolution;
    return PrnError::None;
}

} // namespace

const char* PrnErrorText(PrnError error)
{
    switch (error) {
    case PrnError::None: return "no error";
    case PrnError::OpenFailed: return "the PRN file cannot be opened";
    case PrnError::ShortHeader: return "the PRN file is shorter than its header";
    case PrnError::UnknownMagic: return "the PRN header has an unknown first word";
    case PrnError::ZeroBitsPerPixel: return "the PRN header gives 0 bits per pixel";
    case PrnError::UnsupportedBitsPerPixel: return "the PRN header gives a pixel size other than 2 bits";
    case PrnError::ZeroBytesPerLine: return "the PRN header gives 0 bytes per line";
    case PrnError::ZeroChannels: return "the PRN header gives 0 channels";
    case PrnError::LowResolution: return "the PRN y resolution is below 600 dpi";
    case PrnError::SizeOverflow: return "the PRN header sizes are too large";
    }
    return "unknown PRN error";
}

void ApplyPrnFinalRounding(PrnGeometry& g)
{
    // At 1200 dpi s is 2 and 1001 lines become 1000; below 1200 dpi the height stays as it is.
    const uint32_t s = g.yDpi / 600;
    if (s > 1)
        g.height -= g.height % s;
}

PrnError ParsePrnHeader(uint8_t* bytes, uint32_t headCount, PrnGeometry& g, uint32_t& dataStart)
{
    // Deciphering comes first because the magic, which picks the header layout, is read from the
    // same bytes.
    DecryptPrnHeaderIfNeeded(bytes);
    g.magic = PrnLoadLe32(bytes);
    if (g.magic == kPrnMagicVKDR || g.magic == kPrnMagicDUZI) {
        const PRN_HEADER h = PRN_HEADER::FromBytes(bytes);
        g.width = h.width;
        g.height = h.height;
        g.channels = h.channels;
        g.bitsPerPixel = h.bitsPerPixel;
        g.xDpi = h.xDpi;
        g.yDpi = h.yDpi;
        g.bytesPerLine = h.bytesPerLine;
        dataStart = kPrnHeaderSize;
    } else if (g.magic == kPrnMagicFyft || g.magic == kPrnMagic5555 || g.magic == 0) {
        const PrnLegacyHeader h = PrnLegacyHeader::FromBytes(bytes);
        g.width = h.width;
        g.height = h.height;
        g.channels = h.channels;
        g.bitsPerPixel = h.bitsPerPixel;
        g.xDpi = h.xDpi;
        g.yDpi = h.yDpi;
        g.bytesPerLine = h.bytesPerLine;
        dataStart = kPrnLegacyHeaderSize;
    } else {
        return PrnError::UnknownMagic;
    }
    if (PrnError e = CheckRawFields(g); e != PrnError::None)
        return e;

    // A line cannot hold more pixels than its bytes give: 100 bytes at 2 bits make 400 pixels, so
    // a header width of 410 is cut to 400.
    const uint32_t maxWidth = uint32_t(uint64_t(g.bytesPerLine) * 8 / g.bitsPerPixel);
    if (g.width > maxWidth)
        g.width = maxWidth;
    g.sourceWidth = g.width;

    if (PrnError e = NormaliseChannels(g, headCount); e != PrnError::None)
        return e;

    // At most 2^32 * 2^32 rows bytes: fits 64 bits once the row size fits 32 bits.
    g.dataEnd = dataStart + uint64_t(g.bytesPerLine) * g.channels * g.height;
    // Done after dataEnd is set, so dataEnd still counts the lines trimmed here.
    ApplyPrnFinalRounding(g);
    return PrnError::None;
}

PrnError ApplyQueueHeader(const PRN_HEADER& h, uint32_t headCount, PrnGeometry& g)
{
    if (!IsKnownPrnMagic(&h.magic))
        return PrnError::UnknownMagic;
    g.height = h.height;
    g.channels = h.channels;
    g.bitsPerPixel = h.bitsPerPixel;
    g.bytesPerLine = h.bytesPerLine;
    g.xDpi = h.xDpi;
    g.yDpi = h.yDpi;
    g.magic = h.magic;
    g.width = h.width;
    g.sourceWidth = h.width;
    // NormaliseChannels sets these flags but does not clear them, so values left from an earlier
    // header must go first.
    g.wasEightChannel = 0;
    g.wasSixChannel = 0;
    if (PrnError e = CheckRawFields(g); e != PrnError::None)
        return e;
    if (PrnError e = NormaliseChannels(g, headCount); e != PrnError::None)
        return e;
    ApplyPrnFinalRounding(g);
    return PrnError::None;
}
