#pragma once
// What a simulated board prints: each pass command fires the band the board holds once (a second
// command for the same band is only counted), and the media moves by the command's feed. Each
// fired band is counted as it fires (dots by head slot, channel and drop size, frames, feed); the
// printed-media model keeps the band itself too, with the media position it was fired at, so tests
// can lay the frames back onto the paper, unless it is told not to (a long job on the boardsim
// program would otherwise keep every frame it ever fired).
#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "FrameBlock.h"

struct FiredPass {
    uint32_t bandIndex = 0;
    int direction = 0;          // "xdirection"
    int64_t startPosition = 0;  // "startpose"
    uint32_t columns = 0;       // "FireNO_1_pass"
    uint32_t headsPerColumn = 1;  // "fireframecount": frames of one column
    double ystep = 0;           // feed after the pass, pulses
    int ydirection = 1;
    double mediaAt = 0;         // media position (pulses) while the band was fired
    FrameBlock frames;          // the band's frames, by frame index
};

// How a head board's data lines reach the nozzle rows: lines come in groups of 8 x `rowLines`
// (line % groups); entry e of `order` names the group that feeds row (e % (4 x rowLines)) /
// rowLines of half e / (4 x rowLines). The row within its half is the row's channel in the ink
// order m_ink_sequence<i> = i mod 4, which every set-up of the simulated machine uses.
struct HeadWiring {
    int wordBytes = 2;                   // 2 on head boards of version 0x9000 on, else 4
    int rowLines = 2;                    // groups per nozzle row: 2 (16-bit head board) or 4
    std::array<uint16_t, 32> order{};    // the first 8 x rowLines entries are used

    // The wiring of a head board by its version: 0x9000 on the 16-bit board, else the 32-bit one.
    static HeadWiring ForHeadBoardVersion(uint16_t version);
    // The channel (0..3) a data line 0..3199 of a head fires.
    int ChannelOfLine(int line) const;
};

// Dots by channel and drop size (the cell's value 1..3): index 3 x channel + size - 1.
using ChannelSizeDots = std::array<uint64_t, 12>;

// What one fired pass printed, counted as it fired.
struct PassCounts {
    uint32_t bandIndex = 0;
    int direction = 0;
    uint32_t columns = 0;
    uint64_t frames = 0;
    uint64_t dots = 0;
    double ystep = 0;
    int ydirection = 1;
    double mediaAt = 0;
    ChannelSizeDots bySize{};
};

// Everything fired so far, kept up to date pass by pass: a report costs the same at any pass.
struct PrintedTotals {
    uint64_t passes = 0;
    uint64_t frames = 0;
    uint64_t dots = 0;
    uint64_t inkedPasses = 0;
    ChannelSizeDots bySize{};
    std::vector<std::array<uint64_t, 4>> headChannelDots;  // by head slot, then channel
};

struct PrintedMedia {
    double mediaPulses = 0;     // media moved by pass feeds so far
    bool keepFrames = true;     // false: each band is counted and let go (`fired` stays empty)
    HeadWiring wiring;
    std::vector<FiredPass> fired;
    std::vector<PassCounts> passes;  // one small record per fired pass, kept either way
    PrintedTotals totals;
    uint64_t repeatedCommands = 0;  // pass commands for a band already fired
};

// The dots of a fired pass, by the frame order (column f / headsPerColumn of the band) and value 1..3.
// A column's frames hold the high bits of its cells, then the low bits of the same cells at 400
// bytes per head further on, whatever the word size or head routing.
void ForEachDot(const FiredPass& pass, const std::function<void(uint32_t column, int value)>& dot);

// The dots of a fired pass by the head they reach: `head` is the board's head slot, `line` the head's
// data line 0..3199 (bit 7 - line % 8 of byte line / 8 of each of the head's two 400-byte planes).
// The frames of a column interleave the heads' words: word j belongs to slot j % headsPerColumn.
// `wordBytes` is 2 on head boards of version 0x9000 on, else 4.
void ForEachHeadDot(const FiredPass& pass, int wordBytes,
                    const std::function<void(uint32_t column, int head, int line, int value)>& dot);

// A nozzle of a head: `row` 0..7 (the four rows of the head's first half, then of its second),
// `nozzle` 0..399 along the row.
struct HeadNozzle {
    int row = 0;
    int nozzle = 0;
};
// The wiring of the 16-bit head board: which nozzle a data line fires.
HeadNozzle NozzleOfLine16(int line);

// Counts the dots of a band's frames by head slot (`headsPerColumn` frames a column), channel and
// drop size, in one walk over the frames' bytes. `headDots` is resized to the slots.
void CountBandDots(const FrameBlock& frames, uint32_t headsPerColumn, const HeadWiring& wiring,
                   ChannelSizeDots& bySize, std::vector<std::array<uint64_t, 4>>& headDots);

// Fires a held band for a pass command (fields by name, as the board decoded them): counts it
// and, when the media keeps frames, keeps a copy. The band stays with the caller.
void FirePass(PrintedMedia& media, uint32_t bandIndex, const FrameBlock& frames,
              const std::map<std::string, double>& fields);
// The same for a band the caller gives up: kept without a copy.
void FirePass(PrintedMedia& media, uint32_t bandIndex, FrameBlock&& frames,
              const std::map<std::string, double>& fields);
// A pass command for a band that has already been fired: only counted.
void RepeatPass(PrintedMedia& media, const std::map<std::string, double>& fields);
