#pragma once
// One converter of one job, on a thread the job owns: started once by the conversion phase,
// stopped and joined by the job routine on every way out (and by the destructor), so no converter
// outlives its job. The converter reports through this object: rows written (the progress that
// the phase waits on, 0xFFFFFFF once it has ended), the converted job records, the written header
// of the eight-channel conversion, and how it ended: done, stopped, or failed with a reason.
//
// A file converter that fails after the job has started printing leaves the engine waiting for a
// file that no longer grows: the job routine watches Failed() while it prints and ends the job.
#include "boardlink/records/TaskInfo.h"
#include "printjob/convert/PrnConvertServices.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>
#include <thread>

struct PrnMessagePair;

inline constexpr uint32_t kPrnConvertEndMark = 0xFFFFFFF;

enum class PrnConverterKind {
    None,
    OneBit,
    OneAndHalf,
    ThreeGroupRows,
    SpPairs,
    TwelveChannel,
    ChannelCount,
    EightChannel,
    ThirdWidth,
    TwoThirdsWidth,
    YFactor,
};
const char* PrnConverterName(PrnConverterKind kind);
// The converters that push into the RIP line queue rather than write a file.
bool IsQueueConverter(PrnConverterKind kind);

enum class PrnConvertFailure {
    None,
    SourceNotOpened,   // the job file cannot be opened
    OutputNotCreated,  // the output file cannot be created
    OutputBusy,        // another converter writes the output file
    HeaderNotReadable, // unknown first word, or shorter than its header
    SourceTooShort,    // the job file ends before its last row
    WriteFailed,
    NotSupported,      // channels, colours, row groups, ratio or line length outside what it handles
    OutOfMemory,       // buffers the header asks for cannot be had
    MasksNotBuilt,     // the line-split masks cannot be built
};
const char* PrnConvertFailureText(PrnConvertFailure failure);
// The message pair the job is refused with.
const PrnMessagePair& PrnConvertFailureMessage(PrnConvertFailure failure);

struct PrnConvertResult {
    enum class State { Done, Stopped, Failed };
    State state = State::Done;
    PrnConvertFailure failure = PrnConvertFailure::None;

    static PrnConvertResult Done() { return {}; }
    static PrnConvertResult Stopped() { return {State::Stopped, PrnConvertFailure::None}; }
    static PrnConvertResult Fail(PrnConvertFailure f) { return {State::Failed, f}; }
};

class PrnConverterRun {
public:
    using Body = std::function<PrnConvertResult(PrnConverterRun&)>;

    explicit PrnConverterRun(PrnConvertServices& services);
    ~PrnConverterRun();
    PrnConverterRun(const PrnConverterRun&) = delete;
    PrnConverterRun& operator=(const PrnConverterRun&) = delete;

    // Starts the converter on the job's thread. False when this job already started one, or when
    // no thread can be had (the run then counts as failed).
    bool Start(PrnConverterKind kind, Body body);
    // Asks the converter to stop and waits for it; at once when none runs.
    void Stop();

    // --- converter side
    PrnConvertServices& Services() { return services_; }
    bool StopRequested() const { return stopRequest_.load(); }
    // The stop request, the job's cancel request, or the end of printing.
    bool ShouldStop();
    // The flag handed to the one-and-a-half converter (it clears it when it obeys).
    std::atomic<bool>* OneAndHalfStopFlag() { return &oneAndHalfStop_; }
    std::atomic<uint32_t>* ProgressCounter() { return &progress_; }
    void AddProgress(uint32_t rows);
    // The job records after the conversion: the source record (copies and crop adjusted) and the
    // converted one that becomes the current task.
    void PublishTasks(const TaskInfo& source, const TaskInfo& converted);
    void MarkHeaderWritten() { headerPending_ = false; }

    // --- job side
    PrnConverterKind Kind() const { return kind_; }
    bool Started() const { return started_; }
    uint32_t Progress() const { return progress_.load(); }
    bool Ended() const { return ended_.load(); }
    // The eight-channel conversion has not yet written its header.
    bool HeaderPending() const { return headerPending_.load(); }
    // How it ended (valid once Ended()).
    PrnConvertResult Result() const;
    bool Failed() const { return Ended() && Result().state == PrnConvertResult::State::Failed; }
    // False while no records were published.
    bool ConvertedTasks(TaskInfo& source, TaskInfo& converted) const;

    // Called after every progress step, on the converter's thread (tests hold a converter there).
    void SetProgressHookForTest(std::function<void(uint32_t)> hook) { progressHook_ = std::move(hook); }

private:
    void Finish(PrnConvertResult result);

    PrnConvertServices& services_;
    PrnConverterKind kind_ = PrnConverterKind::None;
    bool started_ = false;
    std::thread thread_;
    std::atomic<bool> stopRequest_{false};
    std::atomic<bool> oneAndHalfStop_{false};
    std::atomic<uint32_t> progress_{0};
    std::atomic<bool> headerPending_{false};
    std::atomic<bool> ended_{false};
    std::function<void(uint32_t)> progressHook_;

    mutable std::mutex lock_; // result and records
    PrnConvertResult result_;
    bool tasksPublished_ = false;
    TaskInfo sourceTask_;
    TaskInfo convertedTask_;
};
