#pragma once
// One entry of the calibration job's pass table, and the flag that ends the feeding of pattern rows.
#include <atomic>
#include <cstdint>

#pragma pack(push, 1)
struct PatternPassStep {
    uint8_t bandFlags = 0;       // entry 0: hand the band kind flags to the job with the direction
    uint8_t keepStepFactor = 0;  // keep the previous pass's step factor
    uint16_t feed = 0;           // paper feed after the pass, in nozzle rows
    uint32_t direction = 0;      // entry 0: print direction of the job

    // The table keeps each entry as one 64-bit word: byte 0 the band flags ... bytes 4-7 the direction.
    uint64_t Pack() const
    {
        return uint64_t(bandFlags) | uint64_t(keepStepFactor) << 8 | uint64_t(feed) << 16 | uint64_t(direction) << 32;
    }
    static PatternPassStep Unpack(uint64_t word)
    {
        PatternPassStep s;
        s.bandFlags = uint8_t(word);
        s.keepStepFactor = uint8_t(word >> 8);
        s.feed = uint16_t(word >> 16);
        s.direction = uint32_t(word >> 32);
        return s;
    }
};
#pragma pack(pop)
static_assert(sizeof(PatternPassStep) == 8);

constexpr int kPatternPassSteps = 1000;

// Set by the print-job thread when its run ends; cleared by the pattern print thread at its start
// and end. The row feeders stop at the next row (or pixel) once it is set.
extern std::atomic<uint8_t> g_stopPatternFeed;
