/*
 * Converts a PRN file by spreading the first two lines of each group of G over three output lines,
 * and scales the height and y resolution in the header to suit. The header is checked first, then
 * the threshold table is loaded, and masks built from it decide which output line receives each
 * pixel. The group loop then only combines input with masks. Progress and the stop flag are
 * atomics, so another thread can follow or end the run.
 */
#include "printdata/OneAndHalfConversion.h"

#include "printdata/PrnHeader.h"
#include "printdata/ThresholdTable.h"

#include <cstdio>
#include <cstring>

#include <sys/stat.h>
#include <memory>
#include <vector>

namespace {

struct FileCloser {
    void operator()(std::FILE* f) const
    {
        if (f)
            std::fclose(f);
    }
};
using File = std::unique_ptr<std::FILE, FileCloser>;

constexpr int kBlocks = kThresholdPeriod;
// Rows 0 to 2 mask the first input line for the three output lines, rows 3 to 5 the second.
constexpr int kRowsPerBlock = 6;

} // namespace

// Uses the current screen geometry and thresholds, so the converter loads the table before calling
// this. The caller's six pointers are advanced by one line each.
void BuildOneAndHalfMaskRow(int32_t row, int32_t plane, uint8_t* rows[6])
{
    const ScreenGeometry g = GetScreenGeometry();
    const int bpp = g.bitsPerPixel ? g.bitsPerPixel : 2;
    const int perByte = 8 / bpp;
    const uint32_t mask = (1u << bpp) - 1;
    uint32_t x = 0;
    for (uint32_t b = 0; b < g.bytesPerLine; ++b) {
        uint8_t scratch[kRowsPerBlock] = {};
        for (int p = 0; p < perByte; ++p, ++x) {
            // Padding pixels past the width get no bit in these masks, so input data there is
            // dropped.
            if (x >= g.widthPixels)
                continue;
            const uint32_t t = ThresholdAt(plane, row, static_cast<int>(x));
            // Thresholds below 21845 choose row 0, those below 43690 row 1 and those below 65535
            // row 2; the remainder brings 65535 back to row 0.
            const int q = static_cast<int>((t / 21845) % 3);
            const uint8_t bits = static_cast<uint8_t>(mask << (8 - bpp * (p + 1)));
            scratch[q] |= bits;
            scratch[3 + (q + 1) % 3] |= bits;
        }
        for (int r = 0; r < kRowsPerBlock; ++r)
            *rows[r]++ = scratch[r];
    }
}

const char* OneAndHalfErrorText(OneAndHalfError error)
{
    switch (error) {
    case OneAndHalfError::None: return "no error";
    case OneAndHalfError::SourceNotOpened: return "the source PRN file cannot be opened";
    case OneAndHalfError::OutputNotCreated: return "the output PRN file cannot be created";
    case OneAndHalfError::HeaderNotConvertible: return "the source PRN header cannot be converted";
    case OneAndHalfError::TableNotLoaded: return "threshold table could not be loaded";
    }
    return "unknown error";
}

void ConvertPrnOneAndHalf(const std::string& sourcePath, const std::string& outputPath, uint32_t baseResolution,
                          const std::string& folder, std::atomic<bool>* stop, std::atomic<uint32_t>* progress,
                          OneAndHalfError* error)
{
    if (error)
        *error = OneAndHalfError::None;
    // The job routine waits for the end mark, so every way out sets it (after the reason).
    auto fail = [&](OneAndHalfError e) {
        if (error)
            *error = e;
        if (progress)
            *progress = kConvertProgressDone;
    };
    File in(std::fopen(sourcePath.c_str(), "rb"));
    // Opened only once the source is, so a missing source leaves an existing output file
    // untouched.
    File out(in ? std::fopen(outputPath.c_str(), "wb") : nullptr);
    if (!in || !out) {
        fail(in ? OneAndHalfError::OutputNotCreated : OneAndHalfError::SourceNotOpened);
        return;
    }

    uint8_t header[kPrnHeaderSize] = {};
    const size_t got = std::fread(header, 1, sizeof header, in.get());
    const uint32_t magic = PrnLoadLe32(header);
    uint32_t width = 0, height = 0, channels = 0, bpp = 0, yDpi = 0, bpl = 0;
    // Stays 0 for an unknown magic number, which the check below refuses.
    size_t headerBytes = 0;
    // Byte positions of the two fields rewritten later, as they differ between the header layouts.
    int heightAt = 0, yDpiAt = 0;
    if (magic == kPrnMagicVKDR || magic == kPrnMagicDUZI) {
        width = PrnLoadLe32(header + 8);
        height = PrnLoadLe32(header + 12);
        channels = PrnLoadLe32(header + 16);
        bpp = PrnLoadLe32(header + 20);
        yDpi = PrnLoadLe32(header + 28);
        bpl = PrnLoadLe32(header + 36);
        headerBytes = kPrnHeaderSize;
        heightAt = 12;
        yDpiAt = 28;
    } else if (magic == kPrnMagicFyft || magic == kPrnMagic5555) {
        yDpi = PrnLoadLe32(header + 8);
        bpl = PrnLoadLe32(header + 12);
        height = PrnLoadLe32(header + 16);
        width = PrnLoadLe32(header + 20);
        channels = PrnLoadLe32(header + 28);
        bpp = PrnLoadLe32(header + 32);
        headerBytes = kPrnLegacyHeaderSize;
        heightAt = 16;
        yDpiAt = 8;
        // The first read asked for a full-size header and may have run into the raster, so reading
        // restarts right behind the legacy header.
        std::fseek(in.get(), static_cast<long>(kPrnLegacyHeaderSize), SEEK_SET);
    }
    // Input lines per group: 600 over a base of 300 gives 2. A group needs at least two lines, and
    // a base of 0 yields 0, which is refused.
    const uint32_t G = baseResolution ? yDpi / baseResolution : 0;
    // Geometry the conversion cannot serve: nothing is written, as for an unknown header.
    if (!headerBytes || got < headerBytes || G < 2 || channels < 1 || channels > 8 || bpl == 0
        || (bpp != 1 && bpp != 2 && bpp != 4 && bpp != 8) || width == 0) {
        fail(OneAndHalfError::HeaderNotConvertible);
        return;
    }
    // Every buffer below is sized from the header: sizes the file cannot hold (not even one row
    // group) are a damaged header, refused before gigabytes are allocated and cleared for it.
    {
        struct stat st {};
        // The first factor is widened so that large header values are not multiplied in 32 bits.
        const uint64_t group = uint64_t(G) * channels * bpl;
        // The size is compared with the header first, so the unsigned subtraction cannot wrap.
        if (::fstat(fileno(in.get()), &st) != 0 || uint64_t(st.st_size) < headerBytes ||
            group > uint64_t(st.st_size) - headerBytes) {
            fail(OneAndHalfError::HeaderNotConvertible);
            return;
        }
    }
    // An all-zero table would put the first line of every group into output line 0 and the second
    // into line 1, leaving every third line empty: nothing is converted with it.
    if (!LoadThresholdTable(static_cast<uint8_t>(bpp), bpl, width, folder)) {
        fail(OneAndHalfError::TableNotLoaded);
        return;
    }
    // Lines that do not fill a group are left out: height 7 with G = 2 gives 3 groups.
    const uint64_t groups = height / G;
    // With G = 2, 1000 lines make 500 groups and a height of 1500, three lines per group.
    PrnStoreLe32(header + heightAt, static_cast<uint32_t>(groups * G * 3 / 2));
    PrnStoreLe32(header + yDpiAt, static_cast<uint32_t>(yDpi * 3 / 2));
    std::fwrite(header, 1, headerBytes, out.get());

    const size_t maskBytes = size_t(bpl) * kBlocks * kRowsPerBlock;
    std::vector<std::vector<uint8_t>> masks(channels, std::vector<uint8_t>(maskBytes, 0));
    for (uint32_t ch = 0; ch < channels; ++ch) {
        for (int j = 0; j < kBlocks; ++j) {
            // Set afresh for each block, because the mask builder moves the pointers.
            uint8_t* rows[kRowsPerBlock];
            for (int r = 0; r < kRowsPerBlock; ++r)
                rows[r] = masks[ch].data() + (size_t(j) * kRowsPerBlock + size_t(r)) * bpl;
            // Planes start at 8, so eight channels use planes 8 to 15.
            BuildOneAndHalfMaskRow(j, static_cast<int32_t>(ch + 8), rows);
        }
    }
    // A fifth channel is not spread: each output line gets the OR of both input lines.
    if (channels == 5)
        std::memset(masks[4].data(), 0xFF, maskBytes);

    if (progress)
        *progress = 0;
    const size_t lineBytes = size_t(channels) * bpl;
    std::vector<uint8_t> input(size_t(G) * lineBytes, 0);
    std::vector<uint8_t> output(3 * lineBytes, 0);
    // A line of 10 bytes has 2 whole words, leaving 2 bytes to the loop after them.
    const size_t words = bpl / 4;
    for (uint64_t i = 0; i < groups; ++i) {
        // A short read keeps the previous data, as the converter always has.
        (void)std::fread(input.data(), 1, input.size(), in.get());
        // Output is built up with OR, so bits of the previous group must go first.
        std::fill(output.begin(), output.end(), 0);
        for (uint32_t ch = 0; ch < channels; ++ch) {
            // The mask pattern repeats after kBlocks groups.
            const uint8_t* m = masks[ch].data() + size_t(i % kBlocks) * kRowsPerBlock * bpl;
            const uint8_t* in0 = input.data() + size_t(ch) * bpl;
            const uint8_t* in1 = input.data() + lineBytes + size_t(ch) * bpl;
            for (size_t w = 0; w < words; ++w) {
                uint32_t a, b, mk[kRowsPerBlock];
                // Copied with memcpy because these addresses need not be aligned to 4 bytes. Byte
                // order does not matter, since only bitwise operations follow.
                std::memcpy(&a, in0 + 4 * w, 4);
                std::memcpy(&b, in1 + 4 * w, 4);
                for (int r = 0; r < kRowsPerBlock; ++r)
                    std::memcpy(&mk[r], m + size_t(r) * bpl + 4 * w, 4);
                for (int r = 0; r < 3; ++r) {
                    uint8_t* o = output.data() + size_t(r) * lineBytes + size_t(ch) * bpl + 4 * w;
                    uint32_t v;
                    std::memcpy(&v, o, 4);
                    v |= (mk[r] & a) | (mk[3 + r] & b);
                    std::memcpy(o, &v, 4);
                }
            }
            // The last bytes of a line that is not a whole number of words are spread alike.
            for (size_t byte = words * 4; byte < bpl; ++byte)
                for (int r = 0; r < 3; ++r)
                    output[size_t(r) * lineBytes + size_t(ch) * bpl + byte] |=
                        static_cast<uint8_t>((m[size_t(r) * bpl + byte] & in0[byte])
                                             | (m[size_t(3 + r) * bpl + byte] & in1[byte]));
        }
        std::fwrite(output.data(), 1, output.size(), out.get());
        // Tested after the write, so the output ends on a complete group. A stop leaves the error
        // at None and clears the caller's flag.
        if (stop && stop->load()) {
            *stop = false;
            break;
        }
        // Counts output lines, three per group.
        if (progress)
            *progress += 3;
    }
    // Buffered output is handed to the system before the end mark, so a waiting reader does not
    // find the tail still in the buffer.
    std::fflush(out.get());
    if (progress)
        *progress = kConvertProgressDone;
}
