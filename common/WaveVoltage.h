#pragma once
// Shifting a waveform table to a head's drive voltage: the level codes move through the DAC table,
// the segment slopes are worked out again and the check byte is renewed. Word 0 of an adjusted
// table carries the marker 0xA5 in its high byte and the voltage it was adjusted to in its low one.
#include <cstdint>

#include "common/Waveform.h"

constexpr uint16_t kWaveBaseMarker = 0xA5;
constexpr int kWaveSegmentsAt = 30;
constexpr uint16_t kWaveEndWord = 0xFFFF;
constexpr double kMaxWaveBaseVoltage = 40.0;

// High byte of word 0 is the marker.
bool WaveHasBaseVoltage(const Waveform& wave);
// Low byte of word 0; SetBaseVoltage makes word 0 0xA500 + v.
int GetBaseVoltage(const Waveform& wave);
void SetBaseVoltage(Waveform& wave, int volts);

// Slope word pair of a segment from `level` to `next` over `time` units: bits 0-30 the magnitude
// |level - next| x 2^21 / time (0 for time 0, at most 2^31 - 1), bit 31 set when next is lower.
uint32_t WaveSlope(uint16_t level, uint16_t next, uint16_t time);

// Low byte of word 255 becomes the CRC-8 of the first 511 bytes of the big-endian image.
void RenewWaveCheckByte(Waveform& wave);

enum class WaveAdjust {
    Done,
    NoEndWord,         // the segments do not end before word 254
    TargetOutOfRange,  // target not within 0..40 volts
    UnknownLevel,      // a level code the DAC table lacks
};
// Text for the logs.
const char* WaveAdjustText(WaveAdjust result);

// Shifts `wave` in place to `volts` and copies it into `result`. With forceBase the stored base
// voltage is first set to 20. A refused table is left as it was, and `result` untouched.
WaveAdjust AdjustWaveVoltage(Waveform& result, Waveform& wave, double volts, bool forceBase);
