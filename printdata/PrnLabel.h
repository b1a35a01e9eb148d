#pragma once
// A raster label as the engine reads it: rows of four channel lines (Y, M, C, K) of 2-bit pixels.
// It views a print data buffer that the main window owns and fills.
#include <atomic>
#include <cstdint>

struct PrnLabel {
    uint8_t enabled = 0;        // 0: no label
    uint8_t mirror = 0;         // mirror each label line left to right
    int32_t bytesPerLine = 0;   // bytes of one channel line
    int32_t width = 0;          // dots
    int32_t height = 0;         // rows
    const uint8_t* data = nullptr; // height rows of 4 channel lines
    // The colour-strip label is redrawn per period on request (the pass processor asks, the
    // label thread answers).
    std::atomic<int32_t> requestedPeriod{0};
    std::atomic<int32_t> readyPeriod{0};
};
