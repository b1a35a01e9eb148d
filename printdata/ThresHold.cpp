/*
 * Computes the byte geometry of a mask row and delegates table loading and row rendering to the
 * shared threshold table.
 */
#include "printdata/ThresHold.h"

#include "printdata/ThresholdTable.h"

namespace {
// Rounds up to whole bytes, then to four: 10 pixels at 2 bits need 3 bytes, giving a stride of 4.
int StrideFor(int width, int bpp) {
    if (width < 0) width = 0;
    const int bytes = (width * bpp + 7) / 8;
    return (bytes + 3) / 4 * 4;
}
}  // namespace

// Members initialise in declaration order, so stride_ is ready for maskBytes_ and the load.
ThresHold::ThresHold(uint8_t bpp, int rows, int width, const std::string& dataFolder)
    : bpp_(bpp),
      width_(width),
      rows_(rows),
      stride_(StrideFor(width, bpp)),
      width2_(width),
      maskBytes_(stride_ * rows),
      tableLoaded_(LoadThresholdTable(bpp, static_cast<uint32_t>(stride_),
                                      static_cast<uint32_t>(width < 0 ? 0 : width), dataFolder)) {
    (void)width2_;
}

uint8_t* ThresHold::RowInRange(uint16_t lower, uint16_t upper, int row, int table, uint8_t* out) const {
    return ThresholdRowInRange(lower, upper, row, table / 4 * 4, out);
}

uint8_t* ThresHold::RowBelow(uint16_t level, int row, int table, uint8_t* out) const {
    return ThresholdRowBelow(level, row, table / 4 * 4, out);
}
