#pragma once
// What a simulated board printed, as a small text file that run scripts read: the passes fired,
// the band frames fired and taken, and the dots (cells other than 0) of the fired frames, in all,
// by channel and drop size and by head slot. Made from the counts kept as each pass fired.
#include <array>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "tools/boardsim/PassFiring.h"

struct BandBufferState;
class BoardSim;

struct BoardSimReport {
    uint64_t passes = 0;           // pass commands that fired a band
    uint64_t repeatedPasses = 0;   // pass commands for a band already fired
    uint64_t firedFrames = 0;
    uint64_t dots = 0;
    uint64_t inkedPasses = 0;      // fired passes with at least one dot
    // The dots of the last fired passes, oldest first; the first is pass number firstRecentPass
    // (from 0), so a job's passes are told apart without the report growing with the passes.
    std::vector<uint64_t> recentPassDots;
    uint64_t firstRecentPass = 0;
    // Dots by channel and drop size (index 3 x channel + size - 1), and by head slot and channel.
    ChannelSizeDots channelDots{};
    std::vector<std::array<uint64_t, 4>> headChannelDots;
    uint64_t badChecksums = 0;
    double mediaPulses = 0;
    uint64_t sprays = 0;                     // flash-spray commands taken
    std::array<uint32_t, 8> voltages{};      // each head's voltage code
    std::vector<std::pair<uint32_t, uint8_t>> eeprom;  // EEPROM bytes asked for (--report-eeprom)
    std::vector<std::string> motion;  // the last motion commands and the motors' state ("motion ..." lines)
};

BoardSimReport MakeBoardSimReport(const BandBufferState& state);
// The whole board: what it printed, its sprays and its heads' voltage codes.
BoardSimReport MakeBoardSimReport(const BoardSim& board);
// "key value" lines; a recent pass's dots as "pass_dots<n>" (n its pass number).
std::string FormatBoardSimReport(const BoardSimReport& report);
// Writes the report to a temporary file beside `path` and renames it over `path`, so a reader
// never sees half a report. False when it cannot be written.
bool WriteBoardSimReport(const BoardSimReport& report, const std::string& path);
