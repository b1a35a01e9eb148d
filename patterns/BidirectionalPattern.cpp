/*
 * Draws the two bands one after the other through the canvas's single current bitmap and returns
 * them with the shifted scale first.
 */
#include "patterns/BidirectionalPattern.h"

platform::gfx::Argb PatternColourOfCode(int code)
{
    switch (code) {
    case 1: return platform::gfx::kCyan;
    case 2: return platform::gfx::kMagenta;
    case 3: return platform::gfx::kYellow;
    default: return platform::gfx::kBlack;
    }
}

PatternBands BuildBidirectionalPattern(CDrawCanvas& canvas, int heads, int scale, platform::gfx::Argb colour)
{
    canvas.SetScale(scale);
    PatternBands bands;
    canvas.CreateBitmap(15000, 800 * heads, false);
    // Band A is moved out so that the next CreateBitmap cannot replace it.
    std::unique_ptr<platform::gfx::Bitmap> a = std::move(canvas.m_bitmap);
    canvas.CreateBitmap(15000, 800 * heads, true);
    canvas.DrawOffsetScale(4000, colour, true, 0);
    std::unique_ptr<platform::gfx::Bitmap> b = std::move(canvas.m_bitmap);
    // Band A becomes the current bitmap again for its scale; by then band B is finished and held
    // apart.
    canvas.m_bitmap = std::move(a);
    canvas.DrawShiftedScale(4000, colour, 0);
    bands.push_back(std::move(canvas.m_bitmap));
    bands.push_back(std::move(b));
    return bands;
}
