// Eight-channel jobs on "8C1G" printers: every group of h = YD / 300 rows becomes, first, the rows'
// channel lines 4..7 and then their lines 0..3 (reversed for a legacy header): four channels at
// twice the rows and twice the y resolution.
#include "printjob/convert/PrnConvertFiles.h"

#include "platform/os/Folders.h"
#include "printdata/PrnInputFile.h"
#include "printjob/convert/PrnConvertBuffer.h"
#include "printjob/convert/PrnConvertIo.h"
#include "printjob/convert/PrnConvertSource.h"

using Fail = PrnConvertFailure;

PrnConvertResult ConvertPrnEightChannel(PrnConverterRun& run, const PrnFileConvertArgs& args)
{
    platform::RemoveFile(args.output);
    PrnInputFile source;
    PrnSourceHeader header;
    if (PrnConvertResult r = OpenPrnSource(run, args.source, source, header);
        r.state != PrnConvertResult::State::Done)
        return r;
    const uint64_t bpl = header.bytesPerLine, nc = header.channels;
    if (bpl == 0 || nc == 0)
        return PrnConvertResult::Fail(Fail::HeaderNotReadable);
    // A row is read into a slot of eight channel lines, and a group needs at least one row.
    if (nc > 8 || header.yDpi < 300)
        return PrnConvertResult::Fail(Fail::NotSupported);
    const uint32_t h = header.yDpi / 300;
    // A y resolution that asks for a row group larger than the file is a damaged header.
    const PrnConvertResult waited = AwaitSourceRows(run, args.source, header, h);
    if (waited.state != PrnConvertResult::State::Done)
        return waited;
    const uint32_t groups = header.height / h;
    if (uint64_t(groups) * h * 2 > UINT32_MAX || uint64_t(header.yDpi) * 2 > UINT32_MAX)
        return PrnConvertResult::Fail(Fail::NotSupported);

    PRN_HEADER in = header.Mapped(true);
    PRN_HEADER out = in;
    out.channels = 4;
    out.yDpi = header.yDpi * 2;
    out.height = groups * h * 2;

    TaskInfo sourceTask = args.task;
    TaskInfo converted = sourceTask;
    converted.header = out;
    sourceTask.header.channels = 4;
    run.PublishTasks(sourceTask, converted);

    std::vector<uint8_t> buffer;
    if (!AllocateConvertBuffer(buffer, CheckedProduct(8, bpl, h)))
        return PrnConvertResult::Fail(Fail::OutOfMemory);
    PrnOutputFile output;
    if (const Fail f = output.Create(args.output); f != Fail::None)
        return PrnConvertResult::Fail(f);
    uint8_t bytes[kPrnHeaderSize];
    out.ToBytes(bytes);
    if (!output.Write(bytes, sizeof bytes))
        return PrnConvertResult::Fail(Fail::WriteFailed);
    run.MarkHeaderWritten();

    static constexpr int kUpper[4] = {4, 5, 6, 7}, kUpperLegacy[4] = {7, 6, 5, 4};
    static constexpr int kLower[4] = {0, 1, 2, 3}, kLowerLegacy[4] = {3, 2, 1, 0};
    const int* halves[2] = {header.legacy ? kUpperLegacy : kUpper, header.legacy ? kLowerLegacy : kLower};
    auto line = [&](uint32_t row, int l) { return buffer.data() + (uint64_t(row) * 8 + uint64_t(l)) * bpl; };
    for (uint32_t g = 0; g < groups; ++g) {
        if (run.ShouldStop())
            return PrnConvertResult::Stopped();
        for (uint32_t k = 0; k < h; ++k)
            if (!ReadPrnData(run, source, line(k, 0), bpl * nc))
                return PrnConvertResult::Stopped();
        for (const int* half : halves)
            for (uint32_t k = 0; k < h; ++k)
                for (int i = 0; i < 4; ++i)
                    if (!output.Write(line(k, half[i]), bpl))
                        return PrnConvertResult::Fail(Fail::WriteFailed);
        run.AddProgress(2 * h);
    }
    return output.Close() ? PrnConvertResult::Done() : PrnConvertResult::Fail(Fail::WriteFailed);
}
