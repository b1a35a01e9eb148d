#pragma once
// Pattern bitmaps into print rows of the RIP data queue: a header, then per bitmap row four plane
// rows of 2-bit dots (colour picks the plane, alpha the drop size; BandBitmap.h), bottom row first
// and mirrored. Both feeders back off while the queue is nearly full and end early once the stop
// test answers true (tested between rows and before every pixel); a row cut short is not pushed.
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "platform/gfx/Bitmap.h"

class RipDataQueue;

struct PatternFeedControl {
    static constexpr int kBackOffMs = 100;
    std::function<bool()> stop;          // unset: g_stopPatternFeed
    std::function<void(int ms)> sleep;   // unset: the thread sleeps
};

using PatternBands = std::vector<std::unique_ptr<platform::gfx::Bitmap>>;

// Every band of the list, the whole list `repeat` times. One header, from the first band: its
// width, the first band's height x bands x repeat. Bands must have the first band's size; rows of
// other bands are cut or padded to it.
bool QueuePatternBands(const PatternBands& bands, RipDataQueue& queue, int repeat, int xResolution, int yResolution,
                       const PatternFeedControl& control = {});

// One bitmap, with an overlay of the same size and raw rows (4 plane rows of L bytes per bitmap
// row) ORed in, each plane row repeated `across` times side by side. The header goes only with
// band index 0: width 4 x L x across, height the override (0: the bitmap's), L x across per line.
bool QueuePatternBitmap(const platform::gfx::Bitmap& bitmap, RipDataQueue& queue, int across, int bandIndex,
                        int heightOverride, int xResolution, int yResolution, const platform::gfx::Bitmap* overlay,
                        const std::vector<uint8_t>* rawRows, const PatternFeedControl& control = {});
