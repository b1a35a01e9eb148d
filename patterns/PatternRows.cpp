/*
 * Feeds pattern bitmaps to the RIP queue as one header followed by print rows. Each row is
 * gathered in a buffer of four plane lines, pushed whole, and followed by a wait while the queue
 * is nearly full. The stop test is asked throughout, so the feeding thread can end in the middle
 * of a row. The feeders answer true after a stop as well, so their result does not tell a complete
 * pattern from a shortened one.
 */
#include "patterns/PatternRows.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <thread>

#include "boardlink/records/BandBitmap.h"
#include "common/PrnHeader.h"
#include "mainwindow/PatternPassStep.h"
#include "printdata/RipDataQueue.h"

using platform::gfx::Bitmap;

namespace {

// A stop function replaces the global flag, it does not add to it. A caller that wants both must
// read g_stopPatternFeed inside its own function.
bool Stopped(const PatternFeedControl& c) { return c.stop ? c.stop() : g_stopPatternFeed.load() != 0; }

void Pause(const PatternFeedControl& c, int ms)
{
    if (c.sleep)
        c.sleep(ms);
    else
        std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

// The stop test is part of the loop condition because a queue that no longer drains would
// otherwise hold the thread here, and joining it would hang.
void BackOff(RipDataQueue& queue, const PatternFeedControl& c)
{
    while (queue.IsNearlyFull() && !Stopped(c)) Pause(c, PatternFeedControl::kBackOffMs);
}

PRN_HEADER Header(uint32_t width, uint32_t height, uint32_t lineBytes, int xResolution, int yResolution)
{
    PRN_HEADER header;
    header.width = width;
    header.height = height;
    header.xDpi = uint32_t(xResolution);
    header.yDpi = uint32_t(yResolution);
    header.bytesPerLine = lineBytes;
    header.reserved44 = 1;
    return header;
}

// Output row k of `source` (bottom-up, mirrored) into the print row, `width` dots. False when the
// stop test fired on the way.
bool ConvertRow(const Bitmap& source, int k, uint32_t width, uint32_t lineBytes, uint8_t* row,
                const PatternFeedControl& c)
{
    // The row is looked up once, not per pixel: canvases are tens of thousands of dots wide.
    const int y = source.Height() - 1 - k;
    const int64_t sourceWidth = source.Width();
    // Rows outside the source give a null pointer and are walked as blank pixels. Callers rely on
    // this when they pass a negative k for a source shorter than the pattern.
    const platform::gfx::Argb* pixels = y >= 0 && y < source.Height() ? source.Row(y) : nullptr;
    for (uint32_t x = 0; x < width; ++x) {
        if (Stopped(c)) return false;
        // Mirrors the row: at width 100, dot 0 reads pixel 99 and dot 99 reads pixel 0. With a
        // source 60 wide, dots 0 to 39 ask for pixels 99 to 60 and stay blank. The signed 64-bit
        // type keeps the comparison with the source width free of unsigned wrap.
        const int64_t from = int64_t(width) - 1 - x;
        ApplyPixelToPlanes(row, lineBytes, x, pixels != nullptr && from < sourceWidth ? pixels[from] : 0);
    }
    return true;
}

}  // namespace

bool QueuePatternBands(const PatternBands& bands, RipDataQueue& queue, int repeat, int xResolution, int yResolution,
                       const PatternFeedControl& control)
{
    if (bands.empty() || !bands.front() || bands.front()->IsNull() || repeat <= 0) return true;
    const Bitmap& first = *bands.front();
    const uint32_t width = uint32_t(first.Width());
    const int height = first.Height();
    const uint32_t lineBytes = PlaneLineBytes(width);
    std::vector<uint8_t> row(size_t(4) * lineBytes);
    // The whole height is announced before the first row: 2 bands of 800 rows repeated 1000 times
    // give 1,600,000.
    queue.SetHeader(Header(width, uint32_t(height) * uint32_t(bands.size()) * uint32_t(repeat), lineBytes, xResolution,
                           yResolution));
    for (int r = 0; r < repeat; ++r) {
        for (const auto& band : bands) {
            // Bands of another height are aligned at their top rows. In a list of height 800, a
            // band of 600 is asked for row k - 200, so output rows 0 to 199 are blank and row 200
            // reads its bottom row, 599.
            for (int k = 0; k < height; ++k) {
                if (Stopped(control)) return true;
                // One buffer serves all rows; without clearing it, a missing band would push the
                // previous row again.
                std::fill(row.begin(), row.end(), 0);
                // A missing band prints as blank rows, so the header's height still holds.
                if (band && !ConvertRow(*band, k - (height - band->Height()), width, lineBytes, row.data(), control))
                    return true;
                queue.PushLines(reinterpret_cast<const char*>(row.data()), int(lineBytes), 4);
                BackOff(queue, control);
            }
        }
    }
    return true;
}

bool QueuePatternBitmap(const Bitmap& bitmap, RipDataQueue& queue, int across, int bandIndex, int heightOverride,
                        int xResolution, int yResolution, const Bitmap* overlay, const std::vector<uint8_t>* rawRows,
                        const PatternFeedControl& control)
{
    if (across < 1) across = 1;
    const uint32_t width = uint32_t(std::max(bitmap.Width(), 0));
    const int height = bitmap.Height();
    const uint32_t lineBytes = PlaneLineBytes(width);
    const size_t a = size_t(across);
    // Later bands add their rows under the header of band 0, so the override must already cover
    // them all: 5 bands of 800 rows need 4000.
    if (bandIndex == 0)
        queue.SetHeader(Header(4 * lineBytes * uint32_t(across),
                               heightOverride != 0 ? uint32_t(heightOverride) : uint32_t(height),
                               lineBytes * uint32_t(across), xResolution, yResolution));
    std::vector<uint8_t> row(size_t(4) * lineBytes);
    std::vector<uint8_t> out(row.size() * a);
    for (int i = 0; i < height; ++i) {
        if (Stopped(control)) break;
        std::fill(row.begin(), row.end(), 0);
        if (!ConvertRow(bitmap, i, width, lineBytes, row.data(), control)) break;
        // The overlay is read with the bitmap's size; its pixels outside it read as no dot.
        if (overlay != nullptr && !ConvertRow(*overlay, i - (height - overlay->Height()), width, lineBytes,
                                              row.data(), control))
            break;
        if (rawRows != nullptr) {
            // Raw rows are stored in output order, so the first block joins the bitmap's bottom
            // row and is not mirrored. With 100 bytes per line, output row 3 starts at byte 1200.
            // A vector that ends early leaves the remaining rows as drawn.
            const size_t at = size_t(i) * row.size();
            if (at < rawRows->size()) {
                const size_t n = std::min(row.size(), rawRows->size() - at);
                for (size_t b = 0; b < n; ++b) row[b] |= (*rawRows)[at + b];
            }
        }
        // Copies of one plane stay next to each other, since the queue takes four long lines: with
        // across 3, plane 1 fills slots 3, 4 and 5.
        for (size_t p = 0; p < 4; ++p)
            for (size_t c = 0; c < a; ++c)
                std::memcpy(&out[(p * a + c) * lineBytes], &row[p * lineBytes], lineBytes);
        queue.PushLines(reinterpret_cast<const char*>(out.data()), int(lineBytes * a), 4);
        BackOff(queue, control);
    }
    return true;
}
