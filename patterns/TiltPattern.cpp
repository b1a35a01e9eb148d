/*
 * Builds the tilt pattern, a grid of patches per head, and the head joint pattern, two layers
 * whose lines interlock. Both take x in units, divided by the canvas scale, and rows in pixels,
 * with 800 rows to a head. The joint layers are separate bitmaps, and HeadJointFeed gives the feed
 * that belongs to them.
 */
#include "patterns/TiltPattern.h"

#include <string>

#include "patterns/PatternText.h"

using platform::gfx::Argb;

namespace {

constexpr Argb kColours[4] = {0xFFFFFF00u, 0xFFFF00FFu, 0xFF00FFFFu, 0xFF000000u};  // Y M C K
constexpr int kBH = 800;

} // namespace

void DrawTiltPatch(CDrawCanvas& canvas, int x, Argb colour, int y, int shift, int dropSize, bool label, int head)
{
    if (!canvas.m_bitmap) return;
    platform::gfx::Bitmap& b = *canvas.m_bitmap;
    const int s = canvas.m_scale;
    // The drop size lowers the alpha: sizes 0, 1 and 2 give 0xFF, 0xEE and 0xDD.
    const Argb dot = platform::gfx::WithAlpha(colour, uint8_t(0xFF - 0x11 * dropSize));
    // Only every second row is dotted, and shift 0 or 1 picks which half. With shift 1 the last
    // row is y + 799, still inside the head's 800.
    for (int r = 0; r <= 798; r += 2) {
        const int row = y + r + shift;
        b.SetPixel((x + 449) / s, row, dot);
        for (int c = (x + 340) / s; c < (x + 390) / s; ++c) b.SetPixel(c, row, dot);
    }
    if (label)
        DrawPatternText(b, {"H" + std::to_string(head + 1), 50, (x + 400) / s, y + 500, 0, platform::gfx::kBlack});
}

int TiltCanvasWidth(int heads, int groups)
{
    // The last patch's dot lies at 7200 (G - 1) + 7349 + 10 (H - 1); a margin covers the rounding
    // of the pixel width.
    return 7200 * groups + 200 + 10 * (heads > 1 ? heads - 1 : 0);
}

void BuildTiltPattern(CDrawCanvas& canvas, int heads, int groups, int scale)
{
    const int G = groups < 1 ? 1 : groups;
    canvas.SetScale(scale);
    canvas.CreateBitmap(TiltCanvasWidth(heads, G), 2 * heads * kBH, false);
    for (int i = 0; i < heads; ++i) {
        // Heads go to the groups in turn, and each is set 10 units further right. With 4 heads in
        // 2 groups, head 3 starts at 7200 + 30 = 7230, on rows 2400 and 5600.
        const int base = 7200 * (i % G) + 10 * i, y1 = kBH * i, y2 = y1 + heads * kBH;
        for (int row = 0; row < 2; ++row)
            for (int k = 0; k < 24; ++k)
                DrawTiltPatch(canvas, base + 300 * k, kColours[k % 4], row == 0 ? y1 : y2, (k / 4) % 2, k / 8,
                              row == 1, row == 1 ? i : 0);
    }
}

void DrawHeadJointColumn(CDrawCanvas& canvas, int part, int x, int y, Argb colour, int shift)
{
    if (!canvas.m_bitmap) return;
    platform::gfx::Bitmap& b = *canvas.m_bitmap;
    const int s = canvas.m_scale, Y = y + shift;
    if (part == 0) {
        // The loop shortens by the shift, so the side bars end at y + 799 either way.
        for (int r = 0; r <= 799 - shift; ++r) {
            b.DrawLine(x / s, Y + r, (x + 120) / s, Y + r, colour);
            b.DrawLine((x + 7100) / s, Y + r, (x + 7220) / s, Y + r, colour);
        }
    }
    // Part 0 draws line pairs and part 1 the single line that fits between them: for j = 2, rows
    // 81 and 83 against row 82.
    for (int j = 2; j <= 18; ++j) {
        for (int k = 0; k < 7000; ++k) {
            const int column = (x + 120 + k) / s;
            if (part == 0) {
                b.SetPixel(column, Y + 40 * j + 1, colour);
                b.SetPixel(column, Y + 40 * j + 3, colour);
            } else {
                b.SetPixel(column, Y + 40 * j + 2, colour);
            }
        }
    }
}

int64_t HeadJointFeed(const HeadJointShape& shape)
{
    const int64_t ov0 = shape.overlapSums.empty() ? 0 : shape.overlapSums[0];
    // Three heads per group and a first overlap of 40 give 2 * 800 - 40 = 1560. A negative result
    // becomes 0.
    const int64_t feed = int64_t(shape.headsPerGroup - 1) * kBH - ov0;
    return feed < 0 ? 0 : feed;
}

PatternBands BuildHeadJointPattern(CDrawCanvas& canvas, const HeadJointShape& shape)
{
    const int G = shape.groups < 1 ? 1 : shape.groups, P = shape.headsPerGroup;
    canvas.SetScale(shape.scale);
    PatternBands bands;
    canvas.CreateBitmap(10 * kBH * G, shape.heads * kBH, false);
    bands.push_back(std::move(canvas.m_bitmap));
    canvas.CreateBitmap(10 * kBH * G, shape.heads * kBH, true);
    bands.push_back(std::move(canvas.m_bitmap));
    const auto ov = [&](int q) { return size_t(q) < shape.overlapSums.size() ? shape.overlapSums[size_t(q)] : 0; };
    for (int q = 0; q < G; ++q) {
        // Group q takes its colour from entry 4q + 3. If that is yellow, the entry before it is
        // used with shift 0. Without an entry, black and shift 1 remain.
        const size_t e = size_t(4 * q + 3);
        Argb colour = kColours[3];
        int shift = 1;
        if (e < shape.headColours.size()) {
            colour = shape.headColours[e];
            if (colour == kColours[0]) {
                colour = shape.headColours[e - 1];
                shift = 0;
            }
        }
        canvas.m_bitmap = std::move(bands[0]);
        DrawHeadJointColumn(canvas, 0, 8000 * q, kBH * q, colour, shift);
        bands[0] = std::move(canvas.m_bitmap);
        canvas.m_bitmap = std::move(bands[1]);
        // The groups' heads alternate in the bitmap, so one head further within a group is G * 800
        // rows. With P = 3, G = 2 and overlaps 40 and 44, group 1 starts at 800 + 3200 + 4 = 4004.
        DrawHeadJointColumn(canvas, 1, 8000 * q, kBH * q + (P - 1) * G * kBH + ov(q) - ov(0), colour, shift);
        bands[1] = std::move(canvas.m_bitmap);
    }
    return bands;
}
