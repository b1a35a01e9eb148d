#pragma once
// Line-split masks: a converter turns each group of n_in input lines into n_out output lines, and
// the threshold table decides pixel by pixel which output line an input dot goes to. One mask buffer
// per channel (process-wide), block j for threshold row j, rows (g, r) for input line g and output r.

#include <cstdint>
#include <string>
#include <vector>

constexpr int kScreenMaskChannels = 80;
constexpr int kMaxSplitRows = 64;    // n_in x n_out when building
constexpr int kMaxSplitLines = 8;    // n_in and n_out when applying

// Fills one block: rows[g * nOut + r] receives input line g's share for output line r; every row
// pointer advances by the bytes written. Uses the screen geometry's width and bits per pixel.
void BuildSplitMaskRow(int32_t row, int32_t plane, uint8_t** rows, int32_t nIn, int32_t nOut);

// Reads the PRN header of prnPath, loads the threshold table with the file's geometry and builds the
// masks of every channel with n_in = y resolution / base resolution. False when the file cannot be
// opened, its header gives no usable geometry, the split is outside the limits, or memory runs out.
bool BuildScreenMasks(const std::string& prnPath, uint32_t baseResolution, const std::string& folder,
                      int32_t nOut, bool fillFifth);

// Makes nOut output lines (each: the channel lines of bytesPerLine bytes in channel order) from nIn
// input lines, using block (group mod 544) of each channel's masks (only input line 0's rows are read:
// the others are their rotations). False (nothing written) when nIn
// or nOut lies outside 1..8. A channel whose masks were built for another split stays empty.
bool ApplyScreenMasks(const uint8_t* in, uint8_t* out, uint32_t bytesPerLine, uint32_t channels, int32_t nIn,
                      int32_t nOut, int32_t group);

void FreeScreenMasks(int32_t count);

// Mask bytes of a channel (empty when not built).
const std::vector<uint8_t>& ScreenMaskBytes(int channel);
