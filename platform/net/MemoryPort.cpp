/*
 * Implements a port as one tap on a hub, found by name in a network or shared by the two ports of
 * a pair. Open joins the tap and Close takes it off again; in between, Send and Receive go
 * straight to the hub. The port's mutex guards the hub pointer and the texts, and is released
 * before a hub call that may wait.
 */
#include "platform/net/MemoryPort.h"

#include "platform/net/BandRecord.h"
#include "platform/net/MemoryNetworkState.h"

std::pair<std::unique_ptr<MemoryPort>, std::unique_ptr<MemoryPort>> MemoryPort::CreatePair(
    const std::string& adapter) {
    auto hub = std::make_shared<MemoryHub>(adapter);
    std::unique_ptr<MemoryPort> a(new MemoryPort(nullptr, hub));
    std::unique_ptr<MemoryPort> b(new MemoryPort(nullptr, hub));
    a->Open(adapter);
    b->Open(adapter);
    return {std::move(a), std::move(b)};
}

MemoryPort::MemoryPort(std::shared_ptr<MemoryNetworkState> network, std::shared_ptr<MemoryHub> hub)
    : network_(std::move(network)), ownHub_(std::move(hub)) {}

MemoryPort::~MemoryPort() { Close(); }

int MemoryPort::Open(const std::string& adapter) {
    // Must come before the lock, since Close takes the same non-recursive mutex.
    Close();
    std::shared_ptr<MemoryHub> hub = ownHub_;
    if (network_) hub = adapter.empty() ? nullptr : network_->Find(adapter);
    std::lock_guard<std::mutex> lock(mutex_);
    if (!hub) {
        error_ = "no such adapter: " + adapter;
        return -1;
    }
    // The hub's mutex is taken here while the port's is held. Hub code must therefore not call
    // back into a port, or the two locks could deadlock.
    hub->Join(tap_);
    hub_ = hub;
    adapter_ = adapter;
    return 0;
}

bool MemoryPort::IsOpen() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return hub_ != nullptr;
}

void MemoryPort::Close() {
    std::shared_ptr<MemoryHub> hub;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // Swapping the pointer out under the lock lets just one of two concurrent Close calls
        // reach Leave.
        hub.swap(hub_);
    }
    if (hub) hub->Leave(tap_);
}

int MemoryPort::Send(const uint8_t* frame, size_t length) {
    std::shared_ptr<MemoryHub> hub;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        hub = hub_;
        if (!hub) {
            error_ = "adapter not open";
            return -1;
        }
    }
    hub->Deliver(tap_.get(), frame, length);
    return 0;
}

int MemoryPort::Receive(RawFrame& frame, int timeoutMs) {
    std::shared_ptr<MemoryHub> hub;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        hub = hub_;
    }
    if (!hub) return -1;
    // Waits without the port's mutex, so Send and Close can go on meanwhile; the local pointer
    // keeps the hub alive.
    return hub->Take(*tap_, frame, timeoutMs);
}

size_t MemoryPort::TransmitRecords(const uint8_t* records, size_t length, bool /*paced*/) {
    if (records == nullptr) return 0;
    std::shared_ptr<MemoryHub> hub;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        hub = hub_;
    }
    const uint8_t* end = records + length;
    const uint8_t* at = records;
    BandRecordHeader header;
    // A far end that takes nothing for a second is no longer waited for in this run.
    bool waitForRoom = hub != nullptr;
    while (at < end && ReadBandRecordHeader(at, end, header)) {
        // Once a wait fails, the remaining records go out without waiting, and the hub drops what
        // exceeds its queue limit.
        if (waitForRoom) waitForRoom = hub->WaitForRoom(tap_.get(), kRoomWaitMs);
        const uint8_t* data = at + kBandRecordHeaderSize;
        if (Send(data, header.capturedLength) != 0) break;
        // Moves on only after a successful send, so the result counts whole records: two with
        // 60-byte frames give 2 * (16 + 60) = 152, or 76 if the second is cut short.
        at = data + header.capturedLength;
    }
    return size_t(at - records);
}

std::string MemoryPort::LastError() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return error_;
}

std::string MemoryPort::AdapterName() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return adapter_;
}
