// The row-group queue converters: the y factor (n_in rows become n_out through the line-split
// masks) and twelve channels (a row becomes three four-channel rows).
#include "printjob/convert/PrnConvertQueue.h"

#include "printdata/PrnInputFile.h"
#include "printjob/convert/PrnConvertSource.h"
#include "printdata/RipDataQueue.h"
#include "printdata/ScreenMasks.h"
#include "printdata/ThresholdTable.h"
#include "printjob/convert/PrnConvertBuffer.h"
#include "printjob/convert/PrnConvertIo.h"
#include "printjob/convert/PrnConvertMath.h"
#include "printjob/convert/PrnConvertMessages.h"
#include "printjob/convert/PrnConvertQueueFeed.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

using Fail = PrnConvertFailure;

constexpr uint64_t kSlotLines = 20;     // channel lines per row of the row store
constexpr int kPauseAbove = 50000;      // pending lines after which a group is followed by a pause

// Declared first in the converter, so it is destroyed last and the stream ends on every return
// path.
struct EndOfStream {
    RipDataQueue& queue;
    ~EndOfStream() { queue.EndStream(); }
};

// Reads one group of rows at a time into a store of fixed-size slots, changes the group's row
// count through the masks if needed, and pushes four-line rows from the slots. Both modes share
// the cropping, copy and gap arithmetic and differ in the spreading step and the order of pushing.
PrnConvertResult ConvertRowGroups(PrnConverterRun& run, RipDataQueue& queue, const PrnQueueConvertArgs& a, bool twelve)
{
    EndOfStream end{queue};
    PrnConvertServices& services = run.Services();
    services.WriteLog(twelve ? kLogTwelveChannelStart : kLogYFactorStart, kLogRowSpreadText);
    const int nIn = a.yFactorIn;
    // With twelve channels the store keeps its row count; the tripling comes only from pushing
    // each slot in three parts.
    const int nOut = twelve ? nIn : a.yFactorOut;

    PrnInputFile source;
    PrnSourceHeader header;
    if (PrnConvertResult r = OpenPrnSource(run, a.source, source, header); r.state != PrnConvertResult::State::Done)
        return r;
    const PRN_HEADER in = header.Mapped(false);
    const uint64_t bpl = in.bytesPerLine, nc = in.channels;
    if (bpl == 0 || nc == 0)
        return PrnConvertResult::Fail(Fail::HeaderNotReadable);
    const int64_t G = in.yDpi / 600;
    // A row fits the row store's 20 lines, and the masks split groups of at most 8 rows into at
    // most 8; the groups are the file's own row groups.
    if (nc > kSlotLines || nIn < 1 || nOut < 1 || G != nIn || (!twelve && (nIn > kMaxSplitLines || nOut > kMaxSplitLines)))
        return PrnConvertResult::Fail(Fail::NotSupported);
    // A y resolution that asks for a row group larger than the file is a damaged header.
    const PrnConvertResult waited = AwaitSourceRows(run, a.source, header, uint64_t(G));
    if (waited.state != PrnConvertResult::State::Done)
        return waited;
    // Equal counts need no masks: the rows go straight from the slots to the queue, and no mask
    // memory is built or freed.
    const bool spread = !twelve && nOut != nIn;
    if (spread && !BuildScreenMasks(a.source, 600, a.programFolder, nOut, true))
        return PrnConvertResult::Fail(Fail::MasksNotBuilt);
    // Frees the masks on every return from here on. A failed build returns before this object
    // exists.
    struct MaskRelease {
        bool on;
        uint32_t channels;
        ~MaskRelease()
        {
            if (on)
                FreeScreenMasks(int32_t(channels));
        }
    } masks{spread, uint32_t(nc)};

    const int64_t H = in.height;
    const int64_t skip = std::max<int64_t>(0, RoundDownTo(TruncToInt64(a.cropTop / 25.4 * in.yDpi), G));
    int64_t rows = TruncToInt64(a.cropLength / 25.4 * in.yDpi);
    if (rows <= 0)
        rows = H;
    // Rounding comes after the fallback to the full height, so both a crop length and a whole
    // image end on a group boundary.
    rows = RoundDownTo(rows, G);
    // Gives the next test a plain case: with H below skip, rows + skip exceeds H and rows becomes
    // 0.
    if (H < skip)
        rows = H;
    if (H < rows + skip)
        rows = std::max<int64_t>(0, H - skip); // a crop top past the image leaves no rows
    // Rows over all copies, part copy included: 1000 rows at 2.5 copies make 2500.
    const int64_t total = std::max<int64_t>(0, RoundDownTo(TruncToInt64(double(rows) * a.copiesAlong), G));
    const uint64_t dataStart = header.dataStart + uint64_t(skip) * bpl * nc;

    PRN_HEADER out = in;
    const int64_t factor = twelve ? int64_t(nIn) * 3 : nOut;
    // With nIn = 2 and nOut = 3, 1200 dpi becomes 1800. For twelve channels the factor is 6 and
    // the result 3600.
    out.yDpi = uint32_t(int64_t(in.yDpi / uint32_t(nIn)) * factor);
    // Dividing first loses nothing, because total is a multiple of G and G equals nIn: 2500 / 2 *
    // 3 = 3750.
    int64_t outRows = total / nIn * factor;
    out.channels = 4;
    const int64_t P = std::max<int64_t>(out.yDpi / 600, 1);
    const int64_t gapRows = std::max<int64_t>(0, RoundDownTo(TruncToInt64(a.gapAlong / 25.4 * out.yDpi), P));
    const double whole = std::trunc(a.copiesAlong);
    const int64_t loops = TruncToInt64(whole) + (whole != a.copiesAlong ? 1 : 0);
    // Gaps lie between copies only, so a single pass adds none; the loop pushes the same number of
    // blank rows.
    if (loops > 1)
        outRows += gapRows * (loops - 1);
    if (outRows > int64_t(UINT32_MAX))
        return PrnConvertResult::Fail(Fail::NotSupported);
    out.height = uint32_t(outRows);

    // The slots hold the rows read and later the spread rows, so there must be enough for the
    // larger count.
    const uint64_t storeRows = uint64_t(std::max(nIn, nOut));
    std::vector<uint8_t> store, inGroup, outGroup;
    if (!AllocateConvertBuffer(store, CheckedProduct(bpl, kSlotLines, storeRows)) ||
        (spread && (!AllocateConvertBuffer(inGroup, CheckedProduct(bpl, nc, uint64_t(nIn))) ||
                    !AllocateConvertBuffer(outGroup, CheckedProduct(bpl, nc, uint64_t(nOut))))))
        return PrnConvertResult::Fail(Fail::OutOfMemory);
    if (!queue.SetHeader(out))
        return PrnConvertResult::Fail(Fail::OutOfMemory);
    if (spread)
        FreeThresholdTable(); // the masks are built; the table is no longer needed

    // Slots are 20 lines apart whatever the channel count: with bpl = 100, row 1 starts at byte
    // 2000. Parts can thus be addressed by line number alone.
    auto slot = [&](uint64_t row) { return store.data() + row * kSlotLines * bpl; };
    PrnQueueFeed feed(queue, run, uint64_t(outRows) * 4, uint32_t(bpl));
    bool stopped = false;
    for (int64_t i = 0; i < loops && !stopped; ++i) {
        // The first pass uses the source as opened; later ones reopen it. The seek is needed each
        // time to pass the header and the cropped rows.
        if (i > 0 && !source.Reopen())
            return PrnConvertResult::Fail(Fail::SourceNotOpened);
        if (!source.Seek(dataStart))
            return PrnConvertResult::Fail(Fail::SourceNotOpened);
        // The last pass takes what is left: with rows = 1000 and total = 2500 the passes cover
        // 1000, 1000 and 500 rows.
        const int64_t n = std::min(rows, total - rows * i);
        for (int64_t j = 0; j < n / nIn && !stopped; ++j) {
            if (run.ShouldStop()) {
                stopped = true;
                break;
            }
            for (int r = 0; r < nIn; ++r) {
                if (!ReadPrnData(run, source, slot(uint64_t(r)), bpl * nc)) {
                    stopped = true;
                    break;
                }
                // The masks work on rows packed bpl * nc apart, while slots have a wider stride,
                // hence the copy here and the one back after spreading.
                if (spread)
                    std::memcpy(inGroup.data() + uint64_t(r) * bpl * nc, slot(uint64_t(r)), bpl * nc);
            }
            if (stopped)
                break;
            if (spread) {
                // j starts again at 0 for each copy, so matching groups of different copies are
                // spread with the same group number.
                ApplyScreenMasks(inGroup.data(), outGroup.data(), uint32_t(bpl), uint32_t(nc), nIn, nOut, int32_t(j));
                for (int r = 0; r < nOut; ++r)
                    std::memcpy(slot(uint64_t(r)), outGroup.data() + uint64_t(r) * bpl * nc, bpl * nc);
            }
            bool pushed = true;
            if (twelve) {
                for (int part : {8, 4, 0})
                    for (int r = 0; r < nIn && pushed; ++r)
                        pushed = feed.Push(slot(uint64_t(r)) + uint64_t(part) * bpl, 4);
            } else {
                // Only the first four lines of a slot are pushed, as the header announces four
                // channels; further channels are dropped here.
                for (int r = 0; r < nOut && pushed; ++r)
                    pushed = feed.Push(slot(uint64_t(r)), 4);
            }
            if (!pushed) {
                stopped = true;
                break;
            }
            // Slows the reader when the queue is filling up. It pauses once per group rather than
            // waiting for the queue to drain, and it asks for a stop before sleeping.
            if (queue.GetPendingCount() > kPauseAbove) {
                if (run.ShouldStop())
                    stopped = true;
                else
                    services.Sleep(100);
            }
        }
        if (!stopped && run.ShouldStop())
            stopped = true;
        if (!stopped && i + 1 < loops && !feed.PushBlank(uint64_t(gapRows) * 4))
            stopped = true;
    }
    // A stopped run is not padded; only a complete one goes through Pad.
    if (!stopped && !feed.Pad())
        stopped = true;
    return stopped ? PrnConvertResult::Stopped() : PrnConvertResult::Done();
}

} // namespace

// Takes `yFactorIn` as the rows per group, which must match the file's y resolution; `yFactorOut`
// is not used.
PrnConvertResult ConvertPrnTwelveChannel(PrnConverterRun& run, RipDataQueue& queue, const PrnQueueConvertArgs& args)
{
    return ConvertRowGroups(run, queue, args, true);
}

// Needs both factors between 1 and kMaxSplitLines, with `yFactorIn` equal to the file's y
// resolution divided by 600.
PrnConvertResult ConvertPrnYFactor(PrnConverterRun& run, RipDataQueue& queue, const PrnQueueConvertArgs& args)
{
    return ConvertRowGroups(run, queue, args, false);
}
