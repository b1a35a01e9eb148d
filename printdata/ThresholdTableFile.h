#pragma once
// Stored form of the screening threshold table ("Ui.dll" beside the program and the built-in copy).
// See ThresholdTable.md for the layout. The file holds one 544 x 544 blue-noise base matrix and, per
// plane, a toroidal shift and orientation; decoding expands it into the 16-plane table.

#include <cstddef>
#include <cstdint>
#include <vector>

namespace threshold_file {

constexpr int kSize = 544;                       // period of the table in pixels and rows
constexpr int kPlanes = 16;
constexpr size_t kPlaneValues = size_t{kSize} * kSize;       // 295,936
constexpr size_t kTableValues = kPlaneValues * kPlanes;     // 4,734,976 (9,469,952 bytes)
constexpr size_t kHeaderBytes = 32;
constexpr size_t kPlaneDescBytes = 8;
constexpr size_t kPayloadBytes = kPlanes * kPlaneDescBytes + kPlaneValues * 2;

struct PlaneTransform {
    uint16_t dx = 0;         // column shift
    uint16_t dy = 0;         // row shift
    uint8_t transpose = 0;   // swap row and column after the shift
    uint8_t mirror = 0;      // mirror the column after the shift (and transpose)
};

// Builds the stored bytes from a base matrix (kPlaneValues thresholds, row-major) and the plane
// transforms; the payload is scrambled with the given seed.
std::vector<uint8_t> Encode(const uint16_t* base, const PlaneTransform (&planes)[kPlanes], uint32_t seed);

// Checks and unscrambles stored bytes and writes the 16 expanded planes (kTableValues values,
// plane after plane, row-major) into table. False when the bytes are not a valid table file.
bool Decode(const uint8_t* data, size_t size, uint16_t* table);

}  // namespace threshold_file
