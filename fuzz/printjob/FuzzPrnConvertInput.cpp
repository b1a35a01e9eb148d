// What the converters take from outside: the job file's header and the BMP of the mark print.
// The first byte picks the reader; the rest is its input. A reader either refuses the bytes or
// gives a result whose sizes agree with what it read.
#include "boardlink/records/BandBitmap.h"
#include "common/PrnHeader.h"
#include "printjob/convert/BitmapToPrn.h"
#include "printjob/convert/PrnConvertSource.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    const uint8_t mode = data[0];
    ++data;
    --size;
    if (mode & 1) {
        std::vector<uint8_t> prn;
        if (!BmpToPrnBytes(data, size, 360, 600, prn))
            return 0;
        const PRN_HEADER h = PRN_HEADER::FromBytes(prn.data());
        if (h.bytesPerLine != PlaneLineBytes(h.width) ||
            prn.size() != kPrnHeaderSize + uint64_t(h.bytesPerLine) * 4 * h.height)
            std::abort();
        return 0;
    }
    uint8_t bytes[kPrnHeaderSize] = {};
    std::memcpy(bytes, data, std::min(size, sizeof bytes));
    PrnSourceHeader header;
    if (!ParsePrnSourceHeader(bytes, std::min(size, sizeof bytes), header))
        return 0;
    if (header.dataStart != header.Size() || (header.legacy ? header.dataStart != 48 : header.dataStart != 84))
        std::abort();
    const PRN_HEADER mapped = header.Mapped(true);
    if (mapped.magic != kPrnMagicVKDR || mapped.width != header.width || mapped.height != header.height ||
        mapped.channels != header.channels || mapped.bytesPerLine != header.bytesPerLine ||
        mapped.xDpi != header.xDpi || mapped.yDpi != header.yDpi)
        std::abort();
    // A header whose first word reads 0 only after deciphering would be deciphered again.
    if (header.magic == 0)
        return 0;
    header.SetHeight(header.height / 2 * 3);
    header.SetChannels(4);
    PrnSourceHeader again;
    uint8_t copy[kPrnHeaderSize];
    std::memcpy(copy, header.bytes.data(), sizeof copy);
    if (!ParsePrnSourceHeader(copy, sizeof copy, again) || again.height != header.height || again.channels != 4)
        std::abort();
    return 0;
}
