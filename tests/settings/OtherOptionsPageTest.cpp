// The other options page: the grating resolution range check, the account ID rule, the wait and
// hidden fields, and its option files (loaded, written, refused, read back by Python, and a
// program folder that refuses writes).
#include <gtest/gtest.h>
#include <json/json.h>

#include <cstdio>
#include <memory>

#include "codec/Decode.h"
#include "common/SwitchFile.h"
#include "platform/os/Files.h"
#include "platform/os/Paths.h"
#include "platform/os/TextCodec.h"
#include "platform/ui/DialogComboBox.h"
#include "platform/ui/DialogInput.h"
#include "settings/COthersConfigWnd.h"
#include "shell/MainDialogRequests.h"
#include "tests/settings/WizardFixture.h"
#include "tests/BuildPaths.h"

namespace wizard_test {
namespace {

using namespace platform::ui;
using Page = COthersConfigWnd;

// Opens the real options page over simulated codec fields and a scratch program folder, then acts
// as the operator and checks what changed. The page takes its values from the fields and option
// files when it opens, so a test prepares both before calling Open. OK writes the fields and files
// and posts requests to the main dialog; those requests, the record of changed fields and the
// message boxes shown are the evidence. Records carry over between pages in one test, so loops
// clear or offset them on each pass.
class OtherPage : public WizardTest {
protected:
    // The caller owns the page and destroys its window before letting it go. Passing false for
    // withBoard gives a page without a board to ask for an account ID.
    std::unique_ptr<Page> Open(DialogLanguage language = DialogLanguage::English, bool withBoard = true) {
        auto page = std::make_unique<Page>(loop_, prompts_.get());
        Bind(*page, language, withBoard);
        page->ShowWindow(SW_SHOW);
        return page;
    }
    void SetAccountId(double id) {
        messages_->GetCodec()->setValue(board_.GetMessage("板卡信息"), "m_accountid", id);
    }
    void WriteExe(const std::string& name, const std::string& bytes) {
        ASSERT_TRUE(platform::WriteFile(Exe(name), bytes.data(), bytes.size()));
    }
    std::string ReadExe(const std::string& name) const {
        std::string out;
        // The marker keeps a file that was never written apart from one that was written empty.
        return platform::ReadFile(Exe(name), out) ? out : "<missing>";
    }
    std::string ReadTitleFile() const {
        std::string out;
        return platform::ReadFile(SystemConfigFilePath(), out) ? out : "<missing>";
    }
};

TEST_F(OtherPage, GratingResolutionBeyondTheListShows720AndIsWritten) {
    struct Case {
        double stored;
        const char* shown;
        double field;
        bool changed;
    };
    // 6 and 255 lie beyond the list, so the page falls back to 720 and stores 1. A 5 shows 600 and
    // is stored as 0. A 2 is already the right value for 1200, so the field must not be written at
    // all.
    for (const Case c : {Case{6, "720", 1, true}, Case{255, "720", 1, true}, Case{5, "600", 0, true},
                         Case{2, "1200", 2, false}}) {
        SetEeprom("m_x_resolution", c.stored);
        // Drops anything recorded by the preparation, so that only the page's own writes are
        // counted below.
        TakeChanged();
        auto page = Open();
        EXPECT_EQ(Text(*page, Page::IDC_X_RESOLUTION), c.shown) << c.stored;
        // OK has not been clicked: the correction is made by opening the page.
        EXPECT_EQ(Eeprom("m_x_resolution"), c.field) << c.stored;
        const std::vector<std::string> changed = TakeChanged();
        EXPECT_EQ(std::count(changed.begin(), changed.end(), "m_x_resolution") != 0, c.changed) << c.stored;
        page->DestroyWindow();
    }
}

TEST_F(OtherPage, AccountIdEditableOnlyWhenUnsetAndOkWritesItOnlyThen) {
    struct Case {
        double id;
        bool board;
        bool enabled;
    };
    // 0 and 65535 both count as unset and leave the edit open; 7 is an ID already given. Without a
    // board the edit is disabled even for 0.
    for (const Case c : {Case{0, true, true}, Case{65535, true, true}, Case{7, true, false}, Case{0, false, false}}) {
        SetAccountId(c.id);
        mainDialog_.requests.clear();
        auto page = Open(DialogLanguage::English, c.board);
        EXPECT_EQ(page->GetDlgItem(Page::IDC_ACCOUNT_ID)->IsWindowEnabled(), c.enabled) << c.id;
        ASSERT_TRUE(DialogInput(*page).Click(IDOK));
        // The comparison covers order as well as content: the account ID request has to come
        // before the one that applies the settings.
        std::vector<Request> expected;
        if (c.enabled) expected.emplace_back(request::kAccountId, 0, 0);
        expected.emplace_back(request::kApplySettings, 0, 0);
        EXPECT_EQ(mainDialog_.requests, expected) << c.id;
        page->DestroyWindow();
    }
}

TEST_F(OtherPage, NotWaitSetsBothWaitFieldsAndHiddenBigMbKeepsItsValue) {
    SetEeprom("m_wait_step_temp", 0);
    SetEeprom("m_wait_step", 0);
    SetEeprom("m_full_flag", 1);
    TakeChanged();
    auto page = Open(DialogLanguage::Chinese);
    // In Chinese this box is hidden but still loaded, so it is ticked from the stored 1 and OK
    // must leave that value alone.
    EXPECT_FALSE(page->GetDlgItem(Page::IDC_BIG_MB)->IsWindowVisible());
    EXPECT_EQ(page->IsDlgButtonChecked(Page::IDC_BIG_MB), BST_CHECKED);
    DialogInput input(*page);
    // One click on this box accounts for both wait fields, which started at 0.
    ASSERT_TRUE(input.Click(Page::IDC_NOT_WAIT));
    ASSERT_TRUE(input.Click(IDOK));
    EXPECT_EQ(Eeprom("m_wait_step_temp"), 1);
    EXPECT_EQ(Eeprom("m_wait_step"), 1);
    EXPECT_EQ(Eeprom("m_full_flag"), 1);
    const std::vector<std::string> changed = TakeChanged();
    // Not even a write of the same value is allowed for the hidden box.
    EXPECT_EQ(std::count(changed.begin(), changed.end(), "m_full_flag"), 0);
    page->DestroyWindow();
}

TEST_F(OtherPage, CheckBoxesWriteOnlyWhatTheOperatorChanged) {
    // A stored value a box cannot show (an erased byte, a 2) shows unchecked and stays as it is.
    struct Case {
        int box;
        const char* field;
        double stored;
        int clicks;
        double after;
    };
    // Without a click, or after two that cancel out, 255 and 2 survive OK. One click counts from
    // the unchecked state shown, so 255 becomes 1, and a properly shown 1 becomes 0.
    const Case cases[] = {
        {Page::IDC_V6, "m_v5", 255, 0, 255},
        {Page::IDC_WARNING_LAMP, "m_warn_light", 2, 0, 2},
        {Page::IDC_WARNING_LAMP, "m_warn_light", 2, 2, 2},  // ticked and unticked again
        {Page::IDC_WARNING_LAMP, "m_warn_light", 255, 1, 1},
        {Page::IDC_V6, "m_v5", 1, 1, 0},
    };
    for (const Case& c : cases) {
        SetEeprom(c.field, c.stored);
        TakeChanged();
        auto page = Open();
        DialogInput input(*page);
        for (int k = 0; k < c.clicks; ++k) ASSERT_TRUE(input.Click(c.box));
        ASSERT_TRUE(input.Click(IDOK));
        EXPECT_EQ(Eeprom(c.field), c.after) << c.field << " " << c.stored << " " << c.clicks;
        const std::vector<std::string> changed = TakeChanged();
        // A field that changed is recorded exactly once, and one that kept its value is not
        // recorded at all.
        EXPECT_EQ(std::count(changed.begin(), changed.end(), c.field), c.after == c.stored ? 0 : 1) << c.field;
        page->DestroyWindow();
    }
}

TEST_F(OtherPage, SingleEepromComesFromTheFileAndOkWritesBoth) {
    // The field and the file disagree on purpose. The box follows the file, and OK then brings the
    // field into line with it.
    SetEeprom("m_single_eeprom", 0);
    WriteExe("single_eeprom.txt", "1");
    auto page = Open();
    EXPECT_EQ(page->IsDlgButtonChecked(Page::IDC_SINGLE_EEPROM), BST_CHECKED);
    ASSERT_TRUE(DialogInput(*page).Click(IDOK));
    EXPECT_EQ(Eeprom("m_single_eeprom"), 1);
    EXPECT_EQ(ReadExe("single_eeprom.txt"), "1");
    page->DestroyWindow();
}

TEST_F(OtherPage, EscapeLeavesThePageOpenAndUnchanged) {
    auto page = Open();
    mainDialog_.requests.clear();
    // The key press is handled, yet the page neither closes nor saves; the absent channel name
    // file shows that no OK ran.
    ASSERT_TRUE(DialogInput(*page).PressEscape());
    EXPECT_TRUE(page->IsWindowVisible());
    EXPECT_TRUE(mainDialog_.requests.empty());
    EXPECT_EQ(ReadExe("sp.txt"), "<missing>");
    page->DestroyWindow();
}

TEST_F(OtherPage, OptionFilesLoadAndWrite) {
    // One pass writes the files, opens the page, runs the shown checks, lets act edit the page,
    // clicks OK and compares the files. A null function skips its step. The last member is the
    // number of message boxes OK is expected to raise, and any value above 0 marks a refused OK.
    struct Case {
        const char* name;
        std::vector<std::pair<std::string, std::string>> files;  // before opening
        std::function<void(Page&)> act;                         // before OK; may refuse
        std::function<void(Page&)> shown;                       // checks of the loaded page
        std::vector<std::pair<std::string, std::string>> after;  // files after OK
        size_t boxes;
    };
    // The returned check copies the ID list and the state, because it is called long after this
    // helper has returned.
    const auto checked = [this](std::vector<int> ids, int state) {
        return [this, ids, state](Page& p) {
            for (int id : ids) EXPECT_EQ(p.IsDlgButtonChecked(id), state) << id;
        };
    };
    // The saved form may differ from the loaded one: a span of 12 comes back as 12.000000, and a
    // missing board file is written as 1. The single EEPROM file must hold exactly "1", so a line
    // end after it reads as unticked and is saved as 0. A dollar sign separates entries, so one
    // typed inside a title would shift all entries after it; OK is refused and no file is touched,
    // as with a line end in a channel name.
    const Case cases[] = {
        {"span", {{"continue_span.txt", "12"}}, nullptr,
         [this](Page& p) { EXPECT_EQ(Text(p, Page::IDC_PRINT_SPAN), "12"); }, {{"continue_span.txt", "12.000000"}}, 0},
        {"three channel names", {{"sp.txt", "A$B$C$"}}, nullptr,
         [this](Page& p) {
             // Three names are fewer than the eight channels, so none of them is used and all
             // eight edits show their default names, which OK then saves.
             for (size_t k = 0; k < 8; ++k) EXPECT_EQ(Text(p, Page::kChannelEdits[k]), "SP" + std::to_string(k + 1));
         },
         {{"sp.txt", "SP1$SP2$SP3$SP4$SP5$SP6$SP7$SP8$"}}, 0},
        {"five title entries", {{"<title>", "1$1$1$1$1$"}}, nullptr,
         [&](Page& p) {
             // The five entries in the file tick the first five boxes, and the boxes whose entries
             // are missing stay clear. OK writes the full 13 entries, with the empty texts kept as
             // empty entries between dollar signs.
             checked({33023, 33026, 1049, 1050, 1053}, BST_CHECKED)(p);
             checked({1051, 1285, 1052, 63024}, BST_UNCHECKED)(p);
         },
         {{"<title>", "1$1$1$1$1$0$$$$0$0$0$0$"}}, 0},
        {"single eeprom with a line end", {{"single_eeprom.txt", "1\n"}}, nullptr,
         checked({Page::IDC_SINGLE_EEPROM}, BST_UNCHECKED), {{"single_eeprom.txt", "0"}}, 0},
        {"nine boards", {{"board.txt", "9"}}, nullptr,
         [this](Page& p) { EXPECT_EQ(Text(p, Page::IDC_SYSTEM_COUNT), "9"); }, {{"board.txt", "9"}}, 0},
        {"no board file", {}, nullptr, [this](Page& p) { EXPECT_EQ(Text(p, Page::IDC_SYSTEM_COUNT), "1"); },
         {{"board.txt", "1"}}, 0},
        {"dollar in a title text", {{"sp.txt", "a$b$c$d$e$f$g$h$"}},
         [](Page& p) { ASSERT_TRUE(DialogInput(p).EnterText(Page::IDC_TITLE_MACHINE, u"M$7")); }, nullptr,
         {{"sp.txt", "a$b$c$d$e$f$g$h$"}, {"<title>", "<missing>"}, {"board.txt", "<missing>"}}, 1},
        {"line end in a channel name", {},
         [](Page& p) { ASSERT_TRUE(p.SetDlgItemText(Page::kChannelEdits[3], u"x\ny")); }, nullptr,
         {{"sp.txt", "<missing>"}, {"rip_ip_config.txt", "<missing>"}}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // All cases share one program folder, so files written by the previous OK would otherwise
        // be loaded by this case.
        for (const char* name : {"continue_span.txt", "sp.txt", "single_eeprom.txt", "board.txt", "rip_ip_config.txt"})
            platform::RemoveFile(Exe(name));
        platform::RemoveFile(SystemConfigFilePath());
        for (const auto& [name, bytes] : c.files) {
            // This name stands for the title settings file, which lives outside the program folder
            // and whose directory may not exist yet.
            if (name == "<title>") {
                ASSERT_TRUE(platform::MakeDirs(Data("temp")));
                ASSERT_TRUE(platform::WriteFile(SystemConfigFilePath(), bytes.data(), bytes.size()));
            } else {
                WriteExe(name, bytes);
            }
        }
        // The list of boxes grows over the whole test, so each case compares against its length at
        // the start.
        const size_t boxesBefore = Boxes().size();
        mainDialog_.requests.clear();
        auto page = Open();
        if (c.shown) c.shown(*page);
        if (c.act) c.act(*page);
        ASSERT_TRUE(DialogInput(*page).Click(IDOK));
        for (const auto& [name, bytes] : c.after) EXPECT_EQ(name == "<title>" ? ReadTitleFile() : ReadExe(name), bytes) << name;
        EXPECT_EQ(Boxes().size() - boxesBefore, c.boxes);
        // A refused OK writes nothing and asks the main dialog for nothing.
        EXPECT_EQ(mainDialog_.requests.empty(), c.boxes != 0);
        page->DestroyWindow();
    }
    // Only the two refused cases raised a box, in table order, and each text names the field at
    // fault.
    const std::vector<MessageBoxRequest> boxes = Boxes();
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_NE(boxes[0].text.find(u"Machine number"), std::u16string::npos);
    EXPECT_NE(boxes[1].text.find(u"RIP channel 8"), std::u16string::npos);
}

TEST_F(OtherPage, HotFolderButtonStoresTheChosenFolderAtOnce) {
    auto page = Open();
    // An empty answer plays the operator cancelling the folder picker, after which no file may
    // appear.
    script_.AnswerFolder(std::nullopt);
    ASSERT_TRUE(DialogInput(*page).Click(Page::IDC_HOT_FOLDER_BROWSE));
    EXPECT_EQ(ReadExe("hot_fold.txt"), "<missing>");
    script_.AnswerFolder(u"/srv/热文件夹");
    ASSERT_TRUE(DialogInput(*page).Click(Page::IDC_HOT_FOLDER_BROWSE));
    // Stored as UTF-8 by the button itself, without OK having been clicked.
    EXPECT_EQ(ReadExe("hot_fold.txt"), "/srv/热文件夹");
    EXPECT_EQ(Text(*page, Page::IDC_HOT_FOLDER), "/srv/热文件夹");
    EXPECT_EQ(script_.Shown().back().folder.title, u"文件夹路径选择");
    // Typing is not a way to set it: the edit is read-only.
    EXPECT_FALSE(DialogInput(*page).EnterText(Page::IDC_HOT_FOLDER, u"/elsewhere") &&
                 Text(*page, Page::IDC_HOT_FOLDER) == "/elsewhere");
    page->DestroyWindow();
}

// Lets a Python script read the option files, so that a mistake shared by the page's own writer
// and reader cannot hide. A pipe that does not open or a script that exits with an error gives a
// null value, which the caller rejects with isObject.
Json::Value ReadBack(const std::string& exeDir, const std::string& config) {
    const std::string command = "python3 '" + std::string(ZORVIK_SOURCE_DIR) + "/tests/settings/option_reader.py' '" +
                                exeDir + "' '" + config + "'";
    FILE* pipe = ::popen(command.c_str(), "r");
    if (pipe == nullptr) return {};
    std::string text;
    char buffer[4096];
    // Reads by byte count until the pipe ends, so the JSON may be of any length.
    for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) text.append(buffer, n);
    if (::pclose(pipe) != 0) return {};
    Json::Value root;
    std::string errors;
    Json::CharReaderBuilder builder;
    const std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
    reader->parse(text.data(), text.data() + text.size(), &root, &errors);
    return root;
}

TEST_F(OtherPage, WrittenFilesReadBackByAnIndependentReader) {
    auto page = Open(DialogLanguage::Chinese);
    DialogInput input(*page);
    ASSERT_TRUE(input.EnterText(Page::kChannelEdits[0], u"白色"));
    ASSERT_TRUE(input.EnterText(Page::IDC_RIP_PORT, u"9200"));
    ASSERT_TRUE(input.EnterText(Page::IDC_TITLE_OPERATOR, u"张三"));
    // This box is the third title entry, which is why entry 2 is expected to be "1" below.
    ASSERT_TRUE(input.Click(1049));
    ASSERT_TRUE(input.Click(IDOK));
    const Json::Value r = ReadBack(Exe(), SystemConfigFilePath());
    ASSERT_TRUE(r.isObject());
    for (const char* name : {"sp.txt", "rip_ip_config.txt", "single_eeprom.txt", "print_cache.txt",
                             "bool_continue_print.txt", "continue_span.txt", "board.txt", "m_printer_test.txt",
                             "m_hot_print.txt"}) {
        ASSERT_TRUE(r.isMember(name)) << name;
        // None of these files may end with a line end; the single EEPROM box, for one, would load
        // as unticked from such a file.
        EXPECT_FALSE(r[name]["line_end"].asBool()) << name;
    }
    ASSERT_EQ(r["channels"].size(), 8u);
    EXPECT_EQ(r["channels"][0].asString(), "白色");
    // Only the first channel was renamed, so the last still carries its default name.
    EXPECT_EQ(r["channels"][7].asString(), "SP8");
    EXPECT_EQ(r["rip"]["address"].asString(), "127.0.0.1");
    EXPECT_EQ(r["rip"]["port"].asInt(), 9200);
    // Entry 6 holds the operator's name, which also shows that Chinese text survives the trip as
    // UTF-8.
    ASSERT_EQ(r["title"]["entries"].size(), 13u);
    EXPECT_FALSE(r["title"]["line_end"].asBool());
    EXPECT_EQ(r["title"]["entries"][2].asString(), "1");
    EXPECT_EQ(r["title"]["entries"][6].asString(), "张三");
    EXPECT_EQ(r["title"]["entries"][12].asString(), "0");
    EXPECT_EQ(r["print_cache.txt"]["text"].asString(), "0");
    page->DestroyWindow();
}

// The page opens on the normal folder and only then loses it, so loading succeeds and just the
// writes of OK fail.
TEST_F(OtherPage, ProgramFolderThatRefusesWritesIsReportedOnce) {
    auto page = Open();
    // procfs takes no new files, even from root.
    platform::SetExeDirOverride("/proc/self/fdinfo");
    mainDialog_.requests.clear();
    ASSERT_TRUE(DialogInput(*page).Click(IDOK));
    const std::vector<MessageBoxRequest> boxes = Boxes();
    // All failures are gathered into a single box that names each file, so the operator is not
    // shown one box per file.
    ASSERT_EQ(boxes.size(), 1u);
    const std::string text = platform::Utf16ToUtf8(boxes[0].text);
    for (const char* name : {"sp.txt", "rip_ip_config.txt", "board.txt", "continue_span.txt", "m_hot_print.txt"})
        EXPECT_NE(text.find(name), std::string::npos) << name;
    // The title settings live outside the program folder, so they are still written and must not
    // be listed.
    EXPECT_EQ(text.find("temp/config"), std::string::npos) << "the title settings were written";
    EXPECT_EQ(mainDialog_.requests.back(), Request(request::kApplySettings, 0, 0)) << "the codec fields still go";
    page->DestroyWindow();
}

}  // namespace
}  // namespace wizard_test
