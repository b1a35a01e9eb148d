// Message instances, their value slots and defaults.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>

#include "CodecTestUtil.h"

using codectest::CodecWith;
using codectest::Example;
using codectest::Field;
using codectest::FixtureCodec;

namespace {

// Checks how message instances are created, filled with defaults, copied, captured as bytes and
// released. A codec creates instances by name, show name or id and owns them until ReleaseMessage
// or its own end. Each parameter has a value slot; numbers and byte fields are kept in different
// parts of it, and longer byte fields still keep their full content. InitMessage restores defaults
// for a whole message or one parameter, and isDefault tells whether an instance still holds them.
TEST(CodecInstances, WorkedExamples)
{
    // FLOAT16 here is the upper half of an IEEE single, not IEEE half precision: 1.5 is 3FC00000h,
    // so the slot holds 3FC0h. INT16 -5 is sign-extended over the slot's 64 bits. The ARRAY's
    // start 234 counts from 0 and is byte 235 counted from 1; creation leaves it zero, and an
    // explicit InitParm is needed to copy the default. A copied message has equal values, but its
    // raw buffer is zeroed rather than filled with the source's ABh.
    const Example examples[] = {
        {"FLOAT16 default 1.5 gives the number 16320 (3FC0h)",
         [] {
             auto codec = CodecWith({Field{.bytes = 2, .bits = 16, .type = "FLOAT16", .deflt = "1.5"}});
             _Message* m = codec->create_msg_by_Name("M");
             EXPECT_EQ(m->number(0), 16320u);
             EXPECT_EQ(codec->getParmentValue(m, 0), 1.5);
         }},
        {"INT16 default -5 holds -5",
         [] {
             auto codec = CodecWith({Field{.bytes = 2, .bits = 16, .type = "INT16", .deflt = "-5"}});
             _Message* m = codec->create_msg_by_Name("M");
             EXPECT_EQ(static_cast<int64_t>(m->number(0)), -5);
             EXPECT_EQ(codec->getParmentValue(m, 0), -5.0);
         }},
        {"ARRAY at start byte 235: InitMessage keeps zeros, InitParm copies the default",
         [] {
             auto codec = CodecWith({Field{.start = 234, .bytes = 8, .bits = 64, .type = "ARRAY",
                                           .deflt = "11h 22h 33h 44h 55h 66h 77h 88h", .radix = "十六进制"}},
                                    256);
             _Message* m = codec->create_msg_by_Name("M");
             uint8_t bytes[8];
             m->readField(0, bytes, 8);
             EXPECT_EQ(std::vector<uint8_t>(bytes, bytes + 8), std::vector<uint8_t>(8, 0));
             codec->InitParm(m, 0);
             m->readField(0, bytes, 8);
             EXPECT_EQ(bytes[0], 0x11);
             EXPECT_EQ(bytes[7], 0x88);
         }},
        {"a message of only a header row: absent by name, empty instance by id",
         [] {
             auto codec = FixtureCodec();
             EXPECT_EQ(codec->create_msg_by_Name("HeaderOnly"), nullptr);
             _Message* m = codec->create_msg_by_ID(2);
             ASSERT_NE(m, nullptr);
             EXPECT_EQ(codec->getParmCount(m), 0);
             EXPECT_TRUE(codec->getValueData(m).empty());
         }},
        {"CreateMessageByMessage copies the values, not the raw buffer",
         [] {
             auto codec = FixtureCodec();
             _Message* m = codec->create_msg_by_ID(0);
             codec->setValue(m, "m_ink_price", 12.5);
             codec->setValue(m, std::string("m_name"), "HELLO");
             std::memset(m->rawbuf, 0xAB, sizeof m->rawbuf);
             _Message* copy = Decode::CreateMessageByMessage(m);
             ASSERT_NE(copy, nullptr);
             EXPECT_EQ(codec->getValueData(copy), codec->getValueData(m));
             EXPECT_EQ(codec->getParmentResult(copy, 12), "HELLO");
             EXPECT_EQ(std::vector<uint8_t>(copy->rawbuf, copy->rawbuf + kRawBufferSize),
                       std::vector<uint8_t>(kRawBufferSize, 0));
             EXPECT_EQ(codec->ReleaseMessage(copy), 0);
         }},
    };
    for (const auto& e : examples) {
        SCOPED_TRACE(e.name);
        e.check();
    }
}

TEST(CodecInstances, FreshInstancesHoldEveryDefault)
{
    auto codec = FixtureCodec();
    _Message* m = codec->create_msg_by_ShowName("EEPROM设置");
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(codec->isDefault(m), 1);
    EXPECT_EQ(codec->getParmentValue(m, std::string("m_x_print_Resolution")), 1.0);
    EXPECT_EQ(codec->getParmentValue(m, std::string("m_offset")), -5.0);
    EXPECT_EQ(codec->getParmentResult(m, 12), "ZORVIK");
    codec->setValue(m, "m_grille_spacel", 40);
    codec->setValue(m, "m_offset", 9);
    // Resets by key one of the two changed parameters; m_offset still holds 9.
    codec->InitMessage(m, std::string("m_grille_spacel"));
    EXPECT_EQ(codec->getParmentValue(m, 2), -5.0);
    // Index 11 is m_offset. isDefault can return 1 again only once both changes are undone.
    codec->InitMessage(m, 11);
    EXPECT_EQ(codec->isDefault(m), 1);
    codec->InitMessage(m, 99);                     // bad index: nothing
    codec->InitMessage(nullptr);
    EXPECT_EQ(codec->create_msg_by_ShowName("nope"), nullptr);
    EXPECT_EQ(codec->create_msg_by_ID(-1), nullptr);
}

// Two parameters give 2 * 32 = 64 bytes. A slot starts with its 8-byte number, low byte first, so
// 1234h appears as 34 12. Byte fields begin 8 bytes into the slot, so the array's first byte is at
// 32 + 8 = 40.
TEST(CodecInstances, ValueDataIsASnapshotOfThirtyTwoByteSlots)
{
    auto codec = CodecWith({Field{.key = "n", .bytes = 2, .bits = 16, .type = "UINT16", .deflt = "1234h"},
                            Field{.key = "a", .start = 2, .bytes = 3, .bits = 24, .type = "ARRAY", .deflt = "01 02 03",
                                  .radix = "十六进制"}});
    _Message* m = codec->create_msg_by_Name("M");
    const std::vector<uint8_t> data = codec->getValueData(m);
    ASSERT_EQ(data.size(), 64u);
    EXPECT_EQ(data[0], 0x34);
    EXPECT_EQ(data[1], 0x12);
    EXPECT_EQ(data[32 + 8], 0x01);
    EXPECT_EQ(data[32 + 10], 0x03);
    EXPECT_TRUE(codec->getValueData(nullptr).empty());
}

TEST(CodecInstances, TheCodecOwnsAndReleasesItsInstances)
{
    auto codec = FixtureCodec();
    _Message* m = codec->create_msg_by_ID(0);
    EXPECT_EQ(m->owner, codec.get());
    EXPECT_EQ(codec->ReleaseMessage(m), 0);
    // A pointer already released is no longer among the codec's instances, so the second call
    // reports -1.
    EXPECT_EQ(codec->ReleaseMessage(m), -1);

    auto other = FixtureCodec();
    _Message* foreign = other->create_msg_by_ID(0);
    // An instance can be released only through the codec that created it; this one stays with the
    // other codec.
    EXPECT_EQ(codec->ReleaseMessage(foreign), -1);
    EXPECT_EQ(codec->ReleaseMessage(nullptr), -1);
    // Instances still held are freed with their codec (checked by the sanitizer build).
    codec->create_msg_by_ID(1);
}

// The text has 40 characters, more than a 32-byte slot, and is still returned in full. The
// snapshot stays at 32 bytes for the one parameter, so it cannot carry the whole text. The
// declared 0 bits do not matter for a byte field.
TEST(CodecInstances, ByteFieldsLongerThanASlotKeepEveryByte)
{
    auto codec = CodecWith({Field{.key = "long", .start = 0, .bytes = 40, .bits = 0, .type = "ARRAY",
                                  .radix = "文本"}},
                           64);
    _Message* m = codec->create_msg_by_Name("M");
    const std::string text = "0123456789abcdefghijklmnopqrstuvwxyzABCD";
    ASSERT_EQ(codec->setValue(m, 0, text.c_str()), 0);
    EXPECT_EQ(codec->getParmentResult(m, 0), text);
    EXPECT_EQ(codec->getValueData(m).size(), 32u);
}

}  // namespace
