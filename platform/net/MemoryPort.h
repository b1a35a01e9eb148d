#pragma once
// RawPort inside the process: for unit tests and the in-process board simulator.
// Thread-safe: any number of threads may send while one receives.
#include <memory>
#include <mutex>
#include <string>
#include <utility>

#include "platform/net/MemoryHub.h"
#include "platform/net/RawPort.h"

class MemoryNetwork;
struct MemoryNetworkState;

class MemoryPort : public RawPort {
public:
    // Two ends of one wire, both open (adapter name as given).
    static std::pair<std::unique_ptr<MemoryPort>, std::unique_ptr<MemoryPort>> CreatePair(
        const std::string& adapter = "mem0");

    ~MemoryPort() override;
    MemoryPort(const MemoryPort&) = delete;
    MemoryPort& operator=(const MemoryPort&) = delete;

    // A port from a MemoryNetwork opens any adapter the network holds; a port of a pair
    // reopens its own wire under any name.
    int Open(const std::string& adapter) override;
    bool IsOpen() const override;
    int Send(const uint8_t* frame, size_t length) override;
    int Receive(RawFrame& frame, int timeoutMs) override;
    // Records go out one by one, no faster than the far end takes them (it may lag by
    // MemoryHub::kBulkBacklog frames); pacing is left to the real adapter.
    size_t TransmitRecords(const uint8_t* records, size_t length, bool paced) override;
    void Close() override;
    std::string LastError() const override;
    std::string AdapterName() const override;

private:
    friend class MemoryNetwork;
    static constexpr int kRoomWaitMs = 1000;
    MemoryPort(std::shared_ptr<MemoryNetworkState> network, std::shared_ptr<MemoryHub> hub);

    std::shared_ptr<MemoryNetworkState> network_;
    mutable std::mutex mutex_;
    std::shared_ptr<MemoryHub> hub_;  // null while closed (network ports)
    std::shared_ptr<MemoryHub> ownHub_;  // the wire of a pair
    std::shared_ptr<MemoryHub::Tap> tap_ = std::make_shared<MemoryHub::Tap>();
    std::string adapter_;
    std::string error_;
};
