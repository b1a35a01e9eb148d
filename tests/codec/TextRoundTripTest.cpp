// Text forms set and read back.
#include <gtest/gtest.h>

#include "CodecTestUtil.h"

using codectest::CodecWith;
using codectest::Field;
using codectest::InZone;

namespace {

// The text must be spelled just as the codec prints it, down to the trailing space of an array,
// because it is both the input and the expected output.
struct RoundTrip {
    Field field;
    const char* text;
};

// Sets each text, reads it back, then repeats the reading after a trip through a frame, all under
// two time zones.
TEST(CodecTextRoundTrip, SetThenGetGivesTheTextBack)
{
    // TIME hours run past 24, as 100:59:59:999 shows. DATE counts seconds from 2012:08:01, so the
    // 2011 row is stored as the negative value -49895999.5. For annotated fields the annotation
    // text is itself accepted as input: 开 stores 1 and 错误 stores -1.
    const RoundTrip cases[] = {
        {Field{.bytes = 8, .bits = 64, .type = "TIME"}, "0:0:0:0"},
        {Field{.bytes = 8, .bits = 64, .type = "TIME"}, "12:30:15:500"},
        {Field{.bytes = 8, .bits = 64, .type = "TIME"}, "100:59:59:999"},
        {Field{.bytes = 8, .bits = 64, .type = "DATE"}, "2012:08:01 00:00:00:000"},
        {Field{.bytes = 8, .bits = 64, .type = "DATE"}, "2025:03:30 02:30:00:001"},   // a DST gap in Europe
        {Field{.bytes = 8, .bits = 64, .type = "DATE"}, "2038:12:31 23:59:59:999"},
        {Field{.bytes = 8, .bits = 64, .type = "DATE"}, "2011:01:01 12:00:00:500"},   // before the base
        {Field{.type = "UINT8", .radix = "二进制"}, "101b"},
        {Field{.bytes = 4, .bits = 32, .type = "UINT32", .radix = "十六进制"}, "DEADBEEFh"},
        {Field{.bytes = 2, .bits = 16, .type = "UINT16"}, "65535"},
        {Field{.type = "UINT8", .radix = "八进制"}, "17o"},
        {Field{.bytes = 2, .coding = "补码", .bits = 16, .type = "INT16"}, "-1234"},
        {Field{.bytes = 4, .coding = "补码", .bits = 32, .type = "INT32"}, "-2147483648"},
        {Field{.bytes = 8, .bits = 64, .type = "INT64"}, "123456789"},
        {Field{.type = "UINT8", .annotations = {"0:关", "1:开"}}, "开"},
        {Field{.bytes = 2, .coding = "补码", .bits = 16, .type = "INT16", .radix = "十六进制", .annotations = {"-1:错误", "5:五"}}, "错误"},
        {Field{.type = "INT8", .radix = "二进制", .annotations = {"3:三"}}, "三"},
        {Field{.bytes = 4, .coding = "浮点", .bits = 32, .type = "FLOAT"}, "-2.5"},
        {Field{.bytes = 8, .coding = "浮点", .bits = 64, .type = "DOUBLE"}, "0.125"},
        {Field{.bytes = 2, .bits = 16, .type = "FLOAT16"}, "1.5"},
        {Field{.bytes = 4, .bits = 32, .type = "ARRAY", .radix = "十六进制"}, "DE AD 00 01 "},
        {Field{.bytes = 8, .bits = 64, .type = "ARRAY", .radix = "文本"}, "Zorvik"},
    };
    // One zone has no clock change at present and the other has one. 02:30 on 2025:03:30 does not
    // exist in Berlin local time, so a conversion that went through local time would shift that
    // row.
    for (const char* tz : {"Asia/Shanghai", "Europe/Berlin"}) {
        InZone(tz, [&] {
            for (const auto& c : cases) {
                SCOPED_TRACE(std::string(tz) + " " + c.field.type + " " + c.text);
                // A definition cannot be exchanged in a message, so each row gets a codec with its
                // single field.
                auto codec = CodecWith({c.field});
                _Message* m = codec->create_msg_by_Name("M");
                // Fatal on refusal: otherwise the next check would compare the text with the
                // default left in the message.
                ASSERT_EQ(codec->setValue(m, 0, c.text), 0);
                EXPECT_EQ(codec->getParmentResult(m, 0), c.text);
                // and the value survives a trip through a frame where the field is bit-packed
                uint8_t frame[64] = {};
                // No row is longer than 8 bytes, so the value lies well within the 64-byte frame.
                codec->recode_msg(m, frame);
                // A new message starts at its defaults, so for rows whose text differs from the
                // default, a match must come from the frame.
                _Message* back = codec->create_msg_by_Name("M");
                codec->decode_msg(back, frame);
                EXPECT_EQ(codec->getParmentResult(back, 0), c.text) << "through a frame";
            }
        });
    }
}

}  // namespace
