#pragma once
// A run of band records: each record is a 16-byte header followed by one frame. The header holds,
// 32-bit little-endian each: seconds, microseconds, captured length, wire length.
#include <cstddef>
#include <cstdint>

struct BandRecordHeader {
    uint32_t seconds = 0;
    uint32_t microseconds = 0;
    uint32_t capturedLength = 0;
    uint32_t wireLength = 0;
};

constexpr size_t kBandRecordHeaderSize = 16;

// Reads the header at `at`; false when fewer than 16 bytes remain or the frame would run past `end`.
bool ReadBandRecordHeader(const uint8_t* at, const uint8_t* end, BandRecordHeader& header);

// Writes the header little-endian into 16 bytes at `at`.
void WriteBandRecordHeader(uint8_t* at, const BandRecordHeader& header);

// Microseconds of a record's time stamp.
inline uint64_t BandRecordMicros(const BandRecordHeader& h) {
    return uint64_t(h.seconds) * 1000000u + h.microseconds;
}
