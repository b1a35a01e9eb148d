// Setters, change tracking, limits and the binary dump.
#include <gtest/gtest.h>

#include <bit>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <functional>

#include "CodecTestUtil.h"

using codectest::CodecWith;
using codectest::Example;
using codectest::Field;
using codectest::FixtureCodec;
using codectest::InZone;

namespace {

// The message name is also the key of the change list, so the same string has to be used to track,
// create and query.
const std::string kSettings = "EEPROM设置";

// Each example is a name with a function that builds its own codec, so recorded changes and values
// do not leak from one example to the next. The loop at the end runs them in order.
TEST(CodecChanges, WorkedExamples)
{
    const Example examples[] = {
        {"a tracked key set twice is recorded twice and handed out once",
         [] {
             auto codec = FixtureCodec();
             // Tracking has to be switched on before the setters run; the next example leaves this
             // line out and gets an empty list.
             codec->AddMessageName(kSettings);
             _Message* m = codec->create_msg_by_Name(kSettings);
             codec->setValue(m, "m_heater", 1.0);
             // The value is the same as before and is still recorded: the list notes calls to the
             // setter, not differences in value.
             codec->setValue(m, "m_heater", 1.0);
             EXPECT_EQ(codec->Getparmnamesize(kSettings), 2);
             EXPECT_EQ(codec->Getparmnames(kSettings), (std::vector<std::string>{"m_heater", "m_heater"}));
             // Getparmnames empties the list as it returns it, whereas Getparmnamesize above left
             // it alone. Asking for the size after fetching the names therefore gives 0.
             EXPECT_EQ(codec->Getparmnamesize(kSettings), 0);
         }},
        {"an untracked message records nothing",
         [] {
             auto codec = FixtureCodec();
             _Message* m = codec->create_msg_by_Name(kSettings);
             codec->setValue(m, "m_heater", 1.0);
             EXPECT_EQ(codec->Getparmnamesize(kSettings), 0);
             EXPECT_TRUE(codec->Getparmnames(kSettings).empty());
         }},
        {"annotated with limits 0..3: 2.7 stores 2, 4.0 stores nothing, both recorded",
         [] {
             auto codec = FixtureCodec();
             codec->AddMessageName(kSettings);
             _Message* m = codec->create_msg_by_Name(kSettings);
             codec->setValue(m, "m_print_mode", 2.7);
             // The fraction is cut off, not rounded: 2.7 becomes 2, where rounding would give 3.
             EXPECT_EQ(codec->getParmentValue(m, std::string("m_print_mode")), 2.0);
             codec->setValue(m, "m_print_mode", 4.0);
             EXPECT_EQ(codec->getParmentValue(m, std::string("m_print_mode")), 2.0);
             // The refused 4.0 counts as well, so a recorded key does not prove that its value
             // changed.
             EXPECT_EQ(codec->Getparmnamesize(kSettings), 2);
         }},
        {"TIME text 12:30:15:500 stores 450155000",
         [] {
             auto codec = CodecWith({Field{.bytes = 8, .bits = 64, .type = "TIME"}});
             _Message* m = codec->create_msg_by_Name("M");
             EXPECT_EQ(codec->setValue(m, 0, "12:30:15:500"), 0);
             // The time is stored in ten-thousandths of a second since midnight: 12 * 3600 + 30 *
             // 60 + 15 = 45015 seconds, plus 0.5 for the 500 ms, times 10000 gives 450155000.
             EXPECT_EQ(m->number(0), 450155000u);
             EXPECT_EQ(codec->getParmentResult(m, 0), "12:30:15:500");
         }},
        {"DATE text 2012:08:02 00:00:00:250 stores 86400.25 and shows the same text",
         [] {
             auto codec = CodecWith({Field{.bytes = 8, .bits = 64, .type = "DATE"}});
             _Message* m = codec->create_msg_by_Name("M");
             // Two zones far apart must give the same number, so the conversion may not depend on
             // the local time zone.
             for (const char* tz : {"Asia/Shanghai", "America/Los_Angeles"}) {
                 InZone(tz, [&] {
                     for (const char* text : {"2012:08:02 00:00:00:250", "2012 08 02 00 00 00 250"}) {
                         // Cleared before each text, so that a setter which stores nothing cannot
                         // pass on the value left by the previous round.
                         m->setNumber(0, 0);
                         EXPECT_EQ(codec->setValue(m, 0, text), 0);
                         // The 64-bit number holds the bit pattern of a double, hence the
                         // bit_cast. 86400 is one day in seconds, so the count starts at
                         // 2012:08:01 00:00:00, and the 250 ms are the .25.
                         EXPECT_EQ(std::bit_cast<double>(m->number(0)), 86400.25) << text << " " << tz;
                         EXPECT_EQ(codec->getParmentResult(m, 0), "2012:08:02 00:00:00:250");
                     }
                 });
             }
         }},
        {"UINT16 text 1Fh stores 31",
         [] {
             auto codec = CodecWith({Field{.bytes = 2, .bits = 16, .type = "UINT16"}});
             _Message* m = codec->create_msg_by_Name("M");
             EXPECT_EQ(codec->setValue(m, 0, "1Fh"), 0);
             // The trailing h marks hexadecimal: 1 * 16 + 15 = 31.
             EXPECT_EQ(m->number(0), 31u);
         }},
        {"number text 3412 of a little-endian UINT16 stores 1234h",
         [] {
             auto codec = CodecWith({Field{.bytes = 2, .order = "低字节在前", .bits = 16, .type = "UINT16"}});
             _Message* m = codec->create_msg_by_Name("M");
             // The digits are given in the order of the bytes, 34 then 12. With the low byte
             // first, 34h is the low half and 12h the high half, which gives 1234h.
             EXPECT_EQ(codec->setValueByNumberString(m, 0, "3412"), 0);
             EXPECT_EQ(m->number(0), 0x1234u);
         }},
        {"SaveBin of no message returns -1 and writes nothing",
         [] {
             auto codec = FixtureCodec();
             const std::string path = testing::TempDir() + "codec_savebin_null.bin";
             // A file left by an earlier run would make the check below fail, so it is removed
             // first. Removing a file that does not exist is not an error.
             std::filesystem::remove(path);
             EXPECT_EQ(codec->SaveBin(nullptr, path), -1);
             EXPECT_FALSE(std::filesystem::exists(path));
         }},
    };
    for (const auto& e : examples) {
        // The trace adds the example's name to a failure, which otherwise would show only a line
        // inside a lambda.
        SCOPED_TRACE(e.name);
        e.check();
    }
}

// Covers the setters that take text, by key and by index, with the ways they refuse: unknown text,
// value out of range, unknown key or index, null text and null message. The change list is then
// compared as a whole, since its entries follow the calls and not the successes.
TEST(CodecChanges, TextSettersRecordAndRefuse)
{
    auto codec = FixtureCodec();
    codec->AddMessageName(kSettings);
    codec->AddMessageName(kSettings);   // an existing list is kept
    _Message* m = codec->create_msg_by_Name(kSettings);
    // The annotation text is translated to its number, here 1. The field is set by key and read
    // back by index 8, which shows that both address the same field.
    EXPECT_EQ(codec->setValue(m, std::string("m_print_mode"), "双向"), 0);
    EXPECT_EQ(codec->getParmentValue(m, 8), 1.0);
    EXPECT_EQ(codec->setValue(m, 8, "没有"), -1);            // not an annotation text
    EXPECT_EQ(codec->setValue(m, 8, "其它(其它)"), -1);       // value 7 outside 0..3
    // Still 1: neither refused call has touched the stored value.
    EXPECT_EQ(codec->getParmentValue(m, 8), 1.0);
    EXPECT_EQ(codec->setValue(m, std::string("nope"), "1"), -1);
    EXPECT_EQ(codec->setValue(m, 99, "1"), -1);
    EXPECT_EQ(codec->setValue(m, 0, static_cast<const char*>(nullptr)), -1);
    EXPECT_EQ(codec->setValue(nullptr, 0, "1"), -1);
    EXPECT_EQ(codec->setValue(nullptr, std::string("m_heater"), "1"), -1);
    // Three calls name m_print_mode, yet four entries are expected, so entries and calls are not
    // one to one. The unknown key is listed, while index 99, the null text and the null message
    // leave no entry.
    EXPECT_EQ(codec->Getparmnames(kSettings),
              (std::vector<std::string>{"m_print_mode", "m_print_mode", "m_print_mode", "m_print_mode", "nope"}));
    codec->setValue(m, "nope", 3.0);   // an absent key changes nothing but is recorded
    // The value uses both the highest and the lowest of 64 bits. A double has 53 bits of precision
    // and would lose the last one, so this fails if the 64-bit path goes through a double.
    codec->setValueUint64(m, "m_offset", 0x8000000000000001u);
    EXPECT_EQ(codec->getParmentResult64(m, "m_offset"), 0x8000000000000001u);
    // Getparmnames above emptied the list, so the 2 counts only the absent key and m_offset.
    EXPECT_EQ(codec->Getparmnamesize(kSettings), 2);
}

// One message holds five fields of different types, so that storing and limit checking can be
// compared side by side. The setter and IsInLimit are separate here: a value may be stored and
// still be reported as outside.
TEST(CodecChanges, StoresByDisplayTypeAndChecksLimits)
{
    // The fields follow one another without overlap, starting at bytes 0, 3, 4, 6 and 10. Their
    // positions in this list are the indices 0 to 4 used below.
    auto codec = CodecWith({Field{.key = "arr", .bytes = 3, .bits = 24, .type = "ARRAY", .radix = "十六进制"},
                            Field{.key = "lim", .start = 3, .type = "INT8", .upper = "10", .lower = "-10"},
                            Field{.key = "half", .start = 4, .bytes = 2, .bits = 16, .type = "FLOAT16"},
                            Field{.key = "txt", .start = 6, .bytes = 4, .bits = 32, .type = "ARRAY", .radix = "文本"},
                            Field{.key = "flt", .start = 10, .bytes = 4, .bits = 32, .type = "FLOAT", .upper = "1.5",
                                  .lower = "-1.5"}});
    _Message* m = codec->create_msg_by_Name("M");
    codec->setValue(m, "arr", 258.9);
    // 258.9 is cut to 258, which is 102h. Its low byte 02 fills each of the three bytes, and the
    // text ends with a space.
    EXPECT_EQ(codec->getParmentResult(m, 0), "02 02 02 ");
    codec->setValue(m, "lim", -12);   // no limit test without annotations
    EXPECT_EQ(codec->getParmentValue(m, 1), -12.0);
    EXPECT_EQ(codec->IsInLimit(m, 1), 0);
    codec->setValue(m, "lim", -10);
    // The limits are inclusive: -10 is the lower limit itself and counts as inside.
    EXPECT_EQ(codec->IsInLimit(m, 1), 1);
    codec->setValue(m, "half", 1.5);
    // FLOAT16 is the upper half of a 32-bit float, not the IEEE half format: 1.5 is 3FC00000h as a
    // float, and its upper 16 bits are 3FC0h.
    EXPECT_EQ(m->number(2), 0x3FC0u);
    // A field without limits counts as inside.
    EXPECT_EQ(codec->IsInLimit(m, 2), 1);
    EXPECT_EQ(codec->setValue(m, 3, "LONGER"), 0);
    // The field has four bytes, so the text is cut after four characters, and the setter still
    // reports success.
    EXPECT_EQ(codec->getParmentResult(m, 3), "LONG");
    codec->setValue(m, "flt", 1.75);
    // 1.75 lies above the upper limit of 1.5; both numbers are exact in binary, so rounding plays
    // no part.
    EXPECT_EQ(codec->IsInLimit(m, 4), 0);
    EXPECT_EQ(codec->IsInLimit(m, 0), 1);
    // A null message and an unknown index answer 0, the same as a value outside the limits, so the
    // caller cannot tell these cases apart.
    EXPECT_EQ(codec->IsInLimit(nullptr, 0), 0);
    EXPECT_EQ(codec->IsInLimit(m, 42), 0);
    EXPECT_EQ(codec->setValueByNumberString(nullptr, 0, "1"), -1);
    EXPECT_EQ(codec->setValueByNumberString(m, 0, nullptr), -1);
}

TEST(CodecChanges, SaveBinWritesTheRawBuffer)
{
    auto codec = FixtureCodec();
    _Message* m = codec->create_msg_by_Name(kSettings);
    // The defaults are encoded into the message's own raw buffer first, because that buffer is
    // what the file is compared with below.
    codec->recode_msg(m, m->rawbuf);
    const std::string path = testing::TempDir() + "codec_savebin.bin";
    EXPECT_EQ(codec->SaveBin(m, path), 0);
    std::ifstream in(path, std::ios::binary);
    // The extra parentheses around the first iterator keep the line from being parsed as a
    // function declaration.
    const std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The file has the full size of the buffer, whatever the length of the message. It is asserted
    // because the checks below index up to byte 27.
    ASSERT_EQ(bytes.size(), kRawBufferSize);
    EXPECT_EQ(static_cast<uint8_t>(bytes[0]), 1);      // m_x_print_Resolution default
    // The cast is needed where char is signed: FBh would otherwise compare as -5 and not as 251.
    EXPECT_EQ(static_cast<uint8_t>(bytes[3]), 0xFB);   // m_grille_spacel -5, low byte first
    EXPECT_EQ(std::string(bytes.begin() + 22, bytes.begin() + 28), "ZORVIK");
    std::filesystem::remove(path);
}

}  // namespace
