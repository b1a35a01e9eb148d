#pragma once
// Threshold geometry shared by the pass filters, the band compositor and the feathering stage:
// a row of `width` pixels at `bpp` bits, `rows` mask rows of `stride` bytes (a multiple of 4).
// Building one loads the shared threshold table and records the screen geometry.

#include <cstdint>
#include <string>

class ThresHold {
public:
    ThresHold(uint8_t bpp, int rows, int width, const std::string& dataFolder);
    virtual ~ThresHold() = default;
    ThresHold(const ThresHold&) = delete;
    ThresHold& operator=(const ThresHold&) = delete;

    uint8_t Bpp() const { return bpp_; }
    int Width() const { return width_; }
    int Rows() const { return rows_; }
    int Stride() const { return stride_; }
    int MaskBytes() const { return maskBytes_; }
    // False when the threshold table could not be loaded (its thresholds are then all 0).
    bool TableLoaded() const { return tableLoaded_; }

    // The table index is rounded down to a multiple of 4 before the lookup.
    uint8_t* RowInRange(uint16_t lower, uint16_t upper, int row, int table, uint8_t* out) const;
    uint8_t* RowBelow(uint16_t level, int row, int table, uint8_t* out) const;

private:
    uint8_t bpp_;
    int width_;
    int rows_;
    int stride_;
    int width2_;
    int maskBytes_;
    bool tableLoaded_;
};
