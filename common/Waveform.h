#pragma once
// One waveform table: 256 16-bit words, kept as a map from word index to word. On a board and in
// the check a table is a 512-byte block with every word high byte first; the low byte of word 255
// is the CRC-8 of the 511 bytes before it.
#include <array>
#include <cstdint>
#include <map>

using Waveform = std::map<uint16_t, uint16_t>;

constexpr int kWaveWords = 256;
constexpr int kWaveBlockBytes = 512;
using WaveBlock = std::array<uint8_t, kWaveBlockBytes>;

// Word i of the table; a missing word reads `missing`.
uint16_t WaveWord(const Waveform& wave, int index, uint16_t missing = 0);
// A table with all 256 words set to `value`.
Waveform FilledWaveform(uint16_t value);

// The 512-byte block, each word big-endian; missing words are 0.
WaveBlock WaveformToBlock(const Waveform& wave);
// The 256 words of a 512-byte big-endian block.
Waveform WaveformFromBlock(const uint8_t* block);

// 0xFF00 | CRC-8 of the first 511 block bytes, word 255's high byte taken as 0xFF.
uint16_t ComputeWaveCheckWord(const Waveform& wave);
// The low byte of word 255 equals the CRC-8 of the first 511 block bytes (word 255 as stored).
bool IsWaveCheckValid(const Waveform& wave);
// A block passes when the CRC-8 over all 512 bytes is 0.
bool IsWaveBlockValid(const uint8_t* block);
