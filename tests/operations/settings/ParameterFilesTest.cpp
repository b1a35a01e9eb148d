// Parameter files: the ".bin" and ".cin" exports through the file dialog, the ".bin" import with
// its kept region and the refusal of files that are not a whole image.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <regex>
#include <vector>

#include "boardlink/store/MessageSet.h"
#include "codec/Decode.h"
#include "codec/Message.h"
#include "common/FileIO.h"
#include "operations/settings/ParameterFiles.h"
#include "platform/os/TextCodec.h"
#include "platform/ui/FileDialogs.h"
#include "tests/common/ProgramFolderFixture.h"

namespace {

using namespace paramfiles;

// The settings message gets a known byte pattern, and scripted prompts answer in place of the file
// dialog, in the order the answers were added. Import and export therefore run without a user.
class ParameterFiles : public ProgramFolderTest {
protected:
    void SetUp() override
    {
        ProgramFolderTest::SetUp();
        settings_ = set_.GetMessage("EEPROM设置");
        codec_ = set_.GetCodec();
        // The pattern repeats only after 256 bytes because 7 is odd, so an image shifted by a few
        // bytes does not match. Byte 37, for example, is 259 cut to 3.
        for (size_t i = 0; i < sizeof settings_->rawbuf; ++i) settings_->rawbuf[i] = uint8_t(i * 7);
        // Brings the decoded values in line with the pattern, so the message starts with bytes and
        // values that agree.
        codec_->decode_msg(settings_, settings_->rawbuf);
        SetFilePromptService(&prompts_);
    }
    void TearDown() override
    {
        // The service holds a pointer to a member of this fixture, so it is cleared before the
        // fixture is destroyed.
        SetFilePromptService(nullptr);
        ProgramFolderTest::TearDown();
    }
    std::string Path(const std::string& name) { return Data(name); }
    // A file that cannot be opened gives an empty vector, not an error, so a test that compares
    // two files must also check a size.
    std::vector<uint8_t> FileBytes(const std::string& path)
    {
        std::ifstream in(path, std::ios::binary);
        return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
    }
    void WriteBytes(const std::string& path, const std::vector<uint8_t>& bytes)
    {
        // The temporary stream closes at the end of this statement, so the file is complete when
        // the next line runs.
        std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    }
    // A copy, so an image taken before an operation can be compared with the one after it.
    std::vector<uint8_t> Image() { return std::vector<uint8_t>(settings_->rawbuf, settings_->rawbuf + kImageSize); }

    MessageSet set_;
    Decode* codec_ = nullptr;
    _Message* settings_ = nullptr;
    ScriptedFilePrompts prompts_;
};

// Three dialogs are answered: a bare name, a full name and Cancel. Both filters must write the
// same bytes; the filter changes just the proposed name and the extension.
TEST_F(ParameterFiles, ExportsProposeTheTimeStampAndTheFiltersExtensionAndWriteTheWholeImage)
{
    prompts_.Answer(platform::Utf8ToUtf16(Path("cleaning")));  // typed without extension
    prompts_.Answer(platform::Utf8ToUtf16(Path("all.bin")));
    prompts_.Answer(std::nullopt);
    EXPECT_TRUE(ExportParameters(*codec_, settings_, kCinFilterText));
    EXPECT_TRUE(ExportParameters(*codec_, settings_, kBinFilterText));
    EXPECT_FALSE(ExportParameters(*codec_, settings_, kBinFilterText));  // Cancel
    EXPECT_FALSE(IsFileDialogOpen());

    const std::vector<FilePromptRequest> shown = prompts_.Shown();
    ASSERT_EQ(shown.size(), 3u);
    // The whole proposed path must match: an underscore, date, time and milliseconds, then the
    // extension, with no folder in front.
    const std::regex stamp(R"(_\d{4}-\d{2}-\d{2}-\d{2}-\d{2}-\d{2}-\d{3}\.cin)");
    EXPECT_TRUE(std::regex_match(platform::Utf16ToUtf8(shown[0].path), stamp)) << platform::Utf16ToUtf8(shown[0].path);
    // The filter is a text and a pattern, each ended by a zero character. The zeros are added
    // singly because a string built from one literal would end at the first of them.
    EXPECT_EQ(shown[0].filter, std::u16string(u"cin files(*.cin)") + u'\0' + u"*.cin" + u'\0');
    EXPECT_NE(platform::Utf16ToUtf8(shown[1].path).find(".bin"), std::string::npos);

    const std::vector<uint8_t> cin = FileBytes(Path("cleaning.cin"));
    // Checked before the comparison below, which two missing files would also pass.
    EXPECT_EQ(cin.size(), size_t(kImageSize));
    EXPECT_EQ(cin, FileBytes(Path("all.bin")));
    EXPECT_EQ(cin, Image());
}

// A chosen file that cannot be written (its folder is gone, or it is a folder) is told; Cancel
// is not.
TEST_F(ParameterFiles, AnExportThatCannotBeWrittenSaysSo)
{
    // A folder with the name of the target file, so opening it for writing fails.
    ASSERT_TRUE(std::filesystem::create_directories(Path("taken.bin")));
    // These folders are never created, so there is nowhere to put the file.
    prompts_.Answer(platform::Utf8ToUtf16(Path("missing/folder/p.bin")));
    prompts_.Answer(platform::Utf8ToUtf16(Path("taken.bin")));
    prompts_.Answer(std::nullopt);
    std::vector<std::string> told;
    const auto tell = [&](const std::string& zh, const std::string&) { told.push_back(zh); };
    EXPECT_FALSE(ExportParameters(*codec_, settings_, kBinFilterText, tell));
    EXPECT_FALSE(ExportParameters(*codec_, settings_, kBinFilterText, tell));
    EXPECT_EQ(told, (std::vector<std::string>{kExportFailedZh, kExportFailedZh}));
    EXPECT_FALSE(ExportParameters(*codec_, settings_, kBinFilterText, tell));  // Cancel
    // Still two messages: the cancelled export added none.
    EXPECT_EQ(told.size(), 2u);
}

// The extension comes from the filter text and is added unless the name already ends with it.
// Another extension is not replaced, so "a.txt" becomes "a.txt.cin", and a "*.*" filter adds
// nothing.
TEST_F(ParameterFiles, ExtensionRule)
{
    struct Case {
        const char* name;
        const char16_t* filter;
        const char* expected;
    };
    const Case cases[] = {
        {"a", u"bin files(*.bin)", "a.bin"}, {"a.bin", u"bin files(*.bin)", "a.bin"},
        {"a", u"cin files(*.cin)", "a.cin"}, {"a", u"oin files(*.oin)", "a.oin"},
        {"a.txt", u"cin files(*.cin)", "a.txt.cin"}, {"a", u"all(*.*)", "a"},
    };
    for (const Case& c : cases) EXPECT_EQ(ApplyExtensionRule(c.name, c.filter), c.expected) << c.name;
}

// After an import the message can disagree with itself on purpose: the raw bytes from kKeptFrom to
// kKeptTo stay as they were, while the decoded values are those of the file.
TEST_F(ParameterFiles, BinImportKeepsTheImagesPointTypeAndVoltageBytesWhileValuesFollowTheFile)
{
    codec_->setValue(settings_, "m_board_id", 123);
    // Puts the new board id into the raw bytes too, so the snapshot below is the complete state
    // before the import.
    codec_->recode_msg(settings_, settings_->rawbuf);
    const std::vector<uint8_t> before = Image();

    // The file is prepared in a second message, so settings_ keeps its own values until the
    // import.
    _Message* other = codec_->create_msg_by_Name("EEPROM设置");
    std::memcpy(other->rawbuf, settings_->rawbuf, sizeof other->rawbuf);
    codec_->decode_msg(other, other->rawbuf);
    codec_->setValue(other, "m_board_id", 4321);
    codec_->setValue(other, "m_speed_y", 4660);
    codec_->recode_msg(other, other->rawbuf);
    // Copied out before the release below, after which the message's buffer must not be read.
    std::vector<uint8_t> file(other->rawbuf, other->rawbuf + kImageSize);
    codec_->ReleaseMessage(other);
    // Adding one always gives a different byte, as 255 wraps to 0. With equal bytes in file and
    // message the test could not tell kept from imported.
    file[1030] = uint8_t(before[1030] + 1);
    file[1032] = uint8_t(before[1032] + 1);
    file[1200] = uint8_t(before[1200] + 1);
    WriteBytes(Path("p.bin"), file);

    prompts_.Answer(platform::Utf8ToUtf16(Path("p.bin")));
    ASSERT_EQ(LoadBinParameterFile(*codec_, settings_, {}), 0);
    const std::vector<uint8_t> after = Image();
    for (int i = 0; i < kImageSize; ++i) {
        // Both ends belong to the kept region.
        const bool kept = i >= kKeptFrom && i <= kKeptTo;
        ASSERT_EQ(after[size_t(i)], kept ? before[size_t(i)] : file[size_t(i)]) << i;
    }
    EXPECT_EQ(codec_->getParmentValue(settings_, "m_board_id"), 4321);
    EXPECT_EQ(codec_->getParmentValue(settings_, "m_speed_y"), 4660);
}

TEST_F(ParameterFiles, RefusedFilesChangeNothing)
{
    // A full-size image, so the refusal of "image.dat" can come only from its extension.
    std::vector<uint8_t> valid(size_t(kImageSize), 0x5A);
    WriteBytes(Path("image.dat"), valid);
    // Wrong sizes on both sides: one file too short and one too long.
    WriteBytes(Path("short.bin"), std::vector<uint8_t>(100, 1));
    WriteBytes(Path("long.bin"), std::vector<uint8_t>(10000, 1));
    const std::vector<uint8_t> before = Image();
    const double speed = codec_->getParmentValue(settings_, "m_speed_y");

    struct Case {
        std::optional<std::u16string> answer;
        bool told;
    };
    const Case cases[] = {
        {std::nullopt, false},                                        // Cancel
        {platform::Utf8ToUtf16(Path("image.dat")), false},           // no ".bin", even for an image
        {platform::Utf8ToUtf16(Path("short.bin")), true},
        {platform::Utf8ToUtf16(Path("long.bin")), true},
        {platform::Utf8ToUtf16(Path("missing.bin")), true},
    };
    for (const Case& c : cases) {
        prompts_.Answer(c.answer);
        // Fresh for each case, so the count below belongs to one import. Cancel and a wrong
        // extension are silent, while an unreadable or wrongly sized ".bin" is told once.
        std::vector<std::string> told;
        EXPECT_EQ(LoadBinParameterFile(*codec_, settings_, [&](const std::string& zh, const std::string&) { told.push_back(zh); }),
                  -1);
        EXPECT_EQ(told.size(), c.told ? 1u : 0u);
        // Raw bytes and a decoded value are both checked, since an import changes the two
        // separately.
        EXPECT_EQ(Image(), before);
        EXPECT_EQ(codec_->getParmentValue(settings_, "m_speed_y"), speed);
    }
}

}  // namespace
