// Enabled states of the toolbar and panel per machine state, and the work that must run on the
// UI thread (click, rename, column layout) on the kit model.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "boardlink/store/CParamStore.h"
#include "boardlink/motion/KitToolbarUi.h"
#include "boardlink/store/MessageSet.h"
#include "boardlink/motion/ToolbarState.h"
#include "boardlink/motion/ToolbarUi.h"
#include "codec/Decode.h"
#include "common/LangText.h"
#include "platform/os/TextCodec.h"
#include "platform/ui/SkinBuilder.h"
#include "platform/ui/UiCommandQueue.h"
#include "platform/ui/UiList.h"
#include "platform/ui/UiOption.h"
#include "platform/ui/UiThread.h"
#include "platform/ui/UiThreadCheck.h"
#include "platform/ui/UiWindowModel.h"
#include "tests/common/ProgramFolderFixture.h"
#include "tools/boardsim/BoardDefinitions.h"

namespace {

// Records what the toolbar asks of the UI; the last command per control wins, as on the kit.
class RecordingUi : public ToolbarUi {
public:
    void PostEnable(const std::string& control, bool enable) override
    {
        enabled[control] = enable;
        ++commands;
    }
    void PostToolTip(const std::string& control, const std::string& text) override
    {
        tips[control] = text;
        ++commands;
    }
    int GetTaskCount() override { return rows; }
    int GetSelectedTaskIndex() override { return selected; }
    // There is no UI thread behind this recorder: the body runs at once on the caller's thread, so
    // tests can check results straight after a call.
    void RunOnUiThread(const std::function<void()>& body) override { body(); }
    void SendClick(const std::string& control) override { clicks.push_back(control); }
    bool HasControl(const std::string&) override { return true; }
    void SetControlName(const std::string& oldName, const std::string& newName) override
    {
        renames.emplace_back(oldName, newName);
    }
    // A fixed answer, which the channel test expects to get back from GetSelectedPrnChannel.
    int GetComboSelection(const std::string&) override { return 2; }
    int GetControlWidth(const std::string&) override { return 0; }
    int GetHeaderItemCount(const std::string&) override { return 0; }
    int GetHeaderItemWidth(const std::string&, int) override { return 0; }
    void SetHeaderItemFixedWidth(const std::string&, int, int) override {}
    void RelayoutHeader(const std::string&) override {}

    std::map<std::string, bool> enabled;
    std::map<std::string, std::string> tips;
    std::vector<std::string> clicks;
    std::vector<std::pair<std::string, std::string>> renames;
    // Counts enable and tooltip posts alike, so that 0 proves that a refresh asked for nothing at
    // all.
    int commands = 0;
    int rows = 0;
    // No row is selected by default, so a test that wants the start button must set both rows and
    // selected.
    int selected = -1;
};

// The controls an idle refresh enables, apart from the pause, trim, two-way and start controls,
// which IdleExpectation adds by hand. The disable test walks the same list, so a name added here
// is checked in both.
const std::vector<std::string> kIdleList = {
    "Toolbar_Clean", "Toolbar_Clean2", "Toolbar_MoveLeft", "Toolbar_MoveRight", "Toolbar_GotoOrigin_X",
    "Toolbar_GotoOrigin_Y", "Toolbar_GotoEnd_Y", "Toolbar_MoveUp_Z", "Toolbar_MoveDown_Z", "Toolbar_SetAsOrigin_X",
    "Toolbar_MoveUp_Y", "Toolbar_MoveDown_Y", "y_move_btn", "y_move_stop_btn", "m_print_feather_option",
    "Toolbar_CheckNozzle", "Toolbar_AutoMediaPosition", "Toolbar_Option", "printer_config", "network_config",
    "spary_btn", "custorm_persent", "x_orgin", "m_print_speed", "m_print_vsd", "m_print_pass",
    "m_print_material_type", "m_print_direction", "m_print_vsd_config"};
const std::vector<std::string> kJobButtons = {"Toolbar_Clean", "Toolbar_Clean2", "Toolbar_MoveLeft", "Toolbar_MoveRight",
                                              "Toolbar_GotoOrigin_X"};

// Supplies settings without a board or a network: the message set comes from the board
// definitions, and the store works on the same map and codec.
class ToolbarFixture : public ProgramFolderTest {
protected:
    void SetUp() override
    {
        ProgramFolderTest::SetUp();
        set_ = std::make_unique<MessageSet>(LoadBoardDefinitions());
        store_ = std::make_unique<CParamStore>();
        store_->SetCodec(set_->GetMap(), set_->GetCodec());
    }
    void TearDown() override
    {
        // The store holds the map and codec of set_, so it goes first.
        store_.reset();
        set_.reset();
        ProgramFolderTest::TearDown();
    }
    void SetSetting(const std::string& key, double value)
    {
        // Writes directly into the settings message of the shared codec, where the store then
        // finds the value.
        set_->GetCodec()->setValue(set_->GetMessage("EEPROM设置"), key, value);
    }

    MachineState state_;
    std::unique_ptr<MessageSet> set_;
    std::unique_ptr<CParamStore> store_;
};

// One machine state and the commands it must produce. The lost link and busy motors are separate
// arguments because the toolbar learns of them through callbacks, not from MachineState.
struct StateCase {
    std::string name;
    std::function<void(MachineState&, bool& linkLost, int& motionBusy, RecordingUi&)> prepare;
    // Expected final states; an empty map means no command at all.
    std::map<std::string, bool> expected;
    bool noOtherControls = false;  // only the expected controls were touched
    int idleMark = -1;             // -1: not checked
};

std::map<std::string, bool> IdleExpectation(bool withStart)
{
    std::map<std::string, bool> e;
    for (const std::string& n : kIdleList) e[n] = true;
    e["Toolbar_Pause"] = false;
    e["trim_btn"] = true;
    e["adjusted_two_way_btn"] = true;
    // Without a selection the start button is left out rather than expected as false: combined
    // with noOtherControls, a missing name means that the control must not be touched.
    if (withStart) e["Toolbar_StartPrint"] = true;
    return e;
}

TEST_F(ToolbarFixture, RefreshGivesTheControlsOfEachMachineState)
{
    // The refusing rows set ready and then one blocking condition, so a silent refresh can be put
    // down to that condition and not to a machine that is not ready.
    auto ready = [](MachineState& s) { s.ready = 1; };
    // While printing, the five movement and cleaning buttons follow the pause: off while the job
    // runs, on when it is paused. In the last row there are 2 rows and index 2 is selected; valid
    // indexes are 0 and 1, so this counts as no selection and the start button is not touched.
    const std::vector<StateCase> cases = {
        {"not ready", [](MachineState&, bool&, int&, RecordingUi&) {}, {}, true},
        {"pause request", [&](MachineState& s, bool&, int&, RecordingUi&) { ready(s), s.pauseRequest = 1; }, {}, true},
        {"cancel request", [&](MachineState& s, bool&, int&, RecordingUi&) { ready(s), s.cancelRequest = 1; }, {}, true},
        {"raise running", [&](MachineState& s, bool&, int&, RecordingUi&) { ready(s), s.raiseInProgress = 1; }, {}, true},
        {"jog running", [&](MachineState& s, bool&, int&, RecordingUi&) { ready(s), s.jogRunning = 1; }, {}, true},
        {"ink stack moving", [&](MachineState& s, bool&, int&, RecordingUi&) { ready(s), s.inkStackMoveRunning = 1; }, {}, true},
        {"toolbar procedure", [&](MachineState& s, bool&, int&, RecordingUi&) { ready(s), s.toolbarProcedureRunning = 1; }, {}, true},
        {"link lost", [&](MachineState& s, bool& lost, int&, RecordingUi&) { ready(s), lost = true; }, {}, true},
        {"motors busy", [&](MachineState& s, bool&, int& busy, RecordingUi&) { ready(s), busy = 1; }, {}, true},
        {"printing",
         [&](MachineState& s, bool&, int&, RecordingUi&) { ready(s), s.printJobRunning = 1; },
         {{"Toolbar_Clean", false}, {"Toolbar_Clean2", false}, {"Toolbar_MoveLeft", false}, {"Toolbar_MoveRight", false},
          {"Toolbar_GotoOrigin_X", false}, {"Toolbar_Pause", true}, {"trim_btn", true}, {"adjusted_two_way_btn", true}},
         true},
        {"printing, paused",
         [&](MachineState& s, bool&, int&, RecordingUi&) { ready(s), s.printJobRunning = 1, s.paused = 1; },
         {{"Toolbar_Clean", true}, {"Toolbar_Clean2", true}, {"Toolbar_MoveLeft", true}, {"Toolbar_MoveRight", true},
          {"Toolbar_GotoOrigin_X", true}, {"Toolbar_Pause", true}, {"trim_btn", true}, {"adjusted_two_way_btn", true}},
         true},
        {"printing a pattern",
         [&](MachineState& s, bool&, int&, RecordingUi&) { ready(s), s.printJobRunning = 1, s.patternJob = 1; },
         {{"Toolbar_Pause", true}, {"trim_btn", false}, {"adjusted_two_way_btn", false}}},
        {"cleaning",
         [&](MachineState& s, bool&, int&, RecordingUi& ui) {
             // A selected row is set up as well, which shows that cleaning turns off the two
             // adjustment buttons but still lets the start button come on.
             ready(s), s.cleaningRunning = 1;
             ui.rows = 1, ui.selected = 0;
         },
         {{"trim_btn", false}, {"adjusted_two_way_btn", false}, {"Toolbar_StartPrint", true}}},
        {"idle with a selected job",
         [&](MachineState& s, bool&, int&, RecordingUi& ui) { ready(s), ui.rows = 3, ui.selected = 2; },
         IdleExpectation(true), true, 1},
        {"idle without a selection keeps the start button",
         [&](MachineState& s, bool&, int&, RecordingUi& ui) { ready(s), ui.rows = 3, ui.selected = -1; },
         IdleExpectation(false), true, 1},
        {"idle with a stale selection", [&](MachineState& s, bool&, int&, RecordingUi& ui) { ready(s), ui.rows = 2, ui.selected = 2; },
         IdleExpectation(false), true, 1},
    };
    for (const StateCase& c : cases) {
        SCOPED_TRACE(c.name);
        // State and recorder are new for each row, so no command or idle mark carries over.
        MachineState state;
        RecordingUi ui;
        bool linkLost = false;
        int motionBusy = 0;
        c.prepare(state, linkLost, motionBusy, ui);
        ToolbarState toolbar(state, *store_, *set_, ui);
        toolbar.SetLinkLostTest([&] { return linkLost; });
        toolbar.SetMotionBusyTest([&] { return motionBusy; });
        toolbar.RefreshToolbar();
        // An empty map asks for complete silence, checked by the command count because a map of
        // enabled states would miss tooltips.
        if (c.expected.empty()) {
            EXPECT_EQ(ui.commands, 0);
            continue;
        }
        for (const auto& [name, on] : c.expected) {
            // Fatal on purpose: the lookup in the next line would throw for a control that was
            // never commanded.
            ASSERT_TRUE(ui.enabled.count(name)) << name;
            EXPECT_EQ(ui.enabled.at(name), on) << name;
        }
        if (c.noOtherControls) {
            // All expected names were found above, so equal sizes prove that no other control was
            // commanded.
            EXPECT_EQ(ui.enabled.size(), c.expected.size());
        }
        if (c.idleMark >= 0) {
            EXPECT_EQ(state.idleMark.load(), c.idleMark);
        }
    }
}

TEST_F(ToolbarFixture, DisableTurnsEverythingOffAndClearsTheIdleMark)
{
    RecordingUi ui;
    // Starts at 1 so that the 0 checked below must come from the call.
    state_.idleMark = 1;
    ToolbarState toolbar(state_, *store_, *set_, ui);
    toolbar.DisableToolbar();
    EXPECT_EQ(state_.idleMark.load(), 0);
    // The two names left out need not receive a command. For the others at() throws if none was
    // posted, so a forgotten control fails too, not just one left enabled.
    for (const std::string& n : kIdleList)
        if (n != "custorm_persent" && n != "m_print_vsd_config") {
            EXPECT_FALSE(ui.enabled.at(n)) << n;
        }
    for (const char* n : {"Toolbar_StartPrint", "Toolbar_Pause", "trim_btn", "adjusted_two_way_btn"})
        EXPECT_FALSE(ui.enabled.at(n)) << n;
    // Covers whatever else was posted, including the two names skipped above: nothing may have
    // been switched on.
    for (const auto& [name, on] : ui.enabled) EXPECT_FALSE(on) << name;
}

TEST_F(ToolbarFixture, RestoreAfterAJobClearsThePauseStateAndSetsTheStartButton)
{
    for (bool english : {false, true}) {
        SCOPED_TRACE(english);
        // The language is a global of the whole program. It is put back right after the call and
        // before the checks, so a failing lookup cannot leave the other tests in the wrong
        // language.
        const bool before = g_englishMode.load();
        g_englishMode = english;
        RecordingUi ui;
        // All four pause flags are raised in each round, since the call of the round before has
        // cleared them.
        state_.pauseRequest = 1, state_.resumeRequest = 1, state_.paused = 1, state_.alarmPause = 1;
        ToolbarState toolbar(state_, *store_, *set_, ui);
        // The argument decides the start button: false turns it off here, while the kit test
        // passes true and finds it enabled.
        EXPECT_TRUE(toolbar.RestoreToolbarAfterJob(false));
        g_englishMode = before;
        EXPECT_EQ(state_.pauseRequest.load() + state_.resumeRequest.load() + state_.paused.load() + state_.alarmPause.load(), 0);
        EXPECT_FALSE(ui.enabled.at("Toolbar_StartPrint"));
        EXPECT_FALSE(ui.enabled.at("Toolbar_Pause"));
        EXPECT_TRUE(ui.enabled.at("Toolbar_GotoOrigin_Y"));
        EXPECT_TRUE(ui.enabled.at("trim_btn"));
        // Left for the next refresh.
        for (const char* n : {"Toolbar_Option", "y_move_btn", "y_move_stop_btn", "m_print_feather_option", "custorm_persent"})
            EXPECT_EQ(ui.enabled.count(n), 0u) << n;
        EXPECT_EQ(ui.tips.at("Toolbar_Pause"), english ? "Pause printing" : "暂停打印");
    }
}

TEST_F(ToolbarFixture, ControlNamesFollowTheIndexes)
{
    RecordingUi ui;
    ToolbarState toolbar(state_, *store_, *set_, ui);
    // Both names are a fixed stem followed by an index, which is 0 before anything is
    // synchronised.
    EXPECT_EQ(toolbar.GetTwoWayControlName(), "adjusted_two_way0");
    EXPECT_EQ(toolbar.GetTrimControlName(), "trim0");
    SetSetting("m_print_vsd", 3);
    toolbar.SyncTwoWayControlName();
    toolbar.SyncTwoWayControlName();  // unchanged setting: renamed to its own name
    ASSERT_EQ(ui.renames.size(), 2u);
    // The old name comes from the index remembered by the toolbar, the new one from the
    // m_print_vsd setting, here 0 to 3. The index must be updated with each rename, or the second
    // call would look for a control that no longer has that name.
    EXPECT_EQ(ui.renames[0], (std::pair<std::string, std::string>{"adjusted_two_way0", "adjusted_two_way3"}));
    EXPECT_EQ(ui.renames[1], (std::pair<std::string, std::string>{"adjusted_two_way3", "adjusted_two_way3"}));
    EXPECT_EQ(toolbar.GetSelectedPrnChannel(), 2);
    toolbar.ClickPauseButton();
    EXPECT_EQ(ui.clicks, std::vector<std::string>{"Toolbar_Pause"});

    std::map<std::string, std::string> texts;
    SetMapEntry(texts, "m_print_pass", "4");
    // A second entry for the same key must replace the first; a plain map insert would have kept
    // the 4.
    SetMapEntry(texts, "m_print_pass", "6");
    EXPECT_EQ(texts.at("m_print_pass"), "6");
}

// ---- on the kit model, with a UI thread of its own

const char* const kSkin = R"(<Window size="800,600">
  <HorizontalLayout name="h_task_list">
    <List name="task_list">
      <ListHeader>
        <ListHeaderItem name="task_list_check" checkbox="true"/>
        <ListHeaderItem text="Name"/>
        <ListHeaderItem text="Size"/>
        <ListHeaderItem text="Pass"/>
      </ListHeader>
    </List>
  </HorizontalLayout>
  <Button name="Toolbar_Pause" text="Pause"/>
  <Button name="Toolbar_StartPrint" text="Start"/>
  <Button name="Toolbar_Clean" text="Clean"/>
  <Edit name="adjusted_two_way0"/>
</Window>)";

// Runs the toolbar on the real window model instead of the recorder. The test thread plays the
// worker: enable and tooltip commands go through KitToolbarUi into the queue and reach the
// controls when the queue is run on the UI thread.
class KitToolbar : public ToolbarFixture {
protected:
    void SetUp() override
    {
        ToolbarFixture::SetUp();
        window_ = std::make_unique<platform::ui::UiWindowModel>(ui_.Loop());
        queue_ = std::make_unique<UiCommandQueue>(*window_);
        // The window is built on the UI thread, as the model belongs to it. Send returns after the
        // body has run, so the local references captured here and in the other calls stay valid.
        ui_.Loop().Send([&] {
            platform::ui::SkinBuild build = platform::ui::BuildSkin(kSkin);
            ASSERT_EQ(build.error, "");
            window_->SetRoot(build.root);
            window_->AddNotifier([&](const platform::ui::UiNotify& n) {
                // Keeps the thread on which a click arrives, so that a test can compare it with
                // the UI thread.
                if (n.type == "click") clickThreads_.push_back(std::this_thread::get_id());
            });
        });
        kit_ = std::make_unique<KitToolbarUi>(*queue_);
    }
    void TearDown() override
    {
        // Taken down from the user to the used: kit_ refers to the queue and the queue to the
        // window. ui_ is a member declared before them, so its loop is still there while they go.
        kit_.reset();
        queue_.reset();
        window_.reset();
        ToolbarFixture::TearDown();
    }
    bool Enabled(const char16_t* name)
    {
        bool on = false;
        // Even reading a control is done on the UI thread. The name must exist in the skin, since
        // the result of FindControl is used unchecked.
        ui_.Loop().Send([&] { on = window_->FindControl(name)->IsEnabled(); });
        return on;
    }

    platform::ui::UiThread ui_;
    std::unique_ptr<platform::ui::UiWindowModel> window_;
    std::unique_ptr<UiCommandQueue> queue_;
    std::unique_ptr<KitToolbarUi> kit_;
    std::vector<std::thread::id> clickThreads_;  // UI thread only
};

TEST_F(KitToolbar, WorkersChangeNothingOffTheUiThread)
{
    std::vector<std::string> breaches;
    // Collects breaches of the UI thread rule for the rest of the test. The vector is declared
    // before the hook and therefore outlives it.
    platform::ui::ScopedThreadRuleHook hook([&](std::string_view what) { breaches.emplace_back(what); });
    state_.ready = 1;
    ToolbarState toolbar(state_, *store_, *set_, *kit_);
    toolbar.DisableToolbar();
    EXPECT_TRUE(Enabled(u"Toolbar_Clean"));  // queued, not yet run
    // Nothing runs the queue by itself here; the test does so by hand, which is what makes the
    // state before and after visible.
    ui_.Loop().Send([&] { queue_->RunQueuedUiCommands(); });
    EXPECT_FALSE(Enabled(u"Toolbar_Clean"));
    EXPECT_FALSE(Enabled(u"Toolbar_Pause"));

    toolbar.RefreshToolbar();
    // Both calls are queued and then applied in one run, in which the restore's true argument has
    // to leave the start button on.
    toolbar.RestoreToolbarAfterJob(true);
    ui_.Loop().Send([&] { queue_->RunQueuedUiCommands(); });
    EXPECT_TRUE(Enabled(u"Toolbar_Clean"));
    EXPECT_TRUE(Enabled(u"Toolbar_StartPrint"));
    std::u16string tip;
    ui_.Loop().Send([&] { tip = window_->FindControl(u"Toolbar_Pause")->GetToolTip(); });
    EXPECT_FALSE(tip.empty());

    // The click does not wait for the queue: it is checked below without another run of the queued
    // commands.
    toolbar.ClickPauseButton();
    std::vector<std::thread::id> threads;
    std::thread::id uiThread;
    ui_.Loop().Send([&] {
        // The list is written on the UI thread, so it is copied there too and compared afterwards
        // on the test thread.
        threads = clickThreads_;
        uiThread = std::this_thread::get_id();
    });
    ASSERT_EQ(threads.size(), 1u);
    EXPECT_EQ(threads[0], uiThread);

    SetSetting("m_print_vsd", 2);
    // The rename also takes effect without running the queue. The new name must be found and the
    // old one gone, which rules out a second control beside the first.
    toolbar.SyncTwoWayControlName();
    bool renamed = false;
    ui_.Loop().Send([&] {
        renamed = window_->FindControl(u"adjusted_two_way2") != nullptr && window_->FindControl(u"adjusted_two_way0") == nullptr;
    });
    EXPECT_TRUE(renamed);
    // Checked last, so it covers the disable, refresh, restore, click and rename calls above.
    EXPECT_TRUE(breaches.empty()) << (breaches.empty() ? "" : breaches[0]);
}

TEST_F(KitToolbar, ColumnsTakeTheirStoredShareOfTheListWidth)
{
    // The stored shares are ten-thousandths of the list width: of 1300 pixels, 5000 gives 650 and
    // 2000 gives 260. A share of 9500 would take 1235, so that column falls back to 1300 / 13 =
    // 100.
    SetSetting("list_element_width1", 5000);
    SetSetting("list_element_width2", 9500);  // too wide: one thirteenth, stored back
    SetSetting("list_element_width3", 2000);
    // The layout works from actual widths, so the list's container needs a size before the columns
    // are laid out.
    ui_.Loop().Send([&] { window_->FindControl(u"h_task_list")->SetPos({0, 0, 1300, 400}); });
    ToolbarState toolbar(state_, *store_, *set_, *kit_);
    toolbar.LayoutTaskListColumns();
    std::vector<int> widths;
    ui_.Loop().Send([&] {
        auto* list = window_->Find<platform::ui::UiList>(u"task_list");
        for (int i = 0; i < 4; ++i) widths.push_back(list->GetHeaderItem(i)->GetFixedWidth());
    });
    // The first column holds the check box and has 30 here; no share was stored for it.
    EXPECT_EQ(widths, (std::vector<int>{30, 650, 100, 260}));
    // The fallback width is written back as a share: 100 / 1300 * 10000 is about 769.23, replacing
    // the 9500.
    EXPECT_NEAR(store_->GetValue("list_element_width2"), 769.2307692307693, 0.5);

    // Close enough already: nothing changes.
    SetSetting("list_element_width3", 3000);
    // A share of 3000 would come to 390 pixels, 130 more than the present 260, and this call still
    // leaves the column alone.
    toolbar.LayoutTaskListColumns();
    ui_.Loop().Send([&] { widths[3] = window_->Find<platform::ui::UiList>(u"task_list")->GetHeaderItem(3)->GetFixedWidth(); });
    EXPECT_EQ(widths[3], 260);
}

}  // namespace
