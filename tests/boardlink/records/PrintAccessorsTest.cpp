/*
 * Checks small helpers for version and system texts, the Y speed, image encoders, ink sequences
 * and head order, each called directly with fixed values.
 */
#include "boardlink/records/PrintAccessors.h"
#include "boardlink/records/VersionText.h"
#include "boardlink/store/StoreHelpers.h"
#include "common/LangText.h"

#include <gtest/gtest.h>

#include <vector>

TEST(VersionText, SoftwareVersionAndSystemSuffix)
{
    std::string v;
    EXPECT_EQ(BuildSoftwareVersionText(v), "FB1073");
    // The language flag is global, so it is saved here and put back at the end for the tests that
    // run later in the same process.
    const bool english = g_englishMode;
    CString s = u"old";
    for (int i : {-1, 0, 3})
        EXPECT_TRUE(FormatSystemSuffix(s, i, 1).empty()) << "single board";
    g_englishMode = true;
    EXPECT_EQ(FormatSystemSuffix(s, 0, 2), u"(System1)");
    EXPECT_EQ(FormatSystemSuffix(s, 1, 2), u"(System2)");
    EXPECT_TRUE(FormatSystemSuffix(s, -1, 2).empty());
    g_englishMode = false;
    EXPECT_EQ(FormatSystemSuffix(s, 1, 3), u"(系统2)");
    g_englishMode = english;
}

TEST(PrintAccessors, AdjustedYSpeed)
{
    // The speed is scaled by the ratio of the last two inputs: 500 * 100 / 400 = 125.
    struct Case {
        YSpeedInputs in;
        double expected;
    } cases[] = {
        {{500, 8, 2, 100, 400}, 500},   // 8 heads or fewer: unchanged
        {{500, 12, 1, 100, 400}, 500},  // one group: unchanged
        {{500, 12, 2, 100, 400}, 125},  // scaled by 100 / 400
        {{500, 12, 2, 800, 400}, 500},  // ratio capped at 1
        {{500, 12, 2, 100, 0}, 500},    // a blank reference entry leaves the speed
    };
    for (const Case& c : cases)
        EXPECT_DOUBLE_EQ(GetAdjustedYSpeed(c.in, nullptr), c.expected);
}

TEST(PrintAccessors, EncoderLookupAndSmallHelpers)
{
    platform::gfx::ImageEncoder e = platform::gfx::ImageEncoder::Png;
    EXPECT_TRUE(GetEncoderClsid(u"image/BMP", e));
    EXPECT_EQ(e, platform::gfx::ImageEncoder::Bmp);
    EXPECT_FALSE(GetEncoderClsid(u"image/gif", e));
    EXPECT_EQ(e, platform::gfx::ImageEncoder::Bmp) << "untouched";

    EXPECT_EQ(MakeStepNozzleNumberKey(7), "m_step_nozzle_number7");

    int8_t seq[6] = {5, -1, -5, 3, 4, -8};
    // The remainder keeps the sign of the value, as in C++: 5 becomes 1, -5 becomes -1, and -8
    // becomes 0.
    ReduceInkSequenceModulo4(seq, 6);
    EXPECT_EQ(std::vector<int>(seq, seq + 6), (std::vector<int>{1, -1, -1, 3, 0, 0}));

    // Each entry names the source position: order[0] is 2, so the first result is 12.
    const uint8_t order[4] = {2, 0, 3, 1};
    EXPECT_EQ(ReorderByHeadOrder({10, 11, 12, 13}, order, 4), (std::vector<int>{12, 10, 13, 11}));
}
