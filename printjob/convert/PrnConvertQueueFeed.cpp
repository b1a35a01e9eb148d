/*
 * Meters lines into the queue. Real and blank lines both go through Push, which keeps the running
 * total that the cut and the padding depend on.
 */
#include "printjob/convert/PrnConvertQueueFeed.h"

#include "printdata/RipDataQueue.h"
#include "printjob/convert/PrnConverterRun.h"

#include <algorithm>

namespace {
constexpr uint64_t kBlankBatch = 256;
}

PrnQueueFeed::PrnQueueFeed(RipDataQueue& queue, PrnConverterRun& run, uint64_t announcedLines, uint32_t lineBytes)
    : queue_(queue), run_(run), announced_(announcedLines), lineBytes_(lineBytes)
{
}

bool PrnQueueFeed::Push(const uint8_t* lines, uint64_t count)
{
    // pushed_ never passes announced_, so the subtraction cannot wrap. Lines cut here still count
    // as success.
    count = std::min(count, announced_ - pushed_);
    while (count > 0) {
        if (run_.ShouldStop())
            return false;
        const int pending = std::max(queue_.GetPendingCount(), 0);
        // Both bounds keep the unsigned subtraction in range: a negative count is taken as 0 and
        // one above the ring size as full.
        const uint64_t room = RipDataQueue::kSlotCount - std::min<uint64_t>(uint64_t(pending), RipDataQueue::kSlotCount);
        if (room == 0) {
            run_.Services().Sleep(1);
            continue;
        }
        const uint64_t n = std::min(room, count);
        queue_.PushLines(reinterpret_cast<const char*>(lines), int(lineBytes_), int(n));
        pushed_ += n;
        count -= n;
        lines += n * lineBytes_;
    }
    return true;
}

bool PrnQueueFeed::PushBlank(uint64_t count)
{
    // Built on first use, then reused for later batches.
    if (blank_.empty())
        blank_.assign(size_t(lineBytes_) * kBlankBatch, 0);
    while (count > 0) {
        const uint64_t n = std::min(count, kBlankBatch);
        if (!Push(blank_.data(), n))
            return false;
        count -= n;
    }
    return true;
}

bool PrnQueueFeed::Pad() { return pushed_ >= announced_ || PushBlank(announced_ - pushed_); }

bool PrnQueueFeed::WaitWhileNearlyFull()
{
    while (queue_.IsNearlyFull()) {
        if (run_.ShouldStop())
            return false;
        run_.Services().Sleep(1);
    }
    // Asked again so that a stop is reported even when no wait was needed.
    return !run_.ShouldStop();
}
