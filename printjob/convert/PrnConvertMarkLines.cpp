/*
 * Passes the mark through two files on disk: the canvas picture and the PRN file converted from
 * it. Each step runs only if the one before it succeeded, and a failure anywhere gives an empty
 * list.
 */
#include "printjob/convert/PrnConvertMarkLines.h"

#include "boardlink/records/MarkPrint.h"
#include "common/Paths.h"
#include "common/PrnHeader.h"
#include "platform/os/Files.h"
#include "printdata/MemoryLimit.h"
#include "printjob/convert/BitmapToPrn.h"

#include <new>

MarkRowList LoadPrnLines(const std::string& path)
{
    MarkRowList lines;
    std::string file;
    if (!platform::ReadFile(path, file) || file.size() < kPrnHeaderSize)
        return lines;
    const auto* bytes = reinterpret_cast<const uint8_t*>(file.data());
    const uint32_t magic = PrnLoadLe32(bytes);
    if (magic != kPrnMagicVKDR && magic != kPrnMagicDUZI)
        return lines;
    const uint64_t height = PrnLoadLe32(bytes + 12);
    const uint64_t bpl = PrnLoadLe32(bytes + 36);
    const uint64_t count = height * 4;
    // The order matters: bpl is known to be non-zero before the division, and once the division
    // test holds, count * bpl is at most the file's size and cannot overflow.
    if (bpl == 0 || (file.size() - kPrnHeaderSize) / bpl < count || !FitsInMemory(count * bpl))
        return lines;
    try {
        lines.reserve(size_t(count));
        for (uint64_t i = 0; i < count; ++i) {
            const uint8_t* line = bytes + kPrnHeaderSize + bpl * i;
            lines.emplace_back(line, line + bpl);
        }
    } catch (const std::bad_alloc&) {
        // Lines built before memory ran out are dropped, so the caller gets the full set or
        // nothing.
        lines.clear();
    }
    return lines;
}

MarkRowList GenerateMarkPrint(CDrawCanvas& canvas, const std::string& text)
{
    if (!DrawMarkPicture(canvas, text) || !ConvertBmpToPrn("test.bmp", 360, 600))
        return {};
    return LoadPrnLines(GetExeDir() + "test.bmp.prn");
}
