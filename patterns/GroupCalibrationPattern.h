#pragma once
// Group calibration: per working head a reference scale printed by the first head and a vernier
// scale printed by that head after the paper moved by the head's nominal distance. One band per
// pass; x in 720-dpi units divided by the canvas scale, y in rows.
#include <cstdint>
#include <functional>
#include <map>
#include <vector>

#include "boardlink/records/CDrawCanvas.h"

#pragma pack(push, 1)
struct BitMapInfo {
    int32_t kind = 0;      // 0 reference band, 1 head band
    int32_t head = 0;      // head index, 0-based
    int32_t position = 0;  // paper position in rows (the key of its band set entry)
};
#pragma pack(pop)
static_assert(sizeof(BitMapInfo) == 12);

// Ascending paper position; records of one position keep their insertion order.
using GroupBandSet = std::map<int, std::vector<BitMapInfo>>;

struct GroupPositionInputs {
    int workHeads = 0;  // the store's working heads (the nominal rows)
    int heads = 0;      // H
    int groups = 1;     // G
    bool stacked = false;
    int firstHead = 0;
    std::function<int(int)> groupOverlap;   // GetGroupOverlap
    std::function<double(int)> overlapT;    // GetOverlapT
};

constexpr int kGroupPositionCount = 128;
constexpr int kGroupBandWidth = 8500;  // units

// The nominal head positions in rows (128 entries).
std::vector<int> GroupNominalPositions(const GroupPositionInputs& in);
// A reference and a head band record per head (one repetition).
GroupBandSet BuildGroupBandSet(const std::vector<int>& positions, int heads);
// One position per record, in print order.
std::vector<int> GroupBandPositions(const GroupBandSet& set);
// Feed after band k: the position difference to band k + 1; 800 after the last.
std::vector<int64_t> GroupBandFeeds(const std::vector<int>& positions);

void DrawGroupReferenceBand(CDrawCanvas& canvas, int y, platform::gfx::Argb colour);
void DrawGroupHeadBand(CDrawCanvas& canvas, int y, int labelHead, platform::gfx::Argb colour, int repetition);
