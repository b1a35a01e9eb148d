// Encoding instance values into frames.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>

#include "CodecTestUtil.h"

using codectest::CodecWith;
using codectest::Field;

namespace {

// Sets values on message instances, encodes them into frames and compares the bytes, often
// decoding them again to close the loop. recode_msg without an index clears the message's raw size
// and writes the whole message; with an index it changes one parameter's bits and leaves the rest
// of the frame. Scaled values are divided by the scale and rounded before they are stored, so a
// round trip may return a neighbouring value. The two constants are fields shared between tests.
const Field kTenths{.start = 4, .bytes = 2, .coding = "补码", .bits = 16, .scale = "0.1", .type = "DOUBLE"};
// The magnitude takes bits 0 to 6 of the first byte, and the sign is a separate flag in bit 7 of
// byte 10, counted from 1, so frame[9]. -3.0 is stored as 6 with the flag set.
const Field kHalvesSigned{.start = 0, .bytes = 1, .bits = 7, .signByte = "10", .signBit = "7", .scale = "0.5",
                          .type = "DOUBLE"};

struct EncodeCase {
    const char* name;
    Field field;
    double value;                    // set with setValue
    // Starts at frame index from, so a field in the middle of a frame lists just its own bytes.
    std::vector<uint8_t> expected;   // frame bytes from the field's start
    int from;                        // 0-based frame position of expected[0]
    double decoded;                  // the value decoding gives back
};

TEST(CodecEncoding, WorkedExamples)
{
    // 20.04 / 0.1 is 200.4, which rounds to 200 or 00C8h and decodes to 20.0. -0.25 / 0.5 is -0.5,
    // a tie that goes away from zero to -1, so FFh decodes to -0.5. With scale 2, 6.0 is stored as
    // the double 3.0, which begins 40 08. 1Fh in a 4-bit field keeps its low four bits, 0Fh, with
    // no error.
    const EncodeCase cases[] = {
        {"-20.0 at scale 0.1 is -200: FF 38", kTenths, -20.0, {0xFF, 0x38}, 4, -20.0},
        {"20.04 at scale 0.1 is 200: 00 C8", kTenths, 20.04, {0x00, 0xC8}, 4, 20.0},
        {"-20.04 at scale 0.1 is -200: FF 38", kTenths, -20.04, {0xFF, 0x38}, 4, -20.0},
        {"-0.25 at scale 0.5 rounds away from zero to -1", Field{.bytes = 1, .coding = "补码", .bits = 8, .scale = "0.5", .type = "DOUBLE"}, -0.25, {0xFF}, 0, -0.5},
        {"0.25 at scale 0.5 rounds away from zero to 1", Field{.bytes = 1, .coding = "补码", .bits = 8, .scale = "0.5", .type = "DOUBLE"}, 0.25, {0x01}, 0, 0.5},
        {"-3.0 at scale 0.5, sign flag: field 6, bit 7 of byte 10 set", kHalvesSigned, -3.0, {0x06}, 0, -3.0},
        {"3 bytes big-endian at start bit 8: 123456h writes 12 34 56",
         Field{.start = 1, .bytes = 3, .startBit = 8, .bits = 24, .type = "UINT32"}, 0x123456, {0x12, 0x34, 0x56}, 1, 0x123456},
        {"little-endian 2 bytes", Field{.bytes = 2, .order = "低字节在前", .bits = 16, .type = "UINT16"}, 0x1234, {0x34, 0x12}, 0, 0x1234},
        {"IEEE single", Field{.bytes = 4, .coding = "浮点", .bits = 32, .type = "FLOAT"}, 1.5, {0x3F, 0xC0, 0, 0}, 0, 1.5},
        {"IEEE double, scale 2", Field{.bytes = 8, .coding = "浮点", .bits = 64, .scale = "2", .type = "DOUBLE"}, 6.0,
         {0x40, 0x08, 0, 0, 0, 0, 0, 0}, 0, 6.0},
        {"values wider than the field lose their high bits", Field{.bits = 4}, 0x1F, {0x0F}, 0, 15},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto codec = CodecWith({c.field});
        _Message* m = codec->create_msg_by_Name("M");
        codec->setValue(m, "f", c.value);
        uint8_t frame[64];
        // A nonzero fill exposes leftovers: the 4-bit case expects 0Fh, so the E in the upper half
        // must have been cleared.
        std::memset(frame, 0xEE, sizeof frame);
        ASSERT_EQ(codec->recode_msg(m, frame), 0);
        EXPECT_EQ(std::vector<uint8_t>(frame + c.from, frame + c.from + c.expected.size()), c.expected);
        // Decoding the frame gives the value back.
        _Message* back = codec->create_msg_by_Name("M");
        // A second instance is used, so the value can come only from the frame and not from the
        // earlier setValue.
        codec->decode_msg(back, frame);
        EXPECT_EQ(codec->getParmentValue(back, 0), c.decoded) << "round trip";
    }
}

TEST(CodecEncoding, SignFlagIsSetAndClearedAlone)
{
    auto codec = CodecWith({kHalvesSigned});
    _Message* m = codec->create_msg_by_Name("M");
    uint8_t frame[64] = {};
    // 15h has bit 7 clear and other bits set. Encoding -3.0 must turn it into 95h and 3.0 back
    // into 15h, while frame[0] holds the magnitude 6 both times.
    frame[9] = 0x15;
    codec->setValue(m, "f", -3.0);
    codec->recode_msg(m, frame, 0);
    EXPECT_EQ(frame[0], 6);
    EXPECT_EQ(frame[9], 0x95);
    codec->setValue(m, "f", 3.0);
    codec->recode_msg(m, frame, 0);
    EXPECT_EQ(frame[0], 6);
    EXPECT_EQ(frame[9], 0x15);
    _Message* back = codec->create_msg_by_Name("M");
    frame[9] = 0x80;
    codec->decode_msg(back, frame);
    EXPECT_EQ(codec->getParmentValue(back, 0), -3.0);
}

// Both fields share byte 2. Writing 3 to the upper half of A5h gives 35h: the lower 5 survives
// although the instance holds 0 for "lo". An index outside the two parameters returns -1.
TEST(CodecEncoding, OneParameterChangesOnlyItsBits)
{
    auto codec = CodecWith({Field{.key = "lo", .start = 2, .bits = 4}, Field{.key = "hi", .start = 2, .startBit = 4, .bits = 4}});
    _Message* m = codec->create_msg_by_Name("M");
    uint8_t frame[64];
    std::memset(frame, 0xA5, sizeof frame);
    codec->setValue(m, "hi", 0x3);
    codec->recode_msg(m, frame, 1);
    EXPECT_EQ(frame[2], 0x35);
    EXPECT_EQ(frame[1], 0xA5);
    EXPECT_EQ(frame[3], 0xA5);
    EXPECT_EQ(codec->recode_msg(m, frame, 5), -1);
}

// The hex field at start 235 comes out as zeros although a value was set, while the text field at
// 245 and the hex field at 10 are written. The field with 0 bits contributes nothing, so its
// default 77 does not appear. The frame was filled with EEh, so the zeros come from the encoder.
TEST(CodecEncoding, ByteFieldsNearTheEndAndEmptyFields)
{
    auto codec = CodecWith({Field{.key = "hex", .start = 235, .bytes = 8, .bits = 64, .type = "ARRAY", .radix = "十六进制"},
                            Field{.key = "txt", .start = 245, .bytes = 8, .bits = 64, .type = "ARRAY", .radix = "文本"},
                            Field{.key = "none", .start = 300, .bytes = 2, .bits = 0, .type = "UINT16", .deflt = "77"},
                            Field{.key = "near", .start = 10, .bytes = 4, .bits = 32, .type = "ARRAY", .radix = "十六进制"}},
                           400);
    _Message* m = codec->create_msg_by_Name("M");
    codec->setValue(m, 0, "11 22 33 44 55 66 77 88");
    codec->setValue(m, 1, "TEXT");
    codec->setValue(m, 3, "0A 0B");
    std::vector<uint8_t> frame(400, 0xEE);
    codec->recode_msg(m, frame.data());
    EXPECT_EQ(std::vector<uint8_t>(frame.begin() + 235, frame.begin() + 243), std::vector<uint8_t>(8, 0));
    EXPECT_EQ(std::string(frame.begin() + 245, frame.begin() + 249), "TEXT");
    EXPECT_EQ(frame[300], 0);
    EXPECT_EQ(frame[301], 0);
    EXPECT_EQ(frame[10], 0x0A);
    EXPECT_EQ(frame[11], 0x0B);
}

// The raw size is 8, so bytes 0 to 7 are cleared before the value goes in and byte 8 keeps its
// EEh. A caller's buffer must therefore hold at least the raw size. The value snapshot is equal
// before and after, so encoding does not modify the instance.
TEST(CodecEncoding, WholeEncodeZeroesTheRawSizeOnlyAndKeepsTheInstance)
{
    auto codec = CodecWith({Field{.key = "a", .start = 0, .deflt = "5"}}, 8);
    _Message* m = codec->create_msg_by_Name("M");
    const std::vector<uint8_t> before = codec->getValueData(m);
    uint8_t frame[16];
    std::memset(frame, 0xEE, sizeof frame);
    EXPECT_EQ(codec->recode_msg(m, frame), 0);
    EXPECT_EQ(frame[0], 5);
    EXPECT_EQ(frame[7], 0);
    EXPECT_EQ(frame[8], 0xEE);
    EXPECT_EQ(codec->getValueData(m), before);
    EXPECT_EQ(codec->recode_msg(nullptr, frame), -1);
    EXPECT_EQ(codec->recode_msg(nullptr, frame, 0), -1);
    EXPECT_EQ(codec->msg_recode_handle(nullptr, frame), -1);
}

TEST(CodecEncoding, ByNameAndBitReset)
{
    auto codec = CodecWith({Field{.key = "d", .bytes = 2, .coding = "补码", .bits = 16, .scale = "0.5", .type = "DOUBLE"},
                            Field{.key = "i", .start = 2, .bytes = 2, .coding = "补码", .bits = 16, .type = "INT16"}});
    uint8_t frame[64];
    // One value per parameter, in index order. -1.5 / 0.5 is -3, or FFFDh. The unscaled INT16
    // drops the fraction instead of rounding, so -2.9 becomes -2, or FFFEh.
    const double values[] = {-1.5, -2.9};
    _Message* m = codec->recode_msg_by_name("M", frame, values);
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(frame[0], 0xFF);
    EXPECT_EQ(frame[1], 0xFD);
    EXPECT_EQ(frame[2], 0xFF);
    EXPECT_EQ(frame[3], 0xFE);
    EXPECT_EQ(codec->recode_msg_by_name("nope", frame, values), nullptr);
    // Clears the bits of parameter 1 in the frame, bytes 2 and 3, and leaves the neighbouring
    // parameter alone.
    Decode::BitReset(m->parm(1), &m->values[1], frame);
    EXPECT_EQ(frame[2], 0);
    EXPECT_EQ(frame[3], 0);
    EXPECT_EQ(frame[0], 0xFF);
}

}  // namespace
