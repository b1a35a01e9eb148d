/*
 * Deals the pixels of a line out to two or three stores by table lookup, and gives the drop values
 * a point type substitutes. SplitLine gathers two or three line bytes into an index, and the table
 * entry is a finished output byte. Its store count must match the one the table was built for,
 * because that sets the index width.
 */
#include "printdata/LineSplit.h"

#include <new>

namespace {

// Pixel p (0 = most significant bits of the first byte) of a little-endian group of bytes.
int PixelOf(uint32_t word, int bytes, int p)
{
    const int byte = p / 4, within = p % 4;
    (void)bytes;
    // Pixel 0 sits at shift 6, pixel 3 at shift 0 and pixel 4, the first of the second byte, at
    // shift 14.
    return static_cast<int>((word >> (8 * byte + 6 - 2 * within)) & 3);
}

} // namespace

std::vector<std::vector<uint8_t>> BuildLineSplitTables(int stores)
{
    std::vector<std::vector<uint8_t>> tables;
    if (stores != 2 && stores != 3)
        return tables;
    try {
        const int bytes = stores == 2 ? 2 : 3;
        const uint32_t entries = 1u << (8 * bytes);
        const int pixels = 4 * bytes;
        tables.assign(size_t(stores), std::vector<uint8_t>(entries));
        for (int i = 0; i < stores; ++i) {
            // Two stores: store 0 the even pixels, store 1 the odd; three: pixels 2 - i modulo 3.
            const int first = stores == 2 ? i : 2 - i;
            uint8_t* t = tables[size_t(i)].data();
            for (uint32_t v = 0; v < entries; ++v) {
                uint8_t out = 0;
                int n = 0;
                // Both cases give four pixels per store (8 / 2 or 12 / 3), filling one byte from
                // the top. With three stores, store 0 takes pixels 2, 5, 8 and 11.
                for (int p = first; p < pixels; p += stores, ++n)
                    out |= static_cast<uint8_t>(PixelOf(v, bytes, p) << (6 - 2 * n));
                t[v] = out;
            }
        }
    } catch (const std::bad_alloc&) {
        // Callers get the full set or none.
        tables.clear();
    }
    return tables;
}

void SplitLine(const uint8_t* line, int lineBytes, int stores, int store, const std::vector<uint8_t>& table,
               uint8_t* out, size_t outBytes)
{
    (void)store;
    const int bytes = stores == 2 ? 2 : 3;
    // Rounds up to whole groups of four output bytes: 9 line bytes for two stores give 8, the last
    // three of them zero.
    const size_t count = stores == 2 ? size_t(lineBytes + 7) / 8 * 4 : size_t(lineBytes + 11) / 12 * 4;
    for (size_t j = 0; j < count && j < outBytes; ++j) {
        uint32_t v = 0;
        for (int b = 0; b < bytes; ++b) {
            const size_t at = j * size_t(bytes) + size_t(b);
            if (at < size_t(lineBytes))
                v |= uint32_t(line[at]) << (8 * b);
        }
        out[j] = table[v];
    }
}

bool DropRemapForPointType(uint32_t pointType, std::array<uint8_t, 4>& values)
{
    // Values for pixel values 3, 2, 1.
    static constexpr uint8_t kTable[11][3] = {{0, 0, 0}, {3, 3, 2}, {3, 3, 3}, {2, 2, 2}, {1, 1, 1}, {3, 0, 0},
                                              {0, 2, 0}, {0, 0, 1}, {2, 1, 0}, {3, 1, 1}, {3, 2, 2}};
    values = {0, 1, 2, 3};
    if (pointType == 0 || pointType > 10)
        return false;
    // Type 8 turns 3, 2, 1 into 2, 1, 0. Value 0 stays 0, so blank pixels never gain a drop.
    values[3] = kTable[pointType][0];
    values[2] = kTable[pointType][1];
    values[1] = kTable[pointType][2];
    return true;
}
