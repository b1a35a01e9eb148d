// Every head-board type code and printer variant through the one classification.
#include "boardlink/link/HeadBoardType.h"

#include <gtest/gtest.h>

#include <limits>

namespace {

using headboard::BoardClass;
using headboard::Classify;

// Expected result for one code. Two flags have no column: the test expects the two-head variant
// exactly when set is 1, and the small core for no row.
struct CodeCase {
    int32_t code;
    int set;
    int heads;
    bool writable;
    bool upper;
};

// Each known code with its set, head count, waveform-writable and upper-bank flags.
const CodeCase kCodes[] = {
    {24, 1, 2, false, false},     {20, 1, 2, false, false},     {30, 1, 2, false, false},
    {129, 1, 2, false, true},     {8, 2, 2, false, false},      {4, 2, 2, false, false},
    {46, 2, 2, false, false},     {6, 2, 2, false, false},      {0x1002, 2, 2, true, false},
    {0x1012, 2, 2, true, false},  {0x1112, 2, 2, true, true},   {40, 2, 2, false, true},
    {12, 3, 4, false, false},     {5, 3, 4, false, false},      {78, 3, 4, false, false},
    {50, 3, 4, false, false},     {13, 3, 4, false, false},     {0x1004, 3, 4, true, false},
    {0x1014, 3, 4, true, false},  {0x1114, 3, 4, true, false},  {36, 3, 4, false, true},
    {0x1124, 3, 4, true, true},   {136, 4, 8, false, false},    {137, 4, 8, false, false},
    {132, 4, 8, false, false},    {152, 4, 8, false, false},    {153, 4, 8, false, false},
    {0x1008, 4, 8, true, false},  {0x1018, 4, 8, true, false},  {0x1118, 4, 8, true, false},
};

TEST(HeadBoardType, EveryKnownCodeWhateverThePrinterVariant) {
    for (const CodeCase& c : kCodes) {
        // A known code must win over the variant. Variant 7 alone would mean a small core with
        // eight heads (see kVariants), yet code 24 has to keep its two heads.
        for (uint16_t variant : {0, 1, 4, 7, 10, 65535}) {
            SCOPED_TRACE(::testing::Message() << "code " << c.code << " variant " << variant);
            const BoardClass b = Classify(c.code, variant);
            EXPECT_EQ(b.codeSet, c.set);
            EXPECT_FALSE(b.smallCore);
            EXPECT_EQ(b.headCount, c.heads);
            // Tied to the code set, not to the head count: code 8 also has two heads but belongs
            // to set 2, so the flag stays false.
            EXPECT_EQ(b.twoHeadVariant, c.set == 1);
            EXPECT_FALSE(b.eightHeadVariant);
            EXPECT_EQ(b.waveWritable, c.writable);
            EXPECT_EQ(b.upperFlashBank, c.upper);
        }
    }
}

struct VariantCase {
    uint16_t variant;
    bool smallCore;
    int heads;
    bool eightHead;
};

// The eight-head flag is not the same as having eight heads: variant 5 has eight heads without it,
// 6 to 8 have both. Variants 1, 2, 4 and those from 11 up get one head and no small core.
const VariantCase kVariants[] = {
    {0, true, 2, false},  {1, false, 1, false}, {2, false, 1, false}, {3, true, 4, false},
    {4, false, 1, false}, {5, true, 8, false},  {6, true, 8, true},   {7, true, 8, true},
    {8, true, 8, true},   {9, true, 2, false},  {10, true, 4, false}, {11, false, 1, false},
    {255, false, 1, false}, {65535, false, 1, false},
};

TEST(HeadBoardType, UnknownCodesFallBackToThePrinterVariant) {
    // Near misses as well as plain strangers: 7 lies between the known 6 and 8, and 0x1001 and
    // 0x1010 share the 0x1000 bit with the writable codes without being in the table.
    for (int32_t code : {0, 1, 7, 0x1001, 0x1010, 0x9999, -1, 65535}) {
        for (const VariantCase& v : kVariants) {
            SCOPED_TRACE(::testing::Message() << "code " << code << " variant " << v.variant);
            const BoardClass b = Classify(code, v.variant);
            EXPECT_EQ(b.codeSet, 0);
            EXPECT_EQ(b.smallCore, v.smallCore);
            EXPECT_EQ(b.headCount, v.heads);
            EXPECT_EQ(b.eightHeadVariant, v.eightHead);
            EXPECT_FALSE(b.twoHeadVariant);
            // Small-core boards take waveforms; the others only with a writable code (none here).
            EXPECT_EQ(b.waveWritable, v.smallCore);
            EXPECT_FALSE(b.upperFlashBank);
        }
    }
}

TEST(HeadBoardType, ReportedNumbersAreTruncatedAndCut) {
    // Truncation, not rounding: 4104.9 becomes 4104, which is 0x1008; rounding would give 4105.
    EXPECT_EQ(headboard::HeaderTypeFromValue(4104.9), 0x1008);
    EXPECT_EQ(headboard::HeaderTypeFromValue(-0.5), 0);
    // C++ leaves the conversion of NaN to an integer undefined, so the result has to be an
    // explicit 0.
    EXPECT_EQ(headboard::HeaderTypeFromValue(std::numeric_limits<double>::quiet_NaN()), 0);
    // Only the low 32 bits count: 2^32 + 129 leaves 129. The variant below keeps 16 bits, so 65543
    // leaves 7.
    EXPECT_EQ(headboard::HeaderTypeFromValue(4294967296.0 + 129), 129);
    EXPECT_EQ(headboard::PrinterVariantFromValue(65536.0 + 7), 7);
    EXPECT_EQ(headboard::PrinterVariantFromValue(7.99), 7);
}

}  // namespace
