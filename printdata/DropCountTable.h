#pragma once
// Drop counts of eight 2-bit pixels per table lookup. Entry v (the 16-bit value of two line bytes,
// low byte first) holds how many of its pixels are 3 (big), 2 (middle), 1 (small) and 0.

#include <cstddef>
#include <cstdint>

constexpr size_t kDropCountEntries = 65536;

struct DropCountEntry {
    uint8_t big;
    uint8_t middle;
    uint8_t small;
    uint8_t none;
};
static_assert(sizeof(DropCountEntry) == 4);

// Fills counts[0..3] (big, middle, small, none) for the pixels of the two bytes.
void CountLevels16(uint8_t lo, uint8_t hi, uint8_t counts[4]);

// Fills all 65,536 entries.
void BuildDropCountTable(DropCountEntry* table);

// The process-wide table, built on first use (thread-safe).
const DropCountEntry* DropCountTable();

// Adds the drops of byteCount line bytes (byteCount / 2 words, low byte first) to sums[0..2]
// (big, middle, small).
void AccumulateLineDrops(const uint8_t* line, size_t byteCount, uint64_t sums[3],
                         const DropCountEntry* table);

// Adds the big, middle and small drops of the first byteCount & ~1 bytes to sums[0..2]: the same
// counts as the table walk, taken 32 pixels at a time.
void CountLineDrops(const uint8_t* line, size_t byteCount, uint64_t sums[3]);
