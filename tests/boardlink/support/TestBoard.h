#pragma once
// A small scripted board for the send and dispatch tests: status frames built with the real
// message definitions, print returns echoing the sequence number, and a few faults. Like the
// simulated boards it writes its frames to a new file in BOARDSIM_PCAP_DIR when that is set.
#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "codec/Decode.h"
#include "platform/net/RawPort.h"
#include "tools/boardsim/PcapFileWriter.h"

namespace linktest {

// The board message definitions of the program.
std::unique_ptr<Decode> LoadBoardCodec();

// A 256-byte status frame of the board with the given "板卡状态" values (others at their defaults).
std::vector<uint8_t> BuildStatusFrame(Decode& codec, const std::map<std::string, double>& values,
                                      uint8_t boardByte = 0);
// A print return of the board acknowledging `sequence`.
std::vector<uint8_t> BuildPrintReturn(uint32_t sequence, uint8_t boardByte = 0);
// Puts the checksum right again after a test changed bytes.
void Reseal(std::vector<uint8_t>& frame);

class TestBoard {
public:
    TestBoard(Decode& codec, std::unique_ptr<RawPort> port, uint8_t boardByte = 0);
    ~TestBoard();

    // A status frame with the given "板卡状态" values (others at their defaults).
    std::vector<uint8_t> StatusFrame(const std::map<std::string, double>& values) const;
    // A print return acknowledging `sequence`.
    std::vector<uint8_t> PrintReturn(uint32_t sequence) const;

    void SetStatusValues(std::map<std::string, double> values);
    void SetSpeaking(bool on) { speaking_ = on; }
    void SetNeverAcknowledge(bool on) { neverAck_ = on; }
    void SetAckDropRatio(double ratio, unsigned seed = 7);
    // Acknowledge the first attempt of each frame with the previous frame's number instead.
    void SetStaleFirstAck(bool on) { staleFirst_ = on; }

    // A script for command frames: whether the board acknowledges this one, and the frames it sends
    // after (a block reply, say). Runs on the board's thread; the plain rules above apply without it.
    struct Answer {
        bool acknowledge = true;
        std::vector<std::vector<uint8_t>> after;
    };
    void SetAnswer(std::function<Answer(const std::vector<uint8_t>& command)> answer);
    // A block-read reply for the 128 bytes from `start`, byte a reading BlockByte(a).
    std::vector<uint8_t> BlockReply(uint32_t start) const;
    static uint8_t BlockByte(uint32_t address) { return uint8_t(address * 7u + (address >> 8) + 3u); }

    // Sequence numbers of every command frame received, attempts included, in order.
    std::vector<uint32_t> Sequences();
    int Acknowledged() const { return acks_.load(); }

private:
    void Run();
    void Send(std::vector<uint8_t> f);

    Decode& codec_;
    std::unique_ptr<RawPort> port_;
    uint8_t boardByte_;
    std::mutex mutex_;
    std::map<std::string, double> status_;
    std::vector<uint32_t> sequences_;
    std::function<Answer(const std::vector<uint8_t>&)> answer_;
    std::mt19937 random_;
    double dropRatio_ = 0;
    std::atomic<bool> speaking_{true};
    std::atomic<bool> neverAck_{false};
    std::atomic<bool> staleFirst_{false};
    std::atomic<int> acks_{0};
    PcapFileWriter pcap_;  // frames in and out, when BOARDSIM_PCAP_DIR is set
    std::atomic<bool> stop_{false};
    std::thread thread_;
};

}  // namespace linktest
