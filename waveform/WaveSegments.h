#pragma once
// Segments as table words and back, the checks a segment must pass, and the digest of a slot.
#include <cstdint>
#include <set>
#include <vector>

#include "common/Waveform.h"
#include "waveform/WaveEditorSlots.h"

enum class WaveCheck { Ok, UnknownVoltage, VoltageTooHigh, SlopeTooHigh, TooManySegments };
// The user's text of a failed check (Chinese, as every editor message).
const char* WaveCheckText(WaveCheck check);

constexpr double kMaxWaveVoltage = 37.5;
constexpr double kMaxWaveSlope = 35.0;  // volts per microsecond

// Voltage and slope limits. A length of 0 (or below) never divides: flat passes, anything else is
// too steep.
WaveCheck CheckWaveSegment(const WaveSegment& segment);

// Four words: start code, length, slope low, slope high (bit 31 of the slope marks a fall).
void EncodeWaveSegment(const WaveSegment& segment, uint16_t words[4]);

// Appends the segments of `count` segment words (a multiple of 4) to `out`, stopping at the
// first failed check; the segments before it stay.
WaveCheck DecodeWaveSegments(const std::vector<uint16_t>& words, std::vector<WaveSegment>& out);

// One table as the editor holds it before its segments are converted.
struct EditorTableWords {
    std::vector<int32_t> header;  // headerWords entries
    std::set<double> markers;
    std::vector<uint16_t> segmentWords;
};
// Walks a table's words: header words (0xFFFF leaves the word as it was in `table.header`),
// markers, then segment words up to the end word at a segment boundary. False when the segment
// words end inside a segment.
bool SplitTableWords(const Waveform& wave, int headerWords, EditorTableWords& table);

// Stores the digest of one slot in its header words 4 and 5. False, with the words unchanged,
// when the slot has no header or a segment fails its check.
bool ComputeWaveDigest(const std::set<double>& markers, const std::vector<WaveSegment>& segments,
                       std::vector<int32_t>& header);

// The 256 words a slot is written as (header words per `header`, word 255 left to the writer).
WaveCheck SlotToWaveform(const std::set<double>& markers, const std::vector<WaveSegment>& segments,
                         const std::vector<int32_t>& header, Waveform& wave);

// A marker or length as a 16-bit word: the low 16 bits of its whole number (0 when not finite).
uint16_t WaveUnitsWord(double units);
