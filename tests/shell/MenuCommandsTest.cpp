// The main dialog's menus and command map on a window over simulated boards: every menu command
// reaches its handler, the page commands open the setup wizard on their page, the openers of the
// windows above the shell, the context menus, the language switch, export and import.
#include <gtest/gtest.h>

#include <atomic>
#include <fstream>
#include <iterator>
#include <set>

#include "boardlink/writeback/LanguageSwitch.h"
#include "codec/Decode.h"
#include "common/FileIO.h"
#include "platform/os/TextCodec.h"
#include "platform/os/ThreadLanguage.h"
#include "platform/ui/Dialog.h"
#include "platform/ui/FileDialogs.h"
#include "shell/COperationProgress.h"
#include "shell/MainDialogCommands.h"
#include "shell/MainDialogRequests.h"
#include "shell/RequestNumbers.h"
#include "tests/mainwindow/QuenloFixture.h"
#include "tools/boardsim/MotionModel.h"

namespace quenlotest {
namespace {

using platform::ui::WM_COMMAND;

// ---- the menus as data

std::vector<std::string> TopTexts(const MenuItems& bar)
{
    // A separator keeps its place as "-", so comparing the result checks grouping and order as
    // well as the texts. Only this level is read; the items inside a popup are left out.
    std::vector<std::string> out;
    for (const MenuItem& item : bar) out.push_back(item.IsSeparator() ? "-" : item.text);
    return out;
}

TEST(MenuResources, TheBarShowsItsPopupsWithoutWindowsInBothLanguages)
{
    EXPECT_EQ(TopTexts(MainMenuBar(true)), (std::vector<std::string>{"-", "File(F)", "-", "Tool(T)", "-", "Option(O)",
                                                                     "-", "Help(H)", "-", "Wave(W)"}));
    EXPECT_EQ(TopTexts(MainMenuBar(false)),
              (std::vector<std::string>{"-", "文件(F)", "-", "工具(T)", "-", "选项(O)", "-", "帮助(H)", "-", "波形(W)"}));
    // The resource has two entries more than the ten compared above, so the trimming is done by
    // MainMenuBar and not in the resource itself.
    EXPECT_EQ(LoadMenuResource(menu::kMainMenu, true).size(), 12u) << "the resource keeps Windows(W)";
    for (bool english : {true, false})
        for (int hidden : {32844, 32845, 32846, 32886})
            EXPECT_EQ(FindMenuItem(MainMenuBar(english), hidden), nullptr) << hidden;
}

TEST(MenuResources, LanguageDifferences)
{
    const MenuItems en = MainMenuBar(true);
    const MenuItems zh = MainMenuBar(false);
    EXPECT_EQ(FindMenuItem(en, 32850), nullptr);
    // Asserted rather than expected, because the next line dereferences the item.
    ASSERT_NE(FindMenuItem(zh, 32850), nullptr);
    EXPECT_EQ(FindMenuItem(zh, 32850)->text, "参数记录");
    // Each menu names the language it would switch to. The line break at the end belongs to the
    // English menu's text and is compared with it.
    EXPECT_EQ(FindMenuItem(en, 32837)->text, "Simplified Chinese\n");
    EXPECT_EQ(FindMenuItem(zh, 32837)->text, "English");
    // The Tool popup: a separator before "Reflash NIC" in English only.
    const auto toolTexts = [](const MenuItems& bar) { return TopTexts(bar[3].items); };
    // Separators take an index too: 0 is "-", 1 is File, 2 is "-", so the Tool popup is bar[3].
    EXPECT_EQ(toolTexts(en), (std::vector<std::string>{"Movement testing", "Peripheral testing", "Paper width testing", "-",
                                                       "Board Upgrade", "-", "Moisturizing", "-", "Reflash NIC",
                                                       "Close software"}));
    EXPECT_EQ(toolTexts(zh), (std::vector<std::string>{"运动测试", "外设测试", "纸宽测试", "-", "升级板卡", "-",
                                                       "喷头保湿", "刷新网卡", "关闭软件"}));
    EXPECT_EQ(MenuCommandIds(LoadMenuResource(menu::kJobMenu, true)),
              (std::vector<int>{32819, 32820, 32821, 32822, 32823, 32880}));
}

// ---- the command map on a window

// A dialog that records the requests the commands send it.
class RecordingDialog : public platform::ui::Dialog {
public:
    explicit RecordingDialog(platform::ui::UiLoop& loop) : Dialog(loop, 137)
    {
        SetLanguage(platform::ui::DialogLanguage::English);
        platform::ui::MessageMap map;
        for (uint32_t m : {request::kConfigWindow, request::kPeripheralDrive})
            map.push_back(platform::ui::ON_MESSAGE(m, [this, m](uintptr_t, intptr_t) -> intptr_t {
                received.push_back(m);
                return 0;
            }));
        AddMessageMap(std::move(map));
    }
    // Filled on the loop's thread in order of arrival. Tests read it after Command has returned,
    // when that thread is done with the command.
    std::vector<uint32_t> received;
};

// Fixture with one simulated board, a connected window and a recording dialog. SetUp leaves the
// command objects unbuilt, so a test can first prepare its own hooks and then has to call Make
// before it dispatches anything.
class MenuCommands : public QuenloTest {
protected:
    void SetUp() override
    {
        QuenloTest::SetUp();
        WriteExeFile("board.txt", "1");
        StartBoards(1);
        window_ = MakeWindow();
        window_->StartWindowThreads();
        ASSERT_TRUE(WaitForLinks(*window_));
        previousFiles_ = SetFilePromptService(prompts_.get());
        // The dialog is created on the loop's thread and later destroyed there. The ASSERT inside
        // the lambda leaves only the lambda, so SetUp itself would run on.
        ui_->Loop().Send([&] {
            dialog_ = std::make_unique<RecordingDialog>(ui_->Loop());
            ASSERT_TRUE(dialog_->Create());
        });
    }
    void TearDown() override
    {
        // The commands hold a raw pointer to the dialog, so they go before it. The earlier prompt
        // service is put back before the base fixture is torn down.
        commands_.reset();
        requests_.reset();
        ui_->Loop().Send([&] { dialog_.reset(); });
        SetFilePromptService(previousFiles_);
        QuenloTest::TearDown();
    }
    // Builds the request table and the commands anew. The dialog and the prompts are always the
    // fixture's own; the two hooks below are filled in only if the test left them empty. side is
    // taken by value, so the caller's copy stays unchanged.
    void Make(MainDialogCommands::DialogSide side = {})
    {
        side.dialog = dialog_.get();
        side.prompts = prompts_.get();
        // The default hook only notes the page number; no wizard window opens.
        if (!side.showConfigWnd) side.showConfigWnd = [this](int page) { pages_.push_back(page); };
        if (!side.openImportProgress)
            side.openImportProgress = [this](const std::u16string&, const std::u16string&, const std::atomic<double>*) {
                ++progressWindows_;
            };
        // The request table must exist before RegisterRequests adds the commands' handlers to it.
        // That is how requests_->Dispatch with a menu request ends up in commands_.
        requests_ = std::make_unique<MainDialogRequests>(*window_, MainDialogRequests::DialogSide{});
        commands_ = std::make_unique<MainDialogCommands>(*window_, std::move(side));
        commands_->RegisterRequests(*requests_);
    }
    // Runs the command on the loop's thread and waits for it, which is why handled may be captured
    // by reference. False means that no handler took the id; a command that was taken but had
    // nothing to do still gives true.
    bool Command(int id)
    {
        bool handled = false;
        EXPECT_TRUE(ui_->Loop().Send([&] { handled = commands_->Dispatch(id); }));
        return handled;
    }
    int BoxesWithText(const std::string& text)
    {
        int n = 0;
        // A comparison adds 0 or 1. The whole text must match, after conversion from UTF-8.
        for (const auto& shown : script_.Shown()) n += shown.box.text == platform::Utf8ToUtf16(text);
        return n;
    }
    int FilePrompts()
    {
        int n = 0;
        // Counts the file prompts that were shown, whether answered with a path or cancelled.
        for (const auto& shown : script_.Shown()) n += shown.kind == platform::ui::ShownPrompt::Kind::File;
        return n;
    }
    void LoseLink()
    {
        FaultPlan silent;
        silent.silent = true;
        sims_[0]->SetFaults(silent);
        // The window notices the silence only after a while, so the loss is awaited; a command
        // sent sooner could still find the link up.
        ASSERT_TRUE(Eventually([&] { return window_->IsLinkLost(); }));
    }

    std::unique_ptr<RecordingDialog> dialog_;
    std::unique_ptr<MainDialogRequests> requests_;
    std::unique_ptr<MainDialogCommands> commands_;
    std::vector<int> pages_;
    // Raised by the default hook of Make, or by a test's own hook in its place.
    int progressWindows_ = 0;
    FilePromptService* previousFiles_ = nullptr;
};

TEST_F(MenuCommands, EveryMenuCommandReachesItsHandlerThroughTheMap)
{
    Make();
    // A set, because most commands appear in both languages while some, such as 32850, appear in
    // one only. Its ascending order is also the order expected at the end.
    std::set<int> ids;
    for (bool english : {true, false}) {
        for (int id : MenuCommandIds(MainMenuBar(english))) ids.insert(id);
        for (int id : MenuCommandIds(LoadMenuResource(menu::kJobMenu, english))) ids.insert(id);
    }
    ids.insert(command::kConfig);  // the kit's "Toolbar_Option"
    // The dialog's own close commands, and the two File items that do nothing.
    const std::set<int> notHere{32787, 33846, command::kPrint, command::kCancel};
    // Checked before the loop below gives these two ids a handler as well.
    EXPECT_FALSE(Command(command::kPrint));
    EXPECT_FALSE(Command(command::kCancel));
    std::vector<int> reached;
    for (int id : ids) {
        EXPECT_EQ(commands_->HasHandler(id), notHere.count(id) == 0) << id;
        // After the check each handler is replaced by a recorder, so sending the commands starts
        // no real work. The ids in notHere get one too and therefore also count as reached.
        commands_->Register(id, [&reached, id] { reached.push_back(id); });
    }
    ui_->Loop().Send([&] {
        // The map is taken after the registrations, so that it can cover the ids that had no
        // handler before.
        dialog_->AddMessageMap(commands_->Map());
        for (int id : ids) dialog_->SendMessage(WM_COMMAND, uintptr_t(id), 0);
    });
    // Equal lists mean that each id arrived once and at its own handler: a swapped pair, a repeat
    // or a gap would all show.
    EXPECT_EQ(reached, std::vector<int>(ids.begin(), ids.end()));
}

TEST_F(MenuCommands, PageCommandsOpenTheSetupWizardOnTheirPage)
{
    Make();
    struct Case {
        int command;
        int page;
        // What the dialog must receive besides the page being opened; empty if the command sends
        // it nothing.
        std::vector<uint32_t> requests;
    };
    const Case cases[] = {
        {command::kMovementTest, 5, {}},
        {command::kPeripheralTest, 7, {request::kPeripheralDrive}},
        {command::kPaperWidthTest, 6, {}},
        {command::kMoisturizing, 9, {}},
    };
    for (const Case& c : cases) {
        // Both records are emptied for each case, otherwise the entries of the previous command
        // would be compared again.
        pages_.clear();
        dialog_->received.clear();
        EXPECT_TRUE(Command(c.command));
        EXPECT_EQ(pages_, std::vector<int>{c.page}) << c.command;
        EXPECT_EQ(dialog_->received, c.requests) << c.command;
    }
    pages_.clear();
    dialog_->received.clear();
    EXPECT_TRUE(Command(command::kConfig));
    // Unlike the page commands, this one does not use the page hook; it only sends the dialog a
    // request.
    EXPECT_TRUE(pages_.empty());
    EXPECT_EQ(dialog_->received, std::vector<uint32_t>{request::kConfigWindow});
}

TEST_F(MenuCommands, OpenerCommandsReachTheirOpeners)
{
    Make();
    std::vector<std::string> history;
    int jobSettings = 0;
    std::vector<bool> editFlagSeen;
    // Atomic because the test polls it while the upgrade may still be under way after the command
    // has returned.
    std::atomic<int> upgrades{0};
    // A reference into commands_, so the openers set here take effect without building the
    // commands again.
    MainDialogCommands::Openers& openers = commands_->GetOpeners();
    openers.history = [&](const std::string& kind) { history.push_back(kind); };
    openers.jobSettings = [&] { ++jobSettings; };
    // Reads the flag at the moment of the call; after the command it would already be cleared.
    openers.waveEditor = [&] { editFlagSeen.push_back(window_->JobWindow().waveformEditActive.load()); };
    openers.boardUpgrade = [&](const CQuenlo::BoardUpgradeHandOver& handOver) {
        EXPECT_EQ(handOver.boards.size(), 1u);
        ++upgrades;
    };

    // Each id passes its own kind, compared letter by letter. 32850 works here although the
    // English menu does not offer it: dispatching does not depend on the menu.
    for (int c : {32802, 32848, 32850, 32852, 32854}) EXPECT_TRUE(Command(c));
    EXPECT_EQ(history, (std::vector<std::string>{"PrintHistory", "CleanHistory", "ParmChangeHistory", "WarnHistory",
                                                 "VoltagChangeHistory"}));
    EXPECT_TRUE(Command(command::kJobAttribute));
    EXPECT_EQ(jobSettings, 1);
    EXPECT_TRUE(Command(command::kWaveEdit));
    // The second run shows that the first one released the flag and that it is set again.
    EXPECT_TRUE(Command(command::kWaveEdit));
    EXPECT_EQ(editFlagSeen, (std::vector<bool>{true, true})) << "print jobs are refused while the editor opens";
    EXPECT_FALSE(window_->JobWindow().waveformEditActive.load());
    EXPECT_TRUE(Command(command::kBoardUpgrade));
    // Both conditions are needed: the opener has run once, and the window's mark for an open
    // upgrade has been taken back.
    EXPECT_TRUE(Eventually([&] { return upgrades.load() == 1 && !window_->IsBoardUpgradeWindowOpen(); }));
}

TEST_F(MenuCommands, UnsetOpenersDoNothing)
{
    Make();
    // An id whose opener is empty still counts as handled.
    for (int c : {32802, 32850, command::kJobAttribute, command::kWaveEdit, command::kBoardUpgrade})
        EXPECT_TRUE(Command(c)) << c;
    EXPECT_FALSE(window_->IsBoardUpgradeWindowOpen());
}

TEST_F(MenuCommands, AJobMenuRequestWithoutASelectedJobShowsNoMenu)
{
    int tracked = 0;
    MainDialogCommands::DialogSide side;
    side.trackPopup = [&](const MenuItems&, int, int) {
        ++tracked;
        return 0;
    };
    Make(side);
    // The precondition: -1 stands for no selected job.
    ASSERT_EQ(window_->UiCommands().GetSelectedTaskIndex(), -1);
    // Starts at -1, so the 0 expected below must come from the handler.
    intptr_t result = -1;
    ui_->Loop().Send([&] { result = requests_->Dispatch(request::kJobMenu, 40, 50); });
    EXPECT_EQ(result, 0);
    EXPECT_EQ(tracked, 0);
}

TEST_F(MenuCommands, TheCleaningMenuListsProceduresWithStepsAndRunsTheChosenOne)
{
    window_->LoadCleanProcedureNames();
    window_->Cleaning().ReadCleaningConfig(true);
    // The test chooses procedure 2, so at least procedures 0 to 2 must be known.
    ASSERT_GE(window_->Cleaning().GetCleanProcedureCount(), 3);
    const auto step = [](int type) {
        CleanStep s;
        s.stepType = uint8_t(type);
        s.stepName = GetCleanStepName(type);
        return s;
    };
    // Procedure 0 waits, procedure 2 brings the carriage home: only 2 moves it.
    window_->GetCleanProcedureTable() = {{step(kCleanSleep)}, {}, {step(kCleanXOrigin)}};
    sims_[0]->SetMotorPosition(MotionModel::kX, 5000);
    // Waits until the window has seen the new position. Starting away from zero is what makes the
    // homing visible later.
    ASSERT_TRUE(Eventually([&] { return window_->BoardStatus(0, "Pose") == 5000; }));
    std::vector<int> offered;
    MainDialogCommands::DialogSide side;
    side.trackPopup = [&](const MenuItems& popup, int x, int y) {
        EXPECT_EQ(x, 12);
        EXPECT_EQ(y, 34);
        offered = MenuCommandIds(popup);
        // Plays the user's choice: the id is the first cleaning id plus the procedure's index,
        // here 2.
        return menu::kCleanFirst + 2;
    };
    Make(side);
    ui_->Loop().Send([&] { requests_->Dispatch(request::kCleanMenu, 12, 34); });
    // Ids follow the procedure's index and not its row in the menu. Procedure 1 has no steps and
    // is left out, so 62819 is skipped and 62820 still means procedure 2.
    EXPECT_EQ(offered, (std::vector<int>{62818, 62820}));
    EXPECT_TRUE(Eventually([&] { return sims_[0]->MotorPosition(MotionModel::kX) < 1; }))
        << sims_[0]->MotorPosition(MotionModel::kX);
}

TEST_F(MenuCommands, ACleaningItemBeyondTheKnownProceduresDoesNothing)
{
    Make();
    window_->LoadCleanProcedureNames();
    window_->Cleaning().ReadCleaningConfig(true);
    const int count = window_->Cleaning().GetCleanProcedureCount();
    ASSERT_LT(count, 51);
    CleanStep home;
    home.stepType = kCleanXOrigin;
    home.stepName = GetCleanStepName(kCleanXOrigin);
    // The table gets one entry more than the known count, and each entry homes the carriage. With
    // a count of 3, index 3 exists in the table and would move the carriage if the table's size
    // were the limit instead of the count.
    window_->GetCleanProcedureTable().assign(size_t(count) + 1, {home});
    sims_[0]->SetMotorPosition(MotionModel::kX, 5000);
    ASSERT_TRUE(Eventually([&] { return window_->BoardStatus(0, "Pose") == 5000; }));
    EXPECT_TRUE(Command(menu::kCleanFirst + count));
    // That nothing moves cannot be awaited, so the test gives a wrong start half a second to show
    // itself.
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    EXPECT_EQ(sims_[0]->MotorPosition(MotionModel::kX), 5000);
    EXPECT_TRUE(Command(menu::kCleanFirst + count - 1)) << "the last known procedure runs";
    EXPECT_TRUE(Eventually([&] { return sims_[0]->MotorPosition(MotionModel::kX) < 1; }));
}

// The language command: the next language in "Language.ini", "language" of the settings queued
// for the boards, and the restart notice; the running texts stay.
struct LanguageCase {
    uint16_t running;
    // The expected content of the language file, byte by byte.
    std::vector<uint8_t> fileBytes;
    double setting;
};

class LanguageCommand : public MenuCommands, public ::testing::WithParamInterface<LanguageCase> {};

TEST_P(LanguageCommand, WritesTheOtherLanguageAndQueuesTheSetting)
{
    const LanguageCase& c = GetParam();
    Make();
    // The language belongs to a thread, so it is set and read back on the loop's thread, where the
    // command runs.
    ui_->Loop().Send([&] { platform::SetThreadUILanguage(c.running); });
    // Queued beforehand, because the notice appears while Command is still waiting.
    script_.AnswerMessageBox(platform::ui::IDOK);
    EXPECT_TRUE(Command(command::kLanguage));

    std::ifstream file(LanguageSwitch::LanguageFilePath(), std::ios::binary);
    const std::vector<uint8_t> bytes{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
    EXPECT_EQ(bytes, c.fileBytes);
    // The notice may come in either language, but exactly one must be shown.
    EXPECT_EQ(BoxesWithText("Please restart software") + BoxesWithText("请重启软件"), 1);
    uint16_t language = 0;
    ui_->Loop().Send([&] { language = platform::GetThreadUILanguage(); });
    EXPECT_EQ(language, c.running) << "the texts change only after a restart";

    // The board's image after the queue has drained.
    Decode& codec = *codecs_[0];
    _Message* image = codec.create_msg_by_Name("EEPROM设置");
    ASSERT_NE(image, nullptr);
    EXPECT_TRUE(Eventually([&] {
        // An image read while writes are still queued could be half old and half new, so it is
        // decoded only when the queue is empty.
        if (window_->GetEepromQueueSize() != 0) return false;
        std::vector<uint8_t> eeprom(size_t(codec.getMsgRawLength(image)));
        for (size_t a = 0; a < eeprom.size(); ++a) eeprom[a] = sims_[0]->EepromByte(uint32_t(a));
        codec.decode_msgbylen(image, eeprom.data(), int(eeprom.size()));
        return codec.getParmentResult(image, "language") == c.setting;
    }));
}

// Read with the low byte first, 0x04 0x08 is 0x0804, or 2052, the running language of the second
// case; 0x09 0x04 is 1033, that of the first. So each case switches to the other.
INSTANTIATE_TEST_SUITE_P(Languages, LanguageCommand,
                         ::testing::Values(LanguageCase{1033, {0x04, 0x08, 0x00, 0x00}, 10},
                                           LanguageCase{2052, {0x09, 0x04, 0x00, 0x00}, 0}));

TEST_F(MenuCommands, ExportAndImportDoNothingWhileTheLinkIsLost)
{
    Make();
    LoseLink();
    EXPECT_TRUE(Command(command::kExport));
    EXPECT_EQ(FilePrompts(), 0);
    // A file choice is ready, so an import that did ask would get a path and go on; the lost link
    // alone has to stop it.
    script_.AnswerFile(platform::Utf8ToUtf16(Exe("params.bin")));
    EXPECT_TRUE(Command(command::kImport));
    EXPECT_EQ(progressWindows_, 0);
    // 1.0 is also the resting value, so an import that never began reads as complete.
    EXPECT_EQ(commands_->ImportProgress().load(), 1.0);
}

TEST_F(MenuCommands, ACancelledImportChoiceDoesNothing)
{
    Make();
    // No path stands for a cancelled prompt.
    script_.AnswerFile(std::nullopt);
    EXPECT_TRUE(Command(command::kImport));
    EXPECT_EQ(FilePrompts(), 1);
    EXPECT_EQ(progressWindows_, 0);
    EXPECT_EQ(commands_->ImportProgress().load(), 1.0);
}

TEST_F(MenuCommands, AnImportWritesTheFileToTheBoardUnderAProgressWindowThatClosesItself)
{
    // The file: the board's own image with one setting changed.
    Decode& codec = *codecs_[0];
    _Message* image = codec.create_msg_by_Name("EEPROM设置");
    ASSERT_NE(image, nullptr);
    std::vector<uint8_t> bytes(size_t(codec.getMsgRawLength(image)));
    // Fetches the board's current bytes and decodes them into image, overwriting whatever was set
    // there. It serves both as the starting point and for polling the result.
    const auto readBoard = [&] {
        for (size_t a = 0; a < bytes.size(); ++a) bytes[a] = sims_[0]->EepromByte(uint32_t(a));
        codec.decode_msgbylen(image, bytes.data(), int(bytes.size()));
    };
    readBoard();
    const double before = codec.getParmentResult(image, "m_auto_spay_count");
    // Picks a value that surely differs from the board's: 37, or 38 if it is 37 already.
    codec.setValue(image, "m_auto_spay_count", before == 37 ? 38 : 37);
    // Taken back from the codec, so the later comparison uses the value in the form the codec
    // returns.
    const double wanted = codec.getParmentResult(image, "m_auto_spay_count");
    std::vector<uint8_t> file(bytes.size());
    codec.recode_msg(image, file.data());
    ASSERT_TRUE(WriteBinaryFile(Exe("params.bin"), reinterpret_cast<const char*>(file.data()), int(file.size())));

    std::shared_ptr<COperationProgress> window;
    MainDialogCommands::DialogSide side;
    side.openImportProgress = [&](const std::u16string& caption, const std::u16string& message,
                                  const std::atomic<double>* progress) {
        ++progressWindows_;
        // The hook runs inside the command and thus on the loop's thread, where the window has to
        // be created.
        window = std::make_shared<COperationProgress>(ui_->Loop(), 0);
        ASSERT_TRUE(window->Create());
        window->SetTexts(caption, message);
        window->SetProgressSource(progress);
    };
    Make(side);
    script_.AnswerFile(platform::Utf8ToUtf16(Exe("params.bin")));
    EXPECT_TRUE(Command(command::kImport));
    EXPECT_EQ(progressWindows_, 1);
    ASSERT_TRUE(Eventually([&] {
        bool done = false;
        // The window lives on the loop's thread, so its state is asked for there.
        ui_->Loop().Send([&] { done = window->HasFinished(); });
        return done;
    }));
    EXPECT_EQ(window->GetCompletionCount(), COperationProgress::kFinishCalls);
    commands_->WaitImportDone();
    EXPECT_EQ(commands_->ImportProgress().load(), 1.0);
    EXPECT_TRUE(Eventually([&] {
        readBoard();
        return codec.getParmentResult(image, "m_auto_spay_count") == wanted;
    }));
    // Destroyed on its own thread, and before TearDown removes the commands whose progress it was
    // given.
    ui_->Loop().Send([&] { window.reset(); });
}

TEST_F(MenuCommands, AnImportCutByALinkDropReachesTheBoardOnceItAnswersAgain)
{
    // The board's own image with a free byte of each written range changed.
    std::vector<uint8_t> file(kRawBufferSize);
    for (uint32_t a = 0; a < file.size(); ++a) file[a] = sims_[0]->EepromByte(a);
    const uint32_t marks[] = {860, 3600};
    // XOR with a mask that is not zero always changes the byte: 0x00 becomes 0x5A and 0xFF becomes
    // 0xA5. An unwritten mark can therefore not pass by chance.
    for (uint32_t a : marks) file[a] = uint8_t(file[a] ^ 0x5A);
    ASSERT_TRUE(WriteBinaryFile(Exe("params.bin"), reinterpret_cast<const char*>(file.data()), int(file.size())));
    Make();
    // The board keeps the import's first whole block, never acknowledges it and falls silent.
    FaultPlan cut;
    cut.silentAtEepromBlock = 1;
    sims_[0]->SetFaults(cut);
    script_.AnswerFile(platform::Utf8ToUtf16(Exe("params.bin")));
    EXPECT_TRUE(Command(command::kImport));
    // The fault is lifted only after the window has noticed the loss, so the import really has to
    // get through a broken link.
    ASSERT_TRUE(Eventually([&] { return window_->IsLinkLost(); }));
    sims_[0]->SetFaults(FaultPlan{});
    // No second command is given: the import already running has to finish once the board answers.
    commands_->WaitImportDone();
    for (uint32_t a : marks) EXPECT_EQ(sims_[0]->EepromByte(a), file[a]) << "address " << a;
}

TEST_F(MenuCommands, ReflashNicShowsTheAdaptersAndChangesNothing)
{
    std::vector<AdapterInfo> adapters;
    MainDialogCommands::DialogSide side;
    // Captures the list by reference, so the second command sees the adapter added after the
    // first.
    side.listAdapters = [&] { return adapters; };
    side.languageId = 2052;
    Make(side);
    script_.AnswerMessageBox(platform::ui::IDOK);
    EXPECT_TRUE(Command(command::kReflashNic));
    AdapterInfo eth;
    eth.name = "eth1";
    // In bits per second: 1e9 is shown as 1000 Mbit/s.
    eth.linkSpeed = 1e9;
    adapters = {eth};
    script_.AnswerMessageBox(platform::ui::IDOK);
    EXPECT_TRUE(Command(command::kReflashNic));
    const auto shown = script_.Shown();
    // One box for each command, and asserted because both entries are indexed below.
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(platform::Utf16ToUtf8(shown[0].box.text), "未找到网卡");
    EXPECT_NE(platform::Utf16ToUtf8(shown[1].box.text).find("eth1  1000 Mbit/s"), std::string::npos);
    EXPECT_FALSE(window_->IsLinkLost()) << "the program keeps running on its links";
}

}  // namespace
}  // namespace quenlotest
