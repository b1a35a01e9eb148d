#pragma once
// Faults the simulated board injects. Counters apply to the next N events; -1 means always.
#include <cstdint>
#include <vector>

struct StuckEepromBits {
    uint32_t address = 0;
    uint8_t mask = 0;   // bits that never change
    uint8_t value = 0;  // the level those bits are stuck at
};

struct FaultPlan {
    int dropIncoming = 0;          // received frames ignored as if never seen
    int dropReplies = 0;           // print returns and block-read replies lost on the way out
    double replyDelaySeconds = 0;  // every reply leaves this much later
    int corruptReplies = 0;        // replies sent with one bit flipped
    int duplicateReplies = 0;      // replies sent twice
    bool silent = false;           // nothing at all leaves the board
    int silentAtEepromBlock = 0;   // falls silent on the n-th 64-byte EEPROM block write (kept, never acknowledged)
    int silentAtFirmwareWrite = 0; // falls silent on the n-th firmware block write (kept, never acknowledged)
    bool neverAcknowledge = false; // commands are performed, but no print return is sent
    int wrongStartAddress = 0;     // block-read replies start this many bytes off ...
    int wrongStartCount = 0;       // ... for this many reads
    std::vector<StuckEepromBits> stuckBits;
    int flipWriteBits = 0;         // 64-byte EEPROM / parameter-flash and waveform-flash block writes that store ...
    int flipWriteOffset = 0;       // ... their byte at this offset (0-63) with bit 0 inverted
    int ignoreMotion = 0;          // motion commands acknowledged but not carried out
    bool stallMotors = false;      // moving motors make no progress and never arrive
};

// Takes one use of a counted fault: true when the fault applies to this event.
inline bool TakeFault(int& counter)
{
    if (counter == 0)
        return false;
    if (counter > 0)
        --counter;
    return true;
}
