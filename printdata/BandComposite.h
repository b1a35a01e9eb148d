#pragma once
// The band compositor of a job: arranges the nozzle rows of every channel and head into the head
// data of a pass (x position, pixel correction, mirrored heads, blended overlaps between heads,
// discarded nozzles blanked), then its band stage turns that data into the pass block's band frames.
// One per job, built by the pass processor. Compose/ComposeStacked run on all channel workers at
// once; each touches only its own channel's tables, buffers and masks and its own composite rows,
// except rows the layout gives to more than one channel, which are ORed in under a row lock.

#include "printdata/BandFrameSettings.h"
#include "printdata/PassBlock.h"
#include "printdata/PassBlockPool.h"
#include "printdata/ThresHold.h"

#include <array>
#include <atomic>
#include <map>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

class HeadLayout;

class BandComposite : public ThresHold {
public:
    static constexpr int kMaxChannels = 8;
    static constexpr int kMaxMaskHeads = 64;

    struct HeadEntry {
        int16_t used = 0;
        int16_t overlap = 0;
        int16_t last = 0;
    };

    // rowWidth a (pixels of a pass row), rows A to compose, x0B bytes before the image, imageBytes
    // of an image line, nFlat (the reset flag), passTotal (ring of min(passes, 2) blocks), threads T.
    BandComposite(const HeadLayout& layout, int rowWidth, int rows, int x0B, int imageBytes, int nFlat,
                  int passTotal, int threadCount);
    ~BandComposite() override;

    // Set-up by the pass processor.
    void SetGroups(int groups) { groups_ = groups; }
    void SetChannelMode(int mode) { channelMode_ = mode; }
    void SetSkipBlank(int skipX, int skipY)
    {
        skipBlankX_ = skipX;
        skipBlankY_ = skipY;
    }
    // One table per channel (Y, M, C, K), one int per nozzle row; non-zero: the nozzle must not fire.
    void SetDiscardRows(const int32_t* const* discardRows) { discardRows_ = discardRows; }
    // The pass processor's column stream, lent for the whole job (at least StreamBytes()).
    void SetColumnStream(uint8_t* stream, size_t bytes)
    {
        stream_ = stream;
        streamBytes_ = bytes;
    }
    void SetPassNumber(int pass) { passNumber_ = pass; }
    // The job's stop flag: a block buffer that cannot be had is retried only until the job stops.
    void SetStopFlag(const std::atomic<uint8_t>* stop) { stop_ = stop; }
    // Milliseconds TakePassBlock waits for memory before it fails for good.
    void SetBlockWaitMs(int ms) { blockWaitMs_ = ms; }
    // The pass blocks could not be had in time: no pass of this job will come.
    bool BlocksRefused() const { return blocksRefused_; }
    // Where the ring's buffers come from (the engine's, kept across jobs); a private pool if unset.
    void SetBlockPool(std::shared_ptr<PassBlockPool> pool) { pool_ = std::move(pool); }

    // Per pass, before the channel workers.
    void SetPass(int passWidth, int direction, int rows);
    void Compose(int channel, uint8_t* const* buffers, int rowsPerBuffer, int lastRow);
    void ComposeStacked(int channel, uint8_t* const* buffers, int rowsPerBuffer, int lastRow);

    // Band stage (pass blocks and frames). TakePassBlock is false when the job was stopped before
    // the ring's buffers could be allocated; no block is selected then.
    bool TakePassBlock();
    void RunBandStage(bool allBlank);

    PassBlockSlot* CurrentSlot() { return current_; }
    uint8_t* HeadData() const { return headData_; }
    int CompositeWidth() const { return W_; }
    int CompositeRowBytes() const { return compositeRowBytes_; }
    int CompositeRows() const { return Rc_; }
    int64_t DataBytes() const { return dataBytes_; }
    size_t StreamBytes() const { return static_cast<size_t>(dataBytes_); }
    size_t FrameAreaRecords() const;
    // Bytes of one pass block buffer (header and frame area), and of the ring of them.
    size_t BlockBytes() const;
    size_t RingBytes() const { return static_cast<size_t>(ringSize_) * BlockBytes(); }
    int ImageXOffset() const { return imageXOffset_; }
    int ChannelRowBytes() const { return channelRowBytes_; }
    int PassWidth() const { return passWidth_; }
    int Direction() const { return direction_; }
    int BandCounter() const { return bandCounter_; }
    const HeadEntry& Head(int channel, int head) const
    {
        return headTables_[static_cast<size_t>(channel)][static_cast<size_t>(head)];
    }
    int RingSize() const { return ringSize_; }
    int Threads() const { return threads_; }

    // Copies width pixels (2 bits each) of src into dst at dstBit with a pixel shift: positive
    // repeats, negative drops |shift| evenly spaced pixels; never writes at or past limitBit.
    static void CopyShifted(const uint8_t* src, uint8_t* dst, int64_t dstBit, int width, int bpp, int shift,
                            int64_t limitBit);

private:
    struct MaskPair {
        std::vector<uint8_t> blend;    // 2 x d rows: own side, then the complement for the other head
        std::vector<uint8_t> density;  // d rows
        int rows = 0;
    };

    void BuildHeadTables(int rows);
    const MaskPair& Masks(int channel, int head);
    void BlendRow(uint8_t* row, int channel, int side, int maskRow, int head);
    void PlaceRows(int channel, int head, int unit, bool stacked, const uint8_t* const* working,
                   uint8_t* const* buffers, int rowsPerBuffer, int sourceRow);
    uint8_t* ChannelRow(uint8_t* const* buffers, int rowsPerBuffer, int row) const;
    int HeadPixelShift(int head) const;
    // Composite row of row v of a slot, or -1 when it is not placed.
    int64_t DestRow(int slot, int v) const;
    // Rows whose bits two channels both write (a layout that puts channels on one nozzle row).
    void MarkSharedRows();
    void PlaceShared(int channel, const uint8_t* src, uint8_t* dst, int64_t destRow, int64_t xBits, int shift,
                     int64_t limitBit);

    // Band stage helpers.
    void Transpose();
    bool ColumnHasInk(int column) const;

    const HeadLayout& layout_;
    const BandFrameSettings* frames_ = nullptr;
    int heads_ = 0, channels_ = 0, groups_ = 1, bpp_ = 2;
    int N_ = 0, sub_ = 2, Hg_ = 1, g_ = 1, I_ = 0, step_ = 0, Sz_ = 0, Rc_ = 0;
    int placementMode_ = 0;
    int cachePasses_ = 0;
    int compensateColour_ = 0, printerCount_ = 0;
    int featherMode_ = 0;
    int rowWidth_ = 0, rows_ = 0, x0B_ = 0, imageBytes_ = 0;
    int W_ = 0, compositeRowBytes_ = 0;
    int64_t dataBytes_ = 0;
    int imageXOffset_ = 0;
    int channelRowBytes_ = 0;
    int nFlat_ = 0;
    std::atomic<int> resetFlag_{0};  // set by the stacked composition on the channel workers
    int passTotal_ = 0, ringSize_ = 1, threads_ = 4;
    int channelMode_ = 4;
    int skipBlankX_ = 0, skipBlankY_ = 0;
    const int32_t* const* discardRows_ = nullptr;
    uint8_t* stream_ = nullptr;
    size_t streamBytes_ = 0;
    int passNumber_ = 0;
    const std::atomic<uint8_t>* stop_ = nullptr;
    int blockWaitMs_ = 30000;
    bool blocksRefused_ = false;

    int passWidth_ = 0, direction_ = 0;
    std::vector<std::vector<HeadEntry>> headTables_;
    std::array<std::vector<uint8_t>, kMaxChannels> copyRows_;
    std::array<std::vector<uint8_t>, kMaxChannels> working_;
    // Rows that several channel workers write are ORed in under a lock, so the result is the same
    // in any order; all other rows are copied straight.
    std::vector<uint8_t> sharedRows_;
    std::array<std::vector<uint8_t>, kMaxChannels> mergeRows_;
    std::array<std::mutex, 64> rowLocks_;
    // [direction][channel][head]
    std::array<std::array<std::array<std::unique_ptr<MaskPair>, kMaxMaskHeads>, kMaxChannels>, 2> masks_;

    std::vector<PassBlockSlot> ring_;
    std::shared_ptr<PassBlockPool> pool_;
    std::unique_ptr<PassBlockLease> lease_;
    PassBlockSlot* current_ = nullptr;
    uint8_t* headData_ = nullptr;
    int takeCount_ = 0, stageCount_ = 0;
    int bandCounter_ = 0, bandOffset_ = 0;
    int prevFirstColumn_ = -1, prevLastColumn_ = -1;
};
