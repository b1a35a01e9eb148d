#pragma once
// How a queue converter hands its lines to the RIP line queue: never more than the header it set
// announces (the rest of a last, partial copy is cut), blank lines for what it could not give
// (Pad), and never a push into a full ring: it waits for room in 1 ms steps, so a stop is obeyed
// even while the engine reads nothing.
#include <cstdint>
#include <vector>

class PrnConverterRun;
class RipDataQueue;

class PrnQueueFeed {
public:
    PrnQueueFeed(RipDataQueue& queue, PrnConverterRun& run, uint64_t announcedLines, uint32_t lineBytes);

    // Pushes `count` lines of lineBytes each lying back to back, cut at the announced count.
    // False when the converter is to stop.
    bool Push(const uint8_t* lines, uint64_t count);
    bool PushBlank(uint64_t count);
    // Blank lines up to the announced count.
    bool Pad();
    // Waits in 1 ms steps while the queue is nearly full; false when the converter is to stop.
    bool WaitWhileNearlyFull();

    uint64_t Pushed() const { return pushed_; }
    uint64_t Announced() const { return announced_; }

private:
    RipDataQueue& queue_;
    PrnConverterRun& run_;
    uint64_t announced_;
    uint32_t lineBytes_;
    uint64_t pushed_ = 0;
    std::vector<uint8_t> blank_;
};
