/*
 * Keeps one process-wide threshold table with the current screen geometry, and renders table rows
 * as packed pixel masks. A load records the geometry and installs the table if none is held; the
 * row functions then read both at call time, so the latest load decides the size of every mask.
 * Freeing the table lets the next load install another.
 */
#include "printdata/ThresholdTable.h"

#include "printdata/ThresholdTableFile.h"

#include <algorithm>
#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>
#include <vector>

namespace {

// A table can be present while g_valid is false: a failed decode leaves it allocated and zeroed,
// so lookups give 0.
std::unique_ptr<uint16_t[]> g_table;
bool g_valid = false;
ScreenGeometry g_geometry;

// C++ remainders take the dividend's sign, so -1 mod 544 needs the correction to become 543.
int Mod(int v, int m) {
    const int r = v % m;
    return r < 0 ? r + m : r;
}

// The plane wraps like rows and columns do, so a caller's plane index never reads past the table.
const uint16_t* PlaneRow(int plane, int row) {
    return g_table.get() + Mod(plane, kThresholdPlanes) * kThresholdPlaneValues +
           static_cast<size_t>(Mod(row, kThresholdPeriod)) * kThresholdPeriod;
}

bool GeometryUsable() {
    const uint8_t b = g_geometry.bitsPerPixel;
    return b == 1 || b == 2 || b == 4 || b == 8;
}

// Sets all bits of each pixel whose threshold passes, leftmost pixel in the high bits: at 2 bits
// top is 0xC0, and the next pixel gets 0x30.
template <typename Test>
void FillRow(const uint16_t* thresholds, uint8_t* out, Test test) {
    const int bpp = g_geometry.bitsPerPixel;
    const int ppb = 8 / bpp;
    const uint8_t top = static_cast<uint8_t>(0xFF00 >> bpp);
    const size_t width = g_geometry.widthPixels;
    const size_t limit = g_geometry.bytesPerLine;
    auto byteAt = [&](size_t byteIndex) {
        uint8_t b = 0;
        for (int i = 0; i < ppb; ++i) {
            const size_t x = byteIndex * ppb + i;
            if (test(thresholds[x % kThresholdPeriod])) b |= static_cast<uint8_t>(top >> (i * bpp));
        }
        return b;
    };
    if (width < static_cast<size_t>(kThresholdPeriod)) {
        const size_t bytes = std::min((width + ppb - 1) / ppb, limit);
        for (size_t i = 0; i < bytes; ++i) out[i] = byteAt(i);
        return;
    }
    // Only the first period is tested pixel by pixel; the rest is copied. At 2 bits a period is
    // 136 bytes, so 1200 pixels take two periods plus a 28-byte tail at offset 272.
    const size_t period = kThresholdPeriod / ppb;
    const size_t first = std::min(period, limit);
    for (size_t i = 0; i < first; ++i) out[i] = byteAt(i);
    const size_t whole = width / kThresholdPeriod;
    for (size_t k = 1; k < whole; ++k) {
        const size_t at = k * period;
        if (at >= limit) return;
        std::memcpy(out + at, out, std::min(period, limit - at));
    }
    // The tail includes a last byte that the width fills only in part, so no pixel is left out.
    const size_t at = whole * period;
    const size_t tail = (width % kThresholdPeriod + ppb - 1) / ppb;
    if (at < limit && tail) std::memcpy(out + at, out, std::min(tail, limit - at));
}

bool Install(const uint8_t* data, size_t size) {
    g_table.reset(new uint16_t[threshold_file::kTableValues]());
    g_valid = threshold_file::Decode(data, size, g_table.get());
    if (!g_valid) std::fill_n(g_table.get(), threshold_file::kTableValues, uint16_t{0});
    return g_valid;
}

}  // namespace

bool LoadThresholdTable(uint8_t bitsPerPixel, uint32_t bytesPerLine, uint32_t widthPixels,
                        const std::string& folder) {
    g_geometry = {bitsPerPixel, bytesPerLine, widthPixels};
    // The geometry is already updated here. A table that failed to decode also counts as held, so
    // loading is not retried until FreeThresholdTable.
    if (g_table) return g_valid;
    // The name is appended directly, so folder must end with a separator. The built-in table is
    // used only when this file cannot be opened, not when its decoding fails.
    std::ifstream in(folder + "Ui.dll", std::ios::binary);
    if (in) {
        const std::vector<uint8_t> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
        return Install(bytes.data(), bytes.size());
    }
    size_t size = 0;
    const uint8_t* builtIn = BuiltInThresholdTableData(&size);
    return Install(builtIn, size);
}

bool LoadThresholdTableFromBuffer(uint8_t bitsPerPixel, uint32_t bytesPerLine, uint32_t widthPixels,
                                  const uint8_t* data, size_t size) {
    g_geometry = {bitsPerPixel, bytesPerLine, widthPixels};
    if (g_table) return g_valid;
    return Install(data, size);
}

void FreeThresholdTable() {
    g_table.reset();
    g_valid = false;
}

bool IsThresholdTableLoaded() { return g_table != nullptr; }
bool IsThresholdTableValid() { return g_table && g_valid; }
const uint16_t* GetThresholdTable() { return g_table.get(); }
ScreenGeometry GetScreenGeometry() { return g_geometry; }

uint16_t ThresholdAt(int plane, int row, int column) {
    if (!g_table) return 0;
    return PlaneRow(plane, row)[Mod(column, kThresholdPeriod)];
}

uint8_t* ThresholdRowBelow(uint16_t level, int32_t row, int32_t plane, uint8_t* out) {
    if (!g_table || !out) return nullptr;
    std::memset(out, 0, g_geometry.bytesPerLine);
    if (!GeometryUsable()) return out;
    // Level 0xFFFF selects every pixel, including thresholds of 0xFFFF that the strict comparison
    // would drop.
    FillRow(PlaneRow(plane, row), out, [level](uint16_t t) { return level == 0xFFFF || t < level; });
    return out;
}

// Both bounds are inclusive, and lo > hi wraps around: 60000 to 1000 selects t >= 60000 or t <=
// 1000. Bytes beyond the width keep the caller's contents, as out is not cleared first.
uint8_t* ThresholdRowInRange(uint16_t lo, uint16_t hi, int32_t row, int32_t plane, uint8_t* out) {
    if (!g_table || !out) return nullptr;
    if (!GeometryUsable()) return out;
    if (lo <= hi)
        FillRow(PlaneRow(plane, row), out, [lo, hi](uint16_t t) { return lo <= t && t <= hi; });
    else
        FillRow(PlaneRow(plane, row), out, [lo, hi](uint16_t t) { return t >= lo || t <= hi; });
    return out;
}
