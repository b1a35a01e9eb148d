/*
 * Works out where each head should print, turns that into bands sorted by paper position, and
 * derives the feeds between them; two further functions draw the band kinds. Data runs from
 * GroupNominalPositions through BuildGroupBandSet and GroupBandPositions to GroupBandFeeds.
 * Because the set is sorted, the differences between bands are never negative and the paper only
 * moves forward. The drawing functions work on the canvas's current bitmap and do nothing without
 * one.
 */
#include "patterns/GroupCalibrationPattern.h"

#include <cstdio>
#include <string>

#include "patterns/PatternText.h"
#include "platform/gfx/Text.h"

using platform::gfx::Argb;

namespace {

int MeasuredWidth(const std::string& text, int pixelSize)
{
    return platform::gfx::MeasureText(text, platform::gfx::Font{kPatternFont, pixelSize}).width;
}

bool IsCyanOrBlack(Argb colour)
{
    // Alpha is masked off, so only the colour itself decides.
    const Argb rgb = colour & 0x00FFFFFFu;
    return rgb == 0x0000FFFFu || rgb == 0x00000000u;
}

} // namespace

std::vector<int> GroupNominalPositions(const GroupPositionInputs& in)
{
    std::vector<int> position(kGroupPositionCount, 0);
    // At least one group, since G is a divisor below.
    const unsigned G = in.groups < 1 ? 1u : unsigned(in.groups);
    const int H = in.heads < kGroupPositionCount ? in.heads : kGroupPositionCount;
    const int work = in.workHeads < kGroupPositionCount ? in.workHeads : kGroupPositionCount;
    // Each row of G heads lies 800 rows after the one before. With G = 2, head 3 gets 3 / 2 * 800
    // = 800 plus groupOverlap(0); the first head of a row asks for groupOverlap(-1).
    for (int p = 0; p < work; ++p)
        position[size_t(p)] = int(unsigned(p) / G * 800u) + in.groupOverlap(int(unsigned(p) % G) - 1);
    if (in.stacked) {
        // Stacked heads add up only the overlaps of their own group. With G = 2, head 5 takes r =
        // 1, 3 and 5, and the first G heads stay unchanged.
        for (int j = int(G); j < H; ++j)
            for (int r = j % int(G); r <= j; r += int(G))
                position[size_t(j)] = int(position[size_t(j)] - in.overlapT(in.firstHead + r - 1));
    } else {
        // In one line, head k takes the overlaps of l = 0 to k, and head 0 none. Each subtraction
        // is truncated at once: 800 less 0.5 twice gives 799 and then 798, whereas subtracting the
        // sum 1.0 would give 799.
        for (int k = 1; k < H; ++k)
            for (int l = 0; l <= k; ++l)
                position[size_t(k)] = int(position[size_t(k)] - in.overlapT(in.firstHead + l - 1));
    }
    return position;
}

GroupBandSet BuildGroupBandSet(const std::vector<int>& position, int heads)
{
    GroupBandSet set;
    const int H = heads < kGroupPositionCount ? heads : kGroupPositionCount;
    for (int p = 0; p < H; ++p) {
        const int reference = 800 * p;
        set[reference].push_back({0, p, reference});
        // Taken relative to head 0, whose two bands therefore share key 0, the reference first.
        // With position[0] = 0 and position[1] = 790, head 1 gets its reference at 800 and its own
        // band at 1590.
        const int head = 800 * p + position[size_t(p)] - position[0];
        set[head].push_back({1, p, head});
    }
    return set;
}

std::vector<int> GroupBandPositions(const GroupBandSet& set)
{
    std::vector<int> positions;
    // A position is repeated for each of its records, so bands sharing a position get a feed of 0
    // between them.
    for (const auto& [position, records] : set)
        for (size_t n = 0; n < records.size(); ++n) positions.push_back(position);
    return positions;
}

std::vector<int64_t> GroupBandFeeds(const std::vector<int>& positions)
{
    if (positions.empty()) return {0};
    std::vector<int64_t> feeds(positions.size(), 800);
    // Positions 0, 0, 800, 1590 give the feeds 0, 800, 790 and the preset 800 after the last band.
    for (size_t k = 1; k < positions.size(); ++k) feeds[k - 1] = int64_t(positions[k]) - positions[k - 1];
    return feeds;
}

void DrawGroupReferenceBand(CDrawCanvas& canvas, int y, Argb colour)
{
    if (!canvas.m_bitmap) return;
    platform::gfx::Bitmap& b = *canvas.m_bitmap;
    const int s = canvas.m_scale, X = 100;
    const Argb mark = platform::gfx::WithAlpha(colour, uint8_t(canvas.m_dotCode));
    const int size = 100 / s;
    // The numbers are magenta beside cyan or black marks and black beside other colours, so they
    // stand out from the scale.
    const Argb textColour = IsCyanOrBlack(colour) ? 0xFFFF00FFu : 0xFF000000u;
    // The 21 marks are 400 units apart and numbered -10 to 10, with 0 at i = 10.
    for (int i = 0; i <= 20; ++i) {
        const int base = X + 400 * i;
        for (int r = y + 200; r <= y + 598; r += 2) {
            b.SetPixel((base + 200) / s, r, mark);
            b.DrawLine((base + 20) / s, r, (base + 60) / s, r, colour);
        }
        char text[16];
        std::snprintf(text, sizeof text, "%g", double(i - 10));
        const int w = MeasuredWidth(text, size);
        DrawPatternText(b, {text, size, (base + 200) / s - w / 2, y + 700, 0, textColour});
    }
}

void DrawGroupHeadBand(CDrawCanvas& canvas, int y, int labelHead, Argb colour, int repetition)
{
    if (!canvas.m_bitmap) return;
    platform::gfx::Bitmap& b = *canvas.m_bitmap;
    const int s = canvas.m_scale, X = 100;
    const Argb mark = platform::gfx::WithAlpha(colour, uint8_t(canvas.m_dotCode));
    const int size = 200 / s;
    // Both numbers count from 1: repetition 0 with first head 0 and label head 2 gives "H1-H3".
    const std::string label =
        "H" + std::to_string(repetition + 1) + "-H" + std::to_string(canvas.m_firstHead + labelHead + 1);
    DrawPatternText(b, {label, size, 50 + MeasuredWidth(label, size), y + 300, 0, colour});
    // Rounds y down to its 800-row block, 900 to 800 for example, so the long line below spans the
    // whole block.
    const int block = y / 800 * 800;
    for (int i = 0; i <= 20; ++i) {
        // The shift is added after the division by the scale, so it is whole bitmap pixels at any
        // scale. It falls from 10 to -10 and is 0 at i = 10, under the reference mark numbered 0.
        const int base = X + 400 * i, shift = 10 - i;
        for (int r = y + 252; r <= y + 648; r += 2) {
            b.SetPixel((base + 200) / s + shift, r, mark);
            b.DrawLine((base + 20) / s + shift, r, (base + 60) / s + shift, r, colour);
        }
        for (int r = block; r <= block + 798; r += 2) b.SetPixel((base + 300) / s + shift, r, mark);
    }
}
