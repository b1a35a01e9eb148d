/*
 * Works in two passes: the first gives each step count and record its offset through
 * PlaceCleanField, the second writes them there in the same order. Both refusals come before the
 * second pass, so the image is still untouched then.
 */
#include "boardlink/cleaning/CleanTable.h"

#include <cstring>

namespace {

constexpr int kGuardFirst = 2289;
constexpr int kGuardLast = 2290;

}  // namespace

int PlaceCleanField(int p, int length)
{
    // An 11-byte record at 2278 ends at 2288 and stays; at 2279 it would cover 2289 and goes to
    // 3989.
    if (p <= kGuardLast && p + length > kGuardFirst)
        return p + kCleanReservedShift;
    return p;
}

CleanTableWrite EncodeCleanTable(CleanProcedureTable& table, std::span<uint8_t> image)
{
    CleanTableWrite result;
    const int size = static_cast<int>(std::min<size_t>(image.size(), kCleanImageSize));

    // Lay the table out first, so a table that does not fit changes nothing.
    int pos = kCleanTableStart;
    int moved = -1;
    auto place = [&](int length) {
        int at = PlaceCleanField(pos, length);
        // At most one field is moved, because pos is beyond 2290 after it; one old position is
        // enough to describe the gap.
        if (at != pos)
            moved = pos;
        pos = at + length;
        return at;
    };
    std::vector<int> at;
    for (const CleanProcedure& procedure : table) {
        if (procedure.size() > static_cast<size_t>(kCleanMaxSteps)) {
            result.status = CleanTableStatus::TooManySteps;
            return result;
        }
        at.push_back(place(kCleanCountSize));
        for (size_t k = 0; k < procedure.size(); ++k)
            at.push_back(place(static_cast<int>(kCleanRecordSize)));
    }
    if (pos > size) {
        result.status = CleanTableStatus::TooLarge;
        return result;
    }

    size_t next = 0;
    std::vector<uint8_t> record;
    for (CleanProcedure& procedure : table) {
        const uint32_t count = static_cast<uint32_t>(procedure.size());
        uint8_t* c = image.data() + at[next++];
        for (int i = 0; i < 4; ++i)
            c[i] = static_cast<uint8_t>(count >> (8 * i));
        for (CleanStep& step : procedure) {
            EncodeCleanStep(step, record);
            std::memcpy(image.data() + at[next++], record.data(), kCleanRecordSize);
        }
    }
    if (moved < 0) {
        result.ranges.push_back({kCleanTableStart, pos});
    } else {
        // With moved = 2280 the ranges are 1100 to 2280 and 3990 to pos, so the skipped bytes are
        // not listed for the board write.
        result.ranges.push_back({kCleanTableStart, moved});
        result.ranges.push_back({moved + kCleanReservedShift, pos});
    }
    return result;
}
