// An erased EEPROM (all 0xFF) decodes into the blank values that the settings getters turn into
// their defaults.
#include "codec/Decode.h"
#include "tools/boardsim/BoardDefinitions.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

// Decodes byte images filled with 0xFF, as an erased EEPROM holds, and checks what each kind of
// field reads as: unsigned, signed, scaled, sign kept apart, and float. Further tests read
// messages that were created but never decoded, and write one field into an erased image to read
// it back. The field layouts come from LoadBoardDefinitions, and every message a codec creates is
// handed back to that codec with ReleaseMessage.
TEST(SettingsBlank, ErasedImageGivesBlankValues)
{
    std::unique_ptr<Decode> codec = LoadBoardDefinitions();
    ASSERT_NE(codec, nullptr);
    _Message* s = codec->create_msg_by_Name("EEPROM设置");
    ASSERT_NE(s, nullptr);
    const std::vector<uint8_t> erased(9728, 0xFF);
    codec->decode_msg(s, erased.data(), erased.size());

    struct Case {
        const char* key;
        double blank;
    };
    // The blank value of an unsigned field shows its width: 255 for one byte, 65535 for two and
    // 4294967295 for four. A double holds all of these exactly, so the comparison needs no
    // tolerance.
    const Case cases[] = {
        {"m_printer_type", 255},         {"m_x_print_Resolution", 255},  {"m_ink_bar_offset", 255},
        {"m_ink_bar_width", 255},        {"m_check_bar_offset", 255},    {"m_father_type", 255},
        {"m_print_feather_option", 255}, {"y_test_paper", 255},          {"m_auto_spay_time", 255},
        {"m_skip_blank_x", 255},        {"m_skip_blank_y", 255},
        {"m_ink_bar_overlap", 255},      {"m_vertical_number", 255},     {"m_hor_calibration_number", 255},
        {"m_auto_spay_count", 65535},    {"m_auto_clean_pass_span", 65535}, {"m_step_pulse_count", 65535},
        {"acc_distance", 4294967295.0},  {"pallet_height", 4294967295.0}, {"scrape_speed", 4294967295.0},
        {"m_scrape_pose1", 4294967295.0}, {"m_scrape_pose2", 4294967295.0}, {"m_y_sleep", 4294967295.0},
        {"m_manual_step_speed", 4294967295.0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(codec->getParmentValue(s, c.key), c.blank) << c.key;

    // Signed cells read -1, scaled ones one step below zero, floats as not-a-number or zero;
    // every getter maps these to its default.
    EXPECT_EQ(codec->getParmentValue(s, "m_ink_sequence0"), -1.0) << "ink sequence 255 as a byte";
    // All bits set is -1 in two's complement, whatever the width of the field.
    EXPECT_EQ(codec->getParmentValue(s, "origin_position"), -1.0);
    EXPECT_EQ(codec->getParmentValue(s, "m_y_job_space"), -1.0);
    EXPECT_EQ(codec->getParmentValue(s, "m_group_overlap0"), -1.0);
    // The raw value -1 is multiplied by the field's step: -1 * 0.5 = -0.5. The remaining paper
    // length below follows the same rule with a step of 0.01.
    EXPECT_EQ(codec->getParmentValue(s, "adjusted_two_way21"), -0.5) << "one half-dot step below zero";
    // Grille spacing keeps its sign apart: erased it reads far beyond the 1000 mm that start-up clears.
    EXPECT_NEAR(codec->getParmentValue(s, "m_grille_spacel00"), -1677.7214, 1e-6);
    // With the sign held apart from the magnitude, all bits set means the largest magnitude with a
    // minus, and not one step below zero as in the scaled fields above.
    EXPECT_NEAR(codec->getParmentValue(s, "1m_grille_spacer315"), -1677.7214, 1e-6);
    EXPECT_EQ(codec->getParmentValue(s, "auto_wet_type"), 255.0);
    EXPECT_EQ(codec->getParmentValue(s, "m_auto_wet_suck_before"), 255.0);
    EXPECT_EQ(codec->getParmentValue(s, "m_Remaining_paper_length"), -0.01);
    const double area = codec->getParmentValue(s, "m_print_area");
    // Not-a-number compares unequal to everything, itself included, so it takes isnan to accept
    // it.
    EXPECT_TRUE(std::isnan(area) || area == 0.0);
    codec->ReleaseMessage(s);
}

TEST(SettingsBlank, ErasedBoardInformationRepairsToDefaults)
{
    std::unique_ptr<Decode> codec = LoadBoardDefinitions();
    ASSERT_NE(codec, nullptr);
    _Message* info = codec->create_msg_by_Name("板卡信息");
    ASSERT_NE(info, nullptr);
    const std::vector<uint8_t> erased(1280, 0xFF);
    codec->decode_msg(info, erased.data(), erased.size());
    // The ink counts read 0 by key (the blank float pattern), so the start-up repair (below 4 or
    // above 20) replaces them with 8.7.
    for (const char* key : {"m_big_count_per_L", "m_middle_count_per_L", "m_small_count_per_L", "m_ink_price"}) {
        const double v = codec->getParmentValue(info, key);
        // Both range comparisons are false for not-a-number, so it needs a term of its own.
        EXPECT_TRUE(v < 4 || v > 20 || std::isnan(v)) << key << " = " << v;
    }
    EXPECT_EQ(codec->getParmentValue(info, "m_user_id"), 4294967295.0);
    codec->ReleaseMessage(info);
}

TEST(SettingsBlank, FreshSettingsHoldTheirDefaults)
{
    std::unique_ptr<Decode> codec = LoadBoardDefinitions();
    ASSERT_NE(codec, nullptr);
    // Nothing is decoded into the messages of this test, so the values read are those a message
    // has on creation.
    _Message* v = codec->create_msg_by_Name("电压状态");
    ASSERT_NE(v, nullptr);
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(codec->getParmentValue(v, "m_temperature" + std::to_string(i)), -100.0) << "no head reported";
    _Message* status = codec->create_msg_by_Name("板卡状态");
    EXPECT_EQ(codec->getParmentValue(status, "eepromaddr"), 65535.0) << "never a real address";
    _Message* ret = codec->create_msg_by_Name("打印返回");
    // The field at index 0 still counts as default, because no value has been set or decoded into
    // it.
    EXPECT_EQ(codec->isDefault(ret, 0), 1);
    codec->ReleaseMessage(v);
    codec->ReleaseMessage(status);
    codec->ReleaseMessage(ret);
}

} // namespace

namespace {

TEST(SettingsBlank, GrilleSpacingKeepsItsSignApart)
{
    std::unique_ptr<Decode> codec = LoadBoardDefinitions();
    ASSERT_NE(codec, nullptr);
    _Message* s = codec->create_msg_by_Name("EEPROM设置");
    std::vector<uint8_t> image(9728, 0xFF);
    codec->setValue(s, "m_grille_spacel00", -1000.5);
    // Only the field at the given index is encoded into the image. The other bytes keep their
    // 0xFF, which the check on the neighbouring field relies on.
    codec->recode_msg(s, image.data(), codec->getIndex(s, "m_grille_spacel00"));
    // A second message is decoded, so the value has to come through the image bytes and cannot be
    // the one setValue left in the first.
    _Message* back = codec->create_msg_by_Name("EEPROM设置");
    codec->decode_msg(back, image.data(), image.size());
    // The value is negative and has a fraction, so both the separate sign and the scaling must
    // survive the round trip. The small tolerance allows for rounding in the scaling.
    EXPECT_NEAR(codec->getParmentValue(back, "m_grille_spacel00"), -1000.5, 1e-9);
    EXPECT_NEAR(codec->getParmentValue(back, "m_grille_spacel01"), -1677.7214, 1e-6) << "neighbour still erased";
    codec->ReleaseMessage(s);
    codec->ReleaseMessage(back);
}

} // namespace
