#pragma once
// What a simulated board printed, as a small text file that run scripts read: the passes fired,
// the band frames fired and taken, and the dots (cells other than 0) of the fired frames.
#include <array>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

struct BandBufferState;
class BoardSim;

struct BoardSimReport {
    uint64_t passes = 0;           // pass commands that fired a band
    uint64_t repeatedPasses = 0;   // pass commands for a band already fired
    uint64_t firedFrames = 0;
    uint64_t dots = 0;
    uint64_t inkedPasses = 0;      // fired passes with at least one dot
    std::vector<uint64_t> passDots;  // the dots of each fired pass, in firing order
    uint64_t badChecksums = 0;
    double mediaPulses = 0;
    uint64_t sprays = 0;                     // flash-spray commands taken
    std::array<uint32_t, 8> voltages{};      // each head's voltage code
    std::vector<std::pair<uint32_t, uint8_t>> eeprom;  // EEPROM bytes asked for (--report-eeprom)
};

BoardSimReport MakeBoardSimReport(const BandBufferState& state);
// The whole board: what it printed, its sprays and its heads' voltage codes.
BoardSimReport MakeBoardSimReport(const BoardSim& board);
// "key value" lines; a pass's dots as "pass_dots<k>" (k from 0).
std::string FormatBoardSimReport(const BoardSimReport& report);
// Writes the report to a temporary file beside `path` and renames it over `path`, so a reader
// never sees half a report. False when it cannot be written.
bool WriteBoardSimReport(const BoardSimReport& report, const std::string& path);
