// The main window's cleaning table over the settings message: reading with the board's bytes,
// the re-read question, ".cin" import and export.
#include <gtest/gtest.h>

#include <fstream>
#include <vector>

#include "tests/boardlink/support/TestBoard.h"
#include "boardlink/cleaning/CleanConfig.h"
#include "boardlink/cleaning/CleanTableReader.h"
#include "codec/Decode.h"
#include "codec/Message.h"
#include "platform/ui/FileDialogs.h"
#include "common/LangText.h"
#include "platform/os/TextCodec.h"
#include "tests/common/ProgramFolderFixture.h"

namespace {

// Drives CleanConfig between two stores of 9728 bytes: settings_->rawbuf is the image it works on,
// and board_ is what its readBoardByte hook hands out. Its questions go to the messageBox hook,
// which records them in boxes_ and replies from answers_. Procedure names are loaded before a
// table is read or stored, because they give the number of procedures. The table starts at byte
// 1100, each procedure as a 4-byte head followed by its 11-byte step records.
class CleanConfigTest : public ProgramFolderTest {
protected:
    void SetUp() override
    {
        ProgramFolderTest::SetUp();
        codec_ = linktest::LoadBoardCodec();
        ASSERT_TRUE(codec_);
        settings_ = codec_->create_msg_by_Name("EEPROM设置");
        ASSERT_NE(settings_, nullptr);
        // A known filling of 0xFF lets the tests tell bytes that were written from bytes that were
        // left alone.
        std::fill(std::begin(settings_->rawbuf), std::end(settings_->rawbuf), 0xFF);
        // The language mode is global to the process, so it is saved here and put back in
        // TearDown; the captions checked below are the English ones.
        oldLanguage_ = g_englishMode.load();
        g_englishMode = true;
    }
    void TearDown() override
    {
        g_englishMode = oldLanguage_;
        SetFilePromptService(nullptr);
        ProgramFolderTest::TearDown();
    }

    // The hooks capture this fixture, so a CleanConfig made with them must not outlive the test.
    CleanConfig::Hooks Hooks()
    {
        CleanConfig::Hooks h;
        h.readBoardByte = [this](int address) {
            ++boardReads_;
            // Addresses past the end of board_ give -1, which no byte value can be.
            return address < static_cast<int>(board_.size()) ? board_[static_cast<size_t>(address)] : -1;
        };
        h.messageBox = [this](const std::u16string& text, const std::u16string& caption, uint32_t style) {
            boxes_.push_back({text, caption, style});
            // With no answer queued the box replies 7, No. A Yes would start the read again, so a
            // test that expects no question could go round without end.
            int answer = answers_.empty() ? 7 : answers_.front();
            if (!answers_.empty())
                answers_.erase(answers_.begin());
            return answer;
        };
        h.isLinkLost = [this] { return linkLost_; };
        return h;
    }

    static CleanProcedureTable SampleTable()
    {
        // Six procedures, of which 1 has two steps, 4 has one and the rest are empty: three
        // records in all, with empty procedures before, between and after them.
        CleanProcedureTable t(6);
        CleanStep s;
        s.stepType = kCleanXMoveLeft;
        s.stepName = GetCleanStepName(kCleanXMoveLeft);
        s.moveDistance = 1000;
        s.moveSpeed = 800;
        t[1].push_back(s);
        // Start from a fresh step, or the sleep would carry the distance and speed of the move
        // before it.
        s = CleanStep();
        s.stepType = kCleanSleep;
        s.stepName = GetCleanStepName(kCleanSleep);
        s.sleepSeconds = 5;
        t[1].push_back(s);
        t[4].push_back(s);
        return t;
    }

    std::vector<uint8_t> File(const std::string& path)
    {
        // A file that cannot be opened gives an empty vector, so the size checks in the tests
        // catch it.
        std::ifstream in(path, std::ios::binary);
        return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
    }

    void WriteFile(const std::string& path, const std::vector<uint8_t>& bytes)
    {
        std::ofstream out(path, std::ios::binary);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }

    struct Box {
        std::u16string text, caption;
        uint32_t style;
    };

    std::unique_ptr<Decode> codec_;
    _Message* settings_ = nullptr;
    bool oldLanguage_ = false;
    std::vector<uint8_t> board_ = std::vector<uint8_t>(9728, 0xFF);
    int boardReads_ = 0;
    std::vector<Box> boxes_;
    std::vector<int> answers_;
    bool linkLost_ = false;
};

TEST_F(CleanConfigTest, ProcedureNamesGiveTheCount)
{
    CleanConfig config(settings_, Hooks());
    EXPECT_EQ(config.GetCleanProcedureCount(), 0);
    config.LoadCleanProcedureNames(4, 1);
    EXPECT_EQ(config.GetCleanProcedureCount(), 6);
    EXPECT_EQ(config.GetProcedureNames(true)[5], "Depth");
    // The argument picks the language, not the global mode, which is English here.
    EXPECT_EQ(config.GetProcedureNames(false)[0], "普通");
}

TEST_F(CleanConfigTest, ReadFromTheBoardFillsTheImageAndTheTable)
{
    CleanConfig config(settings_, Hooks());
    config.LoadCleanProcedureNames(4, 1);
    CleanProcedureTable t = SampleTable();
    // Only the board gets the table; the image is still all 0xFF, so whatever the read delivers
    // must have come through the hook.
    ASSERT_EQ(EncodeCleanTable(t, board_).status, CleanTableStatus::Ok);
    EXPECT_FALSE(config.IsReadFinished());
    EXPECT_GE(config.ReadCleaningConfig(true), 0.0);
    EXPECT_TRUE(config.IsReadFinished());
    EXPECT_TRUE(config.IsVerified());
    ASSERT_EQ(config.GetTable().size(), 6u);
    ASSERT_EQ(config.GetTable()[1].size(), 2u);
    EXPECT_EQ(config.GetTable()[1][0].moveSpeed, 800u);
    // SampleTable never sets procedureIndex, so the 4 is filled in on the way through the bytes.
    EXPECT_EQ(config.GetTable()[4][0].procedureIndex, 4);
    // The image now holds the board's table bytes; reading the image alone gives the same.
    EXPECT_TRUE(std::equal(board_.begin() + 1100, board_.begin() + 1100 + 6 * 4 + 3 * 11, settings_->rawbuf + 1100));
    const int reads = boardReads_;
    config.ReadCleaningConfig(false);
    // Reading with false must not touch the board, so the hook's counter stands still.
    EXPECT_EQ(boardReads_, reads);
    EXPECT_EQ(config.GetTable()[1].size(), 2u);
}

TEST_F(CleanConfigTest, BadRecordAsksWithATopmostYesNoBox)
{
    CleanConfig config(settings_, Hooks());
    config.LoadCleanProcedureNames(4, 1);
    CleanProcedureTable t = SampleTable();
    ASSERT_EQ(EncodeCleanTable(t, std::span<uint8_t>(settings_->rawbuf, 9728)).status, CleanTableStatus::Ok);
    // Procedure 0 is empty and takes 1100 to 1103, the head of procedure 1 takes 1104 to 1107, and
    // its first record starts at 1108. The record's last byte, at offset 10, is 1118.
    settings_->rawbuf[1100 + 8 + 10] ^= 0x10;  // check byte of procedure 1's first record
    answers_ = {7};
    config.ReadCleaningConfig(false);
    ASSERT_EQ(boxes_.size(), 1u);
    EXPECT_EQ(boxes_[0].caption, u"Cleaning configuration read verification failed");
    // The low four bits of the style hold the button set, so the other flags are masked off.
    EXPECT_EQ(boxes_[0].style & 0xF, 0x4u);         // Yes/No
    EXPECT_NE(boxes_[0].style & 0x40000u, 0u);      // topmost
    // Searching backwards from position 0 can match only at the start, which makes this a test of
    // the prefix.
    EXPECT_EQ(boxes_[0].text.rfind(u"Cleaning check failed:1->", 0), 0u);
    EXPECT_FALSE(config.IsVerified());
    // Finished and verified are separate: after a No the read is over, though its table did not
    // pass.
    EXPECT_TRUE(config.IsReadFinished());
    ASSERT_EQ(config.GetTable().size(), 6u);
    EXPECT_TRUE(config.GetTable()[1].empty());
    // Procedure 4's own bytes were good, yet it is empty too: one bad record leaves no steps in
    // the whole table.
    EXPECT_TRUE(config.GetTable()[4].empty());
}

TEST_F(CleanConfigTest, YesReadsTheCurrentImageAgain)
{
    CleanConfig::Hooks hooks = Hooks();
    // The right value is taken before the byte is spoiled. The lambda returns a value, so it can
    // use EXPECT but not ASSERT, which returns nothing.
    const uint8_t good = [&] {
        CleanProcedureTable t = SampleTable();
        EXPECT_EQ(EncodeCleanTable(t, std::span<uint8_t>(settings_->rawbuf, 9728)).status, CleanTableStatus::Ok);
        return settings_->rawbuf[1100 + 8 + 10];
    }();
    settings_->rawbuf[1100 + 8 + 10] ^= 0x10;
    int asked = 0;
    hooks.messageBox = [&](const std::u16string&, const std::u16string&, uint32_t) {
        ++asked;
        // The image is repaired while the question is open, so the repeated read passes and no
        // second question comes.
        settings_->rawbuf[1100 + 8 + 10] = good;  // meanwhile the image was put right
        return CleanConfig::kIdYes;
    };
    CleanConfig config(settings_, hooks);
    config.LoadCleanProcedureNames(4, 1);
    config.ReadCleaningConfig(false);
    EXPECT_EQ(asked, 1);
    EXPECT_TRUE(config.IsVerified());
    EXPECT_EQ(config.GetTable()[1].size(), 2u);
}

TEST_F(CleanConfigTest, StoreTableWritesTheImageAndRefusesTooLongProcedures)
{
    CleanConfig config(settings_, Hooks());
    config.LoadCleanProcedureNames(4, 1);
    CleanTableWrite w = config.StoreTable(SampleTable());
    ASSERT_EQ(w.status, CleanTableStatus::Ok);
    EXPECT_EQ(w.ranges.size(), 1u);
    // The head of procedure 1 follows the 4 bytes of the empty procedure 0, and its first byte is
    // the step count, 2.
    EXPECT_EQ(settings_->rawbuf[1104], 2);
    CleanProcedureTable tooLong(6);
    tooLong[0].resize(100);
    EXPECT_EQ(config.StoreTable(tooLong).status, CleanTableStatus::TooManySteps);
    // A refused table must leave no trace: the count of procedure 0 is still 0 in the image, and
    // the table stored before is still held.
    EXPECT_EQ(settings_->rawbuf[1100], 0);
    EXPECT_EQ(config.GetTable()[1].size(), 2u);
}

TEST_F(CleanConfigTest, ExportedCinReadsBackAsTheSameTable)
{
    CleanConfig config(settings_, Hooks());
    config.LoadCleanProcedureNames(4, 1);
    ASSERT_EQ(config.StoreTable(SampleTable()).status, CleanTableStatus::Ok);
    // Byte 10 lies below the table. The export must carry it, since it writes the whole image, but
    // the import must not bring it back.
    settings_->rawbuf[10] = 0x42;  // another setting
    // The path has no extension; the export adds ".cin" itself.
    ASSERT_TRUE(config.ExportCinFile(Exe("table")));
    const std::vector<uint8_t> file = File(Exe("table.cin"));
    ASSERT_EQ(file.size(), 9728u);
    EXPECT_TRUE(std::equal(file.begin(), file.end(), settings_->rawbuf));

    // A fresh image takes the file's bytes from 1100 on, the settings below stay.
    std::fill(std::begin(settings_->rawbuf), std::end(settings_->rawbuf), 0xFF);
    ASSERT_TRUE(config.ImportCinFile(Exe("table.cin")));
    EXPECT_EQ(settings_->rawbuf[10], 0xFF);
    EXPECT_TRUE(config.IsVerified());
    const CleanProcedureTable expected = SampleTable();
    ASSERT_EQ(config.GetTable().size(), expected.size());
    for (size_t p = 0; p < expected.size(); ++p) {
        // The sizes are asserted before the steps are indexed, so a short table fails here instead
        // of being read past its end.
        ASSERT_EQ(config.GetTable()[p].size(), expected[p].size());
        for (size_t k = 0; k < expected[p].size(); ++k) {
            EXPECT_EQ(config.GetTable()[p][k].stepName, expected[p][k].stepName);
            EXPECT_EQ(config.GetTable()[p][k].moveDistance, expected[p][k].moveDistance);
            EXPECT_EQ(config.GetTable()[p][k].sleepSeconds, expected[p][k].sleepSeconds);
        }
    }
}

TEST_F(CleanConfigTest, ImportRefusals)
{
    CleanConfig config(settings_, Hooks());
    config.LoadCleanProcedureNames(4, 1);
    // All zeros against an image of 0xFF: a single byte taken over at 1100 would show.
    std::vector<uint8_t> image(9728, 0x00);
    WriteFile(Exe("upper.CIN"), image);
    // Exactly 1100 bytes end at index 1099, so the file holds nothing of the table.
    WriteFile(Exe("short.cin"), std::vector<uint8_t>(1100, 0x00));
    WriteFile(Exe("good.cin"), image);
    struct Case {
        const char* what;
        std::string path;
        bool linkLost;
    };
    const Case cases[] = {
        {"capital extension", Exe("upper.CIN"), false},
        {"1100 bytes or fewer", Exe("short.cin"), false},
        {"missing file", Exe("none.cin"), false},
        {"link lost", Exe("good.cin"), true},
    };
    for (const Case& c : cases) {
        // The hook reads linkLost_ at the time of the call, so one CleanConfig serves all the
        // cases.
        linkLost_ = c.linkLost;
        EXPECT_FALSE(config.ImportCinFile(c.path)) << c.what;
        EXPECT_EQ(settings_->rawbuf[1100], 0xFF) << c.what;
    }
}

TEST_F(CleanConfigTest, LongFileReplacesOnlyUpToTheImageEnd)
{
    CleanConfig config(settings_, Hooks());
    config.LoadCleanProcedureNames(4, 1);
    std::vector<uint8_t> bytes(12000, 0x00);
    // This is the last byte the image can hold; the remaining 12000 - 9728 = 2272 bytes of the
    // file must be dropped. The zeros before it form a valid table of empty procedures, so it
    // verifies.
    bytes[9727] = 0x5A;
    WriteFile(Exe("long.cin"), bytes);
    ASSERT_TRUE(config.ImportCinFile(Exe("long.cin")));
    EXPECT_EQ(settings_->rawbuf[1099], 0xFF);
    EXPECT_EQ(settings_->rawbuf[1100], 0x00);
    EXPECT_EQ(settings_->rawbuf[9727], 0x5A);
    EXPECT_TRUE(config.IsVerified());
}

TEST_F(CleanConfigTest, DialogsOfImportAndExport)
{
    ScriptedFilePrompts prompts;
    // The service is a plain pointer to this local object, and TearDown clears it.
    SetFilePromptService(&prompts);
    CleanConfig config(settings_, Hooks());
    config.LoadCleanProcedureNames(4, 1);
    ASSERT_EQ(config.StoreTable(SampleTable()).status, CleanTableStatus::Ok);

    // Each answer is queued before the call that shows its dialog.
    prompts.Answer(std::nullopt);  // Cancel
    EXPECT_FALSE(config.ExportCinFileWithDialog());
    prompts.Answer(platform::Utf8ToUtf16(Exe("saved")));
    EXPECT_TRUE(config.ExportCinFileWithDialog());
    EXPECT_EQ(File(Exe("saved.cin")).size(), 9728u);

    prompts.Answer(std::nullopt);
    EXPECT_FALSE(config.ImportCinFileWithDialog());
    prompts.Answer(platform::Utf8ToUtf16(Exe("saved.cin")));
    EXPECT_TRUE(config.ImportCinFileWithDialog());

    const std::vector<FilePromptRequest> shown = prompts.Shown();
    // Cancelled dialogs are recorded too: entries 0 and 1 are the exports, 2 and 3 the imports.
    ASSERT_EQ(shown.size(), 4u);
    EXPECT_EQ(shown[0].kind, FilePromptRequest::Kind::Save);
    // The proposed name contains the current time, so only its length can be compared, 28
    // characters.
    EXPECT_EQ(shown[0].path.size(), std::u16string(u"_2026-01-01-00-00-00-000.cin").size());
    // The filter has a null after each part, which a plain literal would be cut at, so the nulls
    // are appended one by one.
    EXPECT_EQ(shown[0].filter, std::u16string(u"cin files(*.cin)") + u'\0' + u"*.cin" + u'\0');
    EXPECT_EQ(shown[2].kind, FilePromptRequest::Kind::Open);
    EXPECT_NE(shown[2].initialFolder.find(u"ConfigTemp"), std::u16string::npos);
}

}  // namespace
