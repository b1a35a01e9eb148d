// Field, list and window events of the main window: wheel steps, the settings write-back and its
// guard against texts that are no number, the feather step, the adapter choice, system buttons,
// the cloth-wrinkle check.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "KitWindowFixture.h"
#include "common/FileIO.h"
#include "mainwindow/FieldEvents.h"
#include "platform/ui/UiCombo.h"
#include "platform/ui/UiEdit.h"

namespace kittest {
namespace {

// Feeds hand-made notifications to a FieldEvents object and checks the window's controls, the
// stored settings, the files written and the calls it makes to its services. SetUp replaces those
// services with lambdas that count or record into the fixture's members, so a test reads the
// outcome there. Many of the lambdas read the members at call time, which lets a test change the
// adapter index or the cloth sensor between two events.
class FieldEventsTest : public KitWindowTest {
protected:
    void SetUp() override
    {
        // The base goes first because defs and queue are used right here.
        KitWindowTest::SetUp();
        FieldEvents::Services s;
        s.codec = defs.get();
        s.settings = [this] { return settings; };
        s.queueWrite = [this](_Message*) { ++writes; };
        s.english = [] { return true; };
        s.programFolder = [this] { return Exe(); };
        s.adapterIndex = [this] { return adapter; };
        // Records the message and its first parameter; the last parameter is dropped and the
        // answer is 0 every time.
        s.sendHost = [this](uint32_t m, uintptr_t w, intptr_t) {
            host.push_back({m, w});
            return intptr_t{0};
        };
        s.sendKitWindow = [this](uint32_t m, uintptr_t w) { kit.push_back({m, w}); };
        // Restart questions are stored as "caption: text", while showMessage below adds its bare
        // English text to the same list.
        s.askRestart = [this](const std::string& text, const std::string& caption) {
            prompts.push_back(caption + ": " + text);
            return 1;
        };
        s.showSelectedTask = [this] { ++shows; };
        s.showTaskPreviewImage = [] {};
        s.reloadPrintSettings = [this] { ++reloads; };
        s.saveColumnWidths = [this] { ++columnSaves; };
        s.clearJobSelection = [this] { ++clears; };
        s.printerTypeDai = [] { return true; };
        s.clothSensorOn = [this] { return cloth; };
        // Fixed at false, so this service cannot be what holds back a second report in the cloth
        // test.
        s.clothAlreadyReported = [] { return false; };
        s.writeLog = [this](int code, const std::string&) { logCodes.push_back(code); };
        s.pausePrintAsync = [this] { ++pauses; };
        s.disableToolbar = [] {};
        s.showMessage = [this](const std::string&, const std::string& en) { prompts.push_back(en); };
        events = std::make_unique<FieldEvents>(*queue, state, s);
    }
    // The sender is looked up by name at this moment, so a control must be renamed before an event
    // is made for it.
    platform::ui::UiNotify Event(const std::string& type, const std::string& control)
    {
        platform::ui::UiNotify n;
        n.type = type;
        n.sender = Control(control);
        return n;
    }
    std::string File(const std::string& name) { return ReadTextFile(Exe(name)); }

    // GoogleTest builds a new fixture for each test, so these start afresh every time.
    int adapter = 0;
    std::vector<std::pair<uint32_t, uintptr_t>> host, kit;
    std::vector<std::string> prompts;
    std::vector<int> logCodes;
    int shows = 0, reloads = 0, columnSaves = 0, clears = 0, pauses = 0;
    bool cloth = false;
    std::unique_ptr<FieldEvents> events;
};

TEST_F(FieldEventsTest, WheelStepsTheSettingOfTheFieldsName)
{
    // The field's name picks the setting, so the control takes the name trim0 before the wheel
    // turns; one step then takes 2.5 to 3.5.
    window->RenameControl(Control("trim"), u"trim0");
    auto* field = window->Find<platform::ui::UiEdit>(u"trim0");
    field->SetText(u"2.5");
    events->OnWheel(Event("mousewheelup", "trim0"));
    EXPECT_EQ(Text("trim0"), u"3.5");
    EXPECT_DOUBLE_EQ(Setting("trim0"), 3.5);
    EXPECT_EQ(writes, 1);
    events->OnWheel(Event("mousewheeldown", "trim0"));
    EXPECT_EQ(Text("trim0"), u"2.5");
    EXPECT_DOUBLE_EQ(Setting("trim0"), 2.5);
    EXPECT_EQ(field->GetSelStart(), 0);
}

TEST_F(FieldEventsTest, TextThatIsNoFiniteNumberWritesNothing)
{
    // Stored directly, without an event: the 12 that returns to the field must come from the
    // settings, and writes stays 0.
    defs->setValue(settings, "x_orgin", 12.0);
    // "1o0" begins like a number, and "nan" and "inf" are words that strtod accepts, so a parser
    // that merely succeeds is not enough.
    for (const char16_t* bad : {u"abc", u"nan", u"1o0", u"inf", u""}) {
        Control("x_orgin")->SetText(bad);
        events->OnListOrWindowEvent(Event("killfocus", "x_orgin"));
        EXPECT_EQ(Text("x_orgin"), u"12") << platform::Utf16ToUtf8(bad);
        // Set again because the lost focus has put "12" back, which the wheel would rightly step.
        Control("x_orgin")->SetText(bad);
        events->OnWheel(Event("mousewheelup", "x_orgin"));
        EXPECT_EQ(Text("x_orgin"), u"12");
    }
    EXPECT_DOUBLE_EQ(Setting("x_orgin"), 12);
    EXPECT_EQ(writes, 0);

    Control("x_orgin")->SetText(u"40");
    events->OnListOrWindowEvent(Event("killfocus", "x_orgin"));
    EXPECT_DOUBLE_EQ(Setting("x_orgin"), 40);
    EXPECT_EQ(writes, 1);
    events->OnListOrWindowEvent(Event("killfocus", "x_orgin"));  // unchanged: no second write
    EXPECT_EQ(writes, 1);
    EXPECT_EQ(events->SettingsText().at("x_orgin"), "40");
}

TEST_F(FieldEventsTest, FeatherFileWithTooFewFieldsTakesTheDefaults)
{
    // Two fields have indexes 0 and 1, so the selected option 2 has none in this file.
    std::ofstream(Exe("feather.txt")) << "5,15";
    auto* combo = window->Find<platform::ui::UiCombo>(u"m_print_feather_option");
    for (int i = 0; i < 8; ++i) combo->AddItem(u"x");
    combo->SelectItem(2);
    events->OnListOrWindowEvent(Event("itemselect", "m_print_feather_option"));
    EXPECT_DOUBLE_EQ(Setting("m_father_persent"), 3);
    EXPECT_DOUBLE_EQ(Setting("m_print_feather_option"), 2);
    EXPECT_FALSE(Visible("persent_btn"));

    // The file changes between two events on the same object, so the next selection has to read it
    // anew.
    std::ofstream(Exe("feather.txt")) << "0,20,40,70,100";
    combo->SelectItem(4);
    events->OnListOrWindowEvent(Event("itemselect", "m_print_feather_option"));
    EXPECT_DOUBLE_EQ(Setting("m_father_persent"), 10);

    // Option 6 shows the button and keeps the 10 that the step before stored.
    combo->SelectItem(6);
    events->OnListOrWindowEvent(Event("itemselect", "m_print_feather_option"));
    EXPECT_TRUE(Visible("persent_btn"));
    EXPECT_DOUBLE_EQ(Setting("m_father_persent"), 10);
}

TEST_F(FieldEventsTest, AdapterChoiceWritesMacFileAndAsksForRestart)
{
    auto* mac = window->Find<platform::ui::UiCombo>(u"Toolbar_MAC");
    mac->SetText(u"Mac");  // one board: nothing chosen yet
    EXPECT_TRUE(events->WriteBack(Event("itemselect", "Toolbar_MAC")));
    EXPECT_FALSE(std::ifstream(Exe("mac.txt")).good());
    EXPECT_TRUE(prompts.empty());

    // Index 1 differs from the current adapter 0, which brings the file and the question.
    mac->SelectItem(1);
    events->WriteBack(Event("itemselect", "Toolbar_MAC"));
    EXPECT_EQ(File("mac.txt"), "1.000000");
    ASSERT_EQ(prompts.size(), 1u);
    EXPECT_EQ(prompts[0], "Warning: Please restart software");

    // Now the current adapter equals the selection, so the same event asks nothing more.
    adapter = 1;
    events->WriteBack(Event("itemselect", "Toolbar_MAC"));
    EXPECT_EQ(prompts.size(), 1u);
}

TEST_F(FieldEventsTest, ContinueWidthAndYMoveFilesAndSpeed)
{
    Control("continue_width")->SetText(u"150");
    events->WriteBack(Event("killfocus", "continue_width"));
    EXPECT_EQ(File("continue_width.txt"), "150");
    Control("y_move")->SetText(u"-20");
    events->WriteBack(Event("killfocus", "y_move"));
    EXPECT_EQ(File("y_move.txt"), "-20");
    events->WriteBack(Event("itemselect", "m_print_speed"));
    EXPECT_EQ(reloads, 1);
    ASSERT_FALSE(host.empty());
    EXPECT_EQ(host.back().first, FieldEvents::kWmUser + 152);
    EXPECT_TRUE(events->WriteBack(Event("itemselect", "m_print_vsd")));
}

TEST_F(FieldEventsTest, SystemButtonsAndListEvents)
{
    EXPECT_TRUE(events->OnSystemButton(Event("click", "maxbtn")));
    EXPECT_FALSE(Visible("maxbtn"));
    EXPECT_TRUE(Visible("restorebtn"));
    EXPECT_TRUE(events->OnSystemButton(Event("click", "restorebtn")));
    EXPECT_TRUE(Visible("maxbtn"));
    EXPECT_TRUE(events->OnSystemButton(Event("click", "closebtn")));
    // The three clicks together leave one host message, the close command, and two kit messages.
    ASSERT_EQ(host.size(), 1u);
    EXPECT_EQ(host[0].second, FieldEvents::kScClose);
    EXPECT_EQ(kit.size(), 2u);
    // False reports that the click was not on a system button.
    EXPECT_FALSE(events->OnSystemButton(Event("click", "Toolbar_StartPrint")));

    EXPECT_TRUE(events->OnListOrWindowEvent(Event("mouseup", "task_list")));
    EXPECT_FALSE(events->OnListOrWindowEvent(Event("mouseup", "preview")));
    EXPECT_EQ(clears, 1);
    events->OnListOrWindowEvent(Event("itemselect", "task_list"));
    EXPECT_EQ(shows, 1);
    events->OnListOrWindowEvent(Event("headerdraged", "task_list"));
    EXPECT_EQ(columnSaves, 1);
}

TEST_F(FieldEventsTest, ClothWrinkleIsReportedOncePerPause)
{
    cloth = true;
    state.printJobRunning = 1;
    events->CheckClothWrinkle();
    // The sensor is still on and the job still running, yet the second check must add no pause,
    // message or log entry.
    events->CheckClothWrinkle();
    EXPECT_EQ(pauses, 1);
    EXPECT_EQ(prompts.size(), 1u);
    EXPECT_EQ(logCodes, std::vector<int>{FieldEvents::kClothLogCode});
    EXPECT_EQ(state.pauseRequest.load(), 1);
    // The pause the toolbar's button continues and the panel shows.
    EXPECT_EQ(state.operatorPause.load(), 1);
    // The new tooltip goes through the command queue, so it stays empty until the queue is run.
    EXPECT_EQ(Control("Toolbar_Pause")->GetToolTip(), u"");
    queue->RunQueuedUiCommands();
    EXPECT_EQ(Control("Toolbar_Pause")->GetToolTip(), u"Continue printing");
}

}  // namespace
}  // namespace kittest
