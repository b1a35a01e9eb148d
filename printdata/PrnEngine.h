#pragma once
// The print data engine as the job routine sees it: a configuration on which a job is opened,
// and the job handle that is started, polled for pass blocks and closed.
#include "printdata/InkBarSettings.h"
#include "printdata/PassBlockPool.h"
#include "printdata/PrnGeometry.h"

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

class BandReader;
class BlockQueue;
class HeadLayout;
class PassSink;
class PrnEngineJob;
class RipDataQueue;
struct OverlayPatternList;
struct PassBlockHeader;
struct PrnHeadSettings;
struct PrnJobParams;

// Blank-skip and direction settings, copied whole into the pass processor.
struct PrnBlankSkipSettings {
    int32_t skipBlankX = 0;
    int32_t skipBlankY = 0;
    uint32_t directionWord = 0;            // bit 0: first pass direction; bit 31: alternate
    const int32_t* passDirections = nullptr; // per pass, 1 = direction 1; overrides bit 31
};

// Pass settings, copied whole into the pass processor.
struct PrnPassSettings {
    int32_t passCount = 0;     // 1 to 8
    int32_t passScale = 0;     // 1 here
    double featherPercent = 0;
    uint8_t featherMode = 0;   // 0 to 3
    int32_t filterScale = 0;   // 1 here
    int32_t xFactor = 0;       // PRN x resolution / firing x resolution, at least 1
};

struct PrnEngine : PrnBlankSkipSettings, PrnPassSettings {
    InkBarSettings inkBars;
    const uint8_t* inkSequence = nullptr;      // 8 entries per head
    const char* programFolder = nullptr;       // with a trailing separator
    const int32_t* const* discardRows = nullptr; // four row tables: Y, M, C, K
    uint64_t* inkCounter = nullptr; // drop counts: 4 channels (Y, M, C, K) x (big, middle, small)
    // The pass block buffers, kept from one job to the next (the largest ring of the jobs so far,
    // two blocks); released with the engine or by ReleaseBlocks. Copies of the engine share them.
    std::shared_ptr<PassBlockPool> blockPool = PassBlockPool::Create();

    // FeatherLineStores: the feather mode ties side-by-side heads to line stores the x factor
    // does not give (those heads would print nothing). PassBlockTooLarge: a pass block would hold
    // more bytes than its header's 32-bit size fields count. NotEnoughMemory: the job's buffers
    // exceed the memory available now.
    enum class OpenFailure {
        None, NoInput, HeadLayout, FeatherLineStores, BandReader, PassProcessor, Thread,
        PassBlockTooLarge, NotEnoughMemory, RowTooWide
    };
    struct OpenError {
        OpenFailure failure = OpenFailure::None;
        PrnError prn = PrnError::None; // why the band reader refused the raster
        uint64_t neededBytes = 0;      // PassBlockTooLarge: a pass block; NotEnoughMemory: the job
        uint64_t limitBytes = 0;       // what the header counts, or the memory available
    };

    // Opens a job on the caller's records, which stay borrowed until Close returns. Null when
    // there is neither a path nor a RIP line queue, when the set-up cannot be printed, or when a
    // part cannot be built (also when its buffers could never fit in memory).
    std::unique_ptr<PrnEngineJob> Open(PrnJobParams& job, PrnHeadSettings& heads,
                                       OpenError* error = nullptr) const;
    // Unmaps the kept pass block buffers (a running job keeps its own until it closes).
    void ReleaseBlocks() const { blockPool->Release(); }
};

// An English line for the log and the operator: the failure and, where known, the sizes.
std::string OpenErrorText(const PrnEngine::OpenError& error);

// Builds the pass processor of a job in place of the engine's own (tests use stand-ins).
using PassProcessorFactory = std::function<std::unique_ptr<PassSink>(
    const PrnEngine&, HeadLayout&, BandReader&, BlockQueue&, PrnJobParams&)>;
// Returns the factory it replaces.
PassProcessorFactory SetPassProcessorFactory(PassProcessorFactory factory);

class PrnEngineJob {
public:
    ~PrnEngineJob();
    PrnEngineJob(const PrnEngineJob&) = delete;
    PrnEngineJob& operator=(const PrnEngineJob&) = delete;

    // Lets the reader thread run; returns 0.
    int Start();
    // The oldest finished pass block, or null (never waits). A block stays valid until the
    // block after it has been taken.
    PassBlockHeader* NextBlock();
    // Stops the reader, waits for its thread, drops queued blocks and frees the parts; returns 0.
    // Nothing to do on a closed job.
    int Close();
    // No block will come any more: the reader has ended (the input ended, or the job was given up)
    // and every block it made has been taken. A pass loop still waiting then waits in vain.
    bool Ended() const;

    bool IsClosed() const { return !thread_.joinable(); }
    BandReader* Reader() const { return reader_.get(); }
    BlockQueue* Blocks() const { return queue_.get(); }
    HeadLayout* Layout() const { return layout_.get(); }

private:
    friend struct PrnEngine;
    PrnEngineJob() = default;
    void ThreadMain();
    void FreeParts();

    std::unique_ptr<HeadLayout> layout_;
    std::unique_ptr<BandReader> reader_;
    std::unique_ptr<BlockQueue> queue_;
    std::unique_ptr<PassSink> processor_;
    RipDataQueue* ripQueue_ = nullptr;
    std::atomic<uint8_t>* stopFlag_ = nullptr;
    const OverlayPatternList* overlays_ = nullptr;

    std::thread thread_;
    std::mutex gateMutex_;
    std::condition_variable gate_;
    bool released_ = false;           // Start or Close let the thread go
    std::atomic<bool> finished_{false};
};
