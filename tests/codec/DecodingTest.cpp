// Decoding frames into message instances.
#include <gtest/gtest.h>

#include <bit>
#include <cstring>
#include <functional>

#include "CodecTestUtil.h"

using codectest::CodecWith;
using codectest::Field;

namespace {

// Builds small codecs from field rows, decodes hand-written frames into message instances and
// compares the stored slot and the value read back with worked numbers. A field's start counts
// frame bytes from 0, while its sign byte counts from 1. Decoding writes into the instance, and
// getParmentValue, getParmentResult, number and readField then read it, so an instance must exist
// before a frame is decoded into it. Later tests cover short frames, partial decoding, null
// arguments and the byte and bit reversal helpers.
struct DecodeCase {
    const char* name;
    std::vector<Field> fields;
    std::vector<uint8_t> frame;   // from frame byte 1
    int index;
    double value;                 // getParmentValue by index
    uint64_t number;              // the slot's 8 bytes
};

TEST(CodecDecoding, WorkedExamples)
{
    // FF38h is -200 as two's complement, and times 0.1 gives -20.0. B3h is 10110011, so its bits 4
    // and 3 are 1 and 0, which is 2. Sign byte 7 is frame index 6, where 80h has bit 7 set, so
    // 012Ch becomes -300. With bit 63 alone set, getParmentValue reads the slot as signed and
    // returns -2^63 even for UINT64. 3FC00000h is 1.5, doubled by the scale, and the slot keeps
    // the single-precision bits of 3.0 with its upper half zero.
    const DecodeCase cases[] = {
        {"two's complement FF 38 at scale 0.1 is -20.0",
         {Field{.start = 4, .bytes = 2, .coding = "补码", .bits = 16, .scale = "0.1", .type = "DOUBLE"}},
         {0, 0, 0, 0, 0xFF, 0x38},
         0, -20.0, std::bit_cast<uint64_t>(-20.0)},
        {"3 bytes low byte first, start bit 8: bytes 01 02 03 give 030201h",
         {Field{.bytes = 3, .order = "低字节在前", .startBit = 8, .bits = 24, .type = "UINT32"}},
         {1, 2, 3},
         0, 0x030201, 0x030201},
        {"start bit 3, 2 bits of B3h is 2",
         {Field{.startBit = 3, .bits = 2}},
         {0xB3},
         0, 2, 2},
        {"sign-magnitude with a sign flag in byte 7 bit 7 is negative",
         {Field{.bytes = 2, .bits = 16, .signByte = "7", .signBit = "7", .type = "INT16"}},
         {0x01, 0x2C, 0, 0, 0, 0, 0x80},
         0, -300, static_cast<uint64_t>(int64_t{-300})},
        {"40-bit two's complement at start bit 24, all ones, is -1",
         {Field{.bytes = 5, .coding = "补码", .startBit = 24, .bits = 40, .type = "INT64"}},
         {0xFF, 0xFF, 0xFF, 0xFF, 0xFF},
         0, -1, ~uint64_t{0}},
        {"8 bytes low bit first: 01 00 .. 00 gives bit 63 only",
         {Field{.bytes = 8, .order = "低位在前", .bits = 64, .type = "UINT64"}},
         {1, 0, 0, 0, 0, 0, 0, 0},
         0, static_cast<double>(static_cast<int64_t>(uint64_t{1} << 63)), uint64_t{1} << 63},
        {"IEEE single with a scale of 2",
         {Field{.bytes = 4, .coding = "浮点", .bits = 32, .scale = "2", .type = "FLOAT"}},
         {0x3F, 0xC0, 0, 0},
         0, 3.0, std::bit_cast<uint32_t>(3.0f)},
        {"sign flag clear keeps the magnitude, scale 0.5 on DOUBLE",
         {Field{.start = 1, .bytes = 1, .signByte = "1", .signBit = "0", .scale = "0.5", .type = "DOUBLE"}},
         {0x00, 0x07},
         0, 3.5, std::bit_cast<uint64_t>(3.5)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto codec = CodecWith(c.fields);
        _Message* m = codec->create_msg_by_Name("M");
        std::vector<uint8_t> frame(64, 0);
        // The rest stays zero up to 64 bytes, the raw size CodecWith gives a message by default,
        // because decode_msg gets no length here.
        std::copy(c.frame.begin(), c.frame.end(), frame.begin());
        ASSERT_EQ(codec->decode_msg(m, frame.data()), 0);
        EXPECT_EQ(m->number(c.index), c.number);
        EXPECT_EQ(codec->getParmentValue(m, c.index), c.value);
    }
}

// Parameter i sits in frame byte i, so a count of 3 turns p0 to p2 into 55h while p3 to p9 keep
// their default 7.
TEST(CodecDecoding, ByLengthDecodesOnlyTheFirstParameters)
{
    std::vector<Field> fields;
    for (int i = 0; i < 10; ++i)
        fields.push_back(Field{.key = "p" + std::to_string(i), .start = i, .deflt = "7"});
    auto codec = CodecWith(fields);
    _Message* m = codec->create_msg_by_Name("M");
    std::vector<uint8_t> frame(64, 0x55);
    EXPECT_EQ(codec->decode_msgbylen(m, frame.data(), 3), 0);
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(codec->getParmentValue(m, i), i < 3 ? 0x55 : 7) << i;
    // A count of -1 sets no limit: the last parameter is decoded too.
    EXPECT_EQ(codec->decode_msgbylen(m, frame.data(), -1), 0);
    EXPECT_EQ(codec->getParmentValue(m, 9), 0x55);
}

TEST(CodecDecoding, TextFieldTakesEveryFrameByte)
{
    auto codec = CodecWith({Field{.start = 2, .bytes = 16, .bits = 128, .type = "ARRAY", .radix = "文本"}});
    _Message* m = codec->create_msg_by_Name("M");
    std::vector<uint8_t> frame(64, 0);
    // The literal has 15 characters including the inner zero, so the 16 bytes copied also take in
    // its terminator.
    std::memcpy(frame.data() + 2, "AB\0CDEFGHIJKLMN", 16);
    codec->decode_msg(m, frame.data());
    uint8_t field[16];
    m->readField(0, field, 16);
    EXPECT_EQ(std::memcmp(field, "AB\0CDEFGHIJKLMN", 16), 0);
    // The text result ends at the first zero byte, although readField above returns the bytes
    // behind it as well.
    EXPECT_EQ(codec->getParmentResult(m, 0), "AB");
}

// A parameter is skipped and keeps its old value when its bytes, or the byte of its sign flag,
// cannot be read. The message is 48 bytes: the tail at bytes 40 to 43 lies outside the 10-byte
// frame, and sign byte 60 lies outside the message itself. The blob is declared with 0 bits, yet
// its 36 bytes are decoded, so a byte field takes its size from the byte count.
TEST(CodecDecoding, ShortFramesAndLongByteFieldsAreReadSafely)
{
    auto codec = CodecWith({Field{.key = "head", .start = 0, .bytes = 2, .bits = 16, .type = "UINT16", .deflt = "9"},
                            Field{.key = "tail", .start = 40, .bytes = 4, .bits = 32, .type = "UINT32", .deflt = "9"},
                            Field{.key = "signed", .start = 2, .bytes = 1, .signByte = "60", .signBit = "7",
                                  .type = "INT8", .deflt = "9"},
                            Field{.key = "blob", .start = 4, .bytes = 36, .bits = 0, .type = "ARRAY",
                                  .radix = "十六进制"}},
                           48);
    _Message* m = codec->create_msg_by_Name("M");
    // A 10-byte heap frame: anything read past it would be caught by the address sanitizer.
    std::unique_ptr<uint8_t[]> frame(new uint8_t[10]);
    std::memset(frame.get(), 0x11, 10);
    EXPECT_EQ(codec->decode_msg(m, frame.get(), 10), 0);
    EXPECT_EQ(codec->getParmentValue(m, std::string("head")), 0x1111);
    EXPECT_EQ(codec->getParmentValue(m, std::string("tail")), 9);     // not in the frame: unchanged
    EXPECT_EQ(codec->getParmentValue(m, std::string("signed")), 9);   // sign flag beyond the message
    // The whole 36-byte field arrives when the frame holds it.
    std::vector<uint8_t> full(48);
    // Each byte holds its own index, so a field's content shows where it was read: the blob starts
    // with 4 and the tail with 28h, which is 40.
    for (std::size_t i = 0; i < full.size(); ++i)
        full[i] = static_cast<uint8_t>(i);
    EXPECT_EQ(codec->decode_msg(m, full.data(), full.size()), 0);
    uint8_t blob[36];
    m->readField(3, blob, 36);
    for (int i = 0; i < 36; ++i)
        EXPECT_EQ(blob[i], 4 + i);
    EXPECT_EQ(codec->getParmentValue(m, std::string("tail")), 0x28292A2B);
    // Frames longer than the message are read only up to its raw size.
    EXPECT_EQ(codec->decode_msg(m, full.data(), 1000000), 0);
}

// decode_msg_by_name looks up the message, decodes the frame and also writes one double per
// parameter to the caller's array, which must have room for them. 0003h at scale 0.5 is 1.5,
// 40200000h is 2.5 as IEEE single, and FFFEh is -2. An unknown name gives null, a null message -1.
TEST(CodecDecoding, NullArgumentsAndByNameDecoding)
{
    auto codec = CodecWith({Field{.key = "d", .bytes = 2, .coding = "补码", .bits = 16, .scale = "0.5", .type = "DOUBLE"},
                            Field{.key = "f", .start = 2, .bytes = 4, .coding = "浮点", .bits = 32, .type = "FLOAT"},
                            Field{.key = "i", .start = 6, .bytes = 2, .coding = "补码", .bits = 16, .type = "INT16"}});
    uint8_t frame[64] = {0x00, 0x03, 0x40, 0x20, 0x00, 0x00, 0xFF, 0xFE};
    EXPECT_EQ(codec->decode_msg(nullptr, frame), -1);
    EXPECT_EQ(codec->msg_decode_handle(nullptr, frame), -1);
    double values[3] = {};
    _Message* m = codec->decode_msg_by_name("M", frame, values);
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(values[0], 1.5);
    EXPECT_EQ(values[1], 2.5);
    EXPECT_EQ(values[2], -2.0);
    EXPECT_EQ(codec->decode_msg_by_name("nope", frame, values), nullptr);
    EXPECT_EQ(codec->getParmentValue(codec->decode_msg_by_name_private("M", frame), 2), -2.0);
}

TEST(CodecDecoding, ReverseHelpers)
{
    BIT64_UNION w{};
    w.value = 0x5;
    Decode::reverse_BitOrder(&w, 0, 1);   // bit 2 lies outside and does not contribute
    EXPECT_EQ(w.value, uint64_t{1} << 63);
    uint8_t bytes[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    Decode::Int64Chang(bytes);
    EXPECT_EQ(bytes[0], 8);
    EXPECT_EQ(bytes[7], 1);

    // A 6-byte field has the whole 8-byte group at its start reversed: byte 0 becomes 8, where a
    // swap of just 6 bytes would give 6. The 2-byte field keeps its order.
    auto codec = CodecWith({Field{.key = "six", .start = 0, .bytes = 6, .bits = 48, .type = "UINT64"},
                            Field{.key = "two", .start = 8, .bytes = 2, .bits = 16, .type = "UINT16"}},
                           16);
    uint8_t frame[16] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
    EXPECT_EQ(codec->reverse_ele(codec->create_msg_by_Name("M"), frame), 1);
    EXPECT_EQ(frame[0], 8);
    EXPECT_EQ(frame[8], 9);
}

// A scale on a sign-magnitude field needs a display type that can hold fractions. With UINT8 the
// codec prints a message naming the key, followed by a line of dashes, and stores the number
// unscaled: 6 stays 6 instead of becoming 3. The report goes to standard output, so capture has to
// start before decoding.
TEST(CodecDecoding, ScaleOnAnIntegerSignMagnitudeFieldIsReported)
{
    auto codec = CodecWith({Field{.key = "bad", .scale = "0.5", .type = "UINT8"}});
    _Message* m = codec->create_msg_by_Name("M");
    uint8_t frame[64] = {6};
    testing::internal::CaptureStdout();
    codec->decode_msg(m, frame);
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find("解码表中参数bad的显示类型填写不正确"), std::string::npos);
    EXPECT_NE(out.find(std::string(63, '-')), std::string::npos);
    EXPECT_EQ(codec->getParmentValue(m, 0), 6);
}

}  // namespace
