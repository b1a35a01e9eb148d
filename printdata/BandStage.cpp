// Band stage of the compositor: pass block ring, column stream, blank skipping, frame headers and
// packing of the stream into the boards' band frames.
#include "printdata/BandComposite.h"

#include "printdata/BandFrame.h"
#include "printdata/TransposeWorker.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <new>
#include <thread>

void BandComposite::TakePassBlock()
{
    if (stream_)
        std::memset(stream_, 0, streamBytes_);
    if (ring_.empty()) {
        const size_t frameBytes = std::max(FrameAreaRecords() * BandFrame::kRecordBytes,
                                           static_cast<size_t>(dataBytes_));
        const size_t total = kPassBlockHeaderBytes + frameBytes;
        for (int i = 0; i < ringSize_; ++i) {
            std::unique_ptr<uint8_t[]> buffer;
            while (!(buffer = std::unique_ptr<uint8_t[]>(new (std::nothrow) uint8_t[total]())))
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            PassBlockSlot slot;
            slot.buffer = buffer.get();
            slot.bufferBytes = total;
            slot.dataBytes = dataBytes_;
            slot.frameArea = buffer.get() + kPassBlockHeaderBytes;
            ring_.push_back(slot);
            ringBuffers_.push_back(std::move(buffer));
        }
    }
    PassBlockSlot& slot = ring_[static_cast<size_t>(takeCount_ % ringSize_)];
    ++takeCount_;
    std::memset(slot.frameArea, 0, static_cast<size_t>(dataBytes_));
    slot.columns = W_;
    slot.direction = static_cast<uint8_t>(direction_);
    slot.passNumber = passNumber_;
    current_ = &slot;
    headData_ = slot.frameArea;
}

void BandComposite::Transpose()
{
    const int streamRowBytes = Rc_ / 8;
    const int share = streamRowBytes / threads_;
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

void BandComposite::WriteFrameHeaders(int firstColumn, int lastColumn, uint32_t bandIndex)
{
    const BandFrameSettings& f = *frames_;
    uint8_t* area = current_->frameArea;
    size_t boardFirst = 0;
    for (size_t k = 0; k < f.boardHeads.size(); ++k) {
        const int heads = f.boardHeads[k];
        const size_t first = boardFirst + static_cast<size_t>(heads) * static_cast<size_t>(firstColumn);
        const size_t count = static_cast<size_t>(heads) * static_cast<size_t>(lastColumn - firstColumn + 1);
        const uint8_t board = static_cast<uint8_t>(k < f.boardBytes.size() ? f.boardBytes[k] : 0);
        const uint32_t address = k < f.addressWords.size() ? f.addressWords[k] : BandFrame::kDefaultAddressWord;
        // Records of columns outside the range are not sent; keep them zero (they held head data).
        const size_t boardEnd = boardFirst + static_cast<size_t>(heads) * static_cast<size_t>(W_);
        std::memset(area + boardFirst * BandFrame::kRecordBytes, 0, (first - boardFirst) * BandFrame::kRecordBytes);
        std::memset(area + (first + count) * BandFrame::kRecordBytes, 0,
                    (boardEnd - first - count) * BandFrame::kRecordBytes);
        BandFrameClock clock;
        const uint32_t step = heads == 8 ? 7 : 15;
        for (size_t n = 0; n < count; ++n) {
            uint8_t* record = area + (first + n) * BandFrame::kRecordBytes;
            BandFrame::Reset(record, board, bandIndex, static_cast<uint32_t>(n), address);
            StepBandFrameTimestamp(record, &clock, clock, step);
        }
        boardFirst += static_cast<size_t>(heads) * static_cast<size_t>(W_);
    }
}

void BandComposite::PackColumns(int worker, int workers)
{
    const BandFrameSettings& f = *frames_;
    const int H = f.routingLength;
    const bool mode16 = f.mode16 != 0;
    const int wordBytes = mode16 ? 2 : 4;
    const int perRecord = mode16 ? BandFrame::kDataWords16 : BandFrame::kDataWords32;
    const size_t columnBytes = static_cast<size_t>(dataBytes_ / std::max(W_, 1));
    int steps = mode16 ? 400 : 200;
    steps = std::min<int>(steps, static_cast<int>(columnBytes / static_cast<size_t>(std::max(H * wordBytes, 1))));
    const int boards = static_cast<int>(f.boardHeads.size());
    std::vector<size_t> boardFirst(static_cast<size_t>(boards));
    size_t records = 0;
    for (int k = 0; k < boards; ++k) {
        boardFirst[static_cast<size_t>(k)] = records;
        records += static_cast<size_t>(f.boardHeads[static_cast<size_t>(k)]) * static_cast<size_t>(W_);
    }
    const int cps = (W_ + workers - 1) / workers;
    const int from = worker * cps;
    const int to = std::min(W_, (worker + 1) * cps);
    uint8_t* area = current_->frameArea;
    for (int c = from; c < to; ++c) {
        const uint8_t* column = stream_ + static_cast<size_t>(c) * columnBytes;
        for (int s = 0; s < steps; ++s) {
            for (int h = 0; h < H; ++h) {
                const uint8_t* word = column + (static_cast<size_t>(s) * H + h) * wordBytes;
                const size_t mapIndex = static_cast<size_t>(f.routingStart) + static_cast<size_t>(h);
                if (mapIndex >= f.routingMap.size())
                    continue;
                const uint8_t r = f.routingMap[mapIndex];
                if (r == 255 || r >= f.routingTable.size())
                    continue;
                bool zero = true;
                for (int b = 0; b < wordBytes; ++b)
                    zero = zero && word[b] == 0;
                if (zero)
                    continue;  // the record is already zero there
                const uint32_t entry = f.routingTable[r];
                const int k = BandFrameSettings::RouteBoard(entry);
                const int slot = BandFrameSettings::RouteSlot(entry);
                if (k >= boards || slot >= f.boardHeads[static_cast<size_t>(k)])
                    continue;
                const int heads = f.boardHeads[static_cast<size_t>(k)];
                const int j = s * heads + slot;
                const size_t record = boardFirst[static_cast<size_t>(k)] + static_cast<size_t>(c) * heads
                                      + static_cast<size_t>(j / perRecord);
                uint8_t* dst = area + record * BandFrame::kRecordBytes + offsetof(BandFrame, data)
                               + static_cast<size_t>(j % perRecord) * wordBytes;
                std::memcpy(dst, word, static_cast<size_t>(wordBytes));
            }
        }
        for (int k = 0; k < boards; ++k) {
            const int heads = f.boardHeads[static_cast<size_t>(k)];
            for (int i = 0; i < heads; ++i) {
                const size_t record = boardFirst[static_cast<size_t>(k)] + static_cast<size_t>(c) * heads + i;
                SetBandFrameChecksum(area + record * BandFrame::kRecordBytes, BandFrame::kFrameBytes);
            }
        }
    }
}

void BandComposite::RunBandStage(bool allBlank)
{
    ++stageCount_;
    if (!current_ || !stream_)
        return;
    if (allBlank)
        std::memset(headData_, 0, static_cast<size_t>(dataBytes_));
    std::memset(stream_, 0, streamBytes_);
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
        WriteFrameHeaders(first, last, static_cast<uint32_t>(bandCounter_ + bandOffset_));
        std::vector<std::thread> workers;
        for (int m = 0; m < threads_; ++m)
            workers.emplace_back(&BandComposite::PackColumns, this, m, threads_);
        for (auto& t : workers)
            t.join();
    }
    ++bandCounter_;
}
