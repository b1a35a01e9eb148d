/*
 * Opens a print job, runs its reader on a thread of its own and hands finished pass blocks to the
 * caller. Open builds the head layout, band reader, block queue and pass processor, in that order
 * because the processor borrows the other three, then creates a thread that waits at a gate. Start
 * opens the gate; the reader feeds the processor, and blocks come out through the queue that
 * NextBlock polls. Close stops the reader, drains the queue and joins the thread before it frees
 * the parts.
 */
#include "printdata/PrnEngine.h"

#include "printdata/BandReader.h"
#include "printdata/BlockQueue.h"
#include "printdata/HeadLayout.h"
#include "printdata/HeadRowArrange.h"
#include "printdata/PassProcessor.h"
#include "printdata/PassSink.h"
#include "printdata/PrnHeadSettings.h"
#include "printdata/PrnJobParams.h"
#include "printdata/RipDataQueue.h"

#include <chrono>
#include <cstdio>
#include <system_error>

namespace {

std::mutex g_factoryMutex;
PassProcessorFactory g_factory;

// Returns a copy, so the factory later runs without the lock held and may call
// SetPassProcessorFactory itself without a deadlock.
PassProcessorFactory CurrentFactory()
{
    std::lock_guard<std::mutex> lock(g_factoryMutex);
    return g_factory;
}

void SleepOneMs() { std::this_thread::sleep_for(std::chrono::milliseconds(1)); }

} // namespace

std::string OpenErrorText(const PrnEngine::OpenError& error)
{
    using F = PrnEngine::OpenFailure;
    // Rounds to the nearest million bytes: 1,500,000 gives "2 MB", 1,499,999 gives "1 MB".
    auto mb = [](uint64_t bytes) { return std::to_string((bytes + 500000) / 1000000) + " MB"; };
    switch (error.failure) {
    case F::None: return "no error";
    case F::NoInput: return "no PRN file and no RIP line queue";
    case F::HeadLayout: return "the head layout cannot be built";
    case F::FeatherLineStores: return "the feather mode needs more line stores than the x factor gives";
    case F::BandReader: return std::string("the raster is refused: ") + PrnErrorText(error.prn);
    case F::PassProcessor: return "the pass processor cannot serve this set-up";
    case F::Thread: return "the engine thread cannot be started";
    case F::RowTooWide: return "the job's rows are wider than the engine can take";
    case F::PassBlockTooLarge:
        return "a pass block of " + mb(error.neededBytes) + " exceeds the " + mb(error.limitBytes)
               + " its header can count: print narrower or on fewer heads";
    case F::NotEnoughMemory:
        return "the job needs " + mb(error.neededBytes) + " of memory, " + mb(error.limitBytes) + " are available";
    }
    return "unknown";
}

// After the swap the parameter holds the old factory, which the caller can put back later. An
// empty factory brings back the built-in processor.
PassProcessorFactory SetPassProcessorFactory(PassProcessorFactory factory)
{
    std::lock_guard<std::mutex> lock(g_factoryMutex);
    std::swap(g_factory, factory);
    return factory;
}

std::unique_ptr<PrnEngineJob> PrnEngine::Open(PrnJobParams& job, PrnHeadSettings& heads, OpenError* error) const
{
    OpenError dummy;
    OpenError& err = error ? *error : dummy;
    // Clears a reused record; the processor step below sets its general failure only where it
    // still finds None.
    err = OpenError{};

    std::unique_ptr<PrnEngineJob> handle(new PrnEngineJob());
    handle->ripQueue_ = static_cast<RipDataQueue*>(heads.ripQueue);
    handle->overlays_ = static_cast<const OverlayPatternList*>(heads.overlayPatterns);
    heads.nFlat = job.nFlat;
    handle->stopFlag_ = &job.stopFlag;

    if ((!job.prnPath || !*job.prnPath) && !handle->ripQueue_) {
        err.failure = OpenFailure::NoInput;
        return nullptr;
    }
    heads.programFolder = programFolder;
    handle->layout_ = HeadLayout::Create(heads);
    if (!handle->layout_) {
        err.failure = OpenFailure::HeadLayout;
        return nullptr;
    }
    // The highest store number must stay below xFactor: with xFactor 2, a highest store of 1
    // passes and 2 is refused.
    if (!job.nFlat && xFactor >= 1
        && HighestSideBySideStore(featherMode, handle->layout_->GetHeadCount()) >= xFactor) {
        err.failure = OpenFailure::FeatherLineStores;
        return nullptr;
    }
    handle->reader_ = BandReader::Create(job, xFactor, handle->layout_->GetNozzleRowsPerInch(),
                                         handle->ripQueue_, &err.prn);
    if (!handle->reader_) {
        err.failure = OpenFailure::BandReader;
        return nullptr;
    }
    handle->queue_ = std::make_unique<BlockQueue>();
    PassProcessorFactory factory = CurrentFactory();
    // Only the built-in processor can report a precise failure through err; a null from a custom
    // factory ends as the general PassProcessor failure.
    if (factory)
        handle->processor_ = factory(*this, *handle->layout_, *handle->reader_, *handle->queue_, job);
    else
        handle->processor_ = PassProcessor::Create(*this, *handle->layout_, *handle->reader_, *handle->queue_, job,
                                                   &err);
    if (!handle->processor_) {
        if (err.failure == OpenFailure::None)
            err.failure = OpenFailure::PassProcessor;
        return nullptr;
    }

    // Cleared before the thread exists, so a stop that comes right after Start is never lost.
    job.stopFlag = 0;
    try {
        // The thread keeps a raw pointer to the job. Returning the unique_ptr moves ownership, not
        // the object, so the pointer stays good.
        handle->thread_ = std::thread(&PrnEngineJob::ThreadMain, handle.get());
    } catch (const std::system_error&) {
        err.failure = OpenFailure::Thread;
        return nullptr;
    }
    return handle;
}

void PrnEngineJob::ThreadMain()
{
    {
        std::unique_lock<std::mutex> lock(gateMutex_);
        // The predicate also covers a Start that came before this wait: released_ is then already
        // true and no notification is needed.
        gate_.wait(lock, [this] { return released_; });
    }
    // A job closed without a Start gets here with the flag set and reads no input.
    if (!stopFlag_->load())
        reader_->ReadLoop(*processor_, ripQueue_, overlays_);
    finished_ = true;
}

int PrnEngineJob::Start()
{
    if (!thread_.joinable())
        return 0;
    {
        std::lock_guard<std::mutex> lock(gateMutex_);
        released_ = true;
    }
    gate_.notify_all();
    return 0;
}

PassBlockHeader* PrnEngineJob::NextBlock()
{
    if (!thread_.joinable())
        return nullptr;
    return queue_->Pop();
}

bool PrnEngineJob::Ended() const
{
    // finished_ is set after the reader has pushed its last block.
    return !thread_.joinable() || (finished_.load() && queue_->Count() == 0);
}

int PrnEngineJob::Close()
{
    if (!thread_.joinable())
        return 0;
    *stopFlag_ = 1;
    // A thread that was never started is let go so that it can end.
    Start();
    // The reader holds back while blocks are queued, so the queue is emptied again and again until
    // finished_ is set, and only then is the thread joined.
    for (;;) {
        while (queue_->Pop())
            SleepOneMs();
        if (finished_.load())
            break;
        SleepOneMs();
    }
    thread_.join();
    std::fputs("thread close\n", stdout);
    std::fflush(stdout);
    FreeParts();
    return 0;
}

void PrnEngineJob::FreeParts()
{
    // The pass processor borrows the others, so it goes first.
    processor_.reset();
    layout_.reset();
    reader_.reset();
    queue_.reset();
}

PrnEngineJob::~PrnEngineJob() { Close(); }
