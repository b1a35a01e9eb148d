// Fuzzes the PRN header reader and a RIP line stream read through the band reader.
// Input: 84 header bytes (enciphered or not, any layout), 8 placement bytes, then channel lines.
#include "printdata/BandReader.h"
#include "printdata/PassSink.h"
#include "printdata/PrnGeometry.h"
#include "printdata/RipDataQueue.h"

#include <algorithm>
#include <array>
#include <cstring>

namespace {

class NullSink : public PassSink {
public:
    int BlockCount() override { return 0; }
    void TakeLine(uint8_t* line, int lineBytes, uint32_t) override
    {
        if (line && lineBytes > 0)
            sum += line[0] + line[lineBytes - 1];
    }
    void EndOfInput(bool) override {}
    unsigned sum = 0;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::array<uint8_t, kPrnHeaderSize> header{};
    std::memcpy(header.data(), data, std::min(size, header.size()));
    PrnGeometry g;
    uint32_t dataStart = 0;
    if (ParsePrnHeader(header.data(), 4, g, dataStart) != PrnError::None)
        return 0;
    if (size < kPrnHeaderSize + 8)
        return 0;

    // The deciphered header, as a stream producer would hand it to the queue.
    const PRN_HEADER h = PRN_HEADER::FromBytes(header.data());
    // Keeps the harness within its memory and time limits; the product takes larger values.
    if (h.bytesPerLine > 256 || h.channels > 16 || h.width > 65536 || h.xDpi > 4800 || h.yDpi > 4800)
        return 0;
    RipDataQueue queue;
    queue.SetSleepForTest([](int) {});
    if (!queue.SetHeader(h))
        return 0;

    const uint8_t* p = data + kPrnHeaderSize;
    PrnJobParams job;
    job.copiesX = 0.25 * (p[0] % 13);
    job.copiesY = 0.25 * (p[1] % 13);
    job.gapX = p[2] * 0.1;
    job.gapY = p[3] * 0.05;
    job.cropLeft = p[4] * 0.2;
    job.cropWidth = (p[5] & 0x7F) * 0.5;
    job.cropTop = p[6] * 0.1;
    job.cropLength = (p[7] & 0x7F) * 0.2;
    job.mirrorX = p[5] >> 7;
    job.noCopyCache = p[7] >> 7;
    job.headCount = 4;

    const uint8_t* lines = p + 8;
    const size_t bytes = size - kPrnHeaderSize - 8;
    const int count = h.bytesPerLine ? int(std::min<size_t>(bytes / h.bytesPerLine, 50000)) : 0;
    queue.PushLines(reinterpret_cast<const char*>(lines), int(h.bytesPerLine), count);
    queue.EndStream();

    auto reader = BandReader::Create(job, 1, 600, &queue);
    if (!reader || reader->lineBytes() > (1 << 20))
        return 0;
    reader->SetSleepForTest([](int) {});
    NullSink sink;
    reader->ReadLoop(sink, &queue, nullptr);
    return 0;
}
