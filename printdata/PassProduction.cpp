// Pass production of the pass processor: channel workers, band stage, pass header, end-of-job flush.
#include "printdata/PassProcessor.h"

#include "printdata/BandComposite.h"
#include "printdata/BlockQueue.h"
#include "printdata/FeatherShade.h"
#include "printdata/HeadLayout.h"
#include "printdata/HeadRowArrange.h"
#include "printdata/InkBar.h"
#include "printdata/LineStore.h"
#include "printdata/PassBlock.h"
#include "printdata/PassFilter.h"
#include "printdata/PrnJobParams.h"
#include "printdata/PrnLabel.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <system_error>
#include <thread>

namespace {

// Steady clock, so a change of the system time cannot distort a stage time; only differences
// between two readings mean anything.
int64_t NowNs()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

} // namespace

// Buffers lie channel after channel without gaps: with 2 buffers per channel, channel 1 starts at
// block 2. RunChannelWorkers relies on this to clear a whole channel from buffer 0, and workers of
// different channels never share a block.
uint8_t* PassProcessor::RowBuffer(int channel, int buffer) const
{
    const size_t bytes = size_t(geo_.step) * size_t(rowBytes_);
    return stream_.get() + (size_t(channel) * size_t(buffersPerChannel_) + size_t(buffer)) * bytes;
}

// Same channel and buffer order as RowBuffer, with one entry per row of the step. The cast lets
// this const method hand out maps that ChannelWorker fills.
int32_t* PassProcessor::NozzleMap(int channel, int buffer) const
{
    const size_t at = (size_t(channel) * size_t(buffersPerChannel_) + size_t(buffer)) * size_t(geo_.step);
    return const_cast<int32_t*>(nozzleMaps_.data() + at);
}

// Waits for the previous pass, runs the channel workers, fills the header, starts the band stage
// and only then moves the state on to the next pass. A return before that leaves the pass number,
// row base and band line untouched.
void PassProcessor::ProducePass()
{
    if (passesProduced_ >= geo_.passTotal)
        return;
    const int64_t start = NowNs();
    const bool ready = AwaitBandStage();
    times_.bandWait += NowNs() - start;
    if (!ready)
        return;
    // From the second pass on, production holds until the pending step label is settled, since the
    // workers read the label. A stop ends this wait too.
    while (passesProduced_ > 0 && job_.stepLabelPending.load() && !Stopped())
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    // The table is indexed by pass number; an entry other than 1 counts as direction 0.
    if (skip_.passDirections)
        direction_ = skip_.passDirections[passesProduced_] == 1 ? 1 : 0;
    // Keeps this pass's direction apart from direction_, which may be flipped below for the next
    // pass.
    passDirection_ = direction_;
    composite_->SetPass(rowWidth_, passDirection_, geo_.usableRows);
    if (!RunChannelWorkers(passesProduced_))
        return;
    bool allBlank = true;
    for (int k = 0; k < layout_.GetChannels(); ++k)
        allBlank = allBlank && blank_[size_t(k)];
    PassBlockSlot* slot = composite_->CurrentSlot();
    slot->passNumber = passesProduced_;
    // Counted after the workers have ended, so the workers of the first pass still see 0 and draw
    // the ink bars regardless of spacing.
    ++passesDone_;
    // Without a direction table, the top bit of the word makes the direction alternate from pass
    // to pass.
    if (!skip_.passDirections && (skip_.directionWord & 0x80000000u))
        direction_ ^= 1;
    // The header is filled from the processor's state of this pass, which the intake of the next
    // pass moves on; the band stage and the queueing then run beside that intake.
    PassBlockHeader& h = *slot->Header();
    h.jobOffset = static_cast<int32_t>(job_.geometry.width) - static_cast<int32_t>(job_.geometry.sourceWidth);
    FillPassHeader(*slot, h);
    // The header must be complete here: the band thread queues it, and the consumer may then read
    // it at any moment.
    StartBandStage(allBlank, &h);
    ++passesProduced_;
    // Must follow FillPassHeader, which derives both the first and the last row from the old base.
    // With a step of 100 and a factor of 4, the base grows by 400 per pass.
    rowBase_ += geo_.step * yFactor_;
    for (auto& store : stores_)
        store->ClearSegment(passesProduced_);
    bandLine_ = 0;
    times_.passTotal += NowNs() - start;
}

// Queues the block only after the composite has finished it, because the consumer may take it at
// once. The time is written on the band thread and may be read elsewhere only after the join.
void PassProcessor::RunBandStage(bool allBlank, PassBlockHeader* header)
{
    const int64_t start = NowNs();
    composite_->RunBandStage(allBlank);
    times_.bandStage += NowNs() - start;
    queue_.Push(header);
}

// The previous band thread must have been joined, since assigning to a joinable std::thread ends
// the program. If no thread can be started, the stage runs on the caller's thread and the pass is
// still queued.
void PassProcessor::StartBandStage(bool allBlank, PassBlockHeader* header)
{
    try {
        bandThread_ = std::thread(&PassProcessor::RunBandStage, this, allBlank, header);
    } catch (const std::system_error&) {
        RunBandStage(allBlank, header);
    }
}

void PassProcessor::JoinBandStage()
{
    if (bandThread_.joinable())
        bandThread_.join();
}

bool PassProcessor::AwaitBandStage()
{
    // The join has to come first: the band thread does the queueing, so a count of 0 before it
    // ends could mean a block that is still on its way.
    JoinBandStage();
    // The ring holds two blocks: the next one is free once the consumer has taken the last.
    while (queue_.Count() > 0) {
        if (Stopped())
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

bool PassProcessor::RunChannelWorkers(int pass)
{
    const int64_t take = NowNs();
    const bool taken = composite_->TakePassBlock();
    times_.blockTake += NowNs() - take;
    if (!taken) {
        // Without blocks no pass will come: the reader is stopped, so the engine ends and the
        // pass loop learns that the job cannot go on.
        if (composite_->BlocksRefused() && !Stopped()) {
            job_.stopFlag = 1;
        }
        return false;
    }
    // Values every worker would set alike are set once here, before the workers start.
    composite_->SetPassNumber(pass);
    feather_->SetBufferCount(buffersPerChannel_);
    feather_->SetDirection(passDirection_);
    // Modes 0 and 2 read one line store per pass. With yFactor_ 4, passScale 1, 2 stores and 1
    // phase group, g is 8: passes 0 to 3 use store 0, passes 4 to 7 store 1. With passScale 2,
    // pass 12 gives 3, which is cut to store 1.
    if (pass_.featherMode == 0 || pass_.featherMode == 2) {
        const int g = yFactor_ * pass_.passScale * storeCount_ / geo_.phaseGroups;
        xPhase_ = std::min((pass % g) / (yFactor_ / geo_.phaseGroups), storeCount_ - 1);
    }
    const int channels = layout_.GetChannels();
    const int64_t launch = NowNs();
    std::vector<std::thread> workers;
    // Reserved before any thread starts, so that growing the vector cannot throw while running
    // workers are still unjoined.
    workers.reserve(size_t(channels));
    for (int k = 0; k < channels; ++k) {
        try {
            workers.emplace_back(&PassProcessor::ChannelWorker, this, k, pass, int(pass_.featherMode));
        } catch (const std::system_error&) {
            // The channel's row buffers stay empty for this pass.
            std::memset(RowBuffer(k, 0), 0, size_t(geo_.step) * size_t(rowBytes_) * size_t(buffersPerChannel_));
            // Set here because no worker will do it; otherwise the flag of the previous pass would
            // still stand.
            blank_[size_t(k)] = skip_.skipBlankY != 0;
        }
    }
    // ProducePass reads the blank flags and hands the composed block on, so every worker must have
    // ended.
    for (auto& w : workers)
        w.join();
    times_.channelWorkers += NowNs() - launch;
    return true;
}

// Builds one channel of the pass: line table, row arrangement, feathering, job row map, blank
// test, bars and label, composition, drop count. It writes only its own channel's entries in the
// shared arrays, so workers need no lock among themselves.
void PassProcessor::ChannelWorker(int k, int b, int mode)
{
    const int step = geo_.step, S = buffersPerChannel_;
    const bool nFlat = job_.nFlat != 0;
    // One section of kTableEntries per possible store. Modes 0 and 2 fill only the first section,
    // from the phase's store; the others give each store its own section.
    std::vector<uint8_t*> table(size_t(LineStore::kTableEntries) * kMaxStores, nullptr);
    if (mode == 0 || mode == 2) {
        stores_[size_t(xPhase_)]->FillLineTable(k, b, table.data(), mode);
    } else {
        for (int i = 0; i < storeCount_; ++i)
            stores_[size_t(i)]->FillLineTable(k, b, table.data() + LineStore::kTableEntries * i, mode);
    }
    I_Filtrate& filter = *filters_[size_t(k)];
    filter.SetBufferCount(S);
    std::vector<WindowSegment> segments(size_t(geo_.segments));
    for (int i = 0; i < geo_.segments; ++i)
        segments[size_t(i)] = WindowSegment{i, 0, step};
    std::vector<uint8_t*> buffers(static_cast<size_t>(S));
    std::vector<int*> maps(static_cast<size_t>(S));
    for (int l = 0; l < S; ++l) {
        buffers[size_t(l)] = RowBuffer(k, l);
        maps[size_t(l)] = NozzleMap(k, l);
        // The buffers and maps are reused from pass to pass, so old rows and nozzle numbers must
        // go before the arrangement fills them.
        std::memset(buffers[size_t(l)], 0, size_t(step) * size_t(rowBytes_));
        std::fill(maps[size_t(l)], maps[size_t(l)] + step, -1);
    }
    filter.SetDrainFlag(drainFlag_ != 0);

    const int storeSegments = stores_[size_t(b % storeCount_)]->Segments();
    const int32_t* offsets = layout_.GetHeadYOffsets();
    const uint8_t* const* lines = table.data();
    if (!nFlat) {
        ArrangeHeadRows(filter, lines, maps.data(), buffers.data(), storeSegments, rowBase_ / yFactor_, b,
                        segments.data(), step, rowBytes_, mode, storeCount_, yFactor_, heads_, geo_.usableRows,
                        offsets);
        feather_->FeatherSideBySide(buffers.data(), k, mode, heads_, yFactor_, b);
    } else {
        ArrangeStackedHeadRows(filter, lines, maps.data(), buffers.data(), storeSegments, rowBase_ / yFactor_, b,
                               segments.data(), step, rowBytes_, mode, storeCount_, yFactor_, heads_, offsets);
        feather_->FeatherStacked(buffers.data(), k, mode, heads_, yFactor_, b);
    }

    // Nozzle maps to job rows (-1: the nozzle prints no row of this job).
    const int arrayHeight = layout_.GetArrayHeight();
    for (int l = 0; l < S; ++l)
        for (int i = 0; i < step; ++i) {
            int32_t& e = maps[size_t(l)][size_t(i)];
            if (e < 0)
                continue;
            // With step 100, pass 3, entry 250, nozzleBase 0 and array height 400, the job row is
            // 250. In pass 0 the same entry gives -50: rows ahead of the job turn negative and
            // count as no nozzle, as does -1.
            const int v = b * step + e - filter.nozzleBase + step - arrayHeight;
            e = v < geo_.jobRows ? v : -1;
        }

    // Tested before bars and labels are drawn, so a channel holding nothing but those still counts
    // as blank. The test stops at the first buffer with content.
    bool blank = false;
    if (skip_.skipBlankY) {
        blank = true;
        for (int l = 0; l < S && blank; ++l)
            blank = IsBlankRow(buffers[size_t(l)], size_t(step) * size_t(rowBytes_));
    }
    blank_[size_t(k)] = blank ? 1 : 0;

    const InkBar& bars = *inkBar_;
    const bool keep = job_.colourStripOn != 0;
    if (bars.Active()) {
        const bool overlap = engine_.inkBars.overlapFlag != 0;
        const double span = double(geo_.usableRows) / barGroups_;
        // Bars come in the first pass and then once the feed since the last bars covers one
        // group's span. With 1200 usable rows, 4 groups and a step of 100, the span is 300, so
        // every third pass. The overlap flag draws them in each pass.
        if (passesDone_ == 0 || step * (passesDone_ - lastBarPass_[size_t(k)]) / span >= 1.0 || overlap) {
            if (!overlap)
                lastBarPass_[size_t(k)] = passesDone_;
            if (job_.headStacking) {
                RowWalk(k, b, false, true);
            } else {
                for (int l = 0; l < S; ++l)
                    bars.WriteRows(buffers[size_t(l)], k, 0, rowBytes_, 0, step, maps[size_t(l)], keep, false);
            }
            for (int l = 0; l < S; ++l)
                bars.CutMarks(buffers[size_t(l)], k, 0, rowBytes_, geo_.usableRows - step * (S - l), step);
        }
        // Not tied to the spacing above: the half rows are written in every pass while bars are
        // active.
        if (job_.nozzleColumns != 0) {
            if (job_.headStacking) {
                RowWalk(k, b, true, true);
            } else {
                for (int l = 0; l < S; ++l)
                    bars.WriteRowsHalves(buffers[size_t(l)], k, 0, rowBytes_, 0, step, maps[size_t(l)], keep, false);
            }
        }
        if (job_.stepLabel.load())
            RowWalk(k, b, false, false);
    }

    const int lastRow = step * S - 1;
    // patternStacked takes precedence over nFlat and ends at the last nozzle row of the heads
    // instead of the last buffer row.
    if (job_.patternStacked)
        composite_->ComposeStacked(k, buffers.data(), step, heads_ * layout_.GetNozzleRowsPerHead() - 1);
    else if (nFlat)
        composite_->ComposeStacked(k, buffers.data(), step, lastRow);
    else
        composite_->Compose(k, buffers.data(), step, lastRow);

    if (engine_.inkCounter && k < 4) {
        // The counter record holds big, middle and small drops per channel (Y, M, C, K).
        // Counted here, then added as atomic words: the print-job thread saves the record meanwhile.
        uint64_t local[3] = {0, 0, 0};
        for (auto& store : stores_)
            store->CountDrops(b, k, local);
        uint64_t* counts = engine_.inkCounter + 3 * k;
        for (int s = 0; s < 3; ++s)
            std::atomic_ref<uint64_t>(counts[s]).fetch_add(local[s], std::memory_order_relaxed);
    }
}

// Walks every row of the channel's row buffers; rows from R0 on with a nozzle get the ink bar row
// writer (barsOnly) or the step label.
void PassProcessor::RowWalk(int k, int b, bool halves, bool barsOnly)
{
    (void)b;
    const int step = geo_.step, S = buffersPerChannel_;
    const int perHead = layout_.GetNozzleRowsPerHead();
    // The nozzle rows sit at the end of the buffers. With 3 buffers of 100 rows and 2 heads of
    // 140, the first 20 rows are skipped; row 230 is then row 30 of buffer 2 and belongs to group
    // 1.
    const int R0 = S * step - perHead * heads_;
    const bool keep = job_.colourStripOn != 0;
    // Loaded once, so that the check and the drawing use the same label even if the job's pointer
    // changes after the worker's own test.
    const PrnLabel* label = barsOnly ? nullptr : job_.stepLabel.load();
    if (!barsOnly && (!label || !label->data || label->height <= 0))
        return;
    for (int i = 0; i < S * step; ++i) {
        const int l = i / step, row = i % step;
        if (NozzleMap(k, l)[row] < 0 || i < R0)
            continue;
        uint8_t* dst = RowBuffer(k, l) + size_t(row) * size_t(rowBytes_);
        if (barsOnly) {
            const int group = perHead > 0 ? (i - R0) / perHead : 0;
            if (halves)
                inkBar_->WriteRowHalves(dst, k, group, keep, false);
            else
                inkBar_->WriteRow(dst, k, group, i, keep, false);
            continue;
        }
        const int64_t lines = int64_t{label->height} * 4;
        const int64_t line = (int64_t(i - R0) * 4 + k) % lines;
        const uint8_t* src = label->data + line * label->bytesPerLine;
        // Two bits per pixel, so 400 pixels take 100 bytes; the other two limits keep the copy
        // inside the destination row and the label line.
        const int n = std::min({label->width * 2 / 8, rowBytes_, label->bytesPerLine});
        for (int j = 0; j < n; ++j)
            dst[j] |= src[j];
    }
}

// Row shift of a pass within its cycle, scaled by yDpiRatio. Mode 1 counts straight up, mode 3 has
// no shift, and the default takes the interleaved order over yFactor_ passes.
int PassProcessor::PassYOffset(int b) const
{
    const int Y = yFactor_;
    int offset = 0;
    switch (pass_.featherMode) {
    case 1:
        offset = b % Y;
        break;
    case 2: {
        // With yFactor_ 4 and 2 heads side by side the cycle is 2 passes long. More heads than
        // yFactor_ give n = 0 and no shift, which also avoids a modulo by zero.
        const int n = Y / (job_.nFlat ? std::max(1, layout_.GetGroupSize()) : heads_);
        offset = n > 0 ? InterleaveOrder(n, b % n) : 0;
        break;
    }
    case 3:
        offset = 0;
        break;
    default:
        offset = InterleaveOrder(Y, b % Y);
        break;
    }
    return offset * job_.yDpiRatio;
}

// Needs the slot's pass number already set and rowBase_ still at this pass.
void PassProcessor::FillPassHeader(PassBlockSlot& slot, PassBlockHeader& h) const
{
    h.headerSize = 192;
    h.dataOffset = 192;
    h.marker = 0x55AA;
    h.reserved8 = h.reserved16 = h.reserved20 = h.reserved40 = h.reserved44 = 0;
    h.reserved68 = h.reserved72 = h.reserved124 = h.reserved128 = h.reserved132 = h.reserved136 = 0;
    h.reserved116 = 0;
    const int pass = slot.passNumber;
    h.passIndex = pass;
    h.channelCount = layout_.GetChannels();
    h.bitsPerPixel = bitsPerPixel_;
    h.yMultiple = yFactor_;
    h.lineStoreCount = storeCount_;
    h.passProduct = P_;
    h.passTotal = geo_.passTotal;
    h.stepRows = geo_.step;
    h.nozzleRows = geo_.usableRows;
    h.rowWidth = std::max(rowWidth_, layout_.Settings().continueWidthPixels);
    h.imageRows = geo_.imageEnd;
    h.dataBytes = static_cast<int32_t>(slot.dataBytes);
    h.totalBytes = h.dataBytes + 192;
    h.imageWidth = imageWidth_;
    h.xOffset = xPhase_;
    h.firstRow = rowBase_ + PassYOffset(pass);
    h.columns = slot.columns;
    h.direction = slot.direction ? 1 : 0;
    // Equals the first row of the next pass; the final pass has no successor and repeats its own.
    // With step 100, factor 4, base 800 and a next offset of 1, it is 1201.
    h.lastRow = pass == geo_.passTotal - 1 ? h.firstRow : geo_.step * yFactor_ + rowBase_ + PassYOffset(pass + 1);
    // Makes the first term of startAdjust minus half the usable rows for P_ 1, zero for 2 and plus
    // half above that: -600, 0 and 600 for 1200 rows.
    const int twoOverP = P_ == 1 ? 2 : P_ == 2 ? 1 : 0;
    h.startAdjust = (geo_.usableRows / 2) * (1 - twoOverP) + geo_.jobRows + 2 * geo_.rest + job_.firstGroupOverlap
                    - h.firstRow / yFactor_ + layout_.GetRowXMax(0);
    h.noFeed = drainFlag_;
    h.lastPassRows = geo_.lastPassRows;
    h.passHeight = geo_.step;
    h.inkBarWidth = inkBar_->BarWidth();
}

// The band stage of the last flushed pass may still be running when the flush returns, so it is
// joined on every path, including a stop.
void PassProcessor::Finish(bool stopped)
{
    FlushPasses(stopped);
    JoinBandStage();
}

void PassProcessor::FlushPasses(bool stopped)
{
    if (stopped || stores_.empty())
        return;
    // Complete rows per channel in the unfinished band, for example 32 for 130 lines of 4
    // channels. Taken before the loop because ProducePass sets bandLine_ back to 0.
    const int64_t rows = bandLine_ / channels_;
    int64_t m = geo_.segments - 1 + stores_[0]->PassesForLines(rows);
    for (size_t s = 0; s < stores_.size(); ++s) {
        if (s > 0)
            m += stores_[s]->PassesForLines(rows);
        for (int64_t i = 0; i < m && passesProduced_ < geo_.passTotal; ++i) {
            if (Stopped())
                return;
            // Waiting here books the time under flushWait; the wait inside ProducePass then finds
            // the queue already empty.
            const int64_t waitStart = NowNs();
            JoinBandStage();
            while (queue_.Count() > 0) {
                if (Stopped())
                    return;
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
            times_.flushWait += NowNs() - waitStart;
            // Must be set before ProducePass, whose workers and header read it. With lastPass 10
            // it is raised from pass index 9 on and stays set for the rest of the flush.
            if (passesProduced_ >= geo_.lastPass - 1)
                drainFlag_ = 1;
            feather_->SetDrainFlag(drainFlag_);
            ProducePass();
        }
    }
}
