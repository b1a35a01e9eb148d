#pragma once
// A simulated board on one end of an in-memory wire, the test acting as the PC on the other end,
// with a fake clock.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "codec/Decode.h"
#include "platform/net/MemoryPort.h"
#include "tools/boardsim/BoardSim.h"

struct SimHarness {
    explicit SimHarness(BoardSimConfig config = QuietConfig());

    static BoardSimConfig QuietConfig(); // no status frames unless asked

    // Fills a message by name, encodes it, stamps it as the PC does and sends it to the board.
    void SendMessage(const std::string& name, const std::vector<std::pair<std::string, double>>& values,
                     uint32_t sequence);
    // Stamps and sends a raw frame (packets, lock frames).
    void SendRaw(std::vector<uint8_t> frame, uint32_t sequence);
    // Lets the board handle what is waiting, at the current fake time.
    void Step();
    // All frames the board has sent so far (and not yet taken).
    std::vector<std::vector<uint8_t>> Take();
    // Frames of one frame type among Take().
    static std::vector<std::vector<uint8_t>> OfType(const std::vector<std::vector<uint8_t>>& frames, uint16_t type);
    // Decodes a frame into a fresh instance of the message and reads one field.
    double Field(const std::string& message, const std::vector<uint8_t>& frame, const std::string& key);

    double now = 0;
    std::unique_ptr<Decode> codec;
    std::unique_ptr<MemoryPort> pc;
    std::unique_ptr<MemoryPort> wire;
    std::unique_ptr<BoardSim> board;
    uint8_t boardByte = 0;
    uint32_t pcWord = 0x237BBC9Au;
};
