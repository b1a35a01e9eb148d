// The RIP stream's header handling: any 48- or 84-byte header (enciphered or not), with the
// receiver's set-up from one byte, followed by at most a few rows. A refused header takes in
// nothing, a job too large for the disk leaves no job file, and a stream that went to the file
// left exactly what it took in there.
#include "operations/intake/RipStream.h"

#include "common/DataCipher.h"
#include "printdata/RipDataQueue.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <unistd.h>

namespace {

class BytesSource : public RipByteSource {
public:
    BytesSource(const uint8_t* data, size_t size) : data_(data), size_(size) {}
    long Receive(void* buffer, size_t size) override
    {
        const size_t n = std::min(size, size_ - at_);
        std::memcpy(buffer, data_ + at_, n);
        at_ += n;
        return long(n);
    }
    bool Pause(int) override { return false; }

private:
    const uint8_t* data_;
    size_t size_;
    size_t at_ = 0;
};

// The ring holds 120000 lines of the header's line length: past 2000 bytes it would outgrow the
// fuzzer's memory limit (lengths the stream refuses never reach it).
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
    if (!legacy)
        DecryptPrnHeaderIfNeeded(h);
    const uint32_t lineBytes = PrnLoadLe32(h + (legacy ? 12 : 36));
    return lineBytes <= 2000 || lineBytes > kRipMaxLineBytes;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1 || size > 4096)
        return 0;
    const uint8_t options = data[0];
    ++data;
    --size;
    if (!RingFits(data, size))
        return 0;

    static const std::string folder = "/tmp/fuzz_rip_header_" + std::to_string(getpid());
    const std::string jobFile = folder + "/temp/tem.rip";
    std::error_code ec;
    std::filesystem::remove_all(folder, ec);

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

    BytesSource source(data, size);
    const RipStreamResult result = ReceiveRipStream(source, queue, {});
    const bool fileThere = std::filesystem::exists(jobFile, ec);
    switch (result.end) {
    case RipStreamEnd::BadHeader:
        if (!queue.HasHeaderError() || fileThere || result.rows != 0)
            std::abort();
        break;
    case RipStreamEnd::TooLarge:
        if (!queue.TakeOversizedStream() || fileThere || result.rows != 0)
            std::abort();
        break;
    default:
        if (result.toFile) {
            const uint64_t headerBytes =
                PrnLoadLe32(data) == kPrnMagic5555 || PrnLoadLe32(data) == kPrnMagicFyft ? 48 : kPrnHeaderSize;
            if (!fileThere ||
                std::filesystem::file_size(jobFile, ec) != headerBytes + result.rows * uint64_t(result.header.bytesPerLine))
                std::abort();
        }
        break;
    }
    while (queue.Pop() != nullptr) {
    }
    std::filesystem::remove_all(folder, ec);
    return 0;
}
