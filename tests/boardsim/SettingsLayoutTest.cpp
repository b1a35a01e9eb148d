// The settings image on a board: the raw point-type and voltage bytes leave the board information
// alone, a ".bin" import brings the settings and keeps the machine's own range, and the calibration
// fields keep what the calibration pages store.
#include "SimHarness.h"

#include "codec/Decode.h"
#include "tools/boardsim/BoardDefinitions.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <utility>
#include <vector>

namespace {

// Checks where settings land in a 9728-byte EEPROM image by always going through the codec by
// field name and then looking at the bytes or decoding them again. The first test sends
// single-byte writes to a simulated board and reads its memory back; the others need only the
// codec and a local vector. MachineImage builds a complete image for one machine, and the import
// test splices two of these by byte range. The width tests encode from one message instance and
// decode into another, so a value that comes back must have passed through the bytes.
constexpr size_t kImageSize = 9728;

using Values = std::vector<std::pair<std::string, double>>;

// Board information as a machine holds it.
const Values kBoardInfo = {
    {"m_user_id", 42},           {"m_board_id", 305419896},    {"m_accountid", 65534},
    {"m_big_count_per_L", 9.5},  {"m_middle_count_per_L", 6.25}, {"m_small_count_per_L", 4.5},
    {"m_ink_price", 12.75},      {"m_print_area", 1234.5},     {"m_print_length", 5678.25},
    {"m_print_time", 3600.5},
};

// Passes only if the addresses written raw, 1030 and 1032 to 1099, overlap none of the kBoardInfo
// fields, both in the layout of the board information message and in that of the settings message.
TEST(SettingsLayout, RawPointTypeAndVoltageWritesLeaveTheBoardInformationAlone)
{
    SimHarness h;
    _Message* info = h.codec->create_msg_by_Name("板卡信息");
    ASSERT_NE(info, nullptr);
    for (const auto& [key, value] : kBoardInfo) {
        ASSERT_GE(h.codec->getIndex(info, key), 0) << key;
        h.codec->setValue(info, key, value);
    }
    // Holds the encoded board information. The loop below uses a parameter's offset in this buffer
    // as its EEPROM address too, so buffer and board memory must share one layout.
    std::vector<uint8_t> raw(1280, 0);
    h.codec->recode_msg(info, raw.data());

    // Each byte goes out as a message of its own with the next sequence number, counted from 1.
    uint32_t sequence = 1;
    const auto writeByte = [&](int address, int value) {
        h.SendMessage("运动控制",
                      {{"type", 1}, {"command", 13}, {"eepromaddr", double(address)}, {"eepromdata", double(value)}},
                      sequence++);
    };
    // The board information goes to the board a parameter at a time, byte by byte.
    for (int i = 0; i < h.codec->getParmCount(info); ++i) {
        // getParmStartByte counts from one, while the buffer and the EEPROM addresses count from
        // zero, hence the minus one.
        const int start = h.codec->getParmStartByte(info, i) - 1;
        for (int n = 0; n < h.codec->getParmByteCount(info, i); ++n)
            writeByte(start + n, raw[size_t(start + n)]);
    }
    // Then the waveform choice stores its point type, and the voltage page a code for every head a
    // board can have, low byte at 1032 + 2 x (head - 1), high byte after it.
    const int pointType = 5;
    // The raw writes come after the board information on purpose: in the other order the board
    // information would cover up an overlap instead of being damaged by it.
    writeByte(1030, pointType);
    const int lastHead = 34;
    // Integer division gives rising codes, and odd heads get 256 more so that neighbouring heads
    // differ in their high byte. Head 1 is 179 + 4 + 256 = 439, stored as 183 and 1; head 2 is 179
    // + 9 = 188, stored as 188 and 0; head 34 is 179 + 154 = 333, stored as 77 and 1.
    const auto code = [](int head) { return 179 + 154 * head / 34 + 256 * (head % 2); };
    // Head 34 ends the range: its low byte is at 1032 + 66 = 1098 and its high byte at 1099.
    for (int head = 1; head <= lastHead; ++head) {
        writeByte(1032 + 2 * (head - 1), code(head) % 256);
        writeByte(1033 + 2 * (head - 1), code(head) / 256);
    }
    // Empties the queue of frames the board sent back; the checks below read its memory directly.
    h.Take();

    std::vector<uint8_t> image(kImageSize);
    for (size_t a = 0; a < image.size(); ++a)
        image[a] = h.board->EepromByte(uint32_t(a));
    EXPECT_EQ(image[1030], pointType);
    // The shift binds tighter than the or, so this joins low byte and high byte x 256 before
    // comparing with the code.
    for (int head = 1; head <= lastHead; ++head)
        EXPECT_EQ(image[size_t(1032 + 2 * (head - 1))] | image[size_t(1033 + 2 * (head - 1))] << 8, code(head)) << head;

    // Read back as the start-up read does (board information) and as the settings are decoded.
    for (const char* name : {"板卡信息", "EEPROM设置"}) {
        // Both messages decode the same bytes, so the two layouts have to agree on where the board
        // information lies. The comparison is exact, without a tolerance.
        _Message* back = h.codec->create_msg_by_Name(name);
        h.codec->decode_msg(back, image.data(), image.size());
        for (const auto& [key, value] : kBoardInfo)
            EXPECT_EQ(h.codec->getParmentValue(back, key), value) << name << " " << key;
        h.codec->ReleaseMessage(back);
    }
    h.codec->ReleaseMessage(info);
}

// Settings that must follow an import and the machine's own values, with one set of numbers.
struct Machine {
    // The import must leave this one alone; grille, adjust, overlap and colour must instead arrive
    // from the file.
    double boardId;
    double grille;
    double adjust;
    double overlap;
    double colour;
    // Point type and voltage are put into the image as raw bytes, not through a codec field. The
    // one voltage byte fills the whole voltage range.
    uint8_t pointType;
    uint8_t voltage;
};

// Starts from an image of 0xFF bytes and decodes it first, so fields that are not set below carry
// what 0xFF decodes to when the message is encoded again.
std::vector<uint8_t> MachineImage(Decode& codec, const Machine& m)
{
    _Message* s = codec.create_msg_by_Name("EEPROM设置");
    std::vector<uint8_t> image(kImageSize, 0xFF);
    codec.decode_msg(s, image.data(), image.size());
    for (const auto& [key, value] : kBoardInfo)
        codec.setValue(s, key, value);
    // Has to follow the loop, which sets m_board_id to the shared value from kBoardInfo.
    codec.setValue(s, "m_board_id", m.boardId);
    for (const char* key : {"m_grille_spacel015", "1m_grille_spacer37"})
        codec.setValue(s, key, m.grille);
    codec.setValue(s, "adjusted_two_way21", m.adjust);
    codec.setValue(s, "m_group_overlap5", m.overlap);
    codec.setValue(s, "m_hor_calibration_001F7", m.colour);
    codec.recode_msg(s, image.data());
    codec.ReleaseMessage(s);
    // Written after recode_msg so that the encoding cannot replace these bytes. The loop fills
    // 1032 to 1099, which is 34 heads x 2 bytes.
    image[1030] = m.pointType;
    for (int a = 1032; a < 1100; ++a)
        image[size_t(a)] = m.voltage;
    return image;
}

TEST(SettingsLayout, ABinImportBringsTheSettingsAndKeepsTheMachinesOwnRange)
{
    std::unique_ptr<Decode> codec = LoadBoardDefinitions();
    ASSERT_NE(codec, nullptr);
    // Every member differs between the two machines, so each check below shows which image a value
    // came from.
    const Machine ours{111, 12.3456, 8.5, -3, -7, 2, 0x33};
    const Machine theirs{222, 45.0, -2.5, 40, 9, 6, 0x66};
    std::vector<uint8_t> image = MachineImage(*codec, ours);
    const std::vector<uint8_t> file = MachineImage(*codec, theirs);

    // The import takes bytes 0-898 and 1100 to the end from the file and keeps 899-1099.
    std::copy(file.begin(), file.begin() + 899, image.begin());
    // The end of a copy range is exclusive: the first copy stops after byte 898 and this one
    // resumes at 1100, leaving 201 bytes of the machine's own.
    std::copy(file.begin() + 1100, file.end(), image.begin() + 1100);

    _Message* s = codec->create_msg_by_Name("EEPROM设置");
    codec->decode_msg(s, image.data(), image.size());
    EXPECT_EQ(codec->getParmentValue(s, "m_board_id"), ours.boardId);
    // Both images hold the same values for these keys; only m_board_id, checked above, tells the
    // machines apart.
    for (const auto& [key, value] : kBoardInfo) {
        if (key != "m_board_id") {
            EXPECT_EQ(codec->getParmentValue(s, key), value) << key;
        }
    }
    EXPECT_EQ(image[1030], ours.pointType);
    EXPECT_EQ(image[1032], ours.voltage);
    // Byte 1099 is the last one kept, so this and the check of 1032 pin both ends of the voltage
    // range.
    EXPECT_EQ(image[1099], ours.voltage);
    for (const char* key : {"m_grille_spacel015", "1m_grille_spacer37"})
        EXPECT_NEAR(codec->getParmentValue(s, key), theirs.grille, 1e-9) << key;
    EXPECT_EQ(codec->getParmentValue(s, "adjusted_two_way21"), theirs.adjust);
    EXPECT_EQ(codec->getParmentValue(s, "m_group_overlap5"), theirs.overlap);
    EXPECT_EQ(codec->getParmentValue(s, "m_hor_calibration_001F7"), theirs.colour);
    codec->ReleaseMessage(s);
}

// Every grille spacing key: both sets, four VSD sets, sixteen heads, both directions.
std::vector<std::string> GrilleKeys()
{
    // Yields 2 x 4 x 16 x 2 = 256 keys. Set and head are joined without a separator, so
    // "m_grille_spacel015" is set 0, head 15; this stays unambiguous because the set is a single
    // digit.
    std::vector<std::string> keys;
    for (const char* prefix : {"", "1"})
        for (int v = 0; v < 4; ++v)
            for (int head = 0; head < 16; ++head)
                for (const char* side : {"l", "r"})
                    keys.push_back(std::string(prefix) + "m_grille_space" + side + std::to_string(v) +
                                   std::to_string(head));
    return keys;
}

TEST(SettingsWidths, GrilleSpacingGivesEveryDotCorrectionBackAtEveryPrintResolution)
{
    std::unique_ptr<Decode> codec = LoadBoardDefinitions();
    ASSERT_NE(codec, nullptr);
    _Message* s = codec->create_msg_by_Name("EEPROM设置");
    _Message* back = codec->create_msg_by_Name("EEPROM设置");
    const std::vector<std::string> keys = GrilleKeys();
    for (const std::string& key : keys)
        ASSERT_GE(codec->getIndex(s, key), 0) << key;
    std::vector<uint8_t> image(kImageSize, 0xFF);
    // Distances in whole dots of each print resolution, from -2048 to 2047 dots, one per key.
    for (const double dpi : {360.0, 720.0, 300.0, 600.0, 508.0, 397.0, 240.0, 450.0}) {
        const double dot = 25.4 / dpi;
        // With 256 keys the 4096 distances take 16 passes; the last starts at 1792 and ends at
        // 2047.
        for (int first = -2048; first < 2048; first += int(keys.size())) {
            for (size_t k = 0; k < keys.size(); ++k)
                codec->setValue(s, keys[k], (first + int(k)) * dot);
            codec->recode_msg(s, image.data());
            codec->decode_msg(back, image.data(), image.size());
            for (size_t k = 0; k < keys.size(); ++k) {
                const int dots = first + int(k);
                const double mm = codec->getParmentValue(back, keys[k]);
                // Allows an error of 0.0001 mm, with 1e-9 on top for floating-point noise.
                ASSERT_NEAR(mm, dots * dot, 0.0001 + 1e-9) << keys[k] << " at " << dpi << " dpi";
                // The stored value must still round to the same dot. The finest case is 720 dpi,
                // where a dot is 0.0353 mm and half a dot 0.0176 mm, far above the error allowed
                // above.
                ASSERT_EQ(std::lround(mm / dot), dots) << keys[k] << " at " << dpi << " dpi";
            }
        }
    }
    codec->ReleaseMessage(s);
    codec->ReleaseMessage(back);
}

TEST(SettingsWidths, BidirectionalAdjustmentAndGroupPositionsKeepWhatTheCalibrationPagesStore)
{
    std::unique_ptr<Decode> codec = LoadBoardDefinitions();
    ASSERT_NE(codec, nullptr);
    // The values include extremes and half steps. Doubled, -16384 and 16383.5 become -32768 and
    // 32767, the ends of a signed 16-bit number; -128 and 127 are the ends of a signed byte.
    const Values cases = {
        {"adjusted_two_way21", 8.5},       {"adjusted_two_way21", -0.5},     {"1adjusted_two_way33", 10000},
        {"adjusted_two_way2", -16384},     {"adjusted_two_way0", 16383.5},   {"1adjusted_two_way00", -9999.5},
        {"m_group_overlap0", -3},          {"m_group_overlap15", -20000},    {"m_group_overlap7", 20000},
        {"m_hor_calibration_000F0", -128}, {"1m_hor_calibration_001F7", 127},
    };
    for (const auto& [key, value] : cases) {
        _Message* s = codec->create_msg_by_Name("EEPROM设置");
        const int index = codec->getIndex(s, key);
        ASSERT_GE(index, 0) << key;
        std::vector<uint8_t> image(kImageSize, 0xFF);
        codec->setValue(s, key, value);
        // Passes the index of the one field under test; the image around it starts as 0xFF.
        codec->recode_msg(s, image.data(), index);
        _Message* back = codec->create_msg_by_Name("EEPROM设置");
        codec->decode_msg(back, image.data(), image.size());
        EXPECT_EQ(codec->getParmentValue(back, key), value) << key;
        codec->ReleaseMessage(s);
        codec->ReleaseMessage(back);
    }
}

} // namespace
