#pragma once
// Bit transposition of the band stage: composited head rows (rowBytes bytes each) become a column
// stream of bitCount rows, one per bit column, each streamRowBytes bytes (one bit per head row).

#include <cstdint>

struct TransposeParams {
    const uint8_t* headData = nullptr;  // head rows, rowBytes apart
    int firstRow = 0;                   // first head row of this worker
    int rowCount = 0;                   // head rows of this worker, a multiple of 8
    uint8_t* stream = nullptr;          // bitCount rows of streamRowBytes bytes
    int firstOutByte = 0;               // the worker's first byte within every stream row
    int bitCount = 0;                   // B = pixel columns x bits per pixel
    int streamRowBytes = 0;
    int rowBytes = 0;                   // E'
    int direction = 0;                  // 0 forward, 1 reverse (mirrored pixels), others: nothing
    bool streamed = false;              // whole tile rows go out with streaming stores (a stream far
                                        // larger than the caches, read again only after the pass)
};

// Forward: stream row 8x + j, byte g, bit 7 - r = bit 7 - j of byte x of head row 8g + r.
// Reverse: the same bits with the pixel order mirrored and each 2-bit pixel's bits kept in order.
void TransposeWorker(const TransposeParams& p);
