// Definition facts reported by the codec.
#include <gtest/gtest.h>

#include <functional>

#include "CodecTestUtil.h"

using codectest::CodecWith;
using codectest::Example;
using codectest::Field;
using codectest::FixtureCodec;

namespace {

// Checks what the codec reports about its definitions: positions, sizes, names, limits,
// annotations and type codes. Some tests build a one-message codec from field rows, others read
// the fixture files. The queries take a message instance plus a parameter index or key, or a
// message id or show name. Failed queries return fixed values instead of throwing, and these
// differ between methods, so they are pinned one by one.
TEST(CodecDefinitions, WorkedExamples)
{
    // HeaderOnly has a definition under id 2 but cannot be found by name, so the two lookups are
    // not interchangeable. For the 24-byte ARRAY, get_parmrawpos returns -1 and still fills both
    // outputs, with the start counted from 1: 4 becomes 5. GetParmIndex counts bytes from 0, so
    // byte 3 finds parameters 0 and 2. With a 4-byte buffer the name list is cut to three
    // characters and a terminator, but the return value is still the full count of 3 messages.
    const Example examples[] = {
        {"header-only sheet: no parameters, absent by name, present by id",
         [] {
             auto codec = FixtureCodec();
             EXPECT_EQ(codec->get_PluginNode_by_Name("HeaderOnly"), nullptr);
             _PluginMsgNode* node = codec->get_PluginNode_by_ID(2);
             ASSERT_NE(node, nullptr);
             EXPECT_EQ(node->def->parmCount, 0u);
             EXPECT_EQ(codec->getParmCount(codec->create_msg_by_ID(2)), 0);
         }},
        {"24-byte ARRAY: byte count reads 0, raw position reports 24",
         [] {
             auto codec = CodecWith({Field{.key = "a", .start = 4, .bytes = 24, .bits = 192, .type = "ARRAY"}});
             _Message* m = codec->create_msg_by_Name("M");
             EXPECT_EQ(codec->getParmByteCount(m, 0), 0);
             int start = 0, count = 0;
             EXPECT_EQ(codec->get_parmrawpos(m, 0, &start, &count), -1);
             EXPECT_EQ(start, 5);
             EXPECT_EQ(count, 24);
         }},
        {"a byte shared by two bit fields lists both, in index order",
         [] {
             auto codec = CodecWith({Field{.key = "lo", .start = 3, .bits = 4},
                                     Field{.key = "other", .start = 0, .bytes = 2, .bits = 16},
                                     Field{.key = "hi", .start = 3, .startBit = 4, .bits = 4}});
             _Message* m = codec->create_msg_by_Name("M");
             EXPECT_EQ(codec->GetParmIndex(m, 3), (std::vector<int>{0, 2}));
             EXPECT_EQ(codec->GetParmIndex(m, 1), (std::vector<int>{1}));
             EXPECT_TRUE(codec->GetParmIndex(m, 9).empty());
         }},
        {"three messages: names each followed by a comma",
         [] {
             auto codec = Decode::FromText(
                 "<servercfg><messages><message name=\"A\"/><message name=\"B\"/><message name=\"C\"/>"
                 "</messages></servercfg>",
                 "");
             std::string names;
             EXPECT_EQ(codec->getMessageNames(names), 3);
             EXPECT_EQ(names, "A,B,C,");
             char small[4];
             EXPECT_EQ(codec->getMessageNames(small, sizeof small), 3);
             EXPECT_STREQ(small, "A,B");
         }},
    };
    for (const auto& e : examples) {
        SCOPED_TRACE(e.name);
        e.check();
    }
}

TEST(CodecDefinitions, FailureValuesForNullMessageAndBadIndex)
{
    auto codec = FixtureCodec();
    _Message* m = codec->create_msg_by_ID(0);
    for (_Message* msg : {static_cast<_Message*>(nullptr), m}) {
        // Index 0 goes with the null message, so that pass fails because of the message alone;
        // 1000 is beyond the 13 parameters of the fixture message.
        const int bad = msg ? 1000 : 0;
        SCOPED_TRACE(msg ? "bad index" : "null message");
        EXPECT_EQ(codec->getParmStartByte(msg, bad), -1);
        EXPECT_EQ(codec->getParmByteCount(msg, bad), -1);
        EXPECT_EQ(codec->getparmBitCount(msg, bad), -1);
        EXPECT_EQ(codec->getparmDisplayType(msg, bad), -1);
        EXPECT_EQ(codec->getparmIsAssign(msg, bad), -1);
        EXPECT_EQ(codec->getparamDefaultVal(msg, bad), -1.0);
        EXPECT_EQ(codec->getparamUpperLimit(msg, bad), -1.0);
        EXPECT_EQ(codec->getparamLowerLimit(msg, bad), -1.0);
        EXPECT_EQ(codec->getparamName(msg, bad), "");
        EXPECT_EQ(codec->getparamID(msg, bad), "");
        EXPECT_EQ(codec->getType(msg, bad), "");
        EXPECT_EQ(codec->getAnnotation(msg, bad, 0, nullptr), nullptr);
        EXPECT_EQ(codec->getParmStartBit(msg, bad), -1);
    }
    EXPECT_EQ(codec->getParmCount(nullptr), -1);
    // Results are not uniform for a null message: counts, sizes and annotation values give 0,
    // while the parameter count and raw length give -1.
    EXPECT_EQ(codec->getParmentResultCnt(nullptr), 0);
    EXPECT_EQ(codec->getMsgRawLength(nullptr), -1);
    EXPECT_EQ(codec->getMessageSize(nullptr), 0);
    EXPECT_EQ(codec->getAnnotation_cnt(nullptr, 0), 0);
    EXPECT_EQ(codec->getAnnotationVal(nullptr, 0, 0), 0);
    // A bad parameter index returns the number of parameters here, not -1.
    EXPECT_EQ(codec->getAnnotationVal(m, 1000, 0), codec->getParmCount(m));
    EXPECT_EQ(codec->getParmValueMax(m, "no_such_key"), -1);
    EXPECT_EQ(codec->getParmValueMin(nullptr, "m_grille_spacel"), -1);
    // Preset to 7 so that the zero sum below shows the outputs were overwritten, although the call
    // itself returns 0. Null is accepted for both text outputs.
    int raw = 7, rt = 7, subrt = 7, format = 7;
    EXPECT_EQ(codec->getParmentResultInfo(nullptr, &raw, &rt, &subrt, &format, nullptr, nullptr), 0);
    EXPECT_EQ(raw + rt + subrt + format, 0);
}

TEST(CodecDefinitions, ReportsDefinitionFacts)
{
    auto codec = FixtureCodec();
    _Message* m = codec->create_msg_by_ID(0);
    EXPECT_EQ(codec->getMsgRawLength(m), 9728);
    EXPECT_EQ(codec->getParmCount(m), 13);
    EXPECT_EQ(codec->getParmStartByte(m, 2), 4);
    EXPECT_EQ(codec->getParmByteCount(m, 2), 2);
    EXPECT_EQ(codec->getparamName(m, 2), "左光栅间距");
    EXPECT_EQ(codec->get_markid(m, 2), "m_grille_spacel");
    EXPECT_EQ(codec->getparamUnit(m, 10), "元");
    EXPECT_EQ(codec->getparmIsAssign(m, 11), -1);
    // The limits are looked up by key, unlike the index-based queries above; this key belongs to
    // parameter 2.
    EXPECT_EQ(codec->getParmValueMax(m, "m_grille_spacel"), 100);
    EXPECT_EQ(codec->getParmValueMin(m, "m_grille_spacel"), -100);
    EXPECT_EQ(codec->getAnnotation_cnt(m, 8), 4);
    int length = 0;
    EXPECT_STREQ(codec->getAnnotation(m, 8, 2, &length), "快速");
    // The length counts bytes, not characters: two characters of three UTF-8 bytes each.
    EXPECT_EQ(length, 6);
    EXPECT_EQ(codec->getAnnotationVal(m, 8, 3), 7);
    // Annotation 9 does not exist, so the result is the annotation count, 4. A caller must check
    // the index first, since 4 could also be a real value.
    EXPECT_EQ(codec->getAnnotationVal(m, 8, 9), 4);
    int raw = 0, rt = 0, subrt = 0, format = 0;
    // Filled beforehand so that the empty result shows both texts were cleared.
    std::string t1 = "x", t2 = "y";
    EXPECT_EQ(codec->getParmentResultInfo(m, &raw, &rt, &subrt, &format, &t1, &t2), 1);
    EXPECT_EQ(raw, 9728);
    EXPECT_EQ(rt, 1);
    EXPECT_EQ(subrt, 2);
    EXPECT_EQ(format, 3);
    EXPECT_EQ(t1 + t2, "");
    EXPECT_STREQ(codec->getMsgShowName(1), "加载");
    EXPECT_STREQ(codec->GetPacketNameByShowName("加载二"), "Loading");
    EXPECT_EQ(codec->getMsgName(99), nullptr);
}

// The code depends on more than the display type. A field of 7 bits is "B" even as DOUBLE, and so
// is a full 16-bit field shown in binary. A 2-byte DOUBLE becomes "RT" at scale 0.16 but "RX" at
// 0.1, while unscaled 8-byte and 4-byte floating types give "R8" and "R4". TIME shares "Z" with
// UINT16.
TEST(CodecDefinitions, TypeCodes)
{
    struct Case {
        Field field;
        const char* type;
    };
    const Case cases[] = {
        {Field{.bits = 7, .type = "DOUBLE"}, "B"},
        {Field{.bytes = 2, .bits = 16, .type = "UINT16", .radix = "二进制"}, "B"},
        {Field{.bytes = 2, .bits = 16, .scale = "0.16", .type = "DOUBLE"}, "RT"},
        {Field{.bytes = 2, .bits = 16, .scale = "0.1", .type = "DOUBLE"}, "RX"},
        {Field{.bytes = 8, .bits = 64, .type = "DOUBLE"}, "R8"},
        {Field{.bytes = 4, .bits = 32, .type = "FLOAT"}, "R4"},
        {Field{.bytes = 2, .bits = 16, .type = "INT16"}, "I"},
        {Field{.bytes = 2, .bits = 16, .type = "UINT16"}, "Z"},
        {Field{.bytes = 2, .bits = 16, .type = "FLOAT16"}, "R2"},
        {Field{.bytes = 8, .bits = 64, .type = "TIME"}, "Z"},
    };
    for (const auto& c : cases) {
        // The trace shows just the display type, which several rows share, so the expected code is
        // needed to tell those rows apart.
        SCOPED_TRACE(c.field.type);
        auto codec = CodecWith({c.field});
        EXPECT_EQ(codec->getType(codec->create_msg_by_Name("M"), 0), c.type);
    }
}

}  // namespace
