#pragma once
// Pass shuffle: redistributes the dots of one line among its N pass rows, pixel by pixel, by the
// threshold table (planes 12..15, one per colour), so that which pass prints a dot is dispersed and
// changes from line group to line group. Words inked in every pixel of every pass row stay as they are.

#include <array>
#include <cstdint>
#include <vector>

constexpr int kShuffleMaxPasses = 8;

using ShuffleScratch = std::array<std::vector<uint8_t>, 4>;
// sets[i] for phase i: row (colour plane k, sub-mask s, row j) at ((k * N + s) * 544 + j) * BPL.
// For 2-bit pixels and N up to 4, index holds set 0's sub-mask number of every pixel in the pixel's
// two bits, row (k, j) at (k * 544 + j) * BPL: one row a call crosses the memory bus instead of N.
struct ShuffleMaskSets : std::vector<std::vector<uint8_t>> {
    std::vector<uint8_t> index;
};

// Allocates the scratch buffers (N x BPL x 16 bytes each) and the N mask sets (N x BPL x 2176 bytes
// each, cleared) with BPL of the screen geometry, and fills them when a table is loaded. False for N
// outside 2..8 or when no memory.
bool BuildShuffleMasks(int32_t n, ShuffleScratch& scratch, ShuffleMaskSets& sets);

// Fills row j of one colour plane of set i: the pixel at column x goes to sub-mask (i + t / step) mod N.
void BuildShuffleMaskRow(int32_t n, int32_t phase, int32_t row, int32_t plane, uint8_t** rows);

// Non-zero 2-bit pixels among the 32 of 8 bytes.
int CountDrops32(const uint8_t* bytes);

// Rewrites the N pass rows of one colour in place (length bytes each, at most BPL). Takes the sets
// BuildShuffleMasks made: set i is set 0 rotated by i sub-masks, and only set 0 is read.
void ShufflePassRows(uint8_t* const* rows, ShuffleScratch& scratch, const ShuffleMaskSets& sets, int32_t n,
                     int32_t colour, int32_t group, int32_t length, int32_t limit);
