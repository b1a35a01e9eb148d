#pragma once
// RawPort on a real adapter through libpcap. Needs CAP_NET_RAW (root or setcap).
#include <mutex>
#include <shared_mutex>
#include <string>

#include "platform/net/RawPort.h"

struct pcap;

class PcapPort : public RawPort {
public:
    // Whole frames up to the largest Ethernet jumbo frame (board frames are far smaller). Immediate
    // capture gives every frame a ring slot of this size, so a larger snapshot length would leave
    // room for only a few dozen frames in the ring.
    static constexpr int kSnapLength = 9216;
    static constexpr int kBufferBytes = 8 * 1024 * 1024;
    static constexpr int kReadTimeoutMs = 10;

    PcapPort() = default;
    ~PcapPort() override;
    PcapPort(const PcapPort&) = delete;
    PcapPort& operator=(const PcapPort&) = delete;

    int Open(const std::string& adapter) override;
    bool IsOpen() const override;
    int Send(const uint8_t* frame, size_t length) override;
    int Receive(RawFrame& frame, int timeoutMs) override;
    size_t TransmitRecords(const uint8_t* records, size_t length, bool paced) override;
    void Close() override;
    std::string LastError() const override;
    std::string AdapterName() const override;

private:
    void SetError(const std::string& text);
    void CloseLocked();

    mutable std::shared_mutex handleMutex_;  // shared: send/receive; exclusive: open/close
    pcap* handle_ = nullptr;
    std::string adapter_;
    mutable std::mutex errorMutex_;
    std::string error_;
};
