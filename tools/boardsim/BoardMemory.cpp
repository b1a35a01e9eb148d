/*
 * Keeps the simulated EEPROM as one full array and the flash as pages created on first write.
 * Reads ignore the locks, while writes pass through them and report false when refused. Stuck bits
 * are forced into EEPROM bytes as they are stored, so reads need no extra step.
 */
#include "tools/boardsim/BoardMemory.h"

BoardMemory::BoardMemory() : eeprom_(kEepromSize, 0xFF) {}

void BoardMemory::SeedEeprom(const std::vector<uint8_t>& image, uint32_t at)
{
    // Bytes beyond the end of the EEPROM are dropped.
    for (size_t i = 0; i < image.size() && at + i < kEepromSize; ++i)
        eeprom_[at + i] = Stuck(uint32_t(at + i), image[i]);
}

uint8_t BoardMemory::ReadEeprom(uint32_t address) const
{
    return address < kEepromSize ? eeprom_[address] : 0xFF;
}

bool BoardMemory::WriteEeprom(uint32_t address, uint8_t value)
{
    if (address >= kEepromSize)
        return false;
    const bool waveform = address >= kWaveformAreaStart && address <= kWaveformAreaEnd;
    // Addresses outside the waveform area stay writable even when locked.
    if (protect_ && waveform && !unlocked_ && !regionA_)
        return false;
    eeprom_[address] = Stuck(address, value);
    return true;
}

uint8_t BoardMemory::ReadFlash(uint32_t address) const
{
    // Address 1000 is page 3, offset 232. A page that was never written reads as 0xFF and is not
    // created by the read.
    const auto it = flash_.find(address / 256);
    return it == flash_.end() ? 0xFF : it->second[address % 256];
}

bool BoardMemory::WriteFlash(uint32_t address, uint8_t value)
{
    // Unlike the EEPROM, the whole flash is behind the lock.
    if (protect_ && !unlocked_ && !regionB_)
        return false;
    auto it = flash_.find(address / 256);
    if (it == flash_.end()) {
        std::array<uint8_t, 256> page;
        page.fill(0xFF);
        it = flash_.emplace(address / 256, page).first;
    }
    it->second[address % 256] = value;
    return true;
}

void BoardMemory::SeedFlash(const std::vector<uint8_t>& bytes, uint32_t at)
{
    // Protection is lifted for the loop and then put back as it was.
    const bool protect = protect_;
    protect_ = false;
    for (size_t i = 0; i < bytes.size(); ++i)
        WriteFlash(at + uint32_t(i), bytes[i]);
    protect_ = protect;
}

void BoardMemory::SetStuckBits(const std::vector<StuckEepromBits>& stuck)
{
    stuck_ = stuck;
    // Changes the stored bytes at once; a later, shorter list does not bring the old bits back.
    for (const StuckEepromBits& s : stuck_)
        if (s.address < kEepromSize)
            eeprom_[s.address] = Stuck(s.address, eeprom_[s.address]);
}

void BoardMemory::ApplyLockCode(uint8_t code)
{
    if (code == kCodeUnlock)
        unlocked_ = true;
    else if (code == kCodeLock)
        unlocked_ = regionA_ = regionB_ = false;
    else if (code == kCodeRegionA)
        regionA_ = true;
    else if (code == kCodeRegionB)
        regionB_ = true;
}

bool BoardMemory::RegionOpen(uint8_t code) const
{
    if (!protect_ || unlocked_)
        return true;
    return code == kCodeRegionA ? regionA_ : code == kCodeRegionB ? regionB_ : false;
}

uint8_t BoardMemory::Stuck(uint32_t address, uint8_t value) const
{
    for (const StuckEepromBits& s : stuck_)
        if (s.address == address)
            value = uint8_t((value & ~s.mask) | (s.value & s.mask));
    return value;
}
