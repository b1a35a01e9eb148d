// Loading the configuration and the definition workbook.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>

#include "CodecTestUtil.h"
#include "common/RawResource.h"
#include "platform/os/Paths.h"

using codectest::CodecWith;
using codectest::Field;
using codectest::FixtureCodec;

namespace {

// Pairs the text shown on failure with a check on a loaded Decode. The rows share one codec, so a
// check must not leave a change behind that a later row would see.
struct Example {
    const char* name;
    std::function<void(Decode&)> check;
};

// Builds the codec once and runs each row on it. The expected names, ids and indexes come from the
// data behind FixtureCodec, so a change to that data has to be matched here.
TEST(CodecLoading, WorkedExamples)
{
    const Example examples[] = {
        {"ids of a second messages element continue the count; other elements are ignored",
         [](Decode& c) {
             // Five messages get the ids 0 to 4, counted on across both messages elements.
             EXPECT_EQ(c.get_Messagecount(), 5);
             EXPECT_STREQ(c.getMsgName(2), "HeaderOnly");
             EXPECT_STREQ(c.getMsgShowName(4), "加载二");
             // A message from an element that was not loaded is simply unknown: the lookup gives
             // nullptr.
             EXPECT_EQ(c.GetPacketNameByShowName("忽略"), nullptr);
             // Ids start at 0 while msgNumber is one higher, so the last id 4 goes with msgNumber
             // 5.
             EXPECT_EQ(c.get_PluginNode_by_ID(4)->def->msgNumber, 5);
         }},
        {"scale cell 1 gives no scale, like 无",
         [](Decode& c) { EXPECT_EQ(c.get_PluginNode_by_Name("Loading")->def->parms[0].scale, 0.0); }},
        {"start byte 0 and byte count 4: start byte 1, bytes 0 to 3 in the byte tables",
         [](Decode& c) {
             _Message* m = c.create_msg_by_Name("Loading");
             // The sheet cell counts bytes from 0, but getParmStartByte counts from 1, so cell 0
             // reads as 1.
             EXPECT_EQ(c.getParmStartByte(m, 0), 1);
             // GetParmIndex takes a byte position counted from 0, unlike getParmStartByte, and
             // gives the parameters lying on that byte.
             EXPECT_EQ(c.GetParmIndex(m, 0), std::vector<int>{0});
             EXPECT_EQ(c.GetParmIndex(m, 3), std::vector<int>{0});
             // Byte 4 is the first one past the four bytes of parameter 0. The check leaves open
             // whether another parameter lies there.
             EXPECT_NE(c.GetParmIndex(m, 4), std::vector<int>{0});
         }},
        {"an empty annotation cell ends the list; annotations of DOUBLE are ignored",
         [](Decode& c) {
             _Message* m = c.create_msg_by_Name("Loading");
             EXPECT_EQ(c.getAnnotation_cnt(m, 1), 2);
             // Annotation indexes start at 0, so index 1 is the second and last entry.
             EXPECT_STREQ(c.getAnnotation(m, 1, 1, nullptr), "关");
             EXPECT_EQ(c.getAnnotation_cnt(m, 2), 0);
         }},
        {"an annotation cell without ':' is skipped and uses no number",
         [](Decode& c) {
             _Message* m = c.create_msg_by_Name("Loading");
             // The skipped cell takes no index, so the first usable annotation sits at index 0.
             EXPECT_EQ(c.getAnnotation_cnt(m, 3), 1);
             EXPECT_STREQ(c.getAnnotation(m, 3, 0, nullptr), "负一");
             EXPECT_EQ(c.getAnnotationVal(m, 3, 0), -1);
         }},
        {"a message without a sheet has no parameters, the others load",
         [](Decode& c) {
             // The node with id 3 stays in the table with no parameters, so later ids do not
             // shift, but no message can be created from a definition without parameters.
             EXPECT_EQ(c.create_msg_by_Name("NoSheet"), nullptr);
             EXPECT_EQ(c.get_PluginNode_by_ID(3)->def->parmCount, 0u);
             EXPECT_NE(c.create_msg_by_Name("Loading"), nullptr);
         }},
        {"integer defaults and limits are signed, with h and b suffixes",
         [](Decode& c) {
             _Message* e = c.create_msg_by_ID(0);
             EXPECT_EQ(c.getparamDefaultVal(e, 2), -5.0);
             EXPECT_EQ(c.getparamLowerLimit(e, 2), -100.0);
             EXPECT_EQ(c.getparamDefaultVal(e, 11), -5.0);
             _Message* l = c.create_msg_by_Name("Loading");
             // The default 31 is kept although the upper limit is 5: loading does not clamp a
             // default to its limits. 31 and 5 are also what IntegerCells gets for 1Fh and 101b.
             EXPECT_EQ(c.getparamDefaultVal(l, 0), 31.0);
             EXPECT_EQ(c.getparamUpperLimit(l, 0), 5.0);
             EXPECT_EQ(c.getparamLowerLimit(l, 0), -100.0);
         }},
    };
    auto codec = FixtureCodec();
    for (const auto& e : examples) {
        // The assertions sit inside lambdas, so their own line does not name the row; the trace
        // adds it to each failure message.
        SCOPED_TRACE(e.name);
        e.check(*codec);
    }
}

// The suffix picks the base: 1Fh is 16 + 15 = 31, 101b is 4 + 1 = 5, 17o is 8 + 7 = 15, and plain
// digits are decimal. Other trailing text ends the number, so 12mm gives 12, and an empty cell
// gives 0. A number too large for 32 bits sticks at the maximum: 99999999999 gives 0xFFFFFFFF,
// where wrapping round would give 1215752191.
TEST(CodecLoading, IntegerCells)
{
    const struct {
        const char* text;
        uint32_t value;
    } cases[] = {{"1Fh", 31}, {"101b", 5}, {"17o", 15}, {"255", 255}, {"", 0}, {"12mm", 12}, {"FFFFFFFFh", 0xFFFFFFFFu},
                 {"99999999999", 0xFFFFFFFFu}};
    for (const auto& c : cases)
        EXPECT_EQ(Decode::GetIntValueFromString(c.text), c.value) << c.text;
}

// Covers a well-formed document with another root, one with the right root that is never closed,
// and an empty text.
TEST(CodecLoading, RejectsDocumentsWithoutTheRootElement)
{
    for (const char* xml : {"<other><messages><message name=\"M\"/></messages></other>", "<servercfg><messages>", ""}) {
        SCOPED_TRACE(xml);
        // The sheet is valid, so the empty result is due to the configuration alone. FromText
        // still hands back an object, and callers must look at the message count to notice that
        // nothing was loaded.
        auto codec = Decode::FromText(xml, codectest::Sheet("M", {Field{}}));
        EXPECT_EQ(codec->get_Messagecount(), 0);
        EXPECT_EQ(codec->create_msg_by_ID(0), nullptr);
        // LoadDefinitions reports the same failure by its return value, -1, which FromText has no
        // way to show.
        EXPECT_EQ(codec->LoadDefinitions(xml, ""), -1);
    }
}

TEST(CodecLoading, SheetTextToleratesCrLfAndBlankLines)
{
    // The doubled line break after the header leaves at least one blank line before the first row.
    const std::string sheet = "M\n" + codectest::Header() + "\n\n" + codectest::Row(1, Field{.key = "a"}) +
                              "\n" + codectest::Row(2, Field{.key = "b", .start = 1});
    std::string crlf;
    // Puts a carriage return before each line feed. A blank line then holds a lone carriage
    // return, which the loader must still treat as blank.
    for (char ch : sheet) {
        if (ch == '\n')
            crlf += '\r';
        crlf += ch;
    }
    auto codec = Decode::FromText(codectest::Config("M", 8), crlf);
    _Message* m = codec->create_msg_by_Name("M");
    // Exactly two parameters means that no blank line was taken for a row. The assertion is fatal
    // because the next lines read parameter 1.
    ASSERT_EQ(codec->getParmCount(m), 2);
    // An exact match, so no stray carriage return may cling to the key.
    EXPECT_EQ(codec->get_markid(m, 1), "b");
    EXPECT_EQ(codec->getparamDefaultVal(m, 1), 0.0);
}

// A configured length of 100000 does not make the load fail; the length is cut to 9728, the
// largest a raw message can have.
TEST(CodecLoading, RawSizeIsBoundedByTheRawBuffer)
{
    auto codec = CodecWith({Field{}}, 100000);
    EXPECT_EQ(codec->getMsgRawLength(codec->create_msg_by_Name("M")), 9728);
}

// Gives each test its own empty directory and makes the platform layer report it as the program's
// directory, so tests do not meet each other's files.
class CodecBuiltInResources : public ::testing::Test {
protected:
    void SetUp() override
    {
        // mkdtemp writes the chosen name over the X characters, so this has to be a writable array
        // and not a pointer to a literal.
        char pattern[] = "/tmp/codec-exe-XXXXXX";
        // A fatal failure in SetUp makes gtest skip the test body, so no test runs without its
        // directory.
        ASSERT_NE(mkdtemp(pattern), nullptr);
        m_dir = pattern;
        platform::SetExeDirOverride(m_dir);
    }
    void TearDown() override
    {
        // Drops the override before the directory goes, so that later tests do not resolve paths
        // inside a deleted directory.
        platform::SetExeDirOverride("");
        std::filesystem::remove_all(m_dir);
    }
    // Has no trailing slash; the tests add it where a path needs one.
    std::string m_dir;
};

TEST_F(CodecBuiltInResources, LoadAndLeaveNoTemporaryFiles)
{
    std::filesystem::create_directories(m_dir + "/temp");
    // Plants a stale file, to show that a file already there is removed as well. The temporary
    // stream closes at the end of the statement, so the file is complete before GetInstance runs.
    std::ofstream(m_dir + "/temp/2") << "left over";
    auto codec = Decode::GetInstance("1", m_dir + "/temp/", "127.0.0.1", 6379);
    ASSERT_NE(codec, nullptr);
    EXPECT_GT(codec->get_Messagecount(), 0);
    _Message* settings = codec->create_msg_by_Name("EEPROM设置");
    ASSERT_NE(settings, nullptr);
    EXPECT_EQ(codec->getMsgRawLength(settings), 9728);
    // Both names must be gone once GetInstance has returned, while the codec is still in use: the
    // definitions are held in memory by then.
    EXPECT_FALSE(std::filesystem::exists(m_dir + "/temp/1"));
    EXPECT_FALSE(std::filesystem::exists(m_dir + "/temp/2"));
}

// A named file that is missing is not replaced by the built-in definitions. GetInstance still
// returns a codec, with no messages, so a null check alone does not detect the failure.
TEST_F(CodecBuiltInResources, AConfigurationFileThatCannotBeReadLoadsNothing)
{
    auto codec = Decode::GetInstance("missing.xml", m_dir + "/", "127.0.0.1", 6379);
    ASSERT_NE(codec, nullptr);
    EXPECT_EQ(codec->get_Messagecount(), 0);
    EXPECT_EQ(codec->create_msg_by_ID(0), nullptr);
}

}  // namespace

namespace {

// 0xE4 announces a sequence of three bytes, but the text ends after two of them.
TEST(CodecLoading, ConfigurationEndingInsideAUtf8SequenceIsReadSafely)
{
    // Found by fuzzing: the XML parser read past a truncated multi-byte character at the end.
    const std::string xml = "<servercfg><messages><message name=\"M\"/></messages></servercfg>\n<!-- \xE4\xB8";
    auto codec = Decode::FromText(xml, codectest::Sheet("M", {Field{}}));
    // The parser may refuse the document, giving 0, or keep the message before the broken comment,
    // giving 1; both are accepted.
    EXPECT_LE(codec->get_Messagecount(), 1);
    // Here the lead byte is the last byte of an attribute value and the elements are never closed,
    // so nothing may load.
    const std::string truncated = "<servercfg><messages><message name=\"\xEB";
    EXPECT_EQ(Decode::FromText(truncated, "")->get_Messagecount(), 0);
}

}  // namespace

namespace {

// Runs over the real definitions instead of the fixture, so a broken row or a missing sheet in the
// built-in data shows up here.
TEST(CodecLoading, BuiltInDefinitionsLoadEveryMessageWithItsParameters)
{
    int length = 0;
    // Both calls share length, and C++ does not fix which argument is evaluated first. That does
    // no harm, because each call copies its bytes into a string before it returns. A missing
    // resource becomes an empty text.
    auto load = [&](int id) {
        const auto data = LoadRawResource(id, length, true);
        return data ? std::string(reinterpret_cast<const char*>(data.get()), static_cast<std::size_t>(length))
                    : std::string();
    };
    auto codec = Decode::FromText(load(Decode::kConfigResourceId), load(Decode::kSheetsResourceId));
    // Without this the loop would pass without checking a thing if nothing had loaded.
    ASSERT_GT(codec->get_Messagecount(), 0);
    for (int id = 0; id < codec->get_Messagecount(); ++id) {
        _Message* m = codec->create_msg_by_ID(id);
        ASSERT_NE(m, nullptr) << id;
        EXPECT_GT(codec->getParmCount(m), 0) << codec->getMsgName(id);
        EXPECT_NE(codec->create_msg_by_Name(codec->getMsgName(id)), nullptr) << codec->getMsgName(id);
        // A new message must count as default, so for each parameter type in use the stored
        // default and the comparison have to agree.
        EXPECT_EQ(codec->isDefault(m), 1) << codec->getMsgName(id);
    }
}

}  // namespace
