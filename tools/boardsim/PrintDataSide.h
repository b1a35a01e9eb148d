#pragma once
// The print-data side of a simulated controller board: the announced band, the band buffer that
// keeps every frame it accepts, "curFWFrameIndex" (the last frame held in order), "FullFlag" from
// the buffer's room, "BufferFlag", the pass commands it is sent, and the print-data faults.
#include <cstddef>
#include <cstdint>
#include <deque>
#include <map>
#include <string>
#include <vector>

#include "PassFiring.h"

struct PrintDataFaults {
    int64_t dropFrom = -1, dropTo = -1;  // frames in this range are lost the first time they come
    int64_t corruptFrame = -1;           // this frame arrives once with a broken checksum
    double fullHoldSeconds = 0;          // "FullFlag" 0 for this long ...
    int64_t fullAtFrame = -1;            // ... from the arrival of this frame on
    int unansweredInstructions = 0;      // print instructions (announce and checks) not answered
    int defaultIndexReplies = 0;         // replies with "curFWFrameIndex" at its default
    int overrideIndexReplies = 0;        // replies with "curFWFrameIndex" = overrideIndex ...
    int64_t overrideIndex = 0;           // ... (n or -1, which goes out as 4294967295)
    uint32_t errorMarkWord = 0;          // "ErrorMarkWord" of every reply
    int64_t silentAfterFrame = -1;       // the board falls silent once this frame has arrived
    bool bufferFlagStuck = false;        // "BufferFlag" stays 1 from the first fired pass on
};

// One pass command ("开始打印") as the board decoded it, fields by name.
struct RecordedPrintCommand {
    std::map<std::string, double> fields;
    uint8_t byte31 = 0;
};

struct BandBufferState {
    uint32_t bandIndex = 0;
    uint32_t frameCount = 0;
    uint32_t announcements = 0;
    FrameBlock frames;                         // the 832-byte frames held, by frame index
    std::vector<uint32_t> receipts;            // good frames taken, by frame index
    uint64_t badChecksums = 0;
    uint64_t framesWhileFull = 0;              // frames that came while full, after a check answered
                                               // behind the status that said so
    uint64_t passCommands = 0;
    std::vector<RecordedPrintCommand> commands;  // every one, or the last one without a history
    PrintedMedia media;                        // what the pass commands printed

    uint32_t HeldInOrder() const { return uint32_t(frames.HeldInOrder()); }
};

class PrintDataSide {
public:
    static constexpr size_t kFrameBytes = 832;
    // Frames of this size and frame type 0 are band frames.
    static bool IsBandFrame(const uint8_t* frame, size_t length);
    static bool BandChecksumOk(const uint8_t* frame);

    void SetFaults(const PrintDataFaults& faults) { faults_ = faults; }
    // "打印指令" with checkn 1: a new band (a repeat of the same band keeps what is held).
    void Announce(uint32_t bandIndex, uint32_t frameCount);
    // True when this instruction is to go unanswered.
    bool SwallowInstruction();
    // A band frame; true when the board is to fall silent now.
    bool TakeFrame(const uint8_t* frame, size_t length, double now);
    // Frames held in order from 0.
    uint32_t HeldInOrder() const;
    // The value "curFWFrameIndex" of the next reply; the index faults apply to the replies to the
    // check after a band only.
    uint32_t ReportedIndex(bool checkReply);
    // True once when the "FullFlag" hold has just begun (the board tells it at once).
    bool TakeFilledNow();
    uint32_t ErrorMarkWord() const { return faults_.errorMarkWord; }
    // A board fault that stays: the bits join "ErrorMarkWord" of every reply from now on.
    void RaiseErrorMark(uint32_t bits) { faults_.errorMarkWord |= bits; }
    // "FullFlag": 1 while there is room; "BufferFlag": 1 while a commanded pass is still being
    // fired. Frames merely held read 0: the host sends a band's pass command only after it sees 0.
    int FullFlag(double now) const;
    int BufferFlag(double now) const;
    // How long the firing of one band lasts.
    void SetFiringSeconds(double seconds) { firingSeconds_ = seconds; }
    // The status frame that says "full" has gone out at `now`.
    void NoteStatusSent(double now);
    void RecordCommand(RecordedPrintCommand command, bool printing, double now = 0);

    const BandBufferState& State() const { return state_; }
    // Keeps every fired band and pass command (the default, for tests that look at them); off, a
    // band is let go once it is counted and only the last command is kept, so a long job does not
    // grow the board.
    void KeepHistory(bool keep) { state_.media.keepFrames = keep; keepCommands_ = keep; }
    void SetHeadWiring(const HeadWiring& wiring) { state_.media.wiring = wiring; }
    void SetCapacity(uint32_t frames) { capacity_ = frames; }

private:
    PrintDataFaults faults_;
    BandBufferState state_;
    uint32_t capacity_ = 1u << 20;
    uint32_t unprinted_ = 0;
    double fullFrom_ = -1, fullUntil_ = -1;
    bool fullTold_ = false;      // a status that said full has gone out
    bool fullAnswered_ = false;  // a check was answered after the full status was sent
    std::vector<bool> droppedOnce_;
    bool corrupted_ = false;
    bool filledNow_ = false;
    bool bandFired_ = false;  // the held band has been printed
    struct WaitingBand {
        uint32_t bandIndex;
        FrameBlock frames;
    };
    std::deque<WaitingBand> waiting_;  // complete bands before the current one, not yet fired
    double firingSeconds_ = 0.02;
    double firingUntil_ = -1;  // the current firing ends then
    bool everFired_ = false;
    bool keepCommands_ = true;
};
