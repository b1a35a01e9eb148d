#pragma once
// The arithmetic of the machine procedures, apart from the machine: the flash-spray word, the
// moisturising period and the pump mask of a one-step ink suction.
#include <array>
#include <cstdint>

// The 32-bit spray word handed to every board: bits 0-7 the spray time in seconds, 8-11 the level
// code, 12-23 the strength count, 24-31 the marker 0xAA. A time of 255 or more leaves only the
// strength bits. A strength above 100 or not above 0 counts as 50 %; the count is at least 1 and
// at most 4095, so it never reaches the marker.
uint32_t MakeSprayWord(unsigned sprayTime, int level, double strength);

// Seconds the moisturising cycle lasts for auto_wet_type: 1 the timeout setting, 2 600 s,
// 3 1800 s, 4 3600 s, otherwise no end by time.
double AutoWetPeriodSeconds(int autoWetType, double timeoutSeconds);

// What the pump mask of a one-step suction is built from.
struct PumpMaskInput {
    int totalHeads = 0;     // heads of all boards
    int modelHeads = 0;     // heads of the printer model
    bool v5 = false;        // m_v5 is 1
    bool singleEeprom = false;
    int groupCount = 1;
    bool originLock = false;  // the X origin locking electromagnet is in use
};
// Bit i of word i / 16 switches the pump of head i.
std::array<uint16_t, 4> SuckInkPumpMask(const PumpMaskInput& in);
