/*
 * Limits a nozzle row to the drops one pass may print. The factory returns a plain copier for one
 * pass, or a filter that cuts one bit mask per pass from the threshold table when it is built.
 * Applying it is then an AND with one mask row, with pass and row numbers wrapping around. A
 * failed build comes back as null with a reason.
 */
#include "printdata/PassFilter.h"

#include "printdata/AndBytes.h"

#include <algorithm>
#include <cstring>
#include <new>

void PureCpy::Apply(const uint8_t* src, uint8_t* dst, int, int, int byteCount) {
    // memmove lets src and dst overlap, and the test keeps a negative count from becoming a huge
    // size_t.
    if (byteCount > 0) std::memmove(dst, src, static_cast<size_t>(byteCount));
}

Filtrate::Filtrate(int passes, int channel, uint8_t bpp, int width, uint8_t rangeMultiplier,
                   const std::string& dataFolder)
    : ThresHold(bpp, kMaskRows, width, dataFolder), passCount_(passes), maskBytes_(MaskBytes()) {
    const double x = static_cast<double>(static_cast<int>(rangeMultiplier) * 65535);
    const int stride = Stride();
    for (int j = 0; j < passCount_; ++j) {
        masks_[j].assign(static_cast<size_t>(maskBytes_), 0);
        const double n = passCount_;
        // Ranges must neither overlap nor leave a gap, so each one after the first starts one
        // above the previous upper end. With two passes and a multiplier of 1, mask 0 takes 0 to
        // 32767 and mask 1 takes 32768 to 65535.
        const auto lower = static_cast<uint16_t>(static_cast<long>(j / n * x) + (j > 0 ? 1 : 0));
        const auto upper = static_cast<uint16_t>(static_cast<long>((j + 1) / n * x));
        for (int r = 0; r < kMaskRows; ++r)
            RowInRange(lower, upper, r, channel + 8, masks_[j].data() + static_cast<size_t>(r) * stride);
    }
}

void Filtrate::Apply(const uint8_t* src, uint8_t* dst, int pass, int maskRow, int byteCount) {
    if (byteCount <= 0) return;
    const int stride = Stride();
    const int n = std::min(byteCount, stride);
    // Negative remainders are moved into range below: with four passes, pass -1 uses mask 3 and
    // pass 5 uses mask 1.
    const int m = pass % passCount_, r = maskRow % kMaskRows;
    const uint8_t* mask = masks_[m < 0 ? m + passCount_ : m].data() +
                          static_cast<size_t>(r < 0 ? r + kMaskRows : r) * stride;
    AndBytes(src, dst, mask, static_cast<size_t>(n));
    // Nothing lies past the mask row: the pixels there are never printable.
    if (byteCount > n) std::memset(dst + n, 0, static_cast<size_t>(byteCount - n));
}

std::unique_ptr<I_Filtrate> CreatePassFilter(int passes, int channel, uint8_t bpp, int width,
                                             uint8_t rangeMultiplier, const std::string& dataFolder,
                                             PassFilterError* error) {
    auto fail = [error](PassFilterError e) {
        if (error) *error = e;
        return std::unique_ptr<I_Filtrate>();
    };
    if (error) *error = PassFilterError::None;
    if (passes < 1 || passes > Filtrate::kMaxPasses) return fail(PassFilterError::BadPassCount);
    try {
        // One pass needs no masks, so this path works without a threshold table.
        if (passes == 1) return std::make_unique<PureCpy>();
        auto filter = std::make_unique<Filtrate>(passes, channel, bpp, width, rangeMultiplier, dataFolder);
        if (!filter->TableLoaded()) return fail(PassFilterError::TableNotLoaded);
        return filter;
    } catch (const std::bad_alloc&) {
        return fail(PassFilterError::NoMemory);
    }
}

const char* PassFilterErrorText(PassFilterError error) {
    switch (error) {
        case PassFilterError::None: return "no error";
        case PassFilterError::BadPassCount: return "pass count outside 1..8";
        case PassFilterError::TableNotLoaded: return "threshold table could not be loaded";
        case PassFilterError::NoMemory: return "no memory for the pass filter";
    }
    return "unknown error";
}
