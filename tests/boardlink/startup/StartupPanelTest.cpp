// The settings panel after the configuration read: combos, options, texts, preview ratios, the VSD
// list and the key-board panel display, with the UI on a thread of its own.
#include <gtest/gtest.h>

#include "boardlink/link/Cwinpcap.h"
#include "boardlink/store/CParamStore.h"
#include "boardlink/store/MessageSet.h"
#include "boardlink/records/PassNumber.h"
#include "boardlink/startup/StartupPanel.h"
#include "codec/Decode.h"
#include "codec/Message.h"
#include "platform/os/Folders.h"
#include "platform/ui/UiCombo.h"
#include "platform/ui/UiCommandQueue.h"
#include "platform/ui/UiList.h"
#include "platform/ui/UiOption.h"
#include "platform/ui/UiThread.h"
#include "tests/boardlink/support/StartupRig.h"
#include "tests/common/ProgramFolderFixture.h"

namespace {

using platform::ui::UiCombo;
using platform::ui::UiControl;
using platform::ui::UiOption;

// Drives the settings panel against message, store and window models, then reads the outcome back
// from the controls. A test writes raw settings, applies them so that the panel posts UI commands,
// and drains the queue on the UI thread before it looks at a control. Panel, store and tests work
// on one MessageSet, so a written value reaches the panel without a file or a board. The skin, the
// controls and the list rows are reached through Send, which has finished its function by the time
// it returns.
class Panel : public ProgramFolderTest {
protected:
    void SetUp() override {
        ProgramFolderTest::SetUp();
        ASSERT_TRUE(platform::MakeDir(Exe("temp")));
        messages_ = std::make_unique<MessageSet>();
        store_ = std::make_unique<CParamStore>();
        store_->SetCodec(messages_->GetMap(), messages_->GetCodec());
        window_ = std::make_unique<platform::ui::UiWindowModel>(ui_.Loop());
        queue_ = std::make_unique<UiCommandQueue>(*window_);
        ui_.Loop().Send([this] { window_->SetRoot(startuprig::BuildPanelSkin()); });
        panel_ = std::make_unique<StartupPanel>(*queue_, *store_, *messages_);
    }
    void TearDown() override {
        // Teardown reverses the construction order, because the panel was built on the queue,
        // store and messages, and the queue on the window. The skin root is dropped on the UI
        // thread while the window still exists.
        panel_.reset();
        queue_.reset();
        ui_.Loop().Send([this] { window_->SetRoot(nullptr); });
        window_.reset();
        store_.reset();
        messages_.reset();
        ProgramFolderTest::TearDown();
    }

    void Set(const char* key, double value) {
        messages_->GetCodec()->setValue(messages_->GetMessage(CParamStore::kSettingsMessage), key, value);
    }
    // Applies the settings as the read does and lets the UI thread run the queued commands.
    void Apply() {
        panel_->RebuildParameterTextMap();
        // No board is passed, so the result depends on the settings alone; the voltage status test
        // below passes one.
        panel_->ApplyPrinterLayout(nullptr);
        ui_.Loop().Send([this] { queue_->RunQueuedUiCommands(); });
    }
    // Reads a control on the UI thread.
    template <typename T, typename F>
    auto OnUi(const char16_t* name, F read) {
        // The null pointer is never used: decltype only asks for the type that read returns. That
        // type must be default-constructible and assignable.
        decltype(read(static_cast<T*>(nullptr))) out{};
        ui_.Loop().Send([&] {
            T* control = window_->Find<T>(name);
            // A fatal assertion leaves just this lambda. With a control missing from the skin the
            // failure is recorded, but OnUi still returns the empty value (0, false or an empty
            // text) and the test goes on.
            ASSERT_NE(control, nullptr);
            out = read(control);
        });
        return out;
    }
    int MaterialItem() { return OnUi<UiCombo>(u"m_print_material_type", [](UiCombo* c) { return c->GetCurSel(); }); }

    // Declared first so that it is destroyed last: the window model is built on this thread's
    // loop.
    platform::ui::UiThread ui_;
    std::unique_ptr<MessageSet> messages_;
    std::unique_ptr<CParamStore> store_;
    std::unique_ptr<platform::ui::UiWindowModel> window_;
    std::unique_ptr<UiCommandQueue> queue_;
    std::unique_ptr<StartupPanel> panel_;
};

TEST_F(Panel, MaterialItemOutOfRangeSelectsTheFirst) {
    struct Case {
        double value;
        int item;
    };
    // The fixture is kept across the cases, so each selection starts from the one before. Going
    // from 3 to 0 shows that a valid 0 really moves the combo back.
    for (const Case c : {Case{12, 0}, Case{3, 3}, Case{0, 0}, Case{4, 4}}) {
        Set("m_print_material_type", c.value);
        Apply();
        EXPECT_EQ(MaterialItem(), c.item) << c.value;
    }
}

TEST_F(Panel, PreviewRatiosOutOfRangeFallBackToTheDefaults) {
    // Settings are percentages and the getters return fractions, so 70 and 80 read as 0.70 and
    // 0.80. The two are judged as a pair: 40 with a blank height gives 0.74 and 0.82, not 0.40 and
    // 0.82. 95 is still accepted, 96 and 0 are not, and SplitRatiosStored tells whether the pair
    // came from the settings.
    struct Case {
        double width, height, wantWidth, wantHeight;
        bool stored;
    };
    // -0.01 is a blank field (0xFFFF).
    for (const Case c : {Case{96, 80, 0.74, 0.82, false}, Case{70, 80, 0.70, 0.80, true}, Case{0, 50, 0.74, 0.82, false},
                         Case{95, 95, 0.95, 0.95, true}, Case{-0.01, -0.01, 0.74, 0.82, false},
                         Case{40, -0.01, 0.74, 0.82, false}}) {
        Set("m_width_ratio", c.width);
        Set("m_height_ratio", c.height);
        Apply();
        EXPECT_DOUBLE_EQ(panel_->GetWidthRatio(), c.wantWidth) << c.width;
        EXPECT_DOUBLE_EQ(panel_->GetHeightRatio(), c.wantHeight) << c.height;
        EXPECT_EQ(panel_->SplitRatiosStored(), c.stored) << c.width << " " << c.height;
    }
}

TEST_F(Panel, OptionsTextsAndHiddenControlsFollowTheSettings) {
    Set("m_mirror_x", 1);
    // A negative origin is shown as 0, while the 12 further down is shown as it is.
    Set("x_orgin", -5);
    Set("m_print_pass", 4);
    Set("m_print_feather_option", 6);
    Apply();
    EXPECT_TRUE(OnUi<UiOption>(u"m_mirror_x", [](UiOption* o) { return o->IsSelected(); }));
    EXPECT_EQ(OnUi<UiControl>(u"x_orgin", [](UiControl* c) { return c->GetText(); }), u"0");
    EXPECT_EQ(OnUi<UiControl>(u"m_print_pass", [](UiControl* c) { return c->GetText(); }), u"4");
    EXPECT_TRUE(OnUi<UiControl>(u"persent_btn", [](UiControl* c) { return c->IsVisible(); }));
    EXPECT_FALSE(OnUi<UiControl>(u"Toolbar_MoveUp_Z_layout", [](UiControl* c) { return c->IsVisible(); }));
    EXPECT_FALSE(OnUi<UiControl>(u"Toolbar_GotoOrigin_Y_layout", [](UiControl* c) { return c->IsVisible(); }));
    EXPECT_FALSE(OnUi<UiControl>(u"m_print_vsd", [](UiControl* c) { return c->IsEnabled(); }));

    // The second round applies opposite values to the same controls, so the panel must also undo
    // what it set: the option is cleared again, and feather option 2 hides the button that 6 had
    // shown.
    Set("m_mirror_x", 0);
    Set("x_orgin", 12);
    Set("m_print_feather_option", 2);
    Apply();
    EXPECT_FALSE(OnUi<UiOption>(u"m_mirror_x", [](UiOption* o) { return o->IsSelected(); }));
    EXPECT_EQ(OnUi<UiControl>(u"x_orgin", [](UiControl* c) { return c->GetText(); }), u"12");
    EXPECT_FALSE(OnUi<UiControl>(u"persent_btn", [](UiControl* c) { return c->IsVisible(); }));
}

TEST_F(Panel, NumberTextsAreWholeNumbersOnly) {
    // "Whole" refers to the text, not to integers: -3.5 is accepted, but 3x is refused because
    // characters are left over after the number.
    EXPECT_EQ(ParseNumberText("12"), 12.0);
    EXPECT_EQ(ParseNumberText("-3.5"), -3.5);
    EXPECT_FALSE(ParseNumberText(""));
    EXPECT_FALSE(ParseNumberText("abc"));
    EXPECT_FALSE(ParseNumberText("3x"));
}

TEST_F(Panel, VsdListIsInNameOrder) {
    // Stored as b, a, c to show that the panel's order does not come from the order of entry.
    store_->StoreVsdEntries({{"b", {1, 2, 3, 4}}, {"a", {5, 6, 7, 8}}, {"c", {9, 9, 9, 9}}});
    panel_->FillVsdList();
    // Both fills are queued before the UI thread runs either. If the second only appended, the
    // combo would end with six items instead of three.
    panel_->FillVsdList();  // a second fill replaces the first
    ui_.Loop().Send([this] { queue_->RunQueuedUiCommands(); });
    // The texts are copied out while still on the UI thread, so no item pointer leaves it.
    const std::vector<std::u16string> items = OnUi<UiCombo>(u"m_print_vsd", [](UiCombo* c) {
        std::vector<std::u16string> out;
        for (int i = 0; i < c->GetCount(); ++i) out.push_back(c->GetItemAt(i)->GetText());
        return out;
    });
    EXPECT_EQ(items, (std::vector<std::u16string>{u"a", u"b", u"c"}));
}

TEST_F(Panel, VsdPathIsRedWithoutAFileAndGreenWithOne) {
    panel_->ShowVsdPath(false, u"No VSD file");
    // ShowVsdPath only queues its change, so each call needs a drain before the colour and text
    // can be read.
    ui_.Loop().Send([this] { queue_->RunQueuedUiCommands(); });
    EXPECT_EQ(OnUi<UiControl>(u"vsd_path", [](UiControl* c) { return c->GetBkColor(); }), 0xFFFF0000u);
    EXPECT_EQ(OnUi<UiControl>(u"vsd_path", [](UiControl* c) { return c->GetText(); }), u"No VSD file");
    panel_->ShowVsdPath(true, u".../VSD/1/9100.txt");
    ui_.Loop().Send([this] { queue_->RunQueuedUiCommands(); });
    EXPECT_EQ(OnUi<UiControl>(u"vsd_path", [](UiControl* c) { return c->GetBkColor(); }), 0xFF00FF00u);
}

TEST_F(Panel, PassColumnOfEveryListedJobIsRefreshed) {
    std::vector<TaskInfo> jobs(3);
    jobs[0].name = "first";
    jobs[0].pass_setting = 2;
    jobs[1].name = "unlisted";
    jobs[2].name = "third";
    jobs[2].pass_setting = 8;
    std::vector<std::shared_ptr<platform::ui::UiListRow>> rows;
    // The middle job gets no row, so rows and jobs do not line up by index: rows[1] belongs to
    // jobs[2]. A refresh that went by position instead of by registered name would put the wrong
    // text there.
    for (const char* name : {"first", "third"}) {
        rows.push_back(std::make_shared<platform::ui::UiListRow>());
        queue_->PostAddListItem(rows.back());
        queue_->RegisterJobRow(name, rows.back()->GetId());
    }
    panel_->RefreshJobPassCounts(jobs);
    ui_.Loop().Send([this] { queue_->RunQueuedUiCommands(); });
    // The expected texts come from the same formatter and the same store values, so this test
    // checks that each text reaches its row, not how it is formatted.
    PassNumberSettings settings;
    settings.groupCount = unsigned(store_->GetGroupCount());
    settings.xPrintResolution = unsigned(CParamStore::ToInt(store_->GetXPrintResolution()));
    settings.colorCount = store_->GetColorCount();
    std::string first, third;
    FormatPassNumber(jobs[0], settings, first);
    FormatPassNumber(jobs[2], settings, third);
    ui_.Loop().Send([&] {
        EXPECT_EQ(rows[0]->GetText(StartupPanel::kPassColumn), platform::Utf8ToUtf16(first));
        EXPECT_EQ(rows[1]->GetText(StartupPanel::kPassColumn), platform::Utf8ToUtf16(third));
    });
    // Guards the two checks above: if both jobs gave the same text, swapped rows would go
    // unnoticed.
    EXPECT_NE(first, third);
}

TEST_F(Panel, ClearedPanelDisplayHoldsABlankOnEachLine) {
    // 144 is one of the four display lines, which lie 16 apart from 128 to 176; 200 lies outside
    // them. Lines set here stay unpublished until ClearPanelText, which publishes without a
    // further call.
    panel_->SetPanelDisplayLine(144, "READY");
    panel_->SetPanelDisplayLine(200, "other");
    EXPECT_TRUE(panel_->GetPublishedPanelText().empty());  // not published yet
    panel_->ClearPanelText();
    const auto lines = panel_->GetPublishedPanelText();
    // at() throws for an absent address, so each line must be present and hold one blank rather
    // than an empty text.
    for (uint16_t address : {128, 144, 160, 176}) EXPECT_EQ(lines.at(address), " ") << address;
}

// The layout resets board 0's voltage status but keeps the pulse widths the board reported: the
// start-up checks running at the same time decide from them whether the board keeps its
// waveforms in parameter flash, and zeros would make every board look like a narrow-pulse one.
TEST(PanelVoltageStatus, LayoutResetKeepsThePulseWidthsOnly) {
    MessageSet messages;
    CParamStore store;
    store.SetCodec(messages.GetMap(), messages.GetCodec());
    platform::ui::UiThread ui;
    platform::ui::UiWindowModel window(ui.Loop());
    UiCommandQueue queue(window);
    ui.Loop().Send([&] { window.SetRoot(startuprig::BuildPanelSkin()); });
    StartupPanel panel(queue, store, messages);
    Cwinpcap board;
    board.SetCodec(messages.GetCodec());
    Decode* codec = messages.GetCodec();
    _Message* voltages = board.GetMessage("电压状态");
    ASSERT_NE(voltages, nullptr);
    // Read before anything is written, since this is the value the reset must bring back.
    const double defaultTemperature = codec->getParmentValue(voltages, "m_temperature3");
    // Each head gets its own value, 60 to 67, so a width that is zeroed or moved to another head
    // shows up.
    for (int head = 0; head < 8; ++head) codec->setValue(voltages, "PluseWidth" + std::to_string(head), 60 + head);
    codec->setValue(voltages, "m_temperature3", 41);

    // The queue is not drained afterwards: the reset of the board's message has to happen within
    // the call itself.
    panel.ApplyPrinterLayout(&board);

    for (int head = 0; head < 8; ++head)
        EXPECT_EQ(codec->getParmentValue(voltages, "PluseWidth" + std::to_string(head)), 60 + head) << head;
    EXPECT_EQ(codec->getParmentValue(voltages, "m_temperature3"), defaultTemperature);
    // Were the default 41 too, the check above would pass without any reset.
    EXPECT_NE(defaultTemperature, 41);
    ui.Loop().Send([&] { window.SetRoot(nullptr); });
}

}  // namespace
