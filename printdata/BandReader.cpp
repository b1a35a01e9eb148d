/*
 * Feeds the pass sink with finished channel lines, taken from a print file or a queue. ReadLoop
 * asks ReadLine for one line per channel; ReadLine fetches a source line, lays its copies side by
 * side in assembled_, and stores the result when further copies along y will replay it. Once the
 * image lines are used up, label lines follow. Finish advances the counters that pick the row,
 * copy and cache slot, so a line that fails before it leaves the position unchanged. Init must
 * succeed before any reading, which Create ensures.
 */
#include "printdata/BandReader.h"

#include "printdata/BitCopy.h"
#include "printdata/LineMirror.h"
#include "printdata/MemoryLimit.h"
#include "printdata/OverlayPatterns.h"
#include "printdata/PassSink.h"
#include "printdata/PrnLabel.h"
#include "printdata/PrnReader.h"
#include "printdata/RipDataQueue.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <limits>
#include <new>
#include <thread>

namespace {

// The stages count a line's pixels times their bits in an int (strides, masks, ink bars beside
// it): a line whose bits do not fit one, with room for the bars, is refused at Open.
constexpr uint64_t kMaxLineBytes = (uint64_t(std::numeric_limits<int32_t>::max()) - (1u << 20)) / 8;

// n bits from `srcBit` of a source of srcBits bits to `dstBit` of a destination of dstBits bits;
// bits beyond either end are left out, so a crop or copy reaching past the line stays blank.
void CopyBitsBounded(const uint8_t* src, uint64_t srcBits, uint64_t srcBit, uint8_t* dst,
                     uint64_t dstBits, uint64_t dstBit, uint64_t n)
{
    // Returning here also keeps the unsigned subtractions below from wrapping around.
    if (srcBit >= srcBits || dstBit >= dstBits)
        return;
    n = std::min({n, srcBits - srcBit, dstBits - dstBit});
    BitCopy(src, int64_t(srcBit), dst, int64_t(dstBit), int64_t(n));
}

} // namespace

BandReader::BandReader(PrnJobParams& job, int xFactor) : job_(job), xFactor_(xFactor) {}

BandReader::~BandReader() = default;

std::unique_ptr<BandReader> BandReader::Create(PrnJobParams& job, int xFactor, int nozzleRowsPerInch,
                                               RipDataQueue* queue, PrnError* error)
{
    PrnError dummy = PrnError::None;
    PrnError& err = error ? *error : dummy;
    err = PrnError::None;
    std::unique_ptr<BandReader> reader(new BandReader(job, xFactor));
    if (!reader->Init(nozzleRowsPerInch, queue, err))
        return nullptr;
    return reader;
}

bool BandReader::Init(int nozzleRowsPerInch, RipDataQueue* queue, PrnError& error)
{
    const std::string path = job_.prnPath ? job_.prnPath : "";
    PrnError fileError = PrnError::None;
    // The file is tried even when a queue supplies the lines; failure to open it is fatal only
    // without a queue.
    file_ = OpenPrnForReading(path, geo_, job_.headCount, &fileError);
    if (!queue && !file_) {
        error = fileError;
        return false;
    }
    if (queue) {
        // The file only gives dataEnd here (0 when there is no readable file).
        if (!file_)
            geo_ = PrnGeometry{};
        error = ApplyQueueHeader(queue->GetHeader(), job_.headCount, geo_);
        if (error != PrnError::None)
            return false;
        fromQueue_ = true;
    }
    // Taken right after opening, while the file still stands at its first line; ReadFileLine adds
    // this offset to every chunk position.
    if (file_)
        firstLineOffset_ = file_->Tell();
    job_.geometry = geo_;

    // For example, 1200 dpi over 600 nozzle rows per inch gives 2; a count of zero or less gives 0
    // instead of a division by zero.
    yFactor_ = nozzleRowsPerInch > 0 ? int(geo_.yDpi / uint32_t(nozzleRowsPerInch)) : 0;
    channels_ = geo_.channels;
    bytesPerLine_ = geo_.bytesPerLine;
    wasEight_ = geo_.wasEightChannel != 0;
    wasSix_ = geo_.wasSixChannel != 0;

    const PrnLabel* label = job_.jobLabel;
    place_ = ComputeBandPlacement(job_, geo_, label && label->enabled);
    const uint64_t rowBytes = uint64_t(bytesPerLine_) * channels_;
    // Checked before lineBytes_ is set and the buffers are sized; ReadLoop later passes the length
    // as an int, which this limit makes lossless.
    if (place_.lineBytes > kMaxLineBytes || !FitsInMemory(place_.lineBytes) || !FitsInMemory(rowBytes)) {
        error = PrnError::SizeOverflow;
        return false;
    }
    lineBytes_ = place_.lineBytes;
    job_.cropLeftDots = uint32_t(std::min<uint64_t>(place_.cropLeftDots, UINT32_MAX));
    try {
        source_.assign(size_t(bytesPerLine_) + 8, 0);
        assembled_.assign(size_t(std::max<uint64_t>(lineBytes_, bytesPerLine_)) + 8, 0);
    } catch (const std::bad_alloc&) {
        error = PrnError::SizeOverflow;
        return false;
    }
    return true;
}

void BandReader::Sleep(int ms) const
{
    if (sleep_) {
        sleep_(ms);
        return;
    }
    // In slices, so that a stop during the one-second wait for a growing file ends it at once.
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    for (auto now = std::chrono::steady_clock::now(); now < end && !Stopped(); now = std::chrono::steady_clock::now())
        std::this_thread::sleep_for(std::min<std::chrono::steady_clock::duration>(end - now, std::chrono::milliseconds(10)));
}

// Stop and end of input are tested once per row, so a row cut short still makes one TakeLine call
// per channel, with null for the lines that did not come. EndOfInput is called on every way out of
// the loop and is told whether the job was stopped.
int BandReader::ReadLoop(PassSink& sink, RipDataQueue* queue, const OverlayPatternList* overlays)
{
    const size_t patternCount = overlays ? overlays->patterns.size() : 0;
    uint64_t n = 0;
    while (linesRead_ < place_.totalLines && !Stopped() && !inputEnded_) {
        // Reading pauses while the sink still holds blocks, which limits how far input runs ahead
        // of it.
        if (sink.BlockCount() > 0) {
            Sleep(1);
            continue;
        }
        for (uint32_t c = 0; c < channels_; ++c) {
            uint8_t* line = ReadLine(queue);
            if (line && patternCount) {
                const auto& pattern = overlays->patterns[n % patternCount];
                for (uint64_t j = 0; j < lineBytes_; ++j)
                    line[j] |= pattern[j % kOverlayPatternBytes];
            }
            sink.TakeLine(line, int(lineBytes_), geo_.magic);
            ++n;
        }
    }
    sink.EndOfInput(Stopped());
    return 0;
}

// The returned pointer is the shared assembled_ buffer: the caller may change it, but the next
// call overwrites it. Null means that the job stopped or the input ended.
uint8_t* BandReader::ReadLine(RipDataQueue* queue)
{
    if (Stopped() || inputEnded_)
        return nullptr;
    // This test must precede the division by rowsPerCopy: when that is 0 there are no image lines,
    // so control leaves here.
    if (linesRead_ >= place_.imageLines)
        return LabelLine();

    const uint64_t row = linesRead_ / channels_;
    const uint64_t copy = row / place_.rowsPerCopy;
    // Without the cache every copy is fetched and assembled anew; with it, only the first copy is.
    const bool fresh = copy == 0 || job_.noCopyCache;
    if (fresh) {
        if (!FetchSourceLine(queue, row))
            return nullptr;
        Assemble();
    }
    uint8_t* out = assembled_.data();
    if (copy > 0 && !job_.noCopyCache) {
        const size_t chunk = size_t(lineInCopy_ / kCacheChunkLines);
        if (chunk < cache_.size())
            std::memcpy(out, cache_[chunk].get() + (lineInCopy_ % kCacheChunkLines) * lineBytes_, lineBytes_);
        else
            std::memset(out, 0, lineBytes_);
    } else if (copy == 0 && job_.copiesY > 1.0 && !job_.noCopyCache) {
        // Copies along y replay this cache; the caller gets its own copy to change freely.
        if (lineInCopy_ % kCacheChunkLines == 0) {
            const uint64_t bytes = kCacheChunkLines * lineBytes_ + 1;
            uint8_t* block = FitsInMemory(bytes) ? new (std::nothrow) uint8_t[bytes] : nullptr;
            // Later copies could not be replayed without this block, so a failed allocation ends
            // the input.
            if (!block) {
                inputEnded_ = true;
                return nullptr;
            }
            cache_.emplace_back(block);
        }
        std::memcpy(cache_.back().get() + (lineInCopy_ % kCacheChunkLines) * lineBytes_, out, lineBytes_);
    }
    return Finish(out);
}

// Advances the job and copy positions together for image and label lines. With 1020 rows per copy
// and 4 channels, lineInCopy_ returns to 0 after every 4080 lines, which makes the next copy start
// at its first cached or file line.
uint8_t* BandReader::Finish(uint8_t* result)
{
    ++linesRead_;
    ++lineInCopy_;
    const uint64_t copyLines = place_.rowsPerCopy * channels_;
    if (copyLines && linesRead_ % copyLines == 0)
        lineInCopy_ = 0;
    return result;
}

bool BandReader::FetchSourceLine(RipDataQueue* queue, uint64_t row)
{
    // Cleared first, because a gap row returns without consuming input and must come out blank.
    std::memset(source_.data(), 0, source_.size());
    const uint64_t pos = row % place_.rowsPerCopy;
    if (job_.copiesY > 1.0 && pos >= place_.imageRows)
        return true; // gap row
    if (fromQueue_ && queue) {
        for (;;) {
            if (Stopped())
                return false;
            if (queue->PopInto(source_.data(), bytesPerLine_))
                return true;
            if (queue->IsDrained()) {
                inputEnded_ = true;
                return false;
            }
        }
    }
    for (;;) {
        if (Stopped())
            return false;
        // Only a missing file object or an open file at its end finishes the input; a file that is
        // not open at the moment is retried after the wait.
        if (!file_ || (file_->IsOpen() && file_->AtEnd())) {
            inputEnded_ = true;
            return false;
        }
        if (file_->IsOpen() && ReadFileLine(lineInCopy_, source_.data()))
            return true;
        // A converter may still be writing the file: look again in a second.
        Sleep(1000);
        if (Stopped())
            return false;
        file_->Reopen();
    }
}

// Copies line k of the current copy out of a buffered chunk, loading another chunk when needed. A
// false result lets FetchSourceLine wait, reopen the file and ask for the same line again.
bool BandReader::ReadFileLine(uint64_t k, uint8_t* dest)
{
    const uint64_t rowBytes = uint64_t(bytesPerLine_) * channels_;
    if (chunkSize_ == 0) {
        const uint64_t target = std::max<uint64_t>(chunkTarget_, 1);
        // Rounded up to whole rows so that no line straddles two chunks: rows of 4000 bytes and a
        // target of 10000 give 12000.
        chunkSize_ = (rowBytes + target - 1) / rowBytes * rowBytes;
        chunk_.reset(new (std::nothrow) uint8_t[chunkSize_]);
        if (!chunk_) {
            chunkSize_ = 0;
            return false;
        }
    }
    const uint64_t offset = place_.cropTopRows * rowBytes + k * bytesPerLine_;
    if (!chunkValid_ || offset < chunkBase_ || offset + bytesPerLine_ > chunkBase_ + chunkLoaded_) {
        // Invalidated before seeking, so a failed or short read cannot leave old bounds describing
        // new contents.
        chunkValid_ = false;
        const uint64_t base = offset / chunkSize_ * chunkSize_;
        const uint64_t position = base + firstLineOffset_;
        const uint64_t want = geo_.dataEnd > position ? std::min(chunkSize_, geo_.dataEnd - position) : 0;
        if (!file_->Seek(position))
            return false;
        if (file_->Read(chunk_.get(), size_t(want)) < want)
            return false;
        chunkBase_ = base;
        chunkLoaded_ = want;
        chunkValid_ = true;
        // The chunk may be clipped at the end of the data; a line not wholly inside it counts as
        // not yet available.
        if (offset + bytesPerLine_ > chunkBase_ + chunkLoaded_)
            return false;
    }
    std::memcpy(dest, chunk_.get() + (offset - chunkBase_), bytesPerLine_);
    return true;
}

void BandReader::Assemble()
{
    uint8_t* out = assembled_.data();
    std::memset(out, 0, lineBytes_);
    const uint64_t bpp = geo_.bitsPerPixel;
    const uint64_t srcBits = uint64_t(bytesPerLine_) * 8;
    const uint64_t dstBits = lineBytes_ * 8;
    const uint64_t srcStart = place_.cropLeftDots * bpp;
    const uint64_t stride = (place_.copyWidthDots + place_.gapDotsX) * bpp;
    const uint64_t copyBits = place_.copyWidthDots * bpp;
    for (uint64_t i = 0; i < place_.wholeCopiesX; ++i) {
        // Copies start further right each time, so none after this one could reach the line.
        if (i * stride >= dstBits)
            break;
        CopyBitsBounded(source_.data(), srcBits, srcStart, out, dstBits, i * stride, copyBits);
    }
    if (place_.fractionX > 0) {
        const uint64_t bits = uint64_t(double(place_.copyWidthDots) * place_.fractionX * double(bpp));
        CopyBitsBounded(source_.data(), srcBits, srcStart, out, dstBits, place_.wholeCopiesX * stride, bits);
    }
    // Mirroring comes after all copies are placed, so it acts on the whole line, partial copy
    // included.
    if (job_.mirrorX)
        MirrorLine2Bit(out, lineBytes_);
}

uint8_t* BandReader::LabelLine()
{
    uint8_t* out = assembled_.data();
    std::memset(out, 0, lineBytes_);
    const PrnLabel* label = job_.jobLabel;
    const uint64_t row = labelLine_ / 4;
    if (label && label->data && label->bytesPerLine > 0 && row < uint64_t(std::max(label->height, 0))) {
        const uint64_t lbpl = uint64_t(label->bytesPerLine);
        // Label data sits against the right end: 100 bytes in a 636-byte line start at byte 536,
        // while a 700-byte label loses its first 64. Rows past the label's height stay blank.
        const uint8_t* src = label->data + row * 4 * lbpl;
        if (lbpl < lineBytes_)
            std::memcpy(out + (lineBytes_ - lbpl), src, lbpl);
        else
            std::memcpy(out, src + (lbpl - lineBytes_), lineBytes_);
        if (label->mirror)
            MirrorLine2Bit(out, lineBytes_);
    }
    ++labelLine_;
    return Finish(out);
}
