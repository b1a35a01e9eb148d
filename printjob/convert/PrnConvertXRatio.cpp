// The x-ratio queue converters and their channel workers.
#include "printjob/convert/PrnConvertQueue.h"

#include "platform/os/Folders.h"
#include "printdata/PrnInputFile.h"
#include "printjob/convert/PrnConvertSource.h"
#include "printdata/RipDataQueue.h"
#include "printjob/convert/PrnConvertBuffer.h"
#include "printjob/convert/PrnConvertIo.h"
#include "printjob/convert/PrnConvertMath.h"
#include "printjob/convert/PrnConvertMessages.h"
#include "printjob/convert/PrnConvertPixels.h"
#include "printjob/convert/PrnConvertQueueFeed.h"

#include <algorithm>
#include <cmath>
#include <system_error>
#include <thread>
#include <vector>

namespace {

using Fail = PrnConvertFailure;

// TwoThirds serves sources at 1.5 times the print resolution and turns two rows into three; Third
// serves 3 times and turns one row into three. Either way the bits saved across the line move into
// added rows.
enum class Ratio { TwoThirds, Third };

// Three bytes from `at` of a line of `bpl` bytes; bytes past its end read as 0.
void Triplet(const uint8_t* line, uint32_t bpl, uint64_t at, uint8_t out[3])
{
    // Covers line lengths that are not a multiple of 3: with bpl = 100 the last triplet starts at
    // 99, and its second and third bytes read as 0 instead of coming from the next channel line.
    for (uint64_t i = 0; i < 3; ++i)
        out[i] = at + i < bpl ? line[at + i] : 0;
}

// Ends the stream from the destructor, so early failures and stops also tell the queue that
// nothing more will come.
struct EndOfStream {
    RipDataQueue& queue;
    ~EndOfStream() { queue.EndStream(); }
};

// Runs one worker per channel and waits for all four.
template <typename Work>
void RunChannelWorkers(Work work)
{
    // `work` may hold references to the caller's buffers, because no worker outlives this call.
    // The workers need no lock: each writes only the output lines of its own channel.
    std::vector<std::thread> workers;
    for (int ch = 0; ch < 4; ++ch) {
        try {
            workers.emplace_back(work, ch);
        } catch (const std::system_error&) {
            work(ch); // no thread to be had: this channel on the converter's own thread
        }
    }
    for (std::thread& t : workers)
        t.join();
}

// Works out the output geometry, publishes the tasks and the queue header, then reads the image in
// chunks of row groups, repacks each chunk on the channel workers and pushes it. The height must
// be final before SetHeader, since rows are pushed only afterwards.
PrnConvertResult ConvertXRatio(PrnConverterRun& run, RipDataQueue& queue, const PrnQueueConvertArgs& a, Ratio kind)
{
    const bool two = kind == Ratio::TwoThirds;
    EndOfStream end{queue};
    platform::RemoveFile(a.output);
    // Copies are laid out here only with `noCache`. Otherwise 2.5 copies become 1; a part copy
    // such as 0.5 survives for the two-thirds ratio but becomes 1 for the third.
    double copies = a.copiesAlong;
    if (two ? (!a.noCache && copies > 1.0) : !a.noCache)
        copies = 1.0;

    PrnInputFile source;
    PrnSourceHeader header;
    if (PrnConvertResult r = OpenPrnSource(run, a.source, source, header); r.state != PrnConvertResult::State::Done)
        return r;
    // Kept apart because Mapped(true) replaces the first word, after which `in` no longer shows
    // the layout; the workers need it for the channel order.
    const bool legacy = header.legacy;
    const PRN_HEADER in = header.Mapped(true);
    const uint32_t bpl = in.bytesPerLine;
    // Rows in one group, the unit for cropping, reading and repacking: 1200 dpi gives 2. Below 600
    // dpi it is 0 and the file is refused.
    const uint32_t G = in.yDpi / 600;
    // A missing print resolution gives 0, which matches neither ratio and is refused below instead
    // of dividing by zero.
    const double r = a.xPrintResolution > 0 ? double(in.xDpi) / a.xPrintResolution : 0.0;
    if (bpl == 0)
        return PrnConvertResult::Fail(Fail::HeaderNotReadable);
    // Rows of four channel lines, whole row groups, and the one ratio each repack serves; the
    // two-thirds repack of a line that is not whole words would reach into the next line.
    if (in.channels != 4 || G == 0 || (two ? (r != 1.5 || G % 2 != 0 || bpl % 4 != 0) : r != 3.0))
        return PrnConvertResult::Fail(Fail::NotSupported);
    // A y resolution that asks for a row group larger than the file is a damaged header.
    const PrnConvertResult waited = AwaitSourceRows(run, a.source, header, G);
    if (waited.state != PrnConvertResult::State::Done)
        return waited;

    const int64_t H = RoundDownTo(in.height, G);
    // Millimetres become rows and are cut to a whole group: 10 mm at 1200 dpi is 472.4, so 472
    // rows are skipped.
    const int64_t skip = std::max<int64_t>(0, RoundDownTo(TruncToInt64(a.cropTop / 25.4 * in.yDpi), G));
    int64_t rows = std::max<int64_t>(0, RoundDownTo(TruncToInt64(a.cropLength / 25.4 * in.yDpi), G));
    // No crop length, or one shorter than a group, means the whole image.
    if (rows == 0)
        rows = H;
    // With H = 1000, skip = 200 and no crop length, rows drops from 1000 to 800.
    if (H < rows + skip)
        rows = std::max<int64_t>(0, H - skip); // a crop top past the image leaves no rows
    const uint64_t dataStart = header.dataStart + uint64_t(skip) * bpl * 4;

    PRN_HEADER out = in;
    out.channels = 4;
    out.xDpi = uint32_t(TruncToInt64(in.xDpi / r));
    // Scaled and then rounded up to a multiple of 4: bpl = 100 at ratio 1.5 gives 66, then 68.
    const uint32_t outBpl = uint32_t((TruncToInt64(bpl / r) + 3) / 4 * 4);
    out.bytesPerLine = outBpl;
    out.width = uint32_t(TruncToInt64(in.width / r));
    out.yDpi = uint32_t(TruncToInt64(in.yDpi * r));
    // The rows announced are the rows pushed: after the crop, for both ratios.
    int64_t outRows = two ? TruncToInt64(double(rows) * 1.5) : rows * 3;
    outRows = TruncToInt64(double(outRows) * copies);
    const int64_t P = std::max<uint32_t>(out.yDpi / 600, 1);
    outRows = RoundDownTo(std::max<int64_t>(outRows, 0), P);
    const int64_t gapRows = std::max<int64_t>(0, RoundDownTo(TruncToInt64(a.gapAlong / 25.4 * out.yDpi), P));
    const double whole = std::trunc(copies);
    // One gap between neighbouring copies, agreeing with `loops` below: 3 copies have 2 gaps, and
    // 2.5 copies, which take three passes, also have 2.
    const int64_t gaps = std::max<int64_t>(0, TruncToInt64(whole == copies ? copies - 1 : whole));
    outRows += gapRows * gaps;
    // Tested while still 64 bits wide, as the height field would silently wrap.
    if (outRows > int64_t(UINT32_MAX))
        return PrnConvertResult::Fail(Fail::NotSupported);
    out.height = uint32_t(outRows);

    TaskInfo sourceTask = a.task;
    // The copies are already part of the converted rows in these cases, so the task must not ask
    // for them again. The crop area is cleared below for the same reason.
    if (a.noCache || (two && a.copiesAlong < 1.0))
        sourceTask.copies_y = 1.0;
    sourceTask.area_y_mm = 0;
    sourceTask.area_height_mm = 0;
    sourceTask.header = in;
    TaskInfo converted = sourceTask;
    converted.header = out;
    run.PublishTasks(sourceTask, converted);

    // Groups per chunk. A two-thirds group yields 3 * G / 2 rows of four lines, or 6 * G lines,
    // and a chunk is held to 30000 lines: G = 10 gives 500 groups, G = 4 keeps 1000.
    const int64_t K = two && 6000 * int64_t(G) > 30000 ? 30000 / (6 * int64_t(G)) : 1000;
    const int64_t outRowsPerGroup = two ? 3 * G / 2 : 3 * G;
    std::vector<uint8_t> input, output;
    if (!AllocateConvertBuffer(input, CheckedProduct(bpl, 4ull * G, uint64_t(K))) ||
        !AllocateConvertBuffer(output, CheckedProduct(outBpl, 4ull * uint64_t(outRowsPerGroup), uint64_t(K))))
        return PrnConvertResult::Fail(Fail::OutOfMemory);
    if (!queue.SetHeader(out))
        return PrnConvertResult::Fail(Fail::OutOfMemory);

    const int logCode = two ? kLogTwoThirdsEnd : kLogThirdEnd;
    PrnQueueFeed feed(queue, run, uint64_t(outRows) * 4, outBpl);
    const int64_t loops = TruncToInt64(whole) + (whole != copies ? 1 : 0);
    const int64_t groupsPerCopy = rows / G;
    const uint32_t outWidth = out.width;
    bool stopped = false;
    for (int64_t i = 0; i < loops && !stopped; ++i) {
        // Each copy reads the image again from its first cropped row.
        if (!source.Reopen() || !source.Seek(dataStart))
            return PrnConvertResult::Fail(Fail::SourceNotOpened);
        // 1 for a full copy and the remainder for the last: 2.5 copies give 1, 1 and 0.5.
        const double f = std::min(copies - double(i), 1.0);
        // Rounds up to whole chunks: 5000 rows with G = 2 and K = 1000 are 2500 groups, so 3
        // chunks, the last one cut to 500 groups by `k` below.
        const int64_t chunks = TruncToInt64((double(rows) * f / G + double(K) - 1) / double(K));
        for (int64_t j = 0; j < chunks; ++j) {
            // The workers do not write every padding byte at the end of a line, so those bytes
            // have to be blank beforehand.
            std::fill(output.begin(), output.end(), 0);
            if (run.ShouldStop()) {
                stopped = true;
                break;
            }
            int64_t k = K;
            if ((j + 1) * K > groupsPerCopy)
                k = groupsPerCopy - K * j;
            if (k <= 0)
                break;
            // A failed read ends the run as Stopped, not with a failure code.
            if (!ReadPrnData(run, source, input.data(), uint64_t(bpl) * 4 * G * uint64_t(k))) {
                stopped = true;
                break;
            }
            if (two)
                RunChannelWorkers([&](int ch) {
                    TwoThirdsWidthWorker(legacy, input.data(), output.data(), ch, int(k), int(G), bpl, outBpl);
                });
            else
                RunChannelWorkers([&](int ch) {
                    ThirdWidthWorker(legacy, input.data(), output.data(), ch, int(k), int(G), bpl, outBpl, outWidth);
                });
            if (!feed.Push(output.data(), uint64_t(k * outRowsPerGroup * 4)) || !feed.WaitWhileNearlyFull()) {
                stopped = true;
                break;
            }
        }
        if (!stopped && i + 1 < loops && !feed.PushBlank(uint64_t(gapRows) * 4))
            stopped = true;
        if (!stopped && !feed.WaitWhileNearlyFull())
            stopped = true;
    }
    if (!stopped && !feed.Pad())
        stopped = true;
    // Written for stopped and finished runs alike, but not for the failures returned earlier.
    run.Services().WriteLog(logCode, kLogXRatioEndText);
    return stopped ? PrnConvertResult::Stopped() : PrnConvertResult::Done();
}

} // namespace

// Pairs row j of a group's first half with row j of its second half and spreads the two over three
// output rows. With G = 4, input rows 0 and 2 fill output rows 0, 2 and 4, and rows 1 and 3 fill
// 1, 3 and 5. G must be even.
void TwoThirdsWidthWorker(bool legacy, const uint8_t* input, uint8_t* output, int ch, int k, int G, uint32_t bpl,
                          uint32_t outBpl)
{
    const int inCh = legacy ? 3 - ch : ch;
    const int half = G / 2;
    auto inLine = [&](int64_t row) { return input + (uint64_t(row) * 4 + uint64_t(inCh)) * bpl; };
    auto outLine = [&](int64_t row) { return output + (uint64_t(row) * 4 + uint64_t(ch)) * outBpl; };
    // Rounded up so that a partial last triplet is handled too: bpl = 100 gives 34.
    const uint64_t triplets = (uint64_t(bpl) + 2) / 3;
    for (int64_t g = 0; g < k; ++g) {
        for (int j = 0; j < half; ++j) {
            const uint8_t* p = inLine(g * G + j);
            const uint8_t* q = inLine(g * G + j + half);
            const int64_t base = g * 3 * half;
            uint8_t* lines[3] = {outLine(base + j), outLine(base + j + half), outLine(base + j + G)};
            for (uint64_t t = 0; t < triplets; ++t) {
                uint8_t pt[3], qt[3], bytes[3][2];
                Triplet(p, bpl, 3 * t, pt);
                Triplet(q, bpl, 3 * t, qt);
                RepackTripletRow(pt, qt, bytes[0], bytes[1], bytes[2]);
                // Six bytes in give six bytes out, two per line. With bpl = 8, three triplets fill
                // 6 of the 8 output bytes and the last two stay as the caller cleared them.
                for (int l = 0; l < 3; ++l)
                    for (uint64_t b = 0; b < 2; ++b)
                        if (2 * t + b < outBpl)
                            lines[l][2 * t + b] = bytes[l][b];
            }
        }
    }
}

// Every three bytes of a source line become one byte in each of three output rows, so source row r
// fills rows 3r to 3r + 2 of the same channel.
void ThirdWidthWorker(bool legacy, const uint8_t* input, uint8_t* output, int ch, int k, int G, uint32_t bpl,
                      uint32_t outBpl, uint32_t outWidth)
{
    const int inCh = legacy ? 3 - ch : ch;
    // Every pixel of the output width, its last byte too when the width is not a multiple of 4.
    const uint64_t bytes = std::min<uint64_t>((uint64_t(outWidth) + 3) / 4, outBpl);
    // Pixels past the output width stay blank.
    const uint8_t lastMask = uint8_t(0xFF00 >> (2 * (outWidth % 4)));
    for (int64_t g = 0; g < k; ++g) {
        for (int j = 0; j < G; ++j) {
            const int64_t row = g * G + j;
            const uint8_t* src = input + (uint64_t(row) * 4 + uint64_t(inCh)) * bpl;
            for (int s = 0; s < 3; ++s) {
                uint8_t* dst = output + ((uint64_t(row) * 3 + uint64_t(s)) * 4 + uint64_t(ch)) * outBpl;
                for (uint64_t t = 0; t < bytes; ++t) {
                    uint8_t trip[3];
                    Triplet(src, bpl, 3 * t, trip);
                    // The mask applies only to a partly used last byte. An outWidth of 10 gives 3
                    // bytes, and byte 2 is masked with 0xF0 to keep two pixels; with a width of 8
                    // the loop ends before t reaches 2.
                    dst[t] = uint8_t(RepackTripletByte(trip, s) & (t == outWidth / 4 ? lastMask : 0xFF));
                }
            }
        }
    }
}

PrnConvertResult ConvertPrnTwoThirdsWidth(PrnConverterRun& run, RipDataQueue& queue, const PrnQueueConvertArgs& args)
{
    return ConvertXRatio(run, queue, args, Ratio::TwoThirds);
}

PrnConvertResult ConvertPrnThirdWidth(PrnConverterRun& run, RipDataQueue& queue, const PrnQueueConvertArgs& args)
{
    return ConvertXRatio(run, queue, args, Ratio::Third);
}
