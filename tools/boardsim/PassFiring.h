#pragma once
// What a simulated board prints: each pass command fires the band the board holds once (a second
// command for the same band is only counted), and the media moves by the command's feed. The
// printed-media model keeps every fired band with the media position it was fired at, so tests
// can lay the frames back onto the paper.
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

struct PrintedMedia {
    double mediaPulses = 0;     // media moved by pass feeds so far
    std::vector<FiredPass> fired;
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

// Fires a held band for a pass command (fields by name, as the board decoded them).
void FirePass(PrintedMedia& media, uint32_t bandIndex, FrameBlock frames,
              const std::map<std::string, double>& fields);
// A pass command for a band that has already been fired: only counted.
void RepeatPass(PrintedMedia& media, const std::map<std::string, double>& fields);
