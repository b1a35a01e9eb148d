/*
 * Moves the level codes of a waveform table by a voltage difference and recomputes what depends on
 * them. AdjustWaveVoltage refuses unsuitable tables before changing anything, then shifts the
 * levels in volts and rebuilds the slopes between neighbouring levels. The check byte comes last
 * because it covers the words changed before it.
 */
#include "common/WaveVoltage.h"

#include <cmath>
#include <cstdlib>

#include "common/Crc.h"
#include "common/DacTable.h"

namespace {

constexpr int kSegmentWords = 4;
constexpr int kLastEndWordAt = 254;
constexpr uint32_t kMaxSlope = 0x7FFFFFFFu;
constexpr int kForcedBase = 20;

// Index of the end word of the segments, or -1 when none lies within 30..254.
int EndWordAt(const Waveform& wave) {
    // Only the first word of each segment is tested, so 0xFFFF in its other three words does not
    // end the table.
    for (int at = kWaveSegmentsAt; at <= kLastEndWordAt; at += kSegmentWords)
        if (WaveWord(wave, at) == kWaveEndWord) return at;
    return -1;
}

}  // namespace

bool WaveHasBaseVoltage(const Waveform& wave) { return (WaveWord(wave, 0) >> 8) == kWaveBaseMarker; }

int GetBaseVoltage(const Waveform& wave) { return WaveWord(wave, 0) & 0xFF; }

void SetBaseVoltage(Waveform& wave, int volts) { wave[0] = uint16_t((kWaveBaseMarker << 8) + (volts & 0xFF)); }

uint32_t WaveSlope(uint16_t level, uint16_t next, uint16_t time) {
    if (time == 0) return next < level ? 0x80000000u : 0;
    // 64 bits are needed because the shift by 21 can pass 32 bits. From 100 to 200 in 50 units the
    // magnitude is 100 x 2^21 / 50 = 0x400000; the way back adds bit 31, giving 0x80400000.
    const uint64_t diff = level > next ? uint64_t(level - next) : uint64_t(next - level);
    uint64_t magnitude = (diff << 21) / time;
    // Codes 0 to 1024 within one time unit would reach bit 31.
    if (magnitude > kMaxSlope) magnitude = kMaxSlope;
    return uint32_t(magnitude) | (next < level ? 0x80000000u : 0);
}

void RenewWaveCheckByte(Waveform& wave) {
    const WaveBlock block = WaveformToBlock(wave);
    wave[255] = uint16_t((WaveWord(wave, 255) & 0xFF00) | Crc8(block.data(), kWaveBlockBytes - 1));
}

const char* WaveAdjustText(WaveAdjust result) {
    switch (result) {
    case WaveAdjust::Done: return "adjusted";
    case WaveAdjust::NoEndWord: return "waveform segments do not end before word 254";
    case WaveAdjust::TargetOutOfRange: return "target voltage outside 0..40 V";
    case WaveAdjust::UnknownLevel: return "level code outside the DAC table";
    }
    return "";
}

WaveAdjust AdjustWaveVoltage(Waveform& result, Waveform& wave, double volts, bool forceBase) {
    // Written as a negated range test so that NaN is refused too.
    if (!(volts >= 0.0 && volts <= kMaxWaveBaseVoltage)) return WaveAdjust::TargetOutOfRange;
    const int end = EndWordAt(wave);
    if (end < 0) return WaveAdjust::NoEndWord;
    for (int at = kWaveSegmentsAt; at < end; at += kSegmentWords)
        if (!IsDacCode(WaveWord(wave, at))) return WaveAdjust::UnknownLevel;

    if (forceBase) SetBaseVoltage(wave, kForcedBase);
    const int base = GetBaseVoltage(wave);
    if (volts != double(base) && base <= kMaxWaveBaseVoltage) {
        // A tenth of the difference: from base 20 to 25 the shift is 0.5. A table without the
        // marker has 2 taken off, so a base byte of 0 and a target of 25 also give 0.5.
        double shift = volts * 0.1 - base * 0.1;
        if (WaveHasBaseVoltage(wave))
            SetBaseVoltage(wave, int(volts));
        else
            shift -= 2;
        // Read before the loop overwrites it; codes equal to the first level move by half the
        // shift, higher ones by all of it and lower ones by nothing.
        const uint16_t first = WaveWord(wave, kWaveSegmentsAt);
        auto moved = [&](uint16_t level) {
            double v = WaveCodeToVoltage(level);
            if (level == first) v += shift / 2;
            else if (level > first) v += shift;
            return VoltageToWaveCode(v);
        };
        for (int at = kWaveSegmentsAt; at < end; at += kSegmentWords) {
            const uint16_t level = moved(WaveWord(wave, at));
            // Still the old code, since the loop writes one segment at a time; moved() shifts it
            // for the slope.
            const uint16_t nextWord = WaveWord(wave, at + kSegmentWords);
            const uint16_t time = WaveWord(wave, at + 1);
            wave[uint16_t(at)] = level;
            // The last segment has no following level, so its slope words stay as they were.
            if (nextWord == kWaveEndWord) break;
            const uint32_t slope = WaveSlope(level, moved(nextWord), time);
            wave[uint16_t(at + 2)] = uint16_t(slope & 0xFFFF);
            wave[uint16_t(at + 3)] = uint16_t(slope >> 16);
        }
    }
    RenewWaveCheckByte(wave);
    result = wave;
    return WaveAdjust::Done;
}
