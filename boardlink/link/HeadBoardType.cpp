/*
 * Turns the reported type code and printer variant into one BoardClass. The code is looked up
 * first; the variant decides only when the code is in no set. The value converters prepare both
 * numbers from the doubles that messages hold.
 */
#include "boardlink/link/HeadBoardType.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>

namespace headboard {
namespace {

bool In(int32_t code, std::initializer_list<int32_t> codes) {
    return std::find(codes.begin(), codes.end(), code) != codes.end();
}

}  // namespace

int CodeSet(int32_t c) {
    if (In(c, {24, 20, 30, 129})) return 1;
    if (In(c, {8, 4, 46, 6, 0x1002, 0x1012, 0x1112, 40})) return 2;
    if (In(c, {12, 5, 78, 50, 13, 0x1004, 0x1014, 0x1114, 36, 0x1124})) return 3;
    if (In(c, {136, 137, 132, 152, 153, 0x1008, 0x1018, 0x1118})) return 4;
    return 0;
}

bool IsWaveWritableCode(int32_t c) {
    return In(c, {0x1002, 0x1012, 0x1004, 0x1014, 0x1008, 0x1018, 0x1112, 0x1114, 0x1118, 0x1124});
}

bool IsUpperFlashBankCode(int32_t c) { return In(c, {0x1112, 40, 129, 36, 0x1124}); }

BoardClass Classify(int32_t headerType, uint16_t variant) {
    BoardClass b;
    b.codeSet = CodeSet(headerType);
    b.upperFlashBank = IsUpperFlashBankCode(headerType);
    // Indexed by code set; entry 0 only fills the gap. Code 0x1014 is in set 3, so it has four
    // heads whatever the variant.
    static constexpr int32_t kHeadsOfSet[] = {0, 2, 2, 4, 8};
    if (b.codeSet != 0) {
        b.headCount = kHeadsOfSet[b.codeSet];
        b.twoHeadVariant = b.codeSet == 1;
    } else {
        b.smallCore = true;
        // With an unlisted code, variant 7 gives a small-core board with eight heads and
        // eightHeadVariant set. An unlisted variant falls back to one head and no small core.
        switch (variant) {
            case 0: case 9: b.headCount = 2; break;
            case 3: case 10: b.headCount = 4; break;
            case 5: b.headCount = 8; break;
            case 6: case 7: case 8:
                b.headCount = 8;
                b.eightHeadVariant = true;
                break;
            default:
                b.smallCore = false;
                b.headCount = 1;
                break;
        }
    }
    b.waveWritable = b.smallCore || IsWaveWritableCode(headerType);
    return b;
}

int32_t HeaderTypeFromValue(double value) {
    const double t = std::trunc(value);
    if (!std::isfinite(t)) return 0;
    // Out of range wraps like a 64-bit conversion cut to its low 32 bits.
    if (t <= -9.2e18 || t >= 9.2e18) return 0;
    // The limits above keep the 64-bit cast defined. For example, 4294967297 wraps to 1 and -1
    // stays -1.
    return static_cast<int32_t>(static_cast<uint32_t>(static_cast<int64_t>(t)));
}

uint16_t PrinterVariantFromValue(double value) { return static_cast<uint16_t>(HeaderTypeFromValue(value)); }

}  // namespace headboard
