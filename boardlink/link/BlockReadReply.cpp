/*
 * Parses a reply into a local value first, so the lock is held only to number it and move it in.
 */
#include "boardlink/link/BlockReadReply.h"

#include "boardlink/link/WireBytes.h"

void BlockReadReplyBox::Store(const uint8_t* frame) {
    BlockReadReply next;
    next.flashWords.reserve(64);
    for (int k = 0; k < 64; ++k) next.flashWords.push_back(wire::GetBe32(frame + 24 + 4 * k));
    next.startAddress = wire::GetBe16(frame + 24);
    next.eepromBytes.reserve(128);
    for (int k = 0; k < 64; ++k) {
        const uint8_t* group = frame + 24 + 4 * k;
        // With start address 256, group 3 must carry 262; one mismatch empties the EEPROM bytes
        // but keeps the flash words.
        if (int32_t(wire::GetBe16(group)) != next.startAddress + 2 * k) {
            next.eepromBytes.clear();
            break;
        }
        next.eepromBytes.push_back(group[2]);
        next.eepromBytes.push_back(group[3]);
    }
    std::lock_guard<std::mutex> lock(mutex_);
    next.serial = reply_.serial + 1;
    reply_ = std::move(next);
}
