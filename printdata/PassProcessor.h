#pragma once
// The pass processor of one engine job: takes the band reader's channel lines into the line
// stores and, whenever a band's worth has arrived, produces the next pass block (one worker per
// colour channel, then the band stage, which queues it). Built on the caller's thread by Open,
// then driven by the reader thread, the band stage of each pass on a thread of its own.
#include "printdata/PassSink.h"
#include "printdata/PassGeometry.h"
#include "printdata/PrnEngine.h"
#include "printdata/ShuffleMasks.h"

#include <array>
#include <cstdint>
#include <memory>
#include <thread>
#include <vector>

class BandComposite;
class BandReader;
class BlockQueue;
class FeatherShade;
class HeadLayout;
class I_Filtrate;
class InkBar;
class LineStore;
struct PassBlockSlot;
struct PassBlockHeader;
struct PrnJobParams;

class PassProcessor : public PassSink {
public:
    static constexpr int kMaxChannels = 8;
    static constexpr int kMaxStores = 4;
    static constexpr int kMaxPhases = 4;

    // Null when a part cannot be built or the set-up is one the processor cannot serve; `error`
    // then tells a pass block too large for its header or a job too large for the memory.
    static std::unique_ptr<PassProcessor> Create(const PrnEngine& engine, HeadLayout& layout, BandReader& reader,
                                                 BlockQueue& queue, PrnJobParams& job,
                                                 PrnEngine::OpenError* error = nullptr);
    ~PassProcessor() override;
    PassProcessor(const PassProcessor&) = delete;
    PassProcessor& operator=(const PassProcessor&) = delete;

    // PassSink
    int BlockCount() override { return QueuedBlocks(); }
    void TakeLine(uint8_t* line, int lineBytes, uint32_t magic) override { PushLine(line, lineBytes, magic); }
    void EndOfInput(bool stopped) override { Finish(stopped); }

    void PushLine(uint8_t* line, int lineBytes, uint32_t magic);
    int QueuedBlocks() const;
    void Finish(bool stopped);

    void ProducePass();
    // False when the job stopped before a pass block could be had (no pass is produced then).
    bool RunChannelWorkers(int pass);
    void ChannelWorker(int channel, int pass, int mode);
    int PassYOffset(int pass) const;
    void FillPassHeader(PassBlockSlot& slot, PassBlockHeader& header) const;

    // Channel and y row of accepted channel line v (relative to the band now being filled).
    void MapLine(int v, int& channel, int64_t& row, uint32_t magic) const;

    const PassGeometry& Geometry() const { return geo_; }
    int Step() const { return geo_.step; }
    int RowWidth() const { return rowWidth_; }
    int RowBytes() const { return rowBytes_; }
    int ImageWidth() const { return imageWidth_; }
    int StoreCount() const { return storeCount_; }
    int BuffersPerChannel() const { return buffersPerChannel_; }
    int PassesProduced() const { return passesProduced_; }
    int64_t RowsExpected() const { return rowsExpected_; }
    int64_t RowsReceived() const { return rowsReceived_; }
    const BandComposite& Composite() const { return *composite_; }
    // Time spent per stage so far (steady clock, nanoseconds); line intake is the rest of the
    // reader thread's time. Read after the job has ended.
    struct StageTimes {
        int64_t blockTake = 0;       // taking (and clearing) the next ring block
        int64_t channelWorkers = 0;  // line tables, nozzle mapping, feathering, bars, composition
        int64_t bandStage = 0;       // transposition and frame packing (beside the next intake)
        int64_t bandWait = 0;        // a pass waiting for the last band stage and the consumer
        int64_t passTotal = 0;       // pass production on the reader thread, that wait included
        int64_t flushWait = 0;       // end of job: waiting for the consumer to take blocks
    };
    const StageTimes& Times() const { return times_; }
    // Bytes of the job-long buffers the processor owns (column stream, line stores, split tables,
    // pass blocks); the benchmark reports it.
    size_t OwnedBytes() const;

private:
    PassProcessor(const PrnEngine& engine, HeadLayout& layout, BandReader& reader, BlockQueue& queue,
                  PrnJobParams& job);
    bool Build(PrnEngine::OpenError* error);
    void StoreLine(int channel, int64_t row, const uint8_t* line, int lineBytes);
    void WriteLabels(int channel, int64_t row);
    void ShuffleRows();
    void RemapDrops(uint8_t* line, int lineBytes) const;
    void RowWalk(int channel, int pass, bool halves, bool barsOnly);
    uint8_t* RowBuffer(int channel, int buffer) const;
    int32_t* NozzleMap(int channel, int buffer) const;
    bool Stopped() const;
    void FlushPasses(bool stopped);
    // The band stage of a pass (transposition, frame packing, queueing the block) runs on its own
    // thread while the reader takes the next pass's lines; the next pass joins it first.
    void RunBandStage(bool allBlank, PassBlockHeader* header);
    void StartBandStage(bool allBlank, PassBlockHeader* header);
    void JoinBandStage();
    // Joins the band stage, then waits until the consumer has taken every queued block; false
    // when the job stopped meanwhile.
    bool AwaitBandStage();

    // Borrowed.
    const PrnEngine& engine_;
    HeadLayout& layout_;
    BlockQueue& queue_;
    PrnJobParams& job_;
    PrnBlankSkipSettings skip_;
    PrnPassSettings pass_;

    int storeCount_ = 1, yFactor_ = 1, channels_ = 4;
    bool wasEight_ = false, wasSix_ = false;
    int bitsPerPixel_ = 2;
    int heads_ = 1;
    int P_ = 1;
    PassGeometry geo_{};
    int barGroups_ = 1;
    int imageWidth_ = 0, rowWidth_ = 0, rowBytes_ = 0;
    int64_t imageBits_ = 0, imageStartBits_ = 0;
    int64_t rowsExpected_ = 0;
    int buffersPerChannel_ = 1;

    std::unique_ptr<InkBar> inkBar_;
    std::vector<std::unique_ptr<I_Filtrate>> filters_;
    std::vector<std::unique_ptr<LineStore>> stores_;
    std::unique_ptr<BandComposite> composite_;
    std::unique_ptr<FeatherShade> feather_;
    std::unique_ptr<uint8_t[]> stream_;
    size_t streamBytes_ = 0;
    std::vector<int32_t> nozzleMaps_;   // channel x buffer x step
    std::vector<std::vector<uint8_t>> splitTables_;
    std::vector<uint8_t> spare_;
    ShuffleScratch shuffleScratch_;
    ShuffleMaskSets shuffleSets_;
    bool shuffle_ = false;
    std::array<std::array<std::array<uint8_t*, kMaxStores>, kMaxPhases>, kMaxChannels> lastRow_{};

    int64_t linesPushed_ = 0, rowsReceived_ = 0;
    int bandLine_ = 0;
    int rowBase_ = 0;
    int passesProduced_ = 0, passesDone_ = 0;
    int direction_ = 0, passDirection_ = 0;
    std::array<uint8_t, kMaxChannels> blank_{};
    std::array<double, kMaxChannels> lastBarPass_{};
    uint8_t drainFlag_ = 0;
    int xPhase_ = 0;
    StageTimes times_;
    bool remap_ = false;
    std::array<uint8_t, 4> remapValue_{};  // by pixel value
    std::thread bandThread_;
};

// The processor the engine builds when no other factory is set.
std::unique_ptr<PassSink> CreatePassProcessor(const PrnEngine& engine, HeadLayout& layout, BandReader& reader,
                                              BlockQueue& queue, PrnJobParams& job);
