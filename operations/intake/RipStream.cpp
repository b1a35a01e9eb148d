#include "operations/intake/RipStream.h"

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <vector>

#include "common/DataCipher.h"
#include "printdata/RipDataQueue.h"

namespace {

using Log = std::function<void(const std::string&)>;

void Say(const Log& log, const std::string& text)
{
    if (log)
        log(text);
}

bool IsLegacyTag(uint32_t tag) { return tag == kPrnMagic5555 || tag == kPrnMagicFyft; }

bool IsStreamTag(uint32_t tag)
{
    return tag == kPrnMagicVKDR || tag == kPrnMagicDUZI || IsLegacyTag(tag);
}

// The window's flags are single bytes written atomically by their owner.
bool FlagSet(const uint8_t* flag) { return flag != nullptr && __atomic_load_n(flag, __ATOMIC_ACQUIRE) != 0; }

// Receives until `size` bytes came; fewer when the sender stopped sending or broke off.
size_t ReceiveUpTo(RipByteSource& source, uint8_t* buffer, size_t size)
{
    size_t got = 0;
    while (got < size) {
        const long n = source.Receive(buffer + got, size - got);
        if (n <= 0)
            break;
        got += size_t(n);
    }
    return got;
}

bool RowsGoToRing(const RipDataQueue::ReceiverConfig& c, const PRN_HEADER& h)
{
    if (c.alwaysToFile)
        return false;
    if (FlagSet(c.patternFlag))
        return true;
    if (c.printerType8C1G || int64_t(h.channels) != c.colourCount)
        return false;
    if (c.groupCount == 1 || c.groupCount == 2)
        return true;
    return c.groupCount == 3 && int64_t(h.xDpi) == c.xPrintResolution;
}

struct FileCloser {
    void operator()(std::FILE* f) const { std::fclose(f); }
};
using File = std::unique_ptr<std::FILE, FileCloser>;

// The declared job in bytes (header and every channel line); the largest value when it overflows.
uint64_t DeclaredBytes(const PRN_HEADER& h, size_t headerSize)
{
    uint64_t lines = 0, bytes = 0, total = 0;
    if (__builtin_mul_overflow(uint64_t(h.channels), uint64_t(h.height), &lines) ||
        __builtin_mul_overflow(lines, uint64_t(h.bytesPerLine), &bytes) ||
        __builtin_add_overflow(bytes, uint64_t(headerSize), &total))
        return UINT64_MAX;
    return total;
}

// True when the disk of `path` has room for `bytes` and still keeps kRipDiskReserveBytes free
// (an old job file of the same name is about to go, so its bytes count as free).
bool FitsTheDisk(const std::string& path, uint64_t bytes)
{
    std::error_code ec;
    std::filesystem::path folder = std::filesystem::path(path).parent_path();
    if (folder.empty())
        folder = ".";
    // The folder is made later; its nearest existing parent has the same disk.
    while (!std::filesystem::exists(folder, ec) && folder.has_parent_path() && folder != folder.parent_path())
        folder = folder.parent_path();
    const std::filesystem::space_info space = std::filesystem::space(folder, ec);
    if (ec)
        return false;
    uint64_t available = space.available;
    const uintmax_t old = std::filesystem::file_size(path, ec);
    if (!ec)
        available += old;
    return available >= kRipDiskReserveBytes && bytes <= available - kRipDiskReserveBytes;
}

File MakeJobFile(const std::string& path, const uint8_t* raw, size_t rawSize)
{
    std::error_code ec;
    std::filesystem::remove(path, ec);
    const std::filesystem::path parent = std::filesystem::path(path).parent_path();
    if (!parent.empty())
        std::filesystem::create_directories(parent, ec);
    File file(std::fopen(path.c_str(), "wb"));
    if (!file)
        return nullptr;
    if (std::fwrite(raw, 1, rawSize, file.get()) != rawSize || std::fflush(file.get()) != 0)
        return nullptr;
    return file;
}

}  // namespace

const char* RipStreamEndName(RipStreamEnd end)
{
    switch (end) {
    case RipStreamEnd::ShortHeader: return "short header";
    case RipStreamEnd::HeaderLate: return "header too late";
    case RipStreamEnd::BadHeader: return "bad header";
    case RipStreamEnd::FileFailed: return "job file failed";
    case RipStreamEnd::TooLarge: return "too large for the disk";
    case RipStreamEnd::Complete: return "complete";
    case RipStreamEnd::Broken: return "broken";
    case RipStreamEnd::Ended: return "ended";
    case RipStreamEnd::Stopping: return "stopping";
    }
    return "?";
}

PRN_HEADER MapLegacyRipHeader(const uint8_t* legacy48)
{
    uint8_t bytes[kPrnHeaderSize] = {};
    std::memcpy(bytes, legacy48, 48);
    // (legacy offset, 84-byte offset): x dpi, y dpi, bytes per line, height, width, channels, bits.
    static constexpr std::pair<int, int> kMoves[] = {{4, 24}, {8, 28}, {12, 36}, {16, 12}, {20, 8}, {28, 16}, {32, 20}};
    for (const auto& [from, to] : kMoves)
        PrnStoreLe32(bytes + to, PrnLoadLe32(legacy48 + from));
    return PRN_HEADER::FromBytes(bytes);
}

RipStreamResult ReceiveRipStream(RipByteSource& source, RipDataQueue& queue, const Log& log)
{
    RipStreamResult result;

    // Header: the tag, then the rest of the layout it names, however TCP cuts it up.
    uint8_t raw[kPrnHeaderSize] = {};
    auto headerCut = [&] {
        return source.Stopping() ? RipStreamEnd::Stopping
                                 : source.HeaderLate() ? RipStreamEnd::HeaderLate : RipStreamEnd::ShortHeader;
    };
    if (ReceiveUpTo(source, raw, 4) != 4) {
        result.end = headerCut();
        return result;
    }
    const bool legacy = IsLegacyTag(PrnLoadLe32(raw));
    const size_t headerSize = legacy ? 48 : kPrnHeaderSize;
    if (ReceiveUpTo(source, raw + 4, headerSize - 4) != headerSize - 4) {
        result.end = headerCut();
        if (result.end == RipStreamEnd::ShortHeader)
            Say(log, "RIP stream: short header");
        return result;
    }
    source.HeaderReceived();
    if (legacy) {
        result.header = MapLegacyRipHeader(raw);
    } else {
        uint8_t plain[kPrnHeaderSize];
        std::memcpy(plain, raw, sizeof(plain));
        DecryptPrnHeaderIfNeeded(plain);
        result.header = PRN_HEADER::FromBytes(plain);
    }
    const PRN_HEADER& h = result.header;
    if (!IsStreamTag(h.magic) || h.bytesPerLine == 0 || h.bytesPerLine > kRipMaxLineBytes) {
        queue.SetHeaderError();
        result.end = RipStreamEnd::BadHeader;
        Say(log, "RIP stream refused: tag " + std::to_string(h.magic) + ", bytes per line " +
                     std::to_string(h.bytesPerLine));
        return result;
    }
    const RipDataQueue::ReceiverConfig config = queue.GetConfig();
    // A sender writes as much as its header declares: a job for the file that its disk cannot take
    // is refused before anything of it is taken in, rather than filling the disk.
    if (!RowsGoToRing(config, h)) {
        const uint64_t declared = DeclaredBytes(h, headerSize);
        if (!FitsTheDisk(config.jobFilePath, declared)) {
            result.end = RipStreamEnd::TooLarge;
            Say(log, "RIP stream refused: " + std::to_string(declared) + " bytes declared, more than the disk of " +
                         config.jobFilePath + " can take");
            queue.SetOversizedStream();
            return result;
        }
    }
    if (!queue.SetHeader(h))
        Say(log, "RIP stream: no memory for the ring of " + std::to_string(h.bytesPerLine) + "-byte lines");

    File file;
    if (!RowsGoToRing(config, h)) {
        file = MakeJobFile(config.jobFilePath, raw, headerSize);
        if (!file) {
            result.end = RipStreamEnd::FileFailed;
            Say(log, "RIP stream: cannot make the job file " + config.jobFilePath);
            queue.EndStream();
            return result;
        }
        queue.SetReceivedFile(true);
        result.toFile = true;
    }

    // Rows, each channel line whole before it moves on.
    const uint32_t lineBytes = h.bytesPerLine;
    const uint64_t total = uint64_t(h.channels) * h.height;
    std::vector<uint8_t> row(lineBytes);
    size_t position = 0;
    int empty = 0;
    while (result.rows < total) {
        if (queue.IsStreamEnded()) {
            result.end = RipStreamEnd::Ended;
            return result;
        }
        const long n = source.Receive(row.data() + position, lineBytes - position);
        if (n < 0 || source.Stopping()) {
            result.end = source.Stopping() ? RipStreamEnd::Stopping : RipStreamEnd::Broken;
            break;
        }
        if (n == 0) {
            if (++empty >= kRipEmptyReceiveLimit || !source.Pause(1)) {
                result.end = source.Stopping() ? RipStreamEnd::Stopping : RipStreamEnd::Broken;
                break;
            }
            continue;
        }
        empty = 0;
        position += size_t(n);
        if (position < lineBytes)
            continue;
        position = 0;
        if (file) {
            if (std::fwrite(row.data(), 1, lineBytes, file.get()) != lineBytes || std::fflush(file.get()) != 0) {
                result.end = RipStreamEnd::FileFailed;
                Say(log, "RIP stream: cannot write the job file " + config.jobFilePath);
                break;
            }
            queue.CountReceivedRow();
        } else {
            queue.Push(reinterpret_cast<const char*>(row.data()), int(lineBytes));
        }
        ++result.rows;
    }
    if (result.rows == total)
        result.end = RipStreamEnd::Complete;
    else if ((result.end == RipStreamEnd::Broken || result.end == RipStreamEnd::FileFailed) &&
             (result.toFile || result.rows != 0))
        // The broken-stream report stops the job of this stream. A stream that put no row into the
        // ring starts no job: a stop raised for it would stop the next sender's job instead.
        queue.SetStreamBroken();
    if (result.end == RipStreamEnd::Broken)
        Say(log, "RIP stream broken after " + std::to_string(result.rows) + " of " + std::to_string(total) + " rows");
    queue.EndStream();
    return result;
}
