/*
 * Sorts incoming raster lines into per-channel line stores and starts a pass whenever a full band
 * has arrived. Build has to succeed before lines are pushed: it settles geometry, row sizes and
 * the compositor first, refuses jobs that are too large, and then allocates the filters, stores
 * and buffers sized from them. Each pushed line is mapped from its place in the band to a channel
 * and row, then remapped, split over the stores and written along with any labels. The addresses
 * written are remembered so that complete groups of rows can be shuffled.
 */
#include "printdata/PassProcessor.h"

#include "printdata/BandComposite.h"
#include "printdata/BandWorkers.h"
#include "printdata/BandReader.h"
#include "printdata/BlockQueue.h"
#include "printdata/FeatherShade.h"
#include "printdata/HeadLayout.h"
#include "printdata/InkBar.h"
#include "printdata/LineSplit.h"
#include "printdata/LineStore.h"
#include "printdata/MemoryLimit.h"
#include "printdata/PassFilter.h"
#include "printdata/PrnHeadSettings.h"
#include "printdata/PrnHeader.h"
#include "printdata/PrnJobParams.h"
#include "printdata/PrnLabel.h"

#include <limits>
#include <algorithm>
#include <climits>
#include <chrono>
#include <cstring>
#include <new>
#include <thread>

namespace {

// Converts bits to bytes in whole 32-bit words: 33 bits take 8 bytes, 0 bits take none.
int64_t RoundUpWords(int64_t bits) { return (bits + 31) / 32 * 4; }

bool IsLegacyMagic(uint32_t magic) { return magic == kPrnMagicFyft || magic == 0x5555 || magic == 0; }

} // namespace

PassProcessor::PassProcessor(const PrnEngine& engine, HeadLayout& layout, BandReader& reader, BlockQueue& queue,
                             PrnJobParams& job)
    : engine_(engine), layout_(layout), queue_(queue), job_(job)
{
    // Both settings are copied, so the corrections below do not reach the engine. A passScale of
    // zero would make the sub-pass count zero, which the geometry refuses.
    skip_ = static_cast<const PrnBlankSkipSettings&>(engine);
    pass_ = static_cast<const PrnPassSettings&>(engine);
    if (pass_.passScale <= 0)
        pass_.passScale = 1;
    if (pass_.filterScale <= 0)
        pass_.filterScale = 1;
    storeCount_ = reader.xFactor();
    yFactor_ = reader.yFactor();
    channels_ = reader.channels();
    wasEight_ = reader.wasEightChannel();
    wasSix_ = reader.wasSixChannel();
    bitsPerPixel_ = layout.GetBitsPerPixel();
    heads_ = layout.GetHeadCount();
    // A width past an int is refused in Build (as 0); the stride and mask sizes are ints.
    const int64_t width = storeCount_ > 0 ? int64_t(reader.lineBytes() / uint64_t(storeCount_)) * 4 : 0;
    // A line holds the pixels of all stores at four per byte, so 3000 bytes for 2 stores make a
    // width of 6000.
    imageWidth_ = width <= std::numeric_limits<int>::max() ? static_cast<int>(width) : 0;
    rowsExpected_ = channels_ > 0 ? static_cast<int64_t>(reader.totalLines() / uint64_t(channels_)) : 0;
}

std::unique_ptr<PassProcessor> PassProcessor::Create(const PrnEngine& engine, HeadLayout& layout, BandReader& reader,
                                                     BlockQueue& queue, PrnJobParams& job, PrnEngine::OpenError* error)
{
    // Null without a failure in *error means an unsupported set-up, a part that could not be
    // created, or no memory during construction; the refusals for size fill it in.
    try {
        std::unique_ptr<PassProcessor> p(new PassProcessor(engine, layout, reader, queue, job));
        if (!p->Build(error))
            return nullptr;
        return p;
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

std::unique_ptr<PassSink> CreatePassProcessor(const PrnEngine& engine, HeadLayout& layout, BandReader& reader,
                                              BlockQueue& queue, PrnJobParams& job)
{
    return PassProcessor::Create(engine, layout, reader, queue, job);
}

// Members are destroyed after this body has run, so the band stage is joined while the buffers and
// the compositor still exist.
PassProcessor::~PassProcessor() { JoinBandStage(); }

bool PassProcessor::Build(PrnEngine::OpenError* error)
{
    const int Y = yFactor_, K = channels_;
    // Channel, phase and store numbers index fixed arrays such as lastRow_, hence the upper
    // limits.
    if (storeCount_ < 1 || storeCount_ > 3 || Y < 1 || Y > kMaxPhases || K < 1 || K > kMaxChannels
        || imageWidth_ <= 0 || heads_ < 1 || layout_.GetChannels() > kMaxChannels)
        return false;
    const int group = std::max(1, layout_.GetGroupSize());
    const bool nFlat = job_.nFlat != 0;
    // Sub-passes multiply: 4 passes, Y = 2, scale 1 and 2 stores give 16, which then divides the
    // usable rows into steps.
    P_ = pass_.passCount * Y * pass_.passScale * storeCount_;

    PassGeometryInput in;
    in.usableRows = layout_.GetUsableNozzleRows();
    in.subPasses = P_;
    in.featherPercent = pass_.featherPercent;
    in.featherMode = pass_.featherMode;
    in.heads = heads_;
    in.yFactor = Y;
    in.nFlat = nFlat;
    in.groupSize = group;
    in.eightColourOneGroup = job_.eightColourOneGroup != 0;
    in.patternPrint = job_.patternPrint != 0;
    in.arrayHeight = layout_.GetArrayHeight();
    in.rows = rowsExpected_;
    in.continuePrint = job_.continuePrint && !job_.interleaveHeads && !job_.twoPassFourGroup;
    in.firstGroupSpan = layout_.GetFirstGroupSpan();
    if (!ComputePassGeometry(in, geo_) || geo_.passTotal < 1)
        return false;

    // Set-ups whose mappings would divide by zero.
    const int phaseDiv = Y / geo_.phaseGroups;
    // In feather mode 2 without nFlat, phaseGroups is the head count: 4 heads with Y = 2 give 2 /
    // 4 = 0 and are refused.
    if ((pass_.featherMode == 0 || pass_.featherMode == 2) && (phaseDiv < 1 || Y * pass_.passScale * storeCount_ / geo_.phaseGroups < 1))
        return false;
    if (pass_.featherMode == 2 && Y / (nFlat ? group : heads_) < 1)
        return false;
    // Repeats the branch conditions of MapLine, where D = 8 * Y / h is a divisor; the two places
    // must change together.
    if (wasEight_ && !job_.twoPassFourGroup && !job_.typeI3200
        && !(heads_ == 4 && pass_.featherMode != 3 && job_.headsPerGroup == 4) && 8 * Y / (job_.nFlat == 1 ? 2 : heads_) < 1)
        return false;
    if (wasSix_ && !job_.threeHeadSixColour) {
        // MapLine divides by u = (4 * Y / 12) * 6 here: Y = 2 would make it 0, Y = 3 makes it 6.
        if ((heads_ == 3 || group == 3) && 4 * Y / 12 < 1)
            return false;
        if (heads_ == 6) {
            // MapLine looks this case up in tables of 12 and 24 entries. Y = 3 gives D = 12 and Y
            // = 6 gives 24; a larger D would index past the table's end.
            const int D = (2 * Y / 3) * 6;
            if (D < 1 || D > 24)
                return false;
        }
    }

    barGroups_ = group == 4 ? 2 : group;
    // Settled before the ink bar reads both values. The reset goes into the job itself, so later
    // readers of nozzleColumns see 0 as well.
    if (!job_.eightColourOneGroup && job_.nozzleColumns == 3) {
        barGroups_ = 1;
        job_.nozzleColumns = 0;
    }
    inkBar_ = std::make_unique<InkBar>(&engine_.inkBars, layout_.GetXDpi(), K, imageWidth_, bitsPerPixel_, barGroups_,
                                       job_.eightColourOneGroup != 0, static_cast<int>(job_.nozzleColumns),
                                       job_.markRows);
    // The threshold stride is width x bits per pixel in an int: a row near 2^30 pixels would
    // overflow it, so such a width is refused here, at Open.
    const int64_t rowWidth = int64_t{inkBar_->ExtraWidth()} + imageWidth_;
    if (bitsPerPixel_ < 1 || rowWidth > (std::numeric_limits<int>::max() - 64) / bitsPerPixel_) {
        if (error)
            error->failure = PrnEngine::OpenFailure::RowTooWide;
        return false;
    }
    rowWidth_ = static_cast<int>(rowWidth);
    rowBytes_ = static_cast<int>(RoundUpWords(int64_t{rowWidth_} * bitsPerPixel_));
    imageBits_ = int64_t{imageWidth_} * bitsPerPixel_;

    const int step = geo_.step;
    const int nozzleRows = layout_.GetNozzleRowsPerHead();
    // With nFlat the buffers must span all heads, rounded up to whole steps: 2 heads of 640 rows
    // with step 300 need 5.
    buffersPerChannel_ = nFlat ? (step + heads_ * nozzleRows - 1) / step : geo_.segments;

    const std::string folder = engine_.programFolder ? engine_.programFolder : "";
    const int layoutChannels = layout_.GetChannels();
    imageStartBits_ = int64_t{inkBar_->ImageStart()} * bitsPerPixel_;

    // The compositor comes first: its pass block size enters the memory check below.
    const int composeRows = nFlat ? heads_ * nozzleRows : geo_.usableRows;
    const BandFrameSettings* frames = layout_.Settings().boardLayout;
    const int framedHeads = frames && frames->framedHeads ? frames->framedHeads : heads_;
    const int workers = ChooseBandWorkers(static_cast<int>(job_.threadCount), framedHeads, UsableCores());
    composite_ = std::make_unique<BandComposite>(layout_, rowWidth_, composeRows,
                                                 static_cast<int>(RoundUpWords(imageStartBits_)),
                                                 static_cast<int>(RoundUpWords(imageBits_)), static_cast<int>(job_.nFlat),
                                                 geo_.passTotal, workers);
    composite_->SetGroups(group);
    composite_->SetChannelMode(wasSix_ ? 6 : wasEight_ ? 8 : 4);
    composite_->SetSkipBlank(skip_.skipBlankX, skip_.skipBlankY);
    composite_->SetDiscardRows(engine_.discardRows);
    // A pointer into the job is handed over here and again to the line stores, so the job must
    // outlive this object.
    composite_->SetStopFlag(&job_.stopFlag);
    composite_->SetBlockWaitMs(job_.blockWaitMs);
    composite_->SetBlockPool(engine_.blockPool);

    // The header counts a block's bytes in 32-bit signed fields: a larger block is refused here
    // rather than sent with a wrapped size.
    const uint64_t blockData = uint64_t(composite_->DataBytes()) + kPassBlockHeaderBytes;
    if (blockData > uint64_t(INT32_MAX)) {
        if (error) {
            error->failure = PrnEngine::OpenFailure::PassBlockTooLarge;
            error->neededBytes = blockData;
            error->limitBytes = uint64_t(INT32_MAX);
        }
        return false;
    }

    const size_t rowBufferBytes = size_t(step) * size_t(rowBytes_);
    // Sized for the larger of two demands: step rows for every buffer of every channel, or what
    // the compositor asks for, since it is given this same memory below.
    streamBytes_ = std::max(size_t(std::max(K, layoutChannels)) * rowBufferBytes * size_t(buffersPerChannel_),
                            composite_->StreamBytes());
    // A job whose buffers do not fit the memory available is refused here; otherwise the pass
    // blocks, allocated with the first pass, would wait for memory that never comes. The engine's
    // kept blocks count as available: the job reuses them or frees them first.
    const size_t storeBytes = size_t(storeCount_) * size_t(layoutChannels) * size_t(Y) * rowBufferBytes
                              * size_t(geo_.segments);
    const uint64_t needed = uint64_t(streamBytes_) + storeBytes + composite_->RingBytes();
    const uint64_t available = AvailableMemoryBytes() + (engine_.blockPool ? engine_.blockPool->KeptBytes() : 0);
    if (!FitsInMemory(needed) || needed > available) {
        if (error) {
            error->failure = PrnEngine::OpenFailure::NotEnoughMemory;
            error->neededBytes = needed;
            error->limitBytes = available;
        }
        return false;
    }

    // Counts the layout's channels, not the input's; MapLine drops lines whose channel lies beyond
    // them.
    for (int k = 0; k < layoutChannels; ++k) {
        auto filter = CreatePassFilter(pass_.passCount, k, static_cast<uint8_t>(bitsPerPixel_), rowWidth_,
                                       static_cast<uint8_t>(pass_.filterScale & 0xFF), folder);
        if (!filter)
            return false;
        filter->headLayout = &layout_;
        filters_.push_back(std::move(filter));
    }
    for (int i = 0; i < storeCount_; ++i) {
        auto store = LineStore::Create(layout_, rowBytes_, Y * pass_.passScale * storeCount_, geo_.segments, Y, step, &job_);
        if (!store)
            return false;
        stores_.push_back(std::move(store));
    }
    stream_.reset(new uint8_t[streamBytes_]());
    composite_->SetColumnStream(stream_.get(), streamBytes_);
    nozzleMaps_.assign(size_t(layoutChannels) * size_t(buffersPerChannel_) * size_t(step), -1);

    // Bit 0 of the word sets the direction; bit 31 is passed on below as the bidirectional switch.
    direction_ = static_cast<int>(skip_.directionWord & 1);
    // A step rounded up to an even count can leave a negative rest: no feather rows then.
    feather_ = std::make_unique<FeatherShade>(bitsPerPixel_, rowWidth_, step, composeRows, std::max(0, geo_.rest),
                                              folder);
    feather_->SetHeadLayout(&layout_);
    feather_->SetBidirectional((skip_.directionWord & 0x80000000u) != 0);

    if (storeCount_ > 1) {
        splitTables_ = BuildLineSplitTables(storeCount_);
        if (splitTables_.empty())
            return false;
    }
    // Scratch row for SplitLine, shared by all stores, so each split must be written to its store
    // before the next one is made.
    spare_.assign(size_t(rowBytes_) + 64, 0);
    remap_ = DropRemapForPointType(job_.pointType, remapValue_);
    blank_.fill(0);
    lastBarPass_.fill(0);
    shuffle_ = job_.shufflePasses == 1 && !job_.patternPrint && K == 4 && Y != 1;
    if (shuffle_ && !BuildShuffleMasks(Y, shuffleScratch_, shuffleSets_))
        return false;
    return true;
}

int PassProcessor::QueuedBlocks() const { return queue_.Count(); }

bool PassProcessor::Stopped() const { return job_.stopFlag.load() != 0; }

// Adds up the column stream, nozzle maps, stores, tables and the whole block ring. Filter masks,
// feather data and the scratch row are not counted.
size_t PassProcessor::OwnedBytes() const
{
    size_t n = streamBytes_ + nozzleMaps_.size() * sizeof(int32_t);
    for (const auto& s : stores_)
        n += size_t(s->LineBytes()) * size_t(s->SegmentRows()) * size_t(s->Segments()) * size_t(s->Phases())
             * size_t(s->Channels());
    for (const auto& t : splitTables_)
        n += t.size();
    for (const auto& s : shuffleSets_)
        n += s.size();
    n += size_t(composite_->RingSize()) * (kPassBlockHeaderBytes + composite_->FrameAreaRecords() * 848);
    return n;
}

void PassProcessor::PushLine(uint8_t* line, int lineBytes, uint32_t magic)
{
    // Lines past the expected rows are ignored without moving any counter.
    if (!line || rowsReceived_ >= rowsExpected_)
        return;
    int channel = -1;
    int64_t row = 0;
    MapLine(bandLine_, channel, row, magic);
    if (channel >= 0 && row >= 0)
        StoreLine(channel, row, line, lineBytes);
    // A line that MapLine rejected still counts, otherwise every later line of the band would land
    // on the wrong channel.
    ++bandLine_;
    if (bandLine_ == geo_.step * yFactor_ * channels_)
        ProducePass();
    // Position 0 divides evenly too, though no group of rows ends there, hence the test for a
    // positive position.
    if (shuffle_ && bandLine_ > 0 && bandLine_ % (channels_ * yFactor_) == 0)
        ShuffleRows();
    if (linesPushed_ % channels_ == channels_ - 1) {
        if (job_.rowCounter)
            job_.rowCounter->fetch_add(1);
        ++rowsReceived_;
    }
    // Raised last because the label code, reached through StoreLine, uses it as the zero-based
    // number of the current line.
    ++linesPushed_;
}

// Turns band position v into channel k and store row r. The plain rule is v % K and v / K plus the
// row base; the six- and eight-channel layouts mostly compute a reordered position t first and
// apply the same rule to it.
void PassProcessor::MapLine(int v, int& k, int64_t& r, uint32_t magic) const
{
    const int K = channels_, Y = yFactor_, B = rowBase_;
    const int n = wasEight_ ? 8 : wasSix_ ? 6 : K;
    const std::vector<int32_t>& index = job_.colourIndex;
    if (!index.empty() && size_t(v % n) < index.size())
        v = (v / n) * n + index[size_t(v % n)];
    k = v % K;
    // Files with these magics store four channels in the opposite order, so channel 0 becomes 3
    // and 1 becomes 2.
    if (!wasEight_ && IsLegacyMagic(magic) && K == 4)
        k = 3 - k;
    r = v / K + B;
    bool haveT = false;
    int t = 0;
    if (wasEight_) {
        if (job_.twoPassFourGroup || job_.typeI3200) {
            const int G = 4 * Y, m = v % G;
            t = (v / G) * G + (m / 8) * 4 + m % 4 + (v % 8 < 4 ? 2 * Y : 0);
            haveT = true;
        } else if (heads_ == 4 && pass_.featherMode != 3 && job_.headsPerGroup == 4) {
            // Moves whole rows instead of computing t. With K = 4, rows 0, 1, 2, 3 of each four
            // become 2, 0, 3, 1, so no two share a target.
            const int q = v % 16;
            if (q >= 4 && q <= 7)
                r -= 1;
            else if (q >= 12)
                r -= 2;
            else if (q >= 8)
                r += 1;
            else
                r += 2;
        } else {
            const int h = job_.nFlat == 1 ? 2 : heads_;
            const int D = 8 * Y / h, m = v % D;
            t = v % 8 >= 4 ? (v / D) * D + (m / 8) * 4 + m % 8 - 4 : (v / D) * D + 4 * Y / h + (m / 8) * 4 + m % 8;
            haveT = true;
        }
    } else if (wasSix_) {
        const int G = 4 * Y, m = v % G;
        if (job_.threeHeadSixColour) {
            t = v % 6 >= 4 ? (v / G) * G + (m / 6) * 2 + m % 6 - 4 : (v / G) * G + (G / 12) * 4 + (m / 6) * 4 + m % 6;
            haveT = true;
        } else if (heads_ == 3 || layout_.GetGroupSize() == 3) {
            if (v % 6 >= 4) {
                t = (v / G) * G + (G / 12) * 4 + (m / 6) * 2 + m % 6 - 4;
            } else {
                const int u = (G / 12) * 6;
                t = (v / G) * G + ((m % u) / 6) * 4 + (m / u) * (G / 12) * 8 + m % 6;
            }
            haveT = true;
        } else if (heads_ == 6) {
            // The tables list the target of each line and equal what the three-head formula above
            // gives for Y = 3 and Y = 6.
            static constexpr int kT12[12] = {4, 5, 6, 7, 0, 1, 8, 9, 10, 11, 2, 3};
            static constexpr int kT24[24] = {8, 9, 10, 11, 0, 1, 12, 13, 14, 15, 2, 3,
                                             16, 17, 18, 19, 4, 5, 20, 21, 22, 23, 6, 7};
            const int D = (2 * Y / 3) * 6;
            t = (v / D) * D + (D == 12 ? kT12[v % D] : kT24[v % D]);
            haveT = true;
        }
    }
    if (haveT) {
        // Replaces both values, so the channel reversal for older magics has no effect on lines
        // that were given a t.
        r = t / K + B;
        k = t % K;
    }
    // -1 makes PushLine skip storing the line.
    if (k >= layout_.GetChannels())
        k = -1;
}

void PassProcessor::RemapDrops(uint8_t* line, int lineBytes) const
{
    const int words = lineBytes / 4;
    for (int w = 0; w < words; ++w) {
        uint32_t x;
        std::memcpy(&x, line + 4 * w, 4);
        // An all-zero word is left as it is, so the entry for value 0 takes effect just in words
        // that contain some dot. Bytes after the last full word are not remapped.
        if (!x)
            continue;
        uint32_t out = 0;
        for (int p = 0; p < 16; ++p) {
            const uint32_t v = (x >> (2 * p)) & 3;
            out |= uint32_t(remapValue_[v]) << (2 * p);
        }
        std::memcpy(line + 4 * w, &out, 4);
    }
}

void PassProcessor::StoreLine(int k, int64_t r, const uint8_t* line, int lineBytes)
{
    // Clipped to the image width, so an overlong line cannot run into the area right of the image.
    const int64_t bits = std::min<int64_t>(int64_t{lineBytes} * 8, imageBits_);
    // Works in place on the caller's buffer despite the const, and before the split so that all
    // stores receive the remapped values.
    if (remap_)
        RemapDrops(const_cast<uint8_t*>(line), lineBytes);
    WriteLabels(k, r);
    for (int i = 0; i < storeCount_; ++i) {
        const uint8_t* source = line;
        if (storeCount_ > 1) {
            SplitLine(line, lineBytes, storeCount_, i, splitTables_[size_t(i)], spare_.data(), spare_.size());
            source = spare_.data();
        }
        uint8_t* written = stores_[size_t(i)]->WriteLine(k, r, source, 0, bits, imageStartBits_);
        // ShuffleRows finds the row again through this address, filed by channel, phase and store.
        if (k < kMaxChannels && i < kMaxStores)
            lastRow_[size_t(k)][size_t(r % yFactor_)][size_t(i)] = written;
    }
}

void PassProcessor::WriteLabels(int k, int64_t r)
{
    PrnLabel* strip = job_.colourStripLabel;
    const int K = channels_;
    if (strip && strip->enabled && strip->data && k == 1 && strip->height > 0) {
        // Length of one label period in input lines: 254 mm with Y = 1 and K = 4 is 10 inches *
        // 600 * 4 = 24000. The test below starts labels after the first full period.
        const int64_t o = static_cast<int64_t>(job_.labelLengthMm / 25.4 * yFactor_ * 600 * K);
        const int64_t m = linesPushed_;
        if (o > 0 && m > o && m % o < int64_t{strip->height} * K) {
            const int32_t period = static_cast<int32_t>(m / o);
            strip->requestedPeriod = period;
            // Waits until another thread reports the requested period as ready; a stop request
            // also ends the wait, so a stopped job does not hang here.
            while (strip->readyPeriod.load() != period && !Stopped())
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            const int64_t labelRow = (m % o) / 4;
            const uint8_t* src = strip->data + labelRow * 4 * strip->bytesPerLine;
            // With no margin left of the image the strip goes to the start of the right bar,
            // otherwise to the left edge. Positions are in bits, two per pixel.
            const int64_t at = imageStartBits_ == 0 ? 2 * int64_t{inkBar_->RightBarStart()} : 0;
            const int64_t bits = std::min<int64_t>(int64_t{strip->width} * 2, int64_t{rowBytes_} * 8 - at);
            for (int i = 0; i < storeCount_ && bits > 0; ++i) {
                uint8_t* w = stores_[size_t(i)]->WriteLine(k, r, src, 0, bits, at);
                lastRow_[size_t(k)][size_t(r % yFactor_)][size_t(i)] = w;
            }
        }
    }
    const PrnLabel* black = job_.twoPassBlackLabel;
    if (black && black->enabled && black->data && black->height > 0 && k < kMaxChannels) {
        // The label repeats without a gap through the job: a height of 100 starts over every 400
        // lines.
        const int64_t line = linesPushed_ % (int64_t{black->height} * 4);
        const uint8_t* src = black->data + line * black->bytesPerLine;
        const int cw = inkBar_->CheckWidth();
        // A side that is switched off gets -1, which the loop skips.
        const int64_t positions[2] = {
            inkBar_->CheckLeft() ? 2 * int64_t(inkBar_->ImageStart() - cw - inkBar_->CheckOffset()) : -1,
            inkBar_->CheckRight() ? 2 * int64_t(inkBar_->RightBarStart() - cw - inkBar_->InkOffset()) : -1};
        for (int64_t at : positions) {
            // Labels never reach past the stored line.
            const int64_t bits = std::min<int64_t>(2 * int64_t{cw}, int64_t{rowBytes_} * 8 - at);
            if (at < 0 || bits <= 0)
                continue;
            for (int i = 0; i < storeCount_; ++i) {
                uint8_t* w = stores_[size_t(i)]->WriteLine(k, r, src, 0, bits, at);
                lastRow_[size_t(k)][size_t(r % yFactor_)][size_t(i)] = w;
            }
        }
    }
}

void PassProcessor::ShuffleRows()
{
    const int Y = yFactor_;
    // bandLine_ has already been raised, so groups count from 1: with 4 channels and Y = 2, the
    // first call comes after 8 lines with group 1.
    const int group = bandLine_ / (channels_ * Y);
    for (int k = 0; k < channels_ && k < kMaxChannels; ++k)
        for (int i = 0; i < storeCount_; ++i) {
            uint8_t* rows[kMaxPhases] = {};
            bool complete = true;
            for (int j = 0; j < Y; ++j) {
                rows[j] = lastRow_[size_t(k)][size_t(j)][size_t(i)];
                complete = complete && rows[j];
            }
            // Shuffling needs all Y rows of the group; a channel with a phase that has no stored
            // row yet is left unchanged.
            if (complete)
                ShufflePassRows(rows, shuffleScratch_, shuffleSets_, Y, k, group, imageWidth_ / 4, 16 * Y);
        }
}
