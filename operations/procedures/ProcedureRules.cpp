/*
 * Turns settings into the values the machine procedures send or wait by: a packed spray word, a
 * period in seconds and a pump bit mask. The functions keep no state and touch no machine.
 * Out-of-range input is replaced or clamped rather than reported.
 */
#include "operations/procedures/ProcedureRules.h"

#include <algorithm>
#include <cmath>

namespace {

struct SprayLevel {
    uint32_t code;
    double scale;
};

SprayLevel LevelOf(int level)
{
    switch (level) {
    case 1: return {1, 1000.0};
    case 2: return {2, 2000.0};
    case 3: return {3, 2500.0};
    case 4: return {4, 4000.0};
    case 5: return {5, 4095.0};
    case 6: return {0, 50.0};
    default: return {10, 4096.0};
    }
}

constexpr uint32_t kMarker = 0xAAu;
constexpr uint32_t kMaxCount = 4095;  // 12 bits: a larger count would change the marker

}  // namespace

uint32_t MakeSprayWord(unsigned sprayTime, int level, double strength)
{
    const SprayLevel l = LevelOf(level);
    // Time 5, level 2 and strength 50 give a count of 1000 (0x3E8) and the word 0xAA3E8205.
    uint32_t word = sprayTime <= 254 ? (sprayTime | l.code << 8 | kMarker << 24) : 0u;
    // Written as a negated comparison so that NaN also falls back to 50.
    if (strength > 100.0 || !(strength > 0.0)) strength = 50.0;
    uint32_t count = static_cast<uint16_t>(static_cast<int>(std::trunc(strength * l.scale / 100.0)));
    count = std::clamp<uint32_t>(count, 1, kMaxCount);
    return word | count << 12;
}

double AutoWetPeriodSeconds(int autoWetType, double timeoutSeconds)
{
    switch (autoWetType) {
    case 1: return timeoutSeconds;
    case 2: return 600.0;
    case 3: return 1800.0;
    case 4: return 3600.0;
    default: return 9999999999999.0;
    }
}

std::array<uint16_t, 4> SuckInkPumpMask(const PumpMaskInput& in)
{
    int n = std::min(in.totalHeads, in.modelHeads);
    if (!in.v5 && in.singleEeprom) n = in.groupCount == 3 ? 3 : 4;
    // Later rules override earlier ones, so the origin lock wins. A result of 20 heads gives the
    // words 0xFFFF, 0x000F, 0, 0.
    if (in.originLock) n = in.totalHeads / 2;
    n = std::clamp(n, 0, 64);
    std::array<uint16_t, 4> mask{};
    for (int i = 0; i < n; ++i) mask[size_t(i / 16)] = uint16_t(mask[size_t(i / 16)] | 1u << (i % 16));
    return mask;
}
