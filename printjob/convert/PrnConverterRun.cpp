/*
 * Runs one conversion body on its own thread and turns its outcome into state that the job side
 * can poll. Start launches the body, the body reports rows and job records through this object,
 * and Finish stores the result and raises the end signals. Progress and flags are atomics, while
 * the result and the two job records share one mutex. Stop only raises requests and joins, so the
 * body has to look at ShouldStop or its stop flag itself.
 */
#include "printjob/convert/PrnConverterRun.h"

#include "printjob/convert/PrnConvertMessages.h"

#include <system_error>
#include <utility>

const char* PrnConverterName(PrnConverterKind kind)
{
    switch (kind) {
    case PrnConverterKind::None: return "none";
    case PrnConverterKind::OneBit: return "ConvertPrnOneBit";
    case PrnConverterKind::OneAndHalf: return "ConvertPrnOneAndHalf";
    case PrnConverterKind::ThreeGroupRows: return "ConvertPrnThreeGroupRows";
    case PrnConverterKind::SpPairs: return "ConvertPrnSpPairs";
    case PrnConverterKind::TwelveChannel: return "ConvertPrnTwelveChannel";
    case PrnConverterKind::ChannelCount: return "ConvertPrnChannelCount";
    case PrnConverterKind::EightChannel: return "ConvertPrnEightChannel";
    case PrnConverterKind::ThirdWidth: return "ConvertPrnThirdWidth";
    case PrnConverterKind::TwoThirdsWidth: return "ConvertPrnTwoThirdsWidth";
    case PrnConverterKind::YFactor: return "ConvertPrnYFactor";
    }
    return "unknown";
}

bool IsQueueConverter(PrnConverterKind kind)
{
    return kind == PrnConverterKind::TwelveChannel || kind == PrnConverterKind::ThirdWidth ||
           kind == PrnConverterKind::TwoThirdsWidth || kind == PrnConverterKind::YFactor;
}

const char* PrnConvertFailureText(PrnConvertFailure failure)
{
    switch (failure) {
    case PrnConvertFailure::None: return "no failure";
    case PrnConvertFailure::SourceNotOpened: return "the job file cannot be opened";
    case PrnConvertFailure::OutputNotCreated: return "the output file cannot be created";
    case PrnConvertFailure::OutputBusy: return "another conversion writes the output file";
    case PrnConvertFailure::HeaderNotReadable: return "the job file's header cannot be read";
    case PrnConvertFailure::SourceTooShort: return "the job file ends before its last row";
    case PrnConvertFailure::WriteFailed: return "the output file cannot be written";
    case PrnConvertFailure::NotSupported: return "the job's layout is outside what the conversion handles";
    case PrnConvertFailure::OutOfMemory: return "the job's buffers do not fit in memory";
    case PrnConvertFailure::MasksNotBuilt: return "the line-split masks cannot be built";
    }
    return "unknown failure";
}

// Folds the failure reasons into three message pairs. Anything not listed, such as a short source
// or a failed write, gets the damaged-file pair, and so would None, so ask only after a failure.
const PrnMessagePair& PrnConvertFailureMessage(PrnConvertFailure failure)
{
    switch (failure) {
    case PrnConvertFailure::SourceNotOpened:
    case PrnConvertFailure::OutputNotCreated:
    case PrnConvertFailure::OutputBusy:
        return kPrnOpenFailed;
    case PrnConvertFailure::NotSupported:
        return kPrnResolutionMismatch;
    default:
        return kPrnFileDamaged;
    }
}

PrnConverterRun::PrnConverterRun(PrnConvertServices& services) : services_(services) {}

PrnConverterRun::~PrnConverterRun() { Stop(); }

bool PrnConverterRun::Start(PrnConverterKind kind, Body body)
{
    // The flag is not reset afterwards, not even when the thread could not be created, so one
    // object serves one attempt.
    if (started_)
        return false;
    started_ = true;
    kind_ = kind;
    progress_ = 0;
    // Set before the thread exists, so the job side cannot see a cleared flag and take the header
    // as written before the body has begun.
    headerPending_ = kind == PrnConverterKind::EightChannel;
    try {
        // The body has to report trouble through its return value, because an exception leaving a
        // thread function terminates the process.
        thread_ = std::thread([this, body = std::move(body)] { Finish(body(*this)); });
    } catch (const std::system_error&) {
        // Runs on the caller's thread here, so a job polling Ended() or Progress() still gets an
        // end.
        Finish(PrnConvertResult::Fail(PrnConvertFailure::OutOfMemory));
        return false;
    }
    return true;
}

void PrnConverterRun::Stop()
{
    // Two flags are needed because the one-and-a-half converter clears its own, while stopRequest_
    // stays set for ShouldStop.
    stopRequest_ = true;
    oneAndHalfStop_ = true;
    // Not joinable when nothing was started or an earlier Stop has joined, which makes the
    // destructor's second call harmless.
    if (thread_.joinable())
        thread_.join();
}

bool PrnConverterRun::ShouldStop()
{
    return stopRequest_.load() || services_.IsCancelRequested() || !services_.IsPrinting();
}

void PrnConverterRun::AddProgress(uint32_t rows)
{
    progress_ += rows;
    if (progressHook_)
        progressHook_(progress_.load());
}

void PrnConverterRun::PublishTasks(const TaskInfo& source, const TaskInfo& converted)
{
    // Both records and the flag change under one lock, so a reader cannot get a source from one
    // publication and a converted record from another.
    std::lock_guard<std::mutex> lock(lock_);
    sourceTask_ = source;
    convertedTask_ = converted;
    tasksPublished_ = true;
}

PrnConvertResult PrnConverterRun::Result() const
{
    std::lock_guard<std::mutex> lock(lock_);
    return result_;
}

bool PrnConverterRun::ConvertedTasks(TaskInfo& source, TaskInfo& converted) const
{
    std::lock_guard<std::mutex> lock(lock_);
    if (!tasksPublished_)
        return false;
    source = sourceTask_;
    converted = convertedTask_;
    return true;
}

void PrnConverterRun::Finish(PrnConvertResult result)
{
    {
        std::lock_guard<std::mutex> lock(lock_);
        result_ = result;
    }
    // The reason is in place before anyone sees the end.
    progress_ = kPrnConvertEndMark;
    // Cleared on failure too, otherwise a wait for the header would outlast a conversion that
    // ended before writing it.
    headerPending_ = false;
    ended_ = true;
}
