/*
 * Converts band record headers between a struct and their 16 little-endian bytes, byte by byte, so
 * neither the host's byte order nor the alignment of the pointer matters.
 */
#include "platform/net/BandRecord.h"

namespace {
uint32_t Le32(const uint8_t* p) {
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}
void PutLe32(uint8_t* p, uint32_t v) {
    p[0] = uint8_t(v);
    p[1] = uint8_t(v >> 8);
    p[2] = uint8_t(v >> 16);
    p[3] = uint8_t(v >> 24);
}
}  // namespace

bool ReadBandRecordHeader(const uint8_t* at, const uint8_t* end, BandRecordHeader& header) {
    if (at == nullptr || end < at || size_t(end - at) < kBandRecordHeaderSize) return false;
    header.seconds = Le32(at);
    header.microseconds = Le32(at + 4);
    header.capturedLength = Le32(at + 8);
    header.wireLength = Le32(at + 12);
    // The size check above keeps this subtraction from wrapping. With 100 bytes left, a captured
    // length of 84 passes and 85 fails.
    return header.capturedLength <= size_t(end - at) - kBandRecordHeaderSize;
}

void WriteBandRecordHeader(uint8_t* at, const BandRecordHeader& header) {
    PutLe32(at, header.seconds);
    PutLe32(at + 4, header.microseconds);
    PutLe32(at + 8, header.capturedLength);
    PutLe32(at + 12, header.wireLength);
}
