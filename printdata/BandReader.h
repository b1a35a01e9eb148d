#pragma once
// The band reader: the stream of assembled channel lines that the pass processor turns into
// passes. It reads the job's raster from its PRN file (also while a converter is still writing
// it) or from the RIP line queue, places crop and copies, mirrors, appends the job label strip and
// ORs the overlay patterns in. Its read loop is the body of the engine's reader thread.
#include "printdata/BandPlacement.h"
#include "printdata/PrnInputFile.h"
#include "printdata/PrnJobParams.h"

#include <functional>
#include <memory>
#include <vector>

class PassSink;
class RipDataQueue;
struct OverlayPatternList;

class BandReader {
public:
    using SleepFn = std::function<void(int ms)>;
    static constexpr size_t kCacheChunkLines = 2000;
    static constexpr uint64_t kChunkTargetBytes = 62914560; // about 60 MiB of whole rows

    // Reads the geometry (from the file, or from the queue's header when there is a queue) and
    // writes it and cropLeftDots into `job`. Null when there is neither a readable file nor a
    // queue, or when the header is refused (`error` says why).
    static std::unique_ptr<BandReader> Create(PrnJobParams& job, int xFactor, int nozzleRowsPerInch,
                                              RipDataQueue* queue, PrnError* error = nullptr);
    ~BandReader();
    BandReader(const BandReader&) = delete;
    BandReader& operator=(const BandReader&) = delete;

    // The reader thread's body. The stop flag is not cleared here: the engine clears it before
    // the thread may run, so a stop that comes early is kept.
    int ReadLoop(PassSink& sink, RipDataQueue* queue, const OverlayPatternList* overlays);
    // The next assembled channel line, valid until the next call and free to change; null when
    // stopped or when the input has ended early.
    uint8_t* ReadLine(RipDataQueue* queue);

    int lineBytes() const { return int(lineBytes_); }
    int xFactor() const { return xFactor_; }
    int yFactor() const { return yFactor_; }
    int channels() const { return int(channels_); }
    bool wasEightChannel() const { return wasEight_; }
    bool wasSixChannel() const { return wasSix_; }
    const BandPlacement& placement() const { return place_; }
    uint64_t linesRead() const { return linesRead_; }
    uint64_t totalLines() const { return place_.totalLines; }
    // True once the input ended before all lines came (end of the RIP stream, end of file).
    bool inputEnded() const { return inputEnded_; }

    void SetSleepForTest(SleepFn sleep) { sleep_ = std::move(sleep); }
    // Smaller chunks let tests and benchmarks cross chunk borders with small files.
    void SetChunkTargetForTest(uint64_t bytes) { chunkTarget_ = bytes ? bytes : 1; }

private:
    BandReader(PrnJobParams& job, int xFactor);
    bool Init(int nozzleRowsPerInch, RipDataQueue* queue, PrnError& error);
    bool Stopped() const { return job_.stopFlag.load() != 0; }
    void Sleep(int ms) const;
    uint8_t* LabelLine();
    // Reads the k-th line of the current copy from the file; false on a short read.
    bool ReadFileLine(uint64_t k, uint8_t* dest);
    bool FetchSourceLine(RipDataQueue* queue, uint64_t row);
    void Assemble();
    uint8_t* Finish(uint8_t* result);

    PrnJobParams& job_;
    PrnGeometry geo_;
    BandPlacement place_;
    int xFactor_ = 1;
    int yFactor_ = 0;
    uint32_t channels_ = 0;
    uint32_t bytesPerLine_ = 0;
    bool wasEight_ = false;
    bool wasSix_ = false;
    uint64_t lineBytes_ = 0;

    std::unique_ptr<PrnInputFile> file_;
    uint64_t firstLineOffset_ = 0;
    std::unique_ptr<uint8_t[]> chunk_;
    uint64_t chunkTarget_ = kChunkTargetBytes;
    uint64_t chunkSize_ = 0;
    uint64_t chunkBase_ = 0;
    uint64_t chunkLoaded_ = 0;
    bool chunkValid_ = false;

    std::vector<uint8_t> source_;    // one source channel line (+ slack for word reads)
    std::vector<uint8_t> assembled_; // the line handed out
    std::vector<std::unique_ptr<uint8_t[]>> cache_;

    uint64_t linesRead_ = 0;
    uint64_t lineInCopy_ = 0;
    uint64_t labelLine_ = 0;
    bool inputEnded_ = false;
    bool fromQueue_ = false;
    SleepFn sleep_;
};
