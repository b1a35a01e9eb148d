#pragma once
// Nozzle mapping of one channel for one pass: fills every nozzle row of the channel's row buffers
// with the window line it prints in this pass (or leaves it empty), filtered by the pass mask.

#include <cstddef>
#include <cstdint>

class I_Filtrate;

// One window segment: the row buffer it belongs to, its first row and its row count.
struct WindowSegment {
    int bufferIndex = 0;
    int firstRow = 0;
    int rowCount = 0;
};

constexpr int kLineTableEntriesPerStore = 384;
constexpr int kNozzlesPerHeadChannel = 800;

// i / 2 for even i, i / 2 + ceil(G / 2) for odd i (G = 4: 0, 2, 1, 3).
int InterleaveOrder(int g, int i);

// Side-by-side heads: the line store head h of H reads in mode M (modes 1 and 3 tie heads to stores;
// modes 0 and 2 read the store the pass selects, reported as 0).
int SideBySideHeadStore(int M, int h, int H);
// Highest line store any of the H side-by-side heads reads in mode M; a job needs more stores than
// that, or those heads print nothing.
int HighestSideBySideStore(int M, int H);

// Side-by-side heads. lineTable holds 384 entries per line store (F stores); entry e points at the
// first line of a segment, lines E bytes apart. nozzleMaps[j] and rowBuffers[j] (R rows of E bytes)
// for the buffers j < S; the maps must be cleared to -1 beforehand. Reads the reach through the
// filter's headLayout and writes the filter's rowBytes and nozzleBase.
void ArrangeHeadRows(I_Filtrate& filter, const uint8_t* const* lineTable, int* const* nozzleMaps,
                     uint8_t* const* rowBuffers, int S, int y0, int v, const WindowSegment* segments,
                     int R, int E, int M, int F, int L, int H, int U, const int32_t* headOffsets);

// Stacked heads (nFlat): the nozzle rows fill the last rows of the filter's bufferCount buffers.
void ArrangeStackedHeadRows(I_Filtrate& filter, const uint8_t* const* lineTable, int* const* nozzleMaps,
                            uint8_t* const* rowBuffers, int S, int y0, int v, const WindowSegment* segments,
                            int R, int E, int M, int F, int L, int H, const int32_t* headOffsets);

// True when all n bytes are zero.
bool IsBlankRow(const uint8_t* bytes, size_t n);
