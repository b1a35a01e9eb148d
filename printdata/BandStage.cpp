// Band stage of the compositor: pass block ring, column stream, blank skipping, frame headers and
// packing of the stream into the boards' band frames.
#include "printdata/BandComposite.h"

#include "printdata/BandFrame.h"
#include "printdata/FramePacking.h"
#include "printdata/TransposeWorker.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <new>
#include <system_error>
#include <thread>

namespace {

constexpr size_t kStreamedStreamBytes = size_t{64} << 20;

// Zero-fills a pass-sized buffer on several threads: one thread cannot saturate memory bandwidth.
void ClearInParallel(uint8_t* data, size_t bytes, int threads)
{
    constexpr size_t kMinShare = size_t{4} << 20;
    const size_t parts = std::min<size_t>(static_cast<size_t>(std::max(threads, 1)), bytes / kMinShare + 1);
    if (parts <= 1) {
        std::memset(data, 0, bytes);
        return;
    }
    const size_t share = (bytes / parts + 63) / 64 * 64;
    std::vector<std::thread> workers;
    workers.reserve(parts - 1);
    for (size_t i = 1; i < parts; ++i) {
        const size_t from = std::min(bytes, i * share);
        const size_t to = std::min(bytes, from + share);
        if (to <= from)
            break;
        try {
            workers.emplace_back([data, from, to] { std::memset(data + from, 0, to - from); });
        } catch (const std::system_error&) {
            std::memset(data + from, 0, to - from);
        }
    }
    std::memset(data, 0, std::min(bytes, share));
    for (auto& t : workers)
        t.join();
}

}  // namespace

// The column stream is not cleared here: the channel workers clear the row buffers they use and
// the band stage overwrites the stream.
bool BandComposite::TakePassBlock()
{
    if (blocksRefused_)
        return false;
    if (ring_.empty()) {
        if (!pool_)
            pool_ = PassBlockPool::Create();
        const size_t total = BlockBytes();
        std::unique_ptr<PassBlockLease> lease;
        // Memory may come free again, so the allocation is retried for a while; a stop ends the
        // wait. The ring is kept only once every buffer is there, so a stop never leaves half a ring.
        const auto limit = std::chrono::steady_clock::now() + std::chrono::milliseconds(blockWaitMs_);
        while (!(lease = pool_->Take(ringSize_, total))) {
            if (stop_ && stop_->load())
                return false;
            if (std::chrono::steady_clock::now() >= limit) {
                blocksRefused_ = true;
                return false;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        std::vector<PassBlockSlot> slots;
        for (int i = 0; i < ringSize_; ++i) {
            PassBlockBuffer& buffer = lease->Buffer(i);
            // A buffer of an earlier job reads as a new one would where the takes do not clear it.
            if (!buffer.Fresh()) {
                std::memset(buffer.Data(), 0, kPassBlockHeaderBytes);
                const size_t cleared = kPassBlockHeaderBytes + static_cast<size_t>(dataBytes_);
                if (total > cleared)
                    std::memset(buffer.Data() + cleared, 0, total - cleared);
            }
            PassBlockSlot slot;
            slot.buffer = buffer.Data();
            slot.bufferBytes = total;
            slot.dataBytes = dataBytes_;
            slot.frameArea = buffer.Data() + kPassBlockHeaderBytes;
            slots.push_back(slot);
        }
        ring_ = std::move(slots);
        lease_ = std::move(lease);
    }
    const int index = takeCount_ % ringSize_;
    PassBlockSlot& slot = ring_[static_cast<size_t>(index)];
    PassBlockBuffer& buffer = lease_->Buffer(index);
    ++takeCount_;
    if (buffer.Fresh()) {
        // Still all zero: made resident instead of cleared, the later ones in the background.
        if (index == 0)
            PrefaultPages(slot.buffer, slot.bufferBytes);
        else
            lease_->WaitResident();
        buffer.MarkUsed();
    } else {
        ClearInParallel(slot.frameArea, static_cast<size_t>(dataBytes_), threads_);
    }
    slot.columns = W_;
    slot.direction = static_cast<uint8_t>(direction_);
    slot.passNumber = passNumber_;
    current_ = &slot;
    headData_ = slot.frameArea;
    return true;
}

void BandComposite::Transpose()
{
    const int streamRowBytes = Rc_ / 8;
    // Shares on the 64-byte grid, so a worker's whole tile rows start on a line of its own.
    const int share = streamRowBytes / threads_ >= 64 ? streamRowBytes / threads_ / 64 * 64 : streamRowBytes / threads_;
    // A stream far larger than the caches is written past them: its lines are read again only by
    // the packing, long after.
    const bool streamed = static_cast<size_t>(W_) * static_cast<size_t>(bpp_) * static_cast<size_t>(streamRowBytes)
                          > kStreamedStreamBytes;
    std::vector<std::thread> workers;
    workers.reserve(static_cast<size_t>(threads_));
    for (int i = 0; i < threads_; ++i) {
        TransposeParams p;
        p.headData = headData_;
        p.firstOutByte = i * share;
        const int bytes = i == threads_ - 1 ? streamRowBytes - i * share : share;
        p.firstRow = 8 * p.firstOutByte;
        p.rowCount = 8 * bytes;
        p.stream = stream_;
        p.bitCount = W_ * bpp_;
        p.streamRowBytes = streamRowBytes;
        p.rowBytes = compositeRowBytes_;
        p.direction = direction_ ? 0 : 1;  // a clear direction flag sends the columns mirrored
        p.streamed = streamed;
        if (bytes > 0)
            workers.emplace_back(TransposeWorker, p);
    }
    for (auto& t : workers)
        t.join();
}

bool BandComposite::ColumnHasInk(int column) const
{
    const size_t columnBytes = static_cast<size_t>(dataBytes_ / std::max(W_, 1));
    const uint8_t* p = stream_ + static_cast<size_t>(column) * columnBytes;
    for (size_t i = 0; i < columnBytes; ++i)
        if (p[i])
            return true;
    return false;
}

void BandComposite::RunBandStage(bool allBlank)
{
    ++stageCount_;
    if (!current_ || !stream_)
        return;
    if (allBlank)
        std::memset(headData_, 0, static_cast<size_t>(dataBytes_));
    // The transposition writes every stream byte of the pass's bit columns; clear only the rest.
    const size_t written = std::min(streamBytes_, static_cast<size_t>(W_) * static_cast<size_t>(bpp_)
                                                      * static_cast<size_t>(Rc_ / 8));
    std::memset(stream_ + written, 0, streamBytes_ - written);
    Transpose();

    PassBlockHeader* header = current_->Header();
    int first = 0, last = W_ - 1;
    header->blank = 0;
    header->firstColumn = first;
    header->lastColumn = last;
    header->bandIndex = bandCounter_ + bandOffset_;
    if (skipBlankX_ + skipBlankY_ != 0) {
        int found = -1;
        for (int c = 0; c < W_ && found < 0; ++c)
            if (ColumnHasInk(c))
                found = c;
        if (found < 0) {
            if (skipBlankY_) {
                header->blank = 1;
                return;
            }
            if (prevFirstColumn_ >= 0) {
                first = std::min(prevFirstColumn_, W_ - 1);
                last = std::min(prevLastColumn_, W_ - 1);
            }
        } else {
            first = found;
            last = W_ - 1;
            while (last > first && !ColumnHasInk(last))
                --last;
            prevFirstColumn_ = first;
            prevLastColumn_ = last;
            if (!skipBlankX_) {
                first = 0;
                last = W_ - 1;
            }
        }
    }
    header->firstColumn = first;
    header->lastColumn = last;
    if (bandCounter_ == 0 && direction_ == 0)
        bandOffset_ = 1;

    size_t needed = 0;
    if (frames_)
        for (uint8_t heads : frames_->boardHeads)
            needed += static_cast<size_t>(heads) * static_cast<size_t>(W_);
    const size_t capacity = (current_->bufferBytes - kPassBlockHeaderBytes) / BandFrame::kRecordBytes;
    if (frames_ && needed > 0 && needed <= capacity) {
        FramePackParams pack;
        pack.frames = frames_;
        pack.stream = stream_;
        pack.columnBytes = static_cast<size_t>(dataBytes_ / std::max(W_, 1));
        pack.columns = W_;
        pack.firstColumn = first;
        pack.lastColumn = last;
        pack.bandIndex = static_cast<uint32_t>(bandCounter_ + bandOffset_);
        pack.area = current_->frameArea;
        const int perWorker = (W_ + threads_ - 1) / threads_;
        std::vector<std::thread> workers;
        for (int m = 0; m < threads_; ++m)
            workers.emplace_back(PackBandFrames, pack, m * perWorker, std::min(W_, (m + 1) * perWorker));
        for (auto& t : workers)
            t.join();
    }
    ++bandCounter_;
}
