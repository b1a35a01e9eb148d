/*
 * Takes a job stream from a file or makes one up, counts its dots and sends it over TCP.
 * RipSendMain reads the options, prints the counts before anything is sent, and hands the same
 * bytes to SendRipStream, which may pause or break off by plan. The counts are read back from the
 * stream's own header and rows, so files and made-up jobs are counted alike and can be compared
 * with what the receiver reports. Each row holds one line per channel, 2 bits per pixel, with the
 * leftmost pixel in the top bits.
 */
#include "tools/ripsend/RipSend.h"

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <thread>

#include "common/AesEcb.h"
#include "common/CipherKeys.h"
#include "common/DataCipher.h"
#include "common/PrnHeader.h"
#include "operations/intake/RipStream.h"
#include "platform/net/TcpListener.h"

namespace {

// Hashes the seed and the position and keeps no state, so the same shape and seed give the same
// job on each run. The low two bits give a value from 0 to 3, where 0 is no dot.
uint8_t Pixel(uint32_t seed, uint64_t row, uint32_t channel, uint64_t x)
{
    uint64_t h = (uint64_t(seed) * 0x9E3779B97F4A7C15ull) ^ (row * 0xC2B2AE3D27D4EB4Full) ^
                 (uint64_t(channel) * 0x165667B19E3779F9ull) ^ (x * 0xD6E8FEB86659FD93ull);
    h ^= h >> 29;
    h *= 0xBF58476D1CE4E5B9ull;
    h ^= h >> 32;
    return uint8_t(h & 3);
}

const char kUsage[] =
    "usage: ripsend [options] HOST PORT\n"
    "  --file PATH         send this PRN file as it is\n"
    "  --width N --height N --channels N --xdpi N --ydpi N --seed N\n"
    "                      make up a job of that shape (default 200 x 10, 4 channels, 720 x 600 dpi)\n"
    "  --legacy            48-byte \"fyft\" header for the made-up job\n"
    "  --encipher          encipher the made-up job's 84-byte header\n"
    "  --segment N         bytes per send (default 65536)\n"
    "  --pause-after N --pause-ms MS   pause once after N bytes\n"
    "  --close-after N     close after N bytes (a broken stream)\n"
    "  --timeout MS        connect, send and close wait (default 10000)\n";

bool ParseNumber(const char* text, uint64_t& out)
{
    char* end = nullptr;
    // strtoull sets errno only on an error, so an old value has to be cleared first. It also
    // accepts "-1" and wraps it to a huge number, hence the test for a leading minus. `out` is
    // left alone on failure.
    errno = 0;
    const unsigned long long v = std::strtoull(text, &end, 10);
    if (errno != 0 || end == text || *end != '\0' || text[0] == '-')
        return false;
    out = v;
    return true;
}

}  // namespace

std::vector<uint8_t> BuildRipJob(const RipJobShape& s)
{
    // Rounded up to whole bytes: width 200 gives 407 / 8 = 50 bytes, width 201 gives 409 / 8 = 51.
    const uint32_t lineBytes = (s.width * 2 + 7) / 8;
    std::vector<uint8_t> out(s.legacy ? 48 : kPrnHeaderSize, 0);
    if (s.legacy) {
        PrnStoreLe32(&out[0], kPrnMagicFyft);
        // Pairs of byte offset and value; the header bytes not named here stay 0.
        const uint32_t fields[][2] = {{4, s.xDpi}, {8, s.yDpi}, {12, lineBytes}, {16, s.height},
                                      {20, s.width}, {28, s.channels}, {32, 2}};
        for (const auto& f : fields)
            PrnStoreLe32(&out[f[0]], f[1]);
    } else {
        PRN_HEADER h;
        h.width = s.width;
        h.height = s.height;
        h.channels = s.channels;
        h.xDpi = s.xDpi;
        h.yDpi = s.yDpi;
        h.bytesPerLine = lineBytes;
        h.ToBytes(out.data());
        // Only this branch looks at `encipher`, so it has no effect together with `legacy`.
        if (s.encipher) {
            uint8_t key[16];
            GetPrnHeaderKey(key);
            // ECB works on whole 16-byte blocks, so five blocks are enciphered in place and the
            // last 4 of the 84 bytes stay plain.
            AesEncryptEcb(key, 16, out.data(), out.data(), 80);
        }
    }
    const size_t start = out.size();
    // The product is computed in size_t, not in 32 bits. The default shape adds 50 * 4 * 10 = 2000
    // bytes. They must start as 0 because the pixels are ORed in.
    out.resize(start + size_t(lineBytes) * s.channels * s.height, 0);
    uint8_t* line = out.data() + start;
    // Row 0 of each channel comes first, then row 1. Pixel 0 goes to byte 0 shifted by 6, pixel 3
    // to byte 0 unshifted, pixel 5 to byte 1 shifted by 4.
    for (uint64_t row = 0; row < s.height; ++row)
        for (uint32_t c = 0; c < s.channels; ++c, line += lineBytes)
            for (uint64_t x = 0; x < s.width; ++x)
                line[x / 4] |= uint8_t(Pixel(s.seed, row, c, x) << (6 - 2 * (x % 4)));
    return out;
}

std::vector<std::array<uint64_t, 4>> CountRipDotsBySize(const std::vector<uint8_t>& stream)
{
    if (stream.size() < 4)
        return {};
    const uint32_t tag = PrnLoadLe32(stream.data());
    // Either legacy tag means a 48-byte header. Everything else is taken as the 84-byte form,
    // since an enciphered header shows no plain tag.
    const bool legacy = tag == kPrnMagic5555 || tag == kPrnMagicFyft;
    const size_t headerSize = legacy ? 48 : kPrnHeaderSize;
    if (stream.size() < headerSize)
        return {};
    PRN_HEADER h;
    if (legacy) {
        h = MapLegacyRipHeader(stream.data());
    } else {
        // Worked on as a copy, because deciphering changes the bytes in place and the stream must
        // stay as it will be sent.
        uint8_t bytes[kPrnHeaderSize];
        std::memcpy(bytes, stream.data(), sizeof(bytes));
        DecryptPrnHeaderIfNeeded(bytes);
        h = PRN_HEADER::FromBytes(bytes);
    }
    // Both values are divisors below.
    if (h.bytesPerLine == 0 || h.channels == 0)
        return {};
    std::vector<std::array<uint64_t, 4>> dots(h.channels, std::array<uint64_t, 4>{});
    // A width larger than the line can hold is cut down, so no pixel is read from the next line:
    // width 201 with 50 bytes per line counts 200 pixels.
    const uint64_t pixels = std::min<uint64_t>(h.width, uint64_t(h.bytesPerLine) * 4);
    // Only lines that are complete in the stream count, so a file that was cut short is counted up
    // to its last whole line.
    const uint64_t lines = std::min<uint64_t>(uint64_t(h.channels) * h.height, (stream.size() - headerSize) / h.bytesPerLine);
    for (uint64_t i = 0; i < lines; ++i) {
        const uint8_t* line = stream.data() + headerSize + i * h.bytesPerLine;
        for (uint64_t x = 0; x < pixels; ++x)
            ++dots[i % h.channels][(line[x / 4] >> (6 - 2 * (x % 4))) & 3];
    }
    // The loop counts the empty pixels too, which spares it a test; they are no dots, so their
    // count is cleared here.
    for (auto& channel : dots) channel[0] = 0;
    return dots;
}

std::vector<uint64_t> CountRipDots(const std::vector<uint8_t>& stream)
{
    std::vector<uint64_t> dots;
    for (const auto& channel : CountRipDotsBySize(stream)) dots.push_back(channel[1] + channel[2] + channel[3]);
    return dots;
}

RipSendResult SendRipStream(const std::string& host, int port, const std::vector<uint8_t>& stream,
                            const RipSendPlan& plan)
{
    RipSendResult result;
    TcpConnection c = TcpConnection::Connect(host, port, plan.timeoutMs, &result.error);
    if (!c.IsOpen())
        return result;
    // A segment of 0 would make every send empty and the loop would never end.
    const size_t segment = plan.segment == 0 ? 1 : plan.segment;
    // A close point beyond the stream is cut to its length.
    const uint64_t end = plan.closeAfter ? std::min<uint64_t>(plan.closeAfter, stream.size()) : stream.size();
    // With no pause wanted, it counts as already taken.
    bool paused = plan.pauseAfter == 0;
    while (result.sent < end) {
        uint64_t n = std::min<uint64_t>(segment, end - result.sent);
        // Shortens the segment so that the pause falls on the exact byte: with 65536 per send and
        // a pause after 100000, the sends are 65536 and 34464. The difference cannot go below 0,
        // because `paused` is set as soon as the point is reached.
        if (!paused)
            n = std::min<uint64_t>(n, plan.pauseAfter - result.sent);
        const long sent = c.SendAll(stream.data() + result.sent, size_t(n), plan.timeoutMs);
        // The count covers the earlier segments only; whatever part of this one went out is not
        // included.
        if (sent < 0) {
            result.error = "send failed after " + std::to_string(result.sent) + " bytes";
            return result;
        }
        result.sent += n;
        if (!paused && result.sent >= plan.pauseAfter) {
            paused = true;
            std::this_thread::sleep_for(std::chrono::milliseconds(plan.pauseMs));
        }
    }
    // A planned break counts as success, without waiting for the server, even if the close point
    // covered the whole stream.
    if (plan.closeAfter) {
        result.ok = true;
        return result;
    }
    // The server closes once it has the last row.
    c.ShutdownSend();
    uint8_t byte;
    // The read serves only as a wait for the server; a timeout is the one outcome treated as a
    // failure.
    const long n = c.Receive(&byte, 1, plan.timeoutMs);
    if (n == kTcpTimedOut) {
        result.error = "the server did not close the stream";
        return result;
    }
    result.ok = true;
    return result;
}

// Returns 2 for bad arguments, 1 when the file cannot be read or the sending fails, and 0
// otherwise.
int RipSendMain(int argc, const char* const* argv)
{
    RipJobShape shape;
    RipSendPlan plan;
    std::string file;
    std::vector<std::string> positional;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        // Takes the next argument as the option's value and steps over it only if it parses.
        auto number = [&](uint64_t& out) {
            if (i + 1 >= argc || !ParseNumber(argv[i + 1], out))
                return false;
            ++i;
            return true;
        };
        uint64_t v = 0;
        bool ok = true;
        // Ranges are tested before a value is narrowed. An assignment in the chain also counts as
        // a condition, so options that may be 0 end in ", true"; without it "--seed 0" would be
        // refused. An option whose value is missing, such as a final "--file", falls through to
        // the last branch and is refused.
        if (a == "--file" && i + 1 < argc) file = argv[++i];
        else if (a == "--legacy") shape.legacy = true;
        else if (a == "--encipher") shape.encipher = true;
        else if (a == "--width") ok = number(v) && v > 0 && v <= 1000000 && (shape.width = uint32_t(v));
        else if (a == "--height") ok = number(v) && v > 0 && v <= 10000000 && (shape.height = uint32_t(v));
        else if (a == "--channels") ok = number(v) && v > 0 && v <= 64 && (shape.channels = uint32_t(v));
        else if (a == "--xdpi") ok = number(v) && v > 0 && v <= 100000 && (shape.xDpi = uint32_t(v));
        else if (a == "--ydpi") ok = number(v) && v > 0 && v <= 100000 && (shape.yDpi = uint32_t(v));
        else if (a == "--seed") ok = number(v) && v <= 0xFFFFFFFFu && ((shape.seed = uint32_t(v)), true);
        else if (a == "--segment") ok = number(v) && v > 0 && ((plan.segment = size_t(v)), true);
        else if (a == "--pause-after") ok = number(plan.pauseAfter);
        else if (a == "--pause-ms") ok = number(v) && v <= 3600000 && ((plan.pauseMs = int(v)), true);
        else if (a == "--close-after") ok = number(plan.closeAfter);
        else if (a == "--timeout") ok = number(v) && v <= 3600000 && ((plan.timeoutMs = int(v)), true);
        else if (!a.empty() && a[0] != '-') positional.push_back(a);
        else ok = false;
        if (!ok) {
            std::fprintf(stderr, "ripsend: bad option %s\n%s", a.c_str(), kUsage);
            return 2;
        }
    }
    uint64_t port = 0;
    if (positional.size() != 2 || !ParseNumber(positional[1].c_str(), port) || port == 0 || port > 65535) {
        std::fputs(kUsage, stderr);
        return 2;
    }
    std::vector<uint8_t> stream;
    if (!file.empty()) {
        std::ifstream in(file, std::ios::binary);
        if (!in) {
            std::fprintf(stderr, "ripsend: cannot read %s\n", file.c_str());
            return 1;
        }
        stream.assign(std::istreambuf_iterator<char>(in), {});
    } else {
        stream = BuildRipJob(shape);
    }
    // If the header cannot be read this is empty and no counts are printed, but the stream is
    // still sent.
    const std::vector<std::array<uint64_t, 4>> dots = CountRipDotsBySize(stream);
    for (size_t c = 0; c < dots.size(); ++c)
        std::printf("channel %zu: %llu dots\n", c, static_cast<unsigned long long>(dots[c][1] + dots[c][2] + dots[c][3]));
    for (size_t c = 0; c < dots.size(); ++c)
        for (size_t size = 1; size <= 3; ++size)
            std::printf("channel %zu size %zu: %llu dots\n", c, size, static_cast<unsigned long long>(dots[c][size]));
    const RipSendResult r = SendRipStream(positional[0], int(port), stream, plan);
    // Printed before the result is tested, so a broken send also shows how far it got.
    std::printf("sent %llu of %zu bytes\n", static_cast<unsigned long long>(r.sent), stream.size());
    if (!r.ok) {
        std::fprintf(stderr, "ripsend: %s\n", r.error.c_str());
        return 1;
    }
    return 0;
}
