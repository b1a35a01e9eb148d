// Reading values: lookup by key, numbers and text forms.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <functional>

#include "CodecTestUtil.h"

using codectest::CodecWith;
using codectest::Example;
using codectest::Field;
using codectest::FixtureCodec;
using codectest::InZone;

namespace {

// Each row builds its own codec, since the definitions differ from row to row. A row's changes
// therefore do not reach the next one.
TEST(CodecValueAccess, WorkedExamples)
{
    const Example examples[] = {
        {"second set of calibration keys at print resolution 2",
         [] {
             auto codec = FixtureCodec();
             _Message* m = codec->create_msg_by_Name("EEPROM设置");
             // With the value 2 here, plain keys resolve to the second set: m_grille_spacel finds
             // parameter 3, the same one that 1m_grille_spacel names directly.
             codec->setValue(m, "m_x_print_Resolution", 2);
             EXPECT_EQ(codec->getIndex(m, "m_grille_spacel"), 3);
             EXPECT_EQ(codec->getIndex(m, "m_twoway_fine_a"), 7);
             EXPECT_EQ(codec->getIndex(m, "1m_grille_spacel"), 3);
             EXPECT_EQ(codec->getIndex(m, "m_hor_calibration_number"), 4);
             EXPECT_EQ(codec->getIndex(m, "adjusted_two_way1"), 1);
             // Reading a value by key goes through the same mapping as getIndex, so it gives the
             // second set's 7 and not the first set's -5.
             EXPECT_EQ(codec->getParmentValue(m, std::string("m_grille_spacel")), 7.0);
             // The mapping follows the current value at each lookup: setting 1 brings the same key
             // back to parameter 2 without reloading.
             codec->setValue(m, "m_x_print_Resolution", 1);
             EXPECT_EQ(codec->getIndex(m, "m_grille_spacel"), 2);
             EXPECT_EQ(codec->getParmentValue(m, std::string("m_grille_spacel")), -5.0);
         }},
        {"TIME 36612345 shows 1:1:1:234",
         [] {
             auto codec = CodecWith({Field{.key = "t", .bytes = 8, .bits = 64, .type = "TIME"}});
             _Message* m = codec->create_msg_by_Name("M");
             // The stored unit is a tenth of a millisecond. 36612345 / 10 is cut to 3661234 ms,
             // which is 1 h, 1 min, 1 s and 234 ms.
             codec->setValueUint64(m, "t", 36612345);
             EXPECT_EQ(codec->getParmentResult(m, 0), "1:1:1:234");
             // The overloads differ in kind: getParmentResult with an index returns the text, with
             // a key the number, here in milliseconds.
             EXPECT_EQ(codec->getParmentResult(m, std::string("t")), 3661234.0);
             EXPECT_EQ(codec->getParmentResult64(m, "t"), 3661234u);
         }},
        {"DATE 86400.25 shows 2012:08:02 00:00:00:250 in every time zone",
         [] {
             auto codec = CodecWith({Field{.key = "d", .bytes = 8, .bits = 64, .type = "DATE"}});
             _Message* m = codec->create_msg_by_Name("M");
             // A DATE slot holds the bit pattern of a double counting seconds. 86400.25 is one day
             // and 250 ms after the base 2012:08:01.
             m->setNumber(0, std::bit_cast<uint64_t>(86400.25));
             // The zones lie on both sides of UTC, and Lord Howe moves its clock by half an hour,
             // so a correction by whole hours would be noticed.
             for (const char* tz : {"Asia/Shanghai", "UTC", "America/New_York", "Australia/Lord_Howe"})
                 InZone(tz, [&] { EXPECT_EQ(codec->getParmentResult(m, 0), "2012:08:02 00:00:00:250") << tz; });
             EXPECT_EQ(codec->getParmentResult(m, std::string("d")), 86400.25);
         }},
        {"UINT8 255 in radix 16, 2, 10 and 8",
         [] {
             // The radix belongs to the definition, so each one needs its own codec. 377o is 3 *
             // 64 + 7 * 8 + 7 = 255.
             for (auto [radix, text] : {std::pair{"十六进制", "FFh"}, {"二进制", "11111111b"}, {"十进制", "255"},
                                        {"八进制", "377o"}}) {
                 auto codec = CodecWith({Field{.key = "u", .deflt = "255", .radix = radix}});
                 EXPECT_EQ(codec->getParmentResult(codec->create_msg_by_Name("M"), 0), text);
             }
         }},
        {"annotated INT16 shows %d in radix 10 and its annotation text in radix 16",
         [] {
             // -2 has an annotation in both runs; the radix alone decides whether the number or
             // the annotation text is shown.
             for (auto [radix, text] : {std::pair{"十进制", "-2"}, {"十六进制", "负二"}}) {
                 auto codec = CodecWith({Field{.key = "i", .bytes = 2, .bits = 16, .type = "INT16", .deflt = "-2",
                                               .radix = radix, .annotations = {"1:一", "-2:负二"}}});
                 EXPECT_EQ(codec->getParmentResult(codec->create_msg_by_Name("M"), 0), text);
             }
         }},
        {"FLOAT16 holding its default is default for the message and the parameter",
         [] {
             // 2.75 and 3.0 are both exact in half precision, so the comparison with the default
             // does not depend on rounding.
             auto codec = CodecWith({Field{.key = "h", .bytes = 2, .bits = 16, .type = "FLOAT16", .deflt = "2.75"}});
             _Message* m = codec->create_msg_by_Name("M");
             EXPECT_EQ(codec->isDefault(m), 1);
             EXPECT_EQ(codec->isDefault(m, 0), 1);
             EXPECT_EQ(codec->isDefault(m, std::string("h")), 1);
             codec->setValue(m, "h", 3.0);
             EXPECT_EQ(codec->isDefault(m), 0);
         }},
        {"FLOAT blank pattern reads 0 by key and as its float by index",
         [] {
             auto codec = CodecWith({Field{.key = "f", .bytes = 4, .coding = "浮点", .bits = 32, .type = "FLOAT"}});
             _Message* m = codec->create_msg_by_Name("M");
             // All ones is a NaN as a float. Reading by key turns it into 0, while reading by
             // index passes it through, so the two ways are not interchangeable.
             m->setNumber(0, 0xFFFFFFFFu);
             EXPECT_EQ(codec->getParmentValue(m, std::string("f")), 0.0);
             // NaN is unequal even to itself, so EXPECT_EQ could not check this.
             EXPECT_TRUE(std::isnan(codec->getParmentValue(m, 0)));
         }},
    };
    for (const auto& e : examples) {
        SCOPED_TRACE(e.name);
        e.check();
    }
}

TEST(CodecValueAccess, NumbersByDisplayType)
{
    // No field sets a start, so they all share the same one. That does not matter here, as values
    // live in one slot per parameter and no frame is encoded.
    auto codec = CodecWith({Field{.key = "d", .bytes = 8, .bits = 64, .type = "DOUBLE"},
                            Field{.key = "i8", .type = "INT8"},
                            Field{.key = "i16", .bytes = 2, .bits = 16, .type = "INT16"},
                            Field{.key = "i32", .bytes = 4, .bits = 32, .type = "INT32"},
                            Field{.key = "u64", .bytes = 8, .bits = 64, .type = "UINT64"},
                            Field{.key = "arr", .bytes = 4, .bits = 32, .type = "ARRAY"},
                            Field{.key = "f", .bytes = 4, .bits = 32, .type = "FLOAT"}});
    _Message* m = codec->create_msg_by_Name("M");
    m->setNumber(0, std::bit_cast<uint64_t>(std::numeric_limits<double>::infinity()));
    // Reading has a side effect: an infinite DOUBLE comes back as 0 and the slot is overwritten
    // with 0, so the order of this check and the next matters.
    EXPECT_EQ(codec->getParmentValue(m, 0), 0.0);
    EXPECT_EQ(m->number(0), std::bit_cast<uint64_t>(0.0));   // the slot is cleared
    // The slots get bare field bits without sign extension. The getter extends them by display
    // type: 0xFF reads as -1 for INT8 and 0xFFFE as -2 for INT16.
    m->setNumber(1, 0xFF);
    m->setNumber(2, 0xFFFE);
    m->setNumber(3, 0xFFFFFFFD);
    EXPECT_EQ(codec->getParmentValue(m, 1), -1.0);
    EXPECT_EQ(codec->getParmentValue(m, 2), -2.0);
    EXPECT_EQ(codec->getParmentValue(m, 3), -3.0);
    EXPECT_EQ(codec->getParmentResult64(m, "i16"), static_cast<uint64_t>(-2));
    // This value needs all 64 bits. A detour through a double, with 53 significant bits, would
    // lose the final 1.
    codec->setValueUint64(m, "u64", 0xF000000000000001u);
    EXPECT_EQ(codec->getParmentResult64(m, "u64"), 0xF000000000000001u);
    // ARRAY has no numeric form: after a number is set, both number getters still give 0.
    codec->setValue(m, "arr", 7);
    EXPECT_EQ(codec->getParmentValue(m, 5), 0.0);
    EXPECT_EQ(codec->getParmentResult64(m, "arr"), 0u);
    // 1e19 is above the largest signed 64-bit value but below 2 to the 64th, so the conversion
    // must go straight to unsigned. The expected value starts from 1e19f because the slot holds a
    // float.
    codec->setValue(m, "f", 1e19);
    EXPECT_EQ(codec->getParmentResult64(m, "f"), static_cast<uint64_t>(1e19f));
    // A missing key reads as 0, just like a stored 0. getIndex can tell them apart, as it reports
    // failure by -1.
    EXPECT_EQ(codec->getParmentValue(m, std::string("missing")), 0.0);
    EXPECT_EQ(codec->getParmentResult(nullptr, std::string("d")), 0.0);
    EXPECT_EQ(codec->getParmentResult64(m, "missing"), 0u);
    EXPECT_EQ(codec->getParmentValue(m, 99), 0.0);
    EXPECT_EQ(codec->getIndex(nullptr, "d"), -1);
}

TEST(CodecValueAccess, AnnotationIndexFallsBackToTheOtherAnnotation)
{
    auto codec = FixtureCodec();
    _Message* m = codec->create_msg_by_ID(0);
    codec->setValue(m, "m_print_mode", 2);
    EXPECT_EQ(codec->getAnnotation_index(m, 8), 2);
    EXPECT_EQ(codec->getParmentResult(m, 8), "快速");
    // The refused value leaves the earlier 2 in place, so the annotation index does not move.
    codec->setValueUint64(m, "m_print_mode", 5);   // above the upper limit 3: refused
    EXPECT_EQ(codec->getAnnotation_index(m, 8), 2);
    // setNumber writes the slot without the limit check, which is how an out-of-range value can
    // get into a message.
    m->setNumber(8, 5);                             // as decoded from a frame
    EXPECT_EQ(codec->getAnnotation_index(m, 8), 3);
    // The fallback has an index but no text to show, so the result is empty and not the number 5.
    EXPECT_EQ(codec->getParmentResult(m, 8), "");
    EXPECT_EQ(codec->getAnnotation_index(m, 0), -1);
    EXPECT_EQ(codec->getAnnotation_index(m, 99), -1);
    // A null message gives 0 and not -1. As 0 is also a valid annotation index, callers cannot
    // detect a null message from the result.
    EXPECT_EQ(codec->getAnnotation_index(nullptr, 0), 0);
}

TEST(CodecValueAccess, DataAndNumberTexts)
{
    // One value entered as text and the two output forms expected for it; the number text is also
    // used as input again.
    struct Case {
        Field field;
        const char* set;      // set by text
        const char* data;     // getParmentResultDataString
        const char* number;   // getParmentNumberString
        bool readsBack = true;  // an all-equal array text names its first byte only
    };
    // Number texts have a fixed width: 5 in a 4-bit field is 0101, one digit per bit. Hex digits
    // follow the byte order of the field, so 1234h gives 3412 with the low byte first and 1234
    // otherwise. A text array is padded to its full size, so AB in 6 bytes is 41 42 and four 00.
    // An empty data text marks the integer fields that have no such form in their radix.
    const Case cases[] = {
        {Field{.type = "DOUBLE", .deflt = "0"}, "2.500", "2.5", "2.5"},
        {Field{.bytes = 2, .bits = 16, .type = "INT16"}, "-12", "-12", "-12"},
        {Field{.bytes = 2, .bits = 16, .type = "INT16", .radix = "十六进制"}, "-12", "", "-12"},
        {Field{.bytes = 3, .bits = 24, .type = "ARRAY", .radix = "十六进制"}, "0A 0B 0C", "0A 0B 0C ", "0A 0B 0C "},
        {Field{.bytes = 3, .bits = 24, .type = "ARRAY", .radix = "十六进制"}, "07 07 07", "07 07 07 ", "07 ", false},
        {Field{.bytes = 6, .bits = 48, .type = "ARRAY", .radix = "文本"}, "AB", "AB", "41 42 00 00 00 00 "},
        {Field{.bits = 4, .type = "UINT8"}, "5", "", "0101"},
        {Field{.bytes = 2, .bits = 16, .type = "UINT16", .radix = "二进制"}, "101b", "", "0000000000000101"},
        {Field{.bytes = 2, .order = "低字节在前", .bits = 16, .type = "UINT16", .radix = "十六进制"}, "1234h", "", "3412"},
        {Field{.bytes = 2, .bits = 16, .type = "UINT16", .radix = "十六进制"}, "1234h", "", "1234"},
        {Field{.bytes = 8, .order = "低字节在前", .bits = 64, .type = "UINT64", .radix = "十六进制"}, "0102030405060708h", "",
         "0807060504030201"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.field.type + " " + c.set);
        auto codec = CodecWith({c.field});
        _Message* m = codec->create_msg_by_Name("M");
        ASSERT_EQ(codec->setValue(m, 0, c.set), 0);
        // -1 is no possible length, so a call that left the output argument alone would be
        // noticed.
        int length = -1;
        EXPECT_EQ(codec->getParmentResultDataString(m, 0, &length), c.data);
        // The length counts bytes without a terminator.
        EXPECT_EQ(length, static_cast<int>(std::strlen(c.data)));
        const std::string number = codec->getParmentNumberString(m, 0, &length);
        EXPECT_EQ(number, c.number);
        if (!c.readsBack)
            continue;
        // The number text reads back to the same value.
        _Message* back = codec->create_msg_by_Name("M");
        ASSERT_EQ(codec->setValueByNumberString(back, 0, number.c_str()), 0);
        // Compares the data of the whole message and not the texts, so two values that merely
        // print alike would not pass.
        EXPECT_EQ(codec->getValueData(back), codec->getValueData(m));
    }
}

TEST(CodecValueAccess, FloatTextsAndResultString)
{
    EXPECT_EQ(Decode::GetFloatString(2.5), "2.5");
    EXPECT_EQ(Decode::GetFloatString(0.1), "0.1");
    EXPECT_EQ(Decode::GetFloatString(100), "100");
    int length = 0;
    // One third is cut to six decimals, 8 characters with the leading 0 and the point; the whole
    // number 100 above prints no point at all.
    EXPECT_EQ(Decode::GetFloatString(1.0 / 3, &length), "0.333333");
    EXPECT_EQ(length, 8);
    auto codec = CodecWith({Field{.key = "a", .deflt = "3"}, Field{.key = "b", .start = 1, .type = "DOUBLE", .deflt = "1.25"}});
    _Message* m = codec->create_msg_by_Name("M");
    // Each parameter gives one line in definition order: display name, colon, value, line feed.
    EXPECT_EQ(codec->get_result_string(m), "名_a:3\n名_b:1.25\n");
    EXPECT_EQ(codec->get_result_string(nullptr), "");
    // 77 is a marker: for an index out of range the length argument is not written, so a caller
    // has to initialise it or look at the returned text.
    length = 77;
    EXPECT_EQ(codec->getParmentResult(m, 5, &length), "");
    EXPECT_EQ(length, 77);
    EXPECT_EQ(codec->getParmentResult(nullptr, 0, &length), "");
}

TEST(CodecValueAccess, IsDefaultByType)
{
    // 0.1 has no exact binary form and rounds differently as float and as double. The FLOAT field
    // counts as default only if the comparison is made in float precision.
    auto codec = CodecWith({Field{.key = "d", .type = "DOUBLE", .deflt = "0.1"},
                            Field{.key = "f", .type = "FLOAT", .deflt = "0.1"},
                            Field{.key = "a", .bytes = 3, .bits = 24, .type = "ARRAY", .deflt = "1 2 3", .radix = "十六进制"},
                            Field{.key = "i", .type = "INT8", .deflt = "-3"}});
    _Message* m = codec->create_msg_by_Name("M");
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(codec->isDefault(m, i), 1) << i;
    // One differing byte is enough to make an array no longer default.
    codec->setValue(m, 2, "01 02 04");
    EXPECT_EQ(codec->isDefault(m, 2), 0);
    // For a single parameter there are three answers: 1 is default, 0 is changed, and -1 means no
    // such parameter or no message.
    EXPECT_EQ(codec->isDefault(m, 9), -1);
    EXPECT_EQ(codec->isDefault(nullptr, 0), -1);
    // The overload for a whole message treats null as default and returns 1, unlike the one for a
    // single parameter, so it does not reveal a missing message.
    EXPECT_EQ(codec->isDefault(nullptr), 1);
    EXPECT_EQ(codec->isDefault(m, std::string("zz")), -1);
}

}  // namespace
