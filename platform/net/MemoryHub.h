#pragma once
// In-process Ethernet segment shared by MemoryPorts: a frame sent by one open port reaches every
// other open port on the same hub, like a promiscuous capture on a shared wire.
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/net/RawFrame.h"

class MemoryHub {
public:
    // Frames waiting beyond this at one port are dropped, as a full capture ring would.
    static constexpr size_t kMaxQueued = 65536;
    // A bulk sender (band records) lets at most this many frames wait at another port before it
    // waits for the far end: a wire cannot carry frames faster than the far end takes them, and
    // a command sent after a burst must not queue behind tens of thousands of frames.
    static constexpr size_t kBulkBacklog = 2048;

    struct Tap {
        std::condition_variable ready;
        std::deque<RawFrame> queue;
        bool open = false;
    };

    explicit MemoryHub(std::string name) : name_(std::move(name)) {}
    const std::string& Name() const { return name_; }

    void Join(const std::shared_ptr<Tap>& tap);
    void Leave(const std::shared_ptr<Tap>& tap);
    void Deliver(const Tap* from, const uint8_t* frame, size_t length);
    // 1 with a frame, 0 on time-out, -1 when the tap is not open.
    int Take(Tap& tap, RawFrame& frame, int timeoutMs);
    // Waits until no open port but `from` holds kBulkBacklog frames or more. False when one still
    // does after `timeoutMs` (its reader has stopped taking frames).
    bool WaitForRoom(const Tap* from, int timeoutMs);

private:
    bool HasRoom(const Tap* from) const;

    std::string name_;
    std::mutex mutex_;
    std::condition_variable room_;
    std::vector<std::shared_ptr<Tap>> taps_;
};
