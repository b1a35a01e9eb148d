#pragma once
// The 88-byte lock frame that opens and closes flash and EEPROM writes on a board.
#include <array>
#include <cstddef>
#include <cstdint>

struct LockFrame {
    static constexpr size_t kSize = 88;
    static constexpr uint32_t kCommandWord = 0x00000007u;
    static constexpr uint32_t kModeDefault = 10;
    static constexpr uint32_t kModeRegion = 0;      // codes 5 and 10
    static constexpr uint32_t kModeKeepAlive = 255;
    static constexpr uint8_t kCodeRegionA = 5;
    static constexpr uint8_t kCodeRegionB = 10;

    // Mode word for an ordinary lock frame: 0 for the region codes 5 and 10, else 10.
    static uint32_t ModeFor(uint8_t code);
    // Builds the frame byte by byte: base pattern, length 88, type 1, command word 7,
    // mode word at 28-31, code in byte 35, checksum over 88 bytes (re-stamped when sent).
    static std::array<uint8_t, kSize> Build(uint32_t mode, uint8_t code);
    static std::array<uint8_t, kSize> Build(uint8_t code) { return Build(ModeFor(code), code); }
    static std::array<uint8_t, kSize> BuildKeepAlive(uint8_t code) { return Build(kModeKeepAlive, code); }
    // Keep-alive code sequence: 5 becomes 10, anything else becomes 5.
    static uint8_t NextKeepAliveCode(uint8_t code) { return code == kCodeRegionA ? kCodeRegionB : kCodeRegionA; }

    static bool IsLockFrame(const uint8_t* frame, size_t length);
    static uint32_t GetMode(const uint8_t* frame);
    static uint8_t GetCode(const uint8_t* frame) { return frame[35]; }
};
