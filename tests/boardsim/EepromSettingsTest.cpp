// Settings given by name on boardsim's command line land where the program reads them, and only
// their own bytes change.
#include "codec/Decode.h"
#include "tools/boardsim/BoardDefinitions.h"
#include "tools/boardsim/BoardSimOptions.h"
#include "tools/boardsim/EepromSettings.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

// Takes name and value pairs along two paths: ApplyEepromSettings, which encodes them into an
// EEPROM image through the codec's field definitions, and ParseBoardSimOptions, which fills the
// same kind of list from command-line arguments. The round trip decodes the image with the codec
// that wrote it and compares field by field. The refusal cases check for a false result together
// with an error text. No state is shared between the tests, as each one builds its own codec or
// options.
TEST(EepromSettings, NamedSettingsReadBackAndLeaveOtherBytesBlank)
{
    std::unique_ptr<Decode> codec = LoadBoardDefinitions();
    ASSERT_TRUE(codec);
    // A signed 4-byte field, a negative value, an unsigned one and a one-byte field.
    const std::vector<EepromSetting> settings = {
        {"x_orgin", 100}, {"m_x_deviation", -3}, {"acc_distance", 40}, {"m_ink_sequence3", 2}};
    std::vector<uint8_t> image;
    std::string error;
    ASSERT_TRUE(ApplyEepromSettings(*codec, settings, image, error)) << error;

    _Message* back = codec->create_msg_by_Name("EEPROM设置");
    // The image may be shorter than the whole message, so it is laid over a buffer of the
    // message's full raw length. The 0xFF padding makes the uncovered fields decode as erased
    // ones.
    std::vector<uint8_t> whole(size_t(codec->getMsgRawLength(back)), 0xFF);
    std::copy(image.begin(), image.end(), whole.begin());
    codec->decode_msg(back, whole.data(), whole.size());
    size_t written = 0;
    for (const auto& [key, value] : settings) {
        EXPECT_EQ(codec->getParmentValue(back, key), value) << key;
        written += size_t(codec->getParmByteCount(back, codec->getIndex(back, key)));
    }
    // A blank neighbour stays blank (a shifted write would spill into it).
    EXPECT_EQ(codec->getParmentValue(back, "m_ink_sequence2"), -1);
    EXPECT_EQ(codec->getParmentValue(back, "m_ink_sequence4"), -1);
    codec->ReleaseMessage(back);
    size_t changed = 0;
    for (uint8_t byte : image) changed += byte != 0xFF;
    // This is an upper bound and not an equality, because a written byte may itself be 0xFF, as in
    // the high bytes of a small negative number in two's complement.
    EXPECT_LE(changed, written);
}

TEST(EepromSettings, UnknownKeyIsRefused)
{
    std::unique_ptr<Decode> codec = LoadBoardDefinitions();
    ASSERT_TRUE(codec);
    std::vector<uint8_t> image;
    std::string error;
    // The valid key comes first, so one good entry does not save a list with an unknown name in
    // it.
    EXPECT_FALSE(ApplyEepromSettings(*codec, {{"x_orgin", 1}, {"no_such_setting", 1}}, image, error));
    EXPECT_NE(error.find("no_such_setting"), std::string::npos);
}

TEST(EepromSettings, CommandLineSettings)
{
    struct Case {
        std::vector<std::string> args;
        bool ok;
        size_t count;
    };
    const Case cases[] = {
        {{"--adapter", "a", "--setting", "x_orgin=100", "--setting", "m_x_deviation=-2.5"}, true, 2},
        {{"--adapter", "a", "--setting", "x_orgin"}, false, 0},
        {{"--adapter", "a", "--setting", "=5"}, false, 0},
        {{"--adapter", "a", "--setting", "x_orgin="}, false, 0},
        {{"--adapter", "a", "--setting", "x_orgin=12mm"}, false, 0},
        {{"--adapter", "a", "--setting"}, false, 0},
    };
    for (const Case& c : cases) {
        BoardSimOptions options;
        std::string error;
        EXPECT_EQ(ParseBoardSimOptions(c.args, options, error), c.ok) << c.args.back();
        if (c.ok) {
            ASSERT_EQ(options.eepromSettings.size(), c.count);
            // An accepted row needs m_x_deviation=-2.5 as its second setting, since index 1 is
            // checked whatever the row. The size assertion above ends the test before a shorter
            // list could be indexed out of range.
            EXPECT_EQ(options.eepromSettings[1].first, "m_x_deviation");
            EXPECT_EQ(options.eepromSettings[1].second, -2.5);
        } else {
            EXPECT_FALSE(error.empty()) << c.args.back();
        }
    }
}

}  // namespace
