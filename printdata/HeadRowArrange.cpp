/*
 * Decides for one pass which window line each nozzle row of a channel prints, and sends that line
 * through the pass filter into the row buffers. Both arrange functions number the nozzle rows
 * across the buffers, turn a row into a window line s, split s into segment and row, and pick a
 * line table entry by mode, which SourceRow resolves to a pointer. They set rowBytes and
 * nozzleBase in the filter before the first Apply call. A row without a source leaves its buffer
 * bytes untouched.
 */
#include "printdata/HeadRowArrange.h"

#include "printdata/HeadLayout.h"
#include "printdata/PassFilter.h"

#include <algorithm>
#include <cstring>

// Odd indices continue after the ceil(g / 2) even ones, so i from 0 to g - 1 gives each value
// once: g = 5 yields 0, 3, 1, 4, 2. Callers reduce i with % g first.
int InterleaveOrder(int g, int i) {
    if (i % 2 == 0) return i / 2;
    return i / 2 + (g + 1) / 2;
}

int SideBySideHeadStore(int M, int h, int H) {
    if (M == 1) return h % 2;
    if (M == 3) return H == 6 ? h % 2 : h / 2;
    return 0;
}

int HighestSideBySideStore(int M, int H) {
    int highest = 0;
    for (int h = 0; h < H; ++h) highest = std::max(highest, SideBySideHeadStore(M, h, H));
    return highest;
}

namespace {

// Null means nothing to print: the entry lies outside the 384 per store or its pointer is unset. A
// segment moves the row by its firstRow; without segments the row counts from the entry's own
// first line.
const uint8_t* SourceRow(const uint8_t* const* lineTable, int entry, int F, const WindowSegment* segments,
                         int segment, int row, int E) {
    const int entries = kLineTableEntriesPerStore * (F > 0 ? F : 1);
    if (entry < 0 || entry >= entries || !lineTable[entry]) return nullptr;
    if (segments) row += segments[segment].firstRow;
    return lineTable[entry] + static_cast<size_t>(row) * E;
}

}  // namespace

void ArrangeHeadRows(I_Filtrate& filter, const uint8_t* const* lineTable, int* const* nozzleMaps,
                     uint8_t* const* rowBuffers, int S, int y0, int v, const WindowSegment* segments,
                     int R, int E, int M, int F, int L, int H, int U, const int32_t* headOffsets) {
    if (!filter.headLayout || R <= 0 || S <= 0 || H <= 0) return;
    filter.rowBytes = E;
    const int reach = filter.headLayout->GetArrayHeight();
    int P = M == 0 ? F * L : F * L / H;
    if (P < 1) P = 1;  // more heads than phases: every pass uses the first mask group
    int G = L / H;
    if (G < 1) G = 1;
    const int u = InterleaveOrder(G, v % G);
    const int D = filter.drainShift;
    const int base = R * S - U;
    filter.nozzleBase = R * S - reach;

    for (int j = 0; j < S; ++j) {
        for (int k = 0; k < R; ++k) {
            const int n = j * R + k;
            const int t = n - base - D * R;
            if (t < 0) continue;
            const int m = n - base;
            const int h = m / kNozzlesPerHeadChannel;
            int s;
            if (M == 0) {
                s = n - D * R;
            } else {
                if (h >= H || !headOffsets) continue;
                // The row within its head is placed at the head's own offset: with D = 0, row 805
                // after base is row 5 of head 1 and gives nozzleBase + headOffsets[1] + 5.
                s = t + filter.nozzleBase - (h * kNozzlesPerHeadChannel - headOffsets[h]);
            }
            if (s < 0 || s >= S * R) continue;
            const int i = s / R, r = s % R;
            int entry;
            switch (M) {
                case 0: entry = i; break;
                case 1: entry = SideBySideHeadStore(M, h, H) * kLineTableEntriesPerStore + i; break;
                // Entries are stacked by phase, then by head: S = 2, G = 4, u = 2, h = 1, i = 0
                // gives 0 + 4 + 8 = 12.
                case 2: entry = i + S * u + S * h * G; break;
                default: {
                    const int w = SideBySideHeadStore(M, h, H);
                    const int z = H == 6 ? (h / 2) % L : (h % 2) % L;
                    entry = w * kLineTableEntriesPerStore + i + z * S;
                }
            }
            const uint8_t* src = SourceRow(lineTable, entry, M == 0 ? 1 : F, segments, i, r, E);
            if (!src) continue;
            // The map is set only once a source exists, so rows that print nothing keep the
            // caller's -1.
            nozzleMaps[j][k] = s;
            filter.Apply(src, rowBuffers[j] + static_cast<size_t>(k) * E, v / P, y0 + s, E);
        }
    }
}

void ArrangeStackedHeadRows(I_Filtrate& filter, const uint8_t* const* lineTable, int* const* nozzleMaps,
                            uint8_t* const* rowBuffers, int S, int y0, int v, const WindowSegment* segments,
                            int R, int E, int M, int F, int L, int H, const int32_t* headOffsets) {
    if (!filter.headLayout || !headOffsets || R <= 0 || S <= 0 || H <= 0) return;
    filter.rowBytes = E;
    const int gc = filter.headLayout->GetGroupSize();
    const int reach = filter.headLayout->GetArrayHeight();
    if (gc < 1) return;
    int Q = kNozzlesPerHeadChannel, groups = H;
    // Grouping the heads leaves the row total alone when gc divides H: H = 4, gc = 2 gives 1600 x
    // 2 instead of 800 x 4.
    if ((M == gc && L < H) || (M == 1 && gc < H)) {
        Q = (H / gc) * kNozzlesPerHeadChannel;
        groups = gc;
    }
    int P = F * L / gc;
    if (P < 1) P = 1;
    int G = M == 3 ? P : L / gc;
    if (G < 1) G = 1;
    const int u = InterleaveOrder(G, v % G);
    const int D = filter.drainShift;
    const int K = filter.bufferCount;
    const int base = R * K - Q * groups;
    filter.nozzleBase = R * S - reach;
    const int fs = F > 0 ? F : 1;

    for (int n = 0; n < Q * groups; ++n) {
        const int at = n + base;
        if (at < 0) continue;
        const int buffer = at / R, row = at % R;
        const int head = n / kNozzlesPerHeadChannel;
        if (head >= H) break;
        const int g = head % gc;
        const int s = n + filter.nozzleBase - (head * kNozzlesPerHeadChannel - headOffsets[head]) - D * R;
        // Stored ahead of the range test, unlike in ArrangeHeadRows, so an entry here can lie
        // outside the window and does not prove that the row was filled.
        nozzleMaps[buffer][row] = s;
        if (s < filter.nozzleBase + headOffsets[g] || s < 0 || s >= S * R) continue;
        const int i = s / R, r = s % R;
        int entry;
        switch (M) {
            case 1: entry = (g % fs) * kLineTableEntriesPerStore + i; break;
            case 2: entry = i + u * S + S * g * G; break;
            case 3: entry = (g % fs) * kLineTableEntriesPerStore + i + u * S + S * (g / fs) * G; break;
            default: continue;  // jobs with stacked heads never use mode 0
        }
        const uint8_t* src = SourceRow(lineTable, entry, fs, segments, i, r, E);
        if (!src) continue;
        filter.Apply(src, rowBuffers[buffer] + static_cast<size_t>(row) * E, v / P,
                     y0 + s + 200 * g, E);
    }
}

bool IsBlankRow(const uint8_t* bytes, size_t n) {
    // memcpy reads the words because the row pointer need not be 8-byte aligned. With n = 19 two
    // words are tested, then bytes 16 to 18; n = 0 counts as blank.
    size_t i = 0;
    for (; i + 8 <= n; i += 8) {
        uint64_t w;
        std::memcpy(&w, bytes + i, 8);
        if (w) return false;
    }
    for (; i < n; ++i)
        if (bytes[i]) return false;
    return true;
}
