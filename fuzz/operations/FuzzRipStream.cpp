// Fuzzes the RIP job stream: header (legacy or 84-byte, enciphered or not), destination and rows.
// Input: one byte of receive-piece size, one byte of options, then the stream as the sender sends it.
#include "operations/intake/RipStream.h"

#include "common/DataCipher.h"
#include "printdata/RipDataQueue.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <unistd.h>

namespace {

class BytesSource : public RipByteSource {
public:
    BytesSource(const uint8_t* data, size_t size, size_t piece) : data_(data), size_(size), piece_(piece) {}
    long Receive(void* buffer, size_t size) override
    {
        const size_t n = std::min({size, size_ - at_, piece_});
        std::memcpy(buffer, data_ + at_, n);
        at_ += n;
        return long(n);
    }
    bool Pause(int) override { return true; }

private:
    const uint8_t* data_;
    size_t size_;
    size_t piece_;
    size_t at_ = 0;
};

// The ring is 120000 lines of the header's line length: keep it small enough for the fuzzer's
// memory limit (refused lengths still pass, they never reach the ring).
bool RingFits(const uint8_t* stream, size_t size)
{
    if (size < 4)
        return true;
    const uint32_t tag = PrnLoadLe32(stream);
    const bool legacy = tag == kPrnMagic5555 || tag == kPrnMagicFyft;
    if (size < (legacy ? 48 : kPrnHeaderSize))
        return true;
    uint8_t h[kPrnHeaderSize] = {};
    std::memcpy(h, stream, legacy ? 48 : kPrnHeaderSize);
    uint32_t lineBytes = 0;
    if (legacy) {
        lineBytes = PrnLoadLe32(h + 12);
    } else {
        DecryptPrnHeaderIfNeeded(h);
        lineBytes = PrnLoadLe32(h + 36);
    }
    return lineBytes <= 2000 || lineBytes > kRipMaxLineBytes;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // Past 120000 rows a full ring waits for a reader.
    if (size < 2 || size > 100000)
        return 0;
    const size_t piece = size_t(data[0] % 97) + 1;
    const uint8_t options = data[1];
    data += 2;
    size -= 2;
    if (!RingFits(data, size))
        return 0;

    static const std::string jobFile = "/tmp/fuzz_rip_" + std::to_string(getpid()) + ".rip";
    static uint8_t pattern = 0, printing = 0;
    pattern = options & 1;
    RipDataQueue queue("127.0.0.1", 0);
    RipDataQueue::ReceiverConfig config;
    config.patternFlag = &pattern;
    config.printingFlag = &printing;
    config.colourCount = 4 + ((options >> 1) & 3);
    config.groupCount = 1 + ((options >> 3) & 3);
    config.printerType8C1G = (options >> 5) & 1;
    config.alwaysToFile = (options >> 6) & 1;
    config.jobFilePath = jobFile;
    queue.Configure(config);
    queue.SetSleepForTest([](int) {});

    BytesSource source(data, size, piece);
    const RipStreamResult result = ReceiveRipStream(source, queue, {});
    if (result.end == RipStreamEnd::Complete && !result.toFile &&
        uint64_t(queue.GetPendingCount()) != result.rows)
        __builtin_trap();
    while (queue.Pop() != nullptr) {
    }
    return 0;
}
