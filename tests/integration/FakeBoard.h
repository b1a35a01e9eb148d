#pragma once
// A board stand-in inside the test: sends valid status frames while speaking and echoes every
// frame it receives from the PC with the addresses turned round.
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/net/RawPort.h"

class FakeBoard {
public:
    FakeBoard(std::unique_ptr<RawPort> port, uint8_t boardByte);
    ~FakeBoard();
    void Speak(bool on) { speaking_ = on; }
    void Echo(bool on) { echo_ = on; }
    int Received() const { return received_.load(); }
    // Frames of type 1 (PC to board) received so far.
    std::vector<std::vector<uint8_t>> Captured();

    static std::vector<uint8_t> StatusFrame(uint8_t boardByte, uint8_t pcByte = 0x7B);

private:
    void Run();
    std::unique_ptr<RawPort> port_;
    uint8_t boardByte_;
    std::atomic<bool> speaking_{false};
    std::atomic<bool> echo_{false};
    std::atomic<bool> stop_{false};
    std::atomic<int> received_{0};
    std::mutex capturedMutex_;
    std::vector<std::vector<uint8_t>> captured_;
    std::thread thread_;
};
