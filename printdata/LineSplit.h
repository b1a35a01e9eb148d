#pragma once
// Splitting a channel line among two or three x sub-passes (every second or third pixel column per
// line store) by table lookup, and the drop-size remapping of a printer's point type.
#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

// Two stores: two tables of 65,536 bytes (a 16-bit word, low byte first -> the even or odd pixels).
// Three stores: three tables of 16,777,216 bytes (24 bits -> pixels 2 - i modulo 3). Empty for other
// counts or when there is no memory.
std::vector<std::vector<uint8_t>> BuildLineSplitTables(int stores);

// Writes store i's share of the line (lineBytes bytes) to out: ((L + 7) / 8) x 4 bytes for two
// stores, ((L + 11) / 12) x 4 for three; bytes past the line count as 0. out holds outBytes bytes.
void SplitLine(const uint8_t* line, int lineBytes, int stores, int store, const std::vector<uint8_t>& table,
               uint8_t* out, size_t outBytes);

// Replacement values for pixel values 0..3 under a point type; false when the type replaces nothing.
bool DropRemapForPointType(uint32_t pointType, std::array<uint8_t, 4>& values);
