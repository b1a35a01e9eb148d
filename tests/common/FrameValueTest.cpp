// Doubles into integer frame fields: a value the field cannot carry is refused instead of cast
// (on x86 the cast gave 0x80000000, sent as a feed of 2^31 pulses or a speed of -2147483648).
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "common/FrameValue.h"

namespace {

TEST(FrameValue, Int32FieldsTakeOnlyWhatFitsTruncatedTowardZero)
{
    struct Case {
        double value;
        bool fits;
        int32_t field;
    };
    const double nan = std::numeric_limits<double>::quiet_NaN(), inf = std::numeric_limits<double>::infinity();
    const Case cases[] = {
        {0.0, true, 0},
        {25400.9, true, 25400},
        {-25400.9, true, -25400},
        {2147483647.0, true, 2147483647},
        {2147483647.9, true, 2147483647},
        {2147483648.0, false, 0},
        {-2147483648.9, true, -2147483647 - 1},
        {-2147483649.0, false, 0},
        {4294967295.0, false, 0},       // a blank 32-bit EEPROM word
        {-3.4e9, false, 0},             // a 400-row feed over a negative step factor
        {nan, false, 0},
        {inf, false, 0},
        {-inf, false, 0},
    };
    for (const Case& c : cases) {
        const std::optional<int32_t> field = FrameInt32(c.value);
        EXPECT_EQ(field.has_value(), c.fits) << c.value;
        if (c.fits) {
            EXPECT_EQ(*field, c.field) << c.value;
        }
        EXPECT_EQ(FrameInt32Or(c.value, 7), c.fits ? c.field : 7) << c.value;
    }
}

TEST(FrameValue, Uint32FieldsTakeOnlyWhatFits)
{
    EXPECT_EQ(FrameUint32(4294967295.0), std::optional<uint32_t>(4294967295u));
    EXPECT_EQ(FrameUint32(-0.5), std::optional<uint32_t>(0u));
    EXPECT_FALSE(FrameUint32(4294967296.0));
    EXPECT_FALSE(FrameUint32(-1.0));
    EXPECT_FALSE(FrameUint32(std::numeric_limits<double>::quiet_NaN()));
}

}  // namespace
