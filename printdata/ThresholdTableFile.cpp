/*
 * Packs one base matrix and 16 plane transforms into a fixed-size little-endian block, and expands
 * such a block into the full table. Encode sums the plain payload and scrambles it last; Decode
 * undoes this in reverse on its own copy, so the caller's bytes stay unchanged. The header is left
 * unscrambled because Decode needs its seed to read the rest. The table is written only after
 * every check has passed.
 */
#include "printdata/ThresholdTableFile.h"

#include <cstring>

namespace threshold_file {
namespace {

constexpr uint8_t kMagic[4] = {'Z', 'T', 'H', 'T'};
constexpr uint16_t kVersion = 1;

uint16_t Get16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }
uint32_t Get32(const uint8_t* p) {
    return uint32_t{p[0]} | (uint32_t{p[1]} << 8) | (uint32_t{p[2]} << 16) | (uint32_t{p[3]} << 24);
}
void Put16(uint8_t* p, uint16_t v) {
    p[0] = static_cast<uint8_t>(v);
    p[1] = static_cast<uint8_t>(v >> 8);
}
void Put32(uint8_t* p, uint32_t v) {
    for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(v >> (8 * i));
}

// FNV-1a over the plain payload.
uint32_t Checksum(const uint8_t* p, size_t n) {
    uint32_t h = 2166136261u;
    for (size_t i = 0; i < n; ++i) h = (h ^ p[i]) * 16777619u;
    return h;
}

// xorshift32 key stream; the same call scrambles and unscrambles.
void Scramble(uint8_t* p, size_t n, uint32_t seed) {
    // A zero state would stay zero through the shifts and leave the bytes unscrambled, so seed 0
    // gets a fixed substitute. The header still stores 0, and Decode arrives at the same
    // substitute.
    uint32_t s = seed ? seed : 0x9E3779B9u;
    for (size_t i = 0; i < n; i += 4) {
        s ^= s << 13;
        s ^= s >> 17;
        s ^= s << 5;
        for (size_t k = 0; k < 4 && i + k < n; ++k) p[i + k] ^= static_cast<uint8_t>(s >> (8 * k));
    }
}

}  // namespace

std::vector<uint8_t> Encode(const uint16_t* base, const PlaneTransform (&planes)[kPlanes], uint32_t seed) {
    std::vector<uint8_t> out(kHeaderBytes + kPayloadBytes, 0);
    uint8_t* payload = out.data() + kHeaderBytes;
    for (int p = 0; p < kPlanes; ++p) {
        uint8_t* d = payload + p * kPlaneDescBytes;
        Put16(d, planes[p].dx);
        Put16(d + 2, planes[p].dy);
        d[4] = planes[p].transpose;
        d[5] = planes[p].mirror;
    }
    uint8_t* values = payload + kPlanes * kPlaneDescBytes;
    for (size_t i = 0; i < kPlaneValues; ++i) Put16(values + 2 * i, base[i]);

    uint8_t* h = out.data();
    std::memcpy(h, kMagic, 4);
    Put16(h + 4, kVersion);
    Put16(h + 6, kSize);
    Put16(h + 8, kPlanes);
    Put32(h + 12, seed);
    // Must run before Scramble, as Decode compares this sum after unscrambling.
    Put32(h + 16, Checksum(payload, kPayloadBytes));
    Put32(h + 20, static_cast<uint32_t>(kPayloadBytes));
    Scramble(payload, kPayloadBytes, seed);
    return out;
}

bool Decode(const uint8_t* data, size_t size, uint16_t* table) {
    // The size must match exactly, 32 + 128 + 591,872 = 592,032 bytes, which keeps the fixed
    // offsets below inside the data.
    if (!data || size != kHeaderBytes + kPayloadBytes) return false;
    if (std::memcmp(data, kMagic, 4) != 0 || Get16(data + 4) != kVersion || Get16(data + 6) != kSize ||
        Get16(data + 8) != kPlanes || Get32(data + 20) != kPayloadBytes)
        return false;
    std::vector<uint8_t> payload(data + kHeaderBytes, data + size);
    Scramble(payload.data(), payload.size(), Get32(data + 12));
    if (Checksum(payload.data(), payload.size()) != Get32(data + 16)) return false;

    PlaneTransform planes[kPlanes];
    for (int p = 0; p < kPlanes; ++p) {
        const uint8_t* d = payload.data() + p * kPlaneDescBytes;
        planes[p] = {Get16(d), Get16(d + 2), d[4], d[5]};
        if (planes[p].dx >= kSize || planes[p].dy >= kSize) return false;
    }
    const uint8_t* values = payload.data() + kPlanes * kPlaneDescBytes;
    for (int p = 0; p < kPlanes; ++p) {
        const PlaneTransform& t = planes[p];
        uint16_t* plane = table + p * kPlaneValues;
        for (int r = 0; r < kSize; ++r) {
            for (int x = 0; x < kSize; ++x) {
                // Walks the target and looks up its source: with dx = 540 and no transpose, column
                // 10 reads base column (10 + 540) % 544 = 6, and a mirror turns that into 543 - 6
                // = 537. The order of the steps is part of the format: after a transpose, the
                // mirror acts on the shifted row.
                int br = (r + t.dy) % kSize;
                int bx = (x + t.dx) % kSize;
                if (t.transpose) {
                    const int tmp = br;
                    br = bx;
                    bx = tmp;
                }
                if (t.mirror) bx = kSize - 1 - bx;
                plane[r * kSize + x] = Get16(values + 2 * (static_cast<size_t>(br) * kSize + bx));
            }
        }
    }
    return true;
}

}  // namespace threshold_file
