#pragma once
// The board's memories: a 64 KB EEPROM image and a sparse flash image, with the write locks that
// lock frames open and close, and EEPROM bits that may be stuck.
#include <array>
#include <cstddef>
#include <cstdint>
#include <map>
#include <vector>

#include "tools/boardsim/FaultPlan.h"

class BoardMemory {
public:
    static constexpr size_t kEepromSize = 65536;
    static constexpr uint32_t kWaveformAreaStart = 10112; // header page and waveform blocks
    static constexpr uint32_t kWaveformAreaEnd = 10240 + 45 * 512 - 1; // up to 45 blocks
    static constexpr uint8_t kCodeUnlock = 85;
    static constexpr uint8_t kCodeLock = 0;
    static constexpr uint8_t kCodeRegionA = 5;  // EEPROM waveform area
    static constexpr uint8_t kCodeRegionB = 10; // flash waveform area

    BoardMemory();

    // Whole-image seeding bypasses the locks (the board's state at power-up).
    void SeedEeprom(const std::vector<uint8_t>& image, uint32_t at = 0);
    uint8_t ReadEeprom(uint32_t address) const;
    // A write through the board's command path: false when the address is locked.
    bool WriteEeprom(uint32_t address, uint8_t value);
    const std::vector<uint8_t>& Eeprom() const { return eeprom_; }

    uint8_t ReadFlash(uint32_t address) const;
    bool WriteFlash(uint32_t address, uint8_t value);
    // Flash seeding bypasses the locks, like SeedEeprom.
    void SeedFlash(const std::vector<uint8_t>& bytes, uint32_t at);

    void SetStuckBits(const std::vector<StuckEepromBits>& stuck);
    // When set, the waveform areas take writes only while a lock frame has opened them.
    void SetWaveformProtection(bool on) { protect_ = on; }
    void ApplyLockCode(uint8_t code);
    bool WritesOpen() const { return unlocked_; }
    bool RegionOpen(uint8_t code) const;

private:
    uint8_t Stuck(uint32_t address, uint8_t value) const;

    std::vector<uint8_t> eeprom_;
    std::map<uint32_t, std::array<uint8_t, 256>> flash_; // pages of 256 bytes
    std::vector<StuckEepromBits> stuck_;
    bool protect_ = false;
    bool unlocked_ = false;
    bool regionA_ = false;
    bool regionB_ = false;
};
