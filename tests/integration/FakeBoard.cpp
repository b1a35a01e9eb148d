/*
 * Plays the board's end of a link on one thread that does all the port traffic. Each round sends a
 * status frame if one is due, then waits briefly for a frame to count, store and perhaps echo. The
 * test's thread steers it through atomic flags and reads the stored frames under a mutex.
 */
#include "FakeBoard.h"

#include <chrono>

#include "boardlink/link/NetPacketHeader.h"

std::vector<uint8_t> FakeBoard::StatusFrame(uint8_t boardByte, uint8_t pcByte) {
    std::vector<uint8_t> f(256, 0);
    const uint8_t head[12] = {pcByte, 0x23, 0xFC, 0x98, 0x10, 0x99, boardByte, 0x00, 0x56, 0x78, 0x9A, 0xBC};
    for (int i = 0; i < 12; ++i) f[size_t(i)] = head[i];
    NetPacketHeader::SetLength(f.data(), 256);
    NetPacketHeader::SetType(f.data(), NetPacketHeader::kTypeStatus);
    NetPacketHeader::SetChecksum(f.data(), 256);
    return f;
}

// The thread starts inside the initialiser list, so thread_ must stay the last member: Run uses
// the port, the flags and the mutex at once.
FakeBoard::FakeBoard(std::unique_ptr<RawPort> port, uint8_t boardByte)
    : port_(std::move(port)), boardByte_(boardByte), thread_([this] { Run(); }) {}

FakeBoard::~FakeBoard() {
    stop_ = true;
    thread_.join();
}

std::vector<std::vector<uint8_t>> FakeBoard::Captured() {
    std::lock_guard<std::mutex> lock(capturedMutex_);
    return captured_;
}

void FakeBoard::Run() {
    auto next = std::chrono::steady_clock::now();
    const auto status = StatusFrame(boardByte_);
    while (!stop_) {
        if (speaking_ && std::chrono::steady_clock::now() >= next) {
            port_->Send(status.data(), status.size());
            // Counted from after the send, so a late round delays the next status frame instead of
            // causing a burst.
            next = std::chrono::steady_clock::now() + std::chrono::milliseconds(10);
        }
        RawFrame in;
        if (port_->Receive(in, 1) == 1 && in.bytes.size() >= 16 && in.bytes[14] == 0 && in.bytes[15] == 1) {
            ++received_;
            {
                std::lock_guard<std::mutex> lock(capturedMutex_);
                captured_.push_back(in.bytes);
            }
            if (echo_) {
                std::vector<uint8_t> out = in.bytes;
                // Back to the PC: swap the two addresses.
                for (int i = 0; i < 6; ++i) std::swap(out[size_t(i)], out[size_t(6 + i)]);
                port_->Send(out.data(), out.size());
            }
        }
    }
}
