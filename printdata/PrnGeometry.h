#pragma once
// What the engine's reader makes of a PRN header: the normalised geometry, and the checks that
// refuse headers the engine cannot print.
#include "printdata/PrnHeader.h"

#include <cstdint>

struct PrnGeometry {
    uint32_t height = 0;       // lines after normalisation
    uint32_t width = 0;        // pixels per line after the clamp
    uint32_t xDpi = 0;
    uint32_t yDpi = 0;         // after normalisation
    uint32_t bitsPerPixel = 0;
    uint32_t bytesPerLine = 0; // bytes per channel line
    uint32_t channels = 0;     // 4 where the source had 6 or 8
    uint32_t magic = 0;        // first header word after deciphering
    uint32_t wasEightChannel = 0;
    uint32_t wasSixChannel = 0;
    uint32_t sourceWidth = 0;  // pixels per line as taken from the header
    uint64_t dataEnd = 0;      // offset at which the image data ends
};

enum class PrnError {
    None,
    OpenFailed,
    ShortHeader,
    UnknownMagic,
    ZeroBitsPerPixel,
    UnsupportedBitsPerPixel, // every stage takes 2-bit pixels
    ZeroBytesPerLine,
    ZeroChannels,
    LowResolution,   // y resolution below 600 dpi after normalisation
    SizeOverflow,
};

// English text of an error, for logs and messages.
const char* PrnErrorText(PrnError error);

// Reads the header at the start of `bytes` (at least 84 bytes, deciphered in place when needed)
// into `g`: layout by magic, width clamp, 8- and 6-channel normalisation, dataEnd and the final
// rounding. `dataStart` receives 84 or 48. `headCount` only matters for six-channel data.
PrnError ParsePrnHeader(uint8_t* bytes, uint32_t headCount, PrnGeometry& g, uint32_t& dataStart);

// Replaces the geometry by an 84-byte header held by the RIP line queue (no width clamp; dataEnd
// is kept), then normalises channels and applies the final rounding.
PrnError ApplyQueueHeader(const PRN_HEADER& header, uint32_t headCount, PrnGeometry& g);

// Final rounding: height down to a multiple of yDpi / 600.
void ApplyPrnFinalRounding(PrnGeometry& g);
