/*
 * Brings the differing PRN headers into one PRN_HEADER and judges whether a job's resolutions suit
 * the printer. ReadJobHeader reads twice: 16 bytes to learn the tag and from it the header's size,
 * then the header itself from the start of the file. CheckJobResolution does no reading and works
 * on the result, so a caller reads first and checks second.
 */
#include "mainwindow/joblist/JobHeaderReader.h"

#include <cstdio>
#include <cstring>
#include <memory>

#include "common/DataCipher.h"
#include "printdata/PrnHeader.h"

namespace {

struct FileCloser {
    void operator()(std::FILE* f) const { std::fclose(f); }
};

// A first word of 0 is accepted only as it stands after deciphering, since IsKnownPrnTag does not
// know 0.
bool IsLegacyTag(uint32_t tag) { return tag == kPrnMagicFyft || tag == kPrnMagic5555 || tag == 0; }

void DecipherUnlessKnown(uint8_t* bytes)
{
    if (!IsKnownPrnTag(bytes))
        DecryptPrnHeader(bytes);
}

const JobRefusal kXYMismatch{"x,y方向分辨率不匹配!", "The x, y direction resolution does not match!"};
const JobRefusal kXMismatch{"x方向分辨率不匹配!", "The x direction resolution does not match!"};
const JobRefusal kYMismatch{"y方向分辨率不匹配!", "The y direction resolution does not match!"};
const JobRefusal kBadPrinter{"打印机分辨率或喷头组数为0, 无法检查任务!",
                             "The printer reports a resolution or head group count of 0; the job cannot be checked!"};
const JobRefusal kBadHeader{"打印任务的文件头无效!", "The print job's header is not valid!"};

} // namespace

bool IsKnownPrnTag(const void* header)
{
    const uint32_t w = PrnLoadLe32(static_cast<const uint8_t*>(header));
    return w == kPrnMagicVKDR || w == kPrnMagicDUZI || w == kPrnMagic5555 || w == kPrnMagicFyft;
}

bool ReadJobHeader(const std::string& path, PRN_HEADER& header, uint32_t* rawTag, uint32_t* headerSize)
{
    std::unique_ptr<std::FILE, FileCloser> file(std::fopen(path.c_str(), "rb"));
    if (!file)
        return false;
    uint8_t bytes[kPrnHeaderSize] = {};
    if (std::fread(bytes, 1, 16, file.get()) != 16)
        return false;
    if (rawTag != nullptr)
        *rawTag = PrnLoadLe32(bytes);
    DecipherUnlessKnown(bytes);
    const uint32_t tag = PrnLoadLe32(bytes);
    size_t size = 0;
    if (tag == kPrnMagicVKDR)
        size = kPrnHeaderSize;
    else if (tag == kPrnMagicDUZI || IsLegacyTag(tag))
        size = kPrnLegacyHeaderSize;
    else
        return false;

    // The first 16 bytes may have been deciphered in place, so the buffer is cleared and filled
    // again from the file before the whole header is deciphered.
    std::memset(bytes, 0, sizeof bytes);
    if (std::fseek(file.get(), 0, SEEK_SET) != 0)
        return false;
    // A short file leaves the rest of the buffer zero, as the zeroed buffer of a short read does.
    (void)std::fread(bytes, 1, size, file.get());
    DecipherUnlessKnown(bytes);

    if (tag == kPrnMagicVKDR) {
        header = PRN_HEADER::FromBytes(bytes);
    } else {
        uint8_t own[kPrnHeaderSize] = {};
        PRN_HEADER out = PRN_HEADER::FromBytes(own);
        out.magic = PrnLoadLe32(bytes);
        if (tag == kPrnMagicDUZI) {
            out.width = PrnLoadLe32(bytes + 8);
            out.height = PrnLoadLe32(bytes + 12);
            out.channels = PrnLoadLe32(bytes + 16);
            out.bitsPerPixel = PrnLoadLe32(bytes + 20);
            out.xDpi = PrnLoadLe32(bytes + 24);
            out.yDpi = PrnLoadLe32(bytes + 28);
            out.bytesPerLine = PrnLoadLe32(bytes + 36);
        } else {
            const PrnLegacyHeader legacy = PrnLegacyHeader::FromBytes(bytes);
            out.xDpi = legacy.xDpi;
            out.yDpi = legacy.yDpi;
            out.bytesPerLine = legacy.bytesPerLine;
            out.height = legacy.height;
            out.width = legacy.width;
            out.channels = legacy.channels;
            out.bitsPerPixel = legacy.bitsPerPixel;
        }
        header = out;
    }
    if (headerSize != nullptr)
        *headerSize = uint32_t(size);
    return true;
}

bool ReadPrnHeader(const std::string& path, PRN_HEADER& header) { return ReadJobHeader(path, header); }

bool IsHeaderUsable(const PRN_HEADER& header)
{
    return header.width != 0 && header.height != 0 && header.xDpi != 0 && header.yDpi != 0 && header.channels != 0;
}

std::optional<JobRefusal> CheckJobResolution(const PRN_HEADER& header, const PrinterResolution& printer)
{
    const uint32_t p = uint32_t(printer.xPrintResolution);
    const uint32_t g = printer.groupCount > 0 ? uint32_t(printer.groupCount) : 0;
    if (p == 0 || g == 0)
        return kBadPrinter;
    if (!IsHeaderUsable(header))
        return kBadHeader;
    const uint32_t x = header.xDpi;
    const uint32_t y = header.yDpi;
    const uint32_t xy = x * y;  // unsigned 32-bit, as the check has always been made
    // With P 360 the unit is 360 * 600 = 216000. A job of 720 x 1200 gives 864000, which divides
    // evenly; 720 x 1000 gives 720000 and is refused here unless is8C1G is set.
    if (!printer.is8C1G && xy % (p * 600u) != 0)
        return kXYMismatch;
    // The quotient is cut to a whole number. 864000 / 216000 gives 4, so with 2 groups the job
    // passes at once; 540 x 1200 gives 3, goes on to the checks below and fails on x, as 540 % 360
    // is 180.
    const uint32_t q = uint32_t(double(xy) / double(p * 600u));
    if (q % g == 0)
        return std::nullopt;
    if (!(double(x) == printer.xPrintResolution && double(x) == printer.encoderResolution) && y % 600 != 0)
        return kXYMismatch;
    if (x % p != 0)
        return kXMismatch;
    // A y that is no multiple of 600 gets this far only when x equals both P and E, for example
    // 360 x 900 on an is8C1G printer with P and E of 360 and 2 groups, where q is 1.
    if (y % 600 != 0)
        return kYMismatch;
    return std::nullopt;
}
