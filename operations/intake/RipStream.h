#pragma once
// One job stream of the RIP software: the header (48-byte legacy or 84-byte, maybe enciphered),
// then channels x height rows of the header's bytes per line, into the RIP data queue's ring or
// into the job file. The TCP server feeds it; the fuzzer feeds it bytes.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

#include "common/PrnHeader.h"

class RipDataQueue;

// The row buffer's size: a longer line is refused as a bad header.
constexpr uint32_t kRipMaxLineBytes = 100000;
// Empty receives in a row (1 ms apart) after which a sender that shut its side is given up.
constexpr int kRipEmptyReceiveLimit = 1000;
// Room a job file written from a stream must leave free on its disk (the day logs, the job list
// and the settings still need to be written).
constexpr uint64_t kRipDiskReserveBytes = uint64_t(256) << 20;

class RipByteSource {
public:
    virtual ~RipByteSource() = default;
    // Up to `size` bytes: the count (> 0); 0 when nothing came because the sender shut its side;
    // below 0 when the stream broke (error or receive time-out).
    virtual long Receive(void* buffer, size_t size) = 0;
    // The pause between two empty receives; false when the program is ending.
    virtual bool Pause(int ms) = 0;
    // True when the program is ending (the stream ends without a report).
    virtual bool Stopping() const { return false; }
    // The whole header is in: a time limit on the header no longer applies.
    virtual void HeaderReceived() {}
    // True when the header did not come whole within its time limit (the source gave up on it).
    virtual bool HeaderLate() const { return false; }
};

enum class RipStreamEnd {
    ShortHeader,  // fewer than 48 or 84 header bytes: nothing recorded
    HeaderLate,   // the header did not come whole in time: nothing recorded, the connection ends
    BadHeader,    // unknown tag or a line length the row buffer cannot take: bad-header flag set
    FileFailed,   // the job file could not be made or written
    TooLarge,     // the declared job does not fit the job file's disk: refused, oversized flag set
    Complete,     // every row arrived
    Broken,       // the sender closed early, went silent or the connection broke: broken-stream flag
                  // (when anything of the job was taken in: with nothing taken in, no job starts
                  // that a stop would be for)
    Ended,        // the queue's stream was ended by the job side (stop or reset)
    Stopping,     // the program is ending
};

const char* RipStreamEndName(RipStreamEnd end);

// The 84-byte header from a legacy 48-byte one: the bytes as received, zeros after them, and the
// size fields moved to their places.
PRN_HEADER MapLegacyRipHeader(const uint8_t* legacy48);

struct RipStreamResult {
    RipStreamEnd end = RipStreamEnd::ShortHeader;
    uint64_t rows = 0;          // rows taken in
    bool toFile = false;        // the rows went into the job file
    PRN_HEADER header;          // the (mapped, deciphered) header, when one was read
};

// Reads one stream from `source` into `queue` (configured by the main window). `log` gets one
// line per refusal or failure; it may be empty.
RipStreamResult ReceiveRipStream(RipByteSource& source, RipDataQueue& queue,
                                 const std::function<void(const std::string&)>& log);
