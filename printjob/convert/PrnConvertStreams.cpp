// The four stream converters and the one-and-a-half conversion as a job converter.
#include "printjob/convert/PrnConvertFiles.h"

#include "printdata/OneAndHalfConversion.h"
#include "printjob/convert/PrnConvertBuffer.h"
#include "printjob/convert/PrnConvertIo.h"
#include "printjob/convert/PrnConvertPixels.h"
#include "printjob/convert/PrnConvertSource.h"

#include <cstdio>
#include <cstring>
#include <limits>
#include <memory>

namespace {

// Frees the source on whichever path a converter returns, so the early returns need no fclose of
// their own.
struct FileCloser {
    void operator()(std::FILE* f) const
    {
        if (f)
            std::fclose(f);
    }
};
using InputFile = std::unique_ptr<std::FILE, FileCloser>;

using Fail = PrnConvertFailure;

// The source opened and its header read, positioned at its data; the output created.
struct Stream {
    InputFile in;
    PrnSourceHeader header;
    PrnOutputFile out;

    // The steps run from harmless to lasting: open the source, check its header against the real
    // file size, move to the data, and only then create the output. A source that is refused
    // therefore never reaches Create.
    PrnConvertResult Open(const PrnFileConvertArgs& args)
    {
        in.reset(std::fopen(args.source.c_str(), "rb"));
        if (!in)
            return PrnConvertResult::Fail(Fail::SourceNotOpened);
        // ParsePrnSourceHeader expects zeros past the bytes read, so the array has to start
        // cleared.
        uint8_t bytes[kPrnHeaderSize] = {};
        // A count below 84 is no error yet, because a legacy header needs only 48 bytes; the
        // parser judges `got` by the layout it finds.
        const size_t got = std::fread(bytes, 1, sizeof bytes, in.get());
        if (!ParsePrnSourceHeader(bytes, got, header) || header.bytesPerLine == 0 || header.channels == 0)
            return PrnConvertResult::Fail(Fail::HeaderNotReadable);
        // Sizes the file cannot hold are a damaged header, refused before any buffer is sized.
        if (!PrnSourceHoldsRows(header, PrnSourceFileBytes(args.source)))
            return PrnConvertResult::Fail(Fail::HeaderNotReadable);
        // The read above took up to 84 bytes, but legacy data starts at byte 48, so the position
        // must be set again or 36 bytes of pixels would be lost.
        if (fseeko(in.get(), off_t(header.dataStart), SEEK_SET) != 0)
            return PrnConvertResult::Fail(Fail::SourceNotOpened);
        const Fail created = out.Create(args.output);
        if (created != Fail::None)
            return PrnConvertResult::Fail(created);
        return PrnConvertResult::Done();
    }

    // A partial read counts as failure; callers report it as SourceTooShort.
    bool Read(uint8_t* to, uint64_t bytes) { return std::fread(to, 1, size_t(bytes), in.get()) == bytes; }
    // Writes 84 or 48 bytes according to the layout, so the pixel data that follows starts where a
    // reader of that layout looks for it.
    bool WriteHeader(const PrnSourceHeader& h) { return out.Write(h.bytes.data(), h.Size()); }
};

// A stopped result counts as failed too, since anything but Done makes the caller return it
// unchanged.
bool Failed(const PrnConvertResult& r) { return r.state != PrnConvertResult::State::Done; }

// The result of Close decides between success and WriteFailed, so a converter must end through
// here and not simply return Done.
PrnConvertResult Finish(Stream& s)
{
    return s.out.Close() ? PrnConvertResult::Done() : PrnConvertResult::Fail(Fail::WriteFailed);
}

} // namespace

// Each source byte holds eight 1-bit pixels and becomes two bytes of 2-bit pixels, which is why
// the line length doubles while the width field stays as it is.
PrnConvertResult ConvertPrnOneBit(PrnConverterRun& run, const PrnFileConvertArgs& args)
{
    Stream s;
    if (PrnConvertResult r = s.Open(args); Failed(r))
        return r;
    const uint64_t bpl = s.header.bytesPerLine, nc = s.header.channels, n = uint64_t(args.colourCount);
    // Rows of at most 8 source channels become rows of at most 8 output channels.
    if (nc > 8 || args.colourCount < 1 || n > 8 || bpl * 2 > std::numeric_limits<uint32_t>::max())
        return PrnConvertResult::Fail(Fail::NotSupported);
    PrnSourceHeader out = s.header;
    out.SetBitsPerPixel(2);
    out.SetBytesPerLine(uint32_t(bpl * 2));
    out.SetChannels(uint32_t(n));
    std::vector<uint8_t> input, output;
    // Both buffers are sized for 8 channels whatever the file has, so `n` may exceed `nc`. With
    // bpl = 100, nc = 4 and n = 6, 400 bytes are read, 800 are filled and 1200 written, the last
    // 400 being zero. With n below nc the surplus channels are read but not written.
    if (!AllocateConvertBuffer(input, CheckedProduct(8, bpl)) || !AllocateConvertBuffer(output, CheckedProduct(16, bpl)))
        return PrnConvertResult::Fail(Fail::OutOfMemory);
    if (!s.WriteHeader(out))
        return PrnConvertResult::Fail(Fail::WriteFailed);
    // The lowest and highest value a 2-bit pixel can take; the two middle levels are not used.
    static constexpr uint8_t kLevels[2] = {0, 3};
    for (uint32_t row = 0; row < s.header.height; ++row) {
        if (run.StopRequested())
            return PrnConvertResult::Stopped();
        std::fill(input.begin(), input.end(), 0);
        std::fill(output.begin(), output.end(), 0);
        if (!s.Read(input.data(), bpl * nc))
            return PrnConvertResult::Fail(Fail::SourceTooShort);
        for (uint64_t k = 0; k < bpl * nc; ++k)
            ExpandBitsTo2Bit(input[k], &output[2 * k], kLevels);
        // Channel lines in the source's order; lines past its last channel stay zero.
        if (!s.out.Write(output.data(), n * 2 * bpl))
            return PrnConvertResult::Fail(Fail::WriteFailed);
        run.AddProgress(1);
    }
    return Finish(s);
}

// Turns each pair of source rows into three output rows, so height and y resolution both grow by
// 3/2 while the line length stays the same.
PrnConvertResult ConvertPrnThreeGroupRows(PrnConverterRun& run, const PrnFileConvertArgs& args)
{
    Stream s;
    if (PrnConvertResult r = s.Open(args); Failed(r))
        return r;
    const uint64_t bpl = s.header.bytesPerLine, nc = s.header.channels;
    // Output rows are the first four channel lines of a source row.
    if (nc < 4 || uint64_t(s.header.height / 2) * 3 > UINT32_MAX || uint64_t(s.header.yDpi / 2) * 3 > UINT32_MAX)
        return PrnConvertResult::Fail(Fail::NotSupported);
    const uint64_t rowBytes = bpl * nc;
    PrnSourceHeader out = s.header;
    // Dividing first drops an odd last row: 101 rows make 50 pairs and 150 output rows, matching
    // the loop below. The same order turns 600 dpi into 900.
    out.SetHeight(s.header.height / 2 * 3);
    out.SetYDpi(s.header.yDpi / 2 * 3);
    out.SetChannels(4);
    std::vector<uint8_t> buffer;
    // Room for rows a and b plus one blank row. Nothing here writes the last third, so the blank
    // output row depends on the buffer starting out zeroed.
    if (!AllocateConvertBuffer(buffer, CheckedProduct(3, rowBytes)))
        return PrnConvertResult::Fail(Fail::OutOfMemory);
    if (!s.WriteHeader(out))
        return PrnConvertResult::Fail(Fail::WriteFailed);
    // Row b, then row a, after a blank row (the third part of the buffer is never filled).
    const uint64_t parts[3] = {2 * rowBytes, rowBytes, 0};
    for (uint32_t pair = 0; pair < s.header.height / 2; ++pair) {
        if (run.StopRequested())
            return PrnConvertResult::Stopped();
        // Fills only the first two thirds of the buffer; reading more would overwrite the blank
        // row.
        if (!s.Read(buffer.data(), 2 * rowBytes))
            return PrnConvertResult::Fail(Fail::SourceTooShort);
        for (uint64_t part : parts)
            if (!s.out.Write(buffer.data() + part, 4 * bpl))
                return PrnConvertResult::Fail(Fail::WriteFailed);
        // Progress counts source rows here, two for each pair.
        run.AddProgress(2);
    }
    return Finish(s);
}

// Regroups the eight channel lines of two rows without changing their content, so only the height
// field may need a change.
PrnConvertResult ConvertPrnSpPairs(PrnConverterRun& run, const PrnFileConvertArgs& args)
{
    Stream s;
    if (PrnConvertResult r = s.Open(args); Failed(r))
        return r;
    const uint64_t bpl = s.header.bytesPerLine;
    // Lines 0..3 are the first row of a pair and 4..7 the second: four channels only.
    if (s.header.channels != 4)
        return PrnConvertResult::Fail(Fail::NotSupported);
    PrnSourceHeader out = s.header;
    // Rounds down to whole pairs: 7 rows become 6, and the last row is neither read nor announced.
    out.SetHeight(s.header.height / 2 * 2);
    std::vector<uint8_t> buffer;
    if (!AllocateConvertBuffer(buffer, CheckedProduct(32, bpl)))
        return PrnConvertResult::Fail(Fail::OutOfMemory);
    if (!s.WriteHeader(out))
        return PrnConvertResult::Fail(Fail::WriteFailed);
    static constexpr int kOrder[8] = {3, 7, 2, 6, 1, 5, 0, 4};
    for (uint32_t pair = 0; pair < s.header.height / 2; ++pair) {
        if (run.StopRequested())
            return PrnConvertResult::Stopped();
        if (!s.Read(buffer.data(), 8 * bpl))
            return PrnConvertResult::Fail(Fail::SourceTooShort);
        for (int line : kOrder)
            if (!s.out.Write(buffer.data() + uint64_t(line) * bpl, bpl))
                return PrnConvertResult::Fail(Fail::WriteFailed);
        // One step for each pair, unlike the two steps ConvertPrnThreeGroupRows adds.
        run.AddProgress(1);
    }
    return Finish(s);
}

// Copies rows while cutting or extending them to `colourCount` channel lines; pixel depth, line
// length and height are kept.
PrnConvertResult ConvertPrnChannelCount(PrnConverterRun& run, const PrnFileConvertArgs& args)
{
    Stream s;
    if (PrnConvertResult r = s.Open(args); Failed(r))
        return r;
    const uint64_t bpl = s.header.bytesPerLine, nc = s.header.channels, n = uint64_t(args.colourCount);
    // A row holds 16 channel lines.
    if (nc > 16 || args.colourCount < 4 || n > 16)
        return PrnConvertResult::Fail(Fail::NotSupported);
    PrnSourceHeader out = s.header;
    out.SetChannels(uint32_t(n));
    std::vector<uint8_t> row;
    // The full 16 lines are allocated even for a 4-channel file, because up to 16 may be written.
    // Lines the source does not supply are not read into, so they keep their initial content.
    if (!AllocateConvertBuffer(row, CheckedProduct(16, bpl)))
        return PrnConvertResult::Fail(Fail::OutOfMemory);
    if (!s.WriteHeader(out))
        return PrnConvertResult::Fail(Fail::WriteFailed);
    // Decided by the first word and not by `legacy`, and only for four channels; other sources
    // keep their line order.
    const bool reversed = nc == 4 && (s.header.magic == kPrnMagic5555 || s.header.magic == 0);
    auto line = [&](uint64_t i) { return row.data() + i * bpl; };
    for (uint32_t r = 0; r < s.header.height; ++r) {
        if (!s.Read(row.data(), bpl * nc))
            return PrnConvertResult::Fail(Fail::SourceTooShort);
        if (nc == 5 || nc == 6)
            for (uint64_t i = 5; i < 8; ++i)
                std::memcpy(line(i), line(4), bpl);
        bool written = true;
        // Lines go out as 3, 2, 1, 0 and then 4 up to n - 1. `written` stops further writes after
        // the first failure.
        if (reversed) {
            for (uint64_t i = 0; i < 4; ++i)
                written = written && s.out.Write(line(3 - i), bpl);
            written = written && s.out.Write(line(4), (n - 4) * bpl);
        } else {
            written = s.out.Write(row.data(), n * bpl);
        }
        if (!written)
            return PrnConvertResult::Fail(Fail::WriteFailed);
        run.AddProgress(1);
        // Checked after the row is written, so a stop seen on the last row still gives Stopped
        // although the rows are complete.
        if (run.ShouldStop())
            return PrnConvertResult::Stopped();
    }
    return Finish(s);
}

PrnConvertResult ConvertPrnOneAndHalfFile(PrnConverterRun& run, const PrnFileConvertArgs& args)
{
    // The engine's converter creates the file itself; the claim keeps every other converter off it.
    PrnOutputClaim claim;
    if (!claim.Take(args.output))
        return PrnConvertResult::Fail(Fail::OutputBusy);
    // The outcome is taken from this variable alone; the call's own return value is not used.
    OneAndHalfError error = OneAndHalfError::None;
    ConvertPrnOneAndHalf(args.source, args.output, 600, args.programFolder, run.OneAndHalfStopFlag(),
                         run.ProgressCounter(), &error);
    switch (error) {
    case OneAndHalfError::None:
        // A stop is not an error for the engine's converter, so the flag has to be asked to tell a
        // stopped run from a finished one.
        return run.StopRequested() ? PrnConvertResult::Stopped() : PrnConvertResult::Done();
    case OneAndHalfError::SourceNotOpened: return PrnConvertResult::Fail(Fail::SourceNotOpened);
    case OneAndHalfError::OutputNotCreated: return PrnConvertResult::Fail(Fail::OutputNotCreated);
    case OneAndHalfError::HeaderNotConvertible: return PrnConvertResult::Fail(Fail::NotSupported);
    case OneAndHalfError::TableNotLoaded: return PrnConvertResult::Fail(Fail::MasksNotBuilt);
    }
    // Reached for error values without a case above.
    return PrnConvertResult::Fail(Fail::HeaderNotReadable);
}
