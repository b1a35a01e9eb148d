// The calibration settings page: voltage rows from the boards' pulse widths, their grid and
// labels, the voltage group's visibility, the buttons' requests and writes, the voltage apply
// with its refresh 10 s later, and heads no board serves.
#include <gtest/gtest.h>

#include <chrono>
#include <set>
#include <thread>

#include "calibration/CCalibrationConfigWnd.h"
#include "platform/os/TextCodec.h"
#include "platform/ui/DialogInput.h"
#include "platform/ui/DpiScale.h"
#include "shell/MainDialogRequests.h"
#include "shell/RequestNumbers.h"
#include "tests/calibration/CalibrationFixture.h"

namespace calibration_test {
namespace {

using namespace platform::ui;
using Page = CCalibrationConfigWnd;

// Builds the settings page directly on the headless loop and feeds it pulse widths through the
// board links. The members modelHeads_, socketMap_, headCounts_ and groupCount_ describe the
// machine; MakePage passes them on and then creates the page, so a test must set them, and the
// widths, beforehand. The apply runs on a worker that needs the UI loop, which is why tests call
// Pump in real time for it and Tick on the fake clock for the later refresh. The last test goes
// through the wizard host instead, to rebuild the wizard while an apply is under way.
class SettingsPageTest : public CalibrationTest {
protected:
    void TearDown() override {
        SetScreenDpiSource({});
        CalibrationTest::TearDown();
    }
    // Pulse widths of heads 0.. on the boards by headCounts_.
    void SetWidths(const std::vector<double>& widths) {
        size_t board = 0;
        int first = 0;
        // Turns a head number over all boards into a board and a head on it. With counts {8, 2},
        // head 9 moves first to 8 and board to 1, so it becomes head 1 of the second board.
        for (size_t h = 0; h < widths.size(); ++h) {
            while (board < headCounts_.size() && int(h) >= first + headCounts_[board]) first += headCounts_[board++];
            SetPulseWidth(board < boards_.size() ? board : 0, int(h) - first, widths[h]);
        }
    }
    std::unique_ptr<Page> MakePage(DialogLanguage language = DialogLanguage::English) {
        auto page = std::make_unique<Page>(loop_, modelHeads_);
        page->SetLanguage(language);
        page->SetRequestWindow(mainHandle_);
        page->BindMessages(messages_->GetCodec(), messages_->GetMap());
        std::vector<Cwinpcap*> links;
        for (auto& b : boards_) links.push_back(b.get());
        page->SetBoards(links);
        page->SetDataSocketMap(socketMap_);
        page->SetBoardHeadCounts(headCounts_);
        page->SetGroupCount(groupCount_);
        // Creation comes last: the rows, their labels and the first request all depend on what was
        // set above.
        EXPECT_TRUE(page->Create());
        return page;
    }
    std::vector<std::string> RowTexts(const Page& page) const {
        std::vector<std::string> out;
        for (const auto& row : page.VoltageRows()) out.push_back(Text(*row, CHorizontalCalibrationGroup::IDC_EDIT));
        return out;
    }
    // Runs the UI loop until the predicate holds (the apply worker waits on it).
    bool Pump(const std::function<bool()>& done, int maxMs = 5000) {
        // One round runs what is queued, tests the predicate and sleeps 1 ms, so maxMs is a number
        // of rounds and the real wait may be longer.
        for (int i = 0; i < maxMs; ++i) {
            loop_.RunPending();
            if (done()) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return false;
    }
    bool Shown(const Page& page, int id) const { return page.GetDlgItem(id)->IsWindowVisible(); }
};

TEST_F(SettingsPageTest, PulseWidthsShowAsPercentages) {
    modelHeads_ = 5;
    socketMap_ = {0, 1, 2, 3, 4};
    headCounts_ = {5};
    // Two scales appear here: 20 and 40 give 50 and 100 percent, as width / 40, while 179 and 333
    // give 0 and 100, as (width - 179) / 154. The width 100 shows that a percentage can be
    // negative.
    SetWidths({20, 40, 179, 333, 100});
    auto page = MakePage();
    EXPECT_EQ(RowTexts(*page), (std::vector<std::string>{"50", "100", "0", "100", "-50"}));
}

TEST_F(SettingsPageTest, VoltageGroupNeedsTwoPulseHeadsAndHasOneRowPerModelHead) {
    struct Case {
        std::vector<double> widths;
        int heads;
        std::vector<int> counts;
        bool group;
    };
    // Needs two non-zero widths among the first eight heads. In the fourth case heads 0, 8 and 9
    // have one, but only head 0 counts, so there is no group; in the last, heads 0 and 1 suffice
    // and all ten rows appear.
    const Case cases[] = {
        {{30}, 4, {4}, false},
        {{}, 4, {4}, false},
        {{30, 30}, 4, {4}, true},
        {{30, 0, 0, 0, 0, 0, 0, 0, 30, 30}, 10, {8, 2}, false},  // only the first eight count
        {{30, 30, 0, 0, 0, 0, 0, 0, 0, 30}, 10, {8, 2}, true},   // rows beyond eight heads
    };
    const int voltageIds[] = {Page::IDC_VOLTAGE_GROUP, Page::IDC_VOLTAGE_APPLY, Page::IDC_PRINT_R1, Page::IDC_PRINT_R2};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.widths.size());
        modelHeads_ = c.heads;
        headCounts_ = c.counts;
        socketMap_.clear();
        for (int h = 0; h < c.heads; ++h) socketMap_.push_back(h);
        // The links keep their widths from case to case, so eight heads on both boards are zeroed
        // before the new ones are set.
        for (int h = 0; h < 8; ++h) SetPulseWidth(0, h, 0);
        for (int h = 0; h < 8; ++h) SetPulseWidth(1, h, 0);
        SetWidths(c.widths);
        auto page = MakePage();
        EXPECT_EQ(page->VoltageRows().size(), c.group ? size_t(c.heads) : 0u);
        for (int id : voltageIds) EXPECT_EQ(Shown(*page, id), c.group) << id;
        // PRINT_R3 stays hidden even with the group shown, since groupCount_ is 2 here.
        EXPECT_FALSE(Shown(*page, Page::IDC_PRINT_R3));
    }
}

TEST_F(SettingsPageTest, RowsFollowTheGridAtTwoScales) {
    struct Case {
        int heads;
        int columns;
        int lines;
    };
    // The line count is the number of rows of heads plus one line for the buttons: 7 heads in 3
    // columns fill 3 lines, which makes 4.
    const Case cases[] = {{3, 3, 2}, {6, 3, 3}, {8, 4, 3}, {10, 5, 3}, {12, 4, 4}, {7, 3, 4}};
    for (int dpi : {96, 120}) {
        // The source is asked for the scale when pages are laid out, so it is set before any page
        // of this scale is made. TearDown clears it again.
        SetScreenDpiSource([dpi] { return ScreenDpi{dpi, dpi}; });
        const int height = dpi == 96 ? 26 : 32;
        for (const Case& c : cases) {
            SCOPED_TRACE(std::to_string(dpi) + " dpi, heads " + std::to_string(c.heads));
            modelHeads_ = c.heads;
            headCounts_ = {c.heads};
            socketMap_.clear();
            for (int h = 0; h < c.heads; ++h) socketMap_.push_back(h);
            // Gives every head a non-zero width, without which the group and its rows would not
            // appear.
            SetWidths(std::vector<double>(size_t(c.heads), 30));
            auto page = MakePage();
            ASSERT_EQ(page->VoltageRows().size(), size_t(c.heads));
            const UiRect box = page->GetDlgItem(Page::IDC_VOLTAGE_GROUP)->GetRect();
            // Both divisions drop the remainder, and the expected positions below build on the
            // truncated values.
            const int pitch = box.Height() / c.lines;
            const int width = box.Width() / c.columns;
            std::set<int> lefts;
            for (int j = 0; j < c.heads; ++j) {
                const UiRect r = page->VoltageRows()[size_t(j)]->GetWindowRect();
                const UiRect own = CHorizontalCalibrationGroup(loop_).MapDialogRect({0, 0, 104, 14});
                lefts.insert(r.left);
                // Rows fill from left to right: with 4 columns, row 5 is in column 1 and starts
                // one column width plus 5 to the right of the 10 pixel margin.
                EXPECT_EQ(r.left, (j % c.columns) * (width + 5) + box.left + 10) << j;
                EXPECT_EQ(r.Height(), height) << j;
                (void)own;
                // Only the first row of each further line is compared, with the row directly above
                // it.
                if (j > 0 && j % c.columns == 0) {
                    const UiRect above = page->VoltageRows()[size_t(j - c.columns)]->GetWindowRect();
                    EXPECT_EQ(r.top - above.top, pitch) << j;
                }
            }
            EXPECT_EQ(int(lefts.size()), c.columns);
            // The buttons sit centred between the last row and the group's bottom.
            const int last = page->VoltageRows().back()->GetWindowRect().bottom;
            const UiRect apply = page->GetDlgItem(Page::IDC_VOLTAGE_APPLY)->GetRect();
            EXPECT_EQ(apply.top, last + (box.bottom - last - apply.Height()) / 2);
            EXPECT_EQ(page->GetDlgItem(Page::IDC_PRINT_R1)->GetRect().top, apply.top);
        }
    }
}

TEST_F(SettingsPageTest, LabelsAndPrintR3InBothLanguages) {
    SetWidths({30, 30, 30, 30});
    struct Case {
        DialogLanguage language;
        int groupCount;
        const char* label;
        bool r3;
    };
    // The third print button appears with three groups and not with two or one; the label depends
    // on the language alone.
    const Case cases[] = {{DialogLanguage::English, 3, "H1 V(%)", true}, {DialogLanguage::Chinese, 2, "H1电压(%)", false},
                          {DialogLanguage::English, 1, "H1 V(%)", false}};
    for (const Case& c : cases) {
        groupCount_ = c.groupCount;
        auto page = MakePage(c.language);
        ASSERT_FALSE(page->VoltageRows().empty());
        EXPECT_EQ(Text(*page->VoltageRows()[0], CHorizontalCalibrationGroup::IDC_LABEL), c.label);
        EXPECT_EQ(Shown(*page, Page::IDC_PRINT_R3), c.r3);
    }
}

TEST_F(SettingsPageTest, BlankColourIsShownAsKAndWrittenAtTheEndOfInitialisation) {
    SetEeprom("m_step_color", 255);
    // Drops the change made by the test itself, so what is recorded later comes from the page.
    TakeChanged();
    mainDialog_.onRequest = [this](uint32_t message, uintptr_t) {
        // Takes the list of changes at the moment the request arrives, which shows that the colour
        // was stored before the request went out and not after it.
        if (message == request::kApplySettings) events_ = TakeChanged();
    };
    auto page = MakePage();
    EXPECT_EQ(Text(*page, Page::IDC_STEP_COLOR), "K");
    EXPECT_EQ(Eeprom("m_step_color"), 0);
    EXPECT_EQ(events_, std::vector<std::string>{"m_step_color"}) << "what 1159 finds to write";
    EXPECT_EQ(mainDialog_.Messages(), std::vector<uint32_t>{request::kApplySettings});
}

TEST_F(SettingsPageTest, ButtonsWriteChangesThenSendTheirRequests) {
    SetWidths({30, 30, 30, 30});
    groupCount_ = 3;
    auto page = MakePage();
    // Creating the page may already have changed settings and sent requests; both records are
    // emptied so that only the clicks count.
    TakeChanged();
    mainDialog_.requests.clear();
    DialogInput input(*page);
    ASSERT_TRUE(input.Click(Page::IDC_PRINT));
    // Nothing was edited, so nothing is marked as changed, yet both requests still go out, the
    // settings first.
    EXPECT_TRUE(TakeChanged().empty()) << "unchanged values";
    EXPECT_EQ(mainDialog_.Messages(), (std::vector<uint32_t>{request::kApplySettings, request::kNozzleCheck}));

    mainDialog_.requests.clear();
    ASSERT_TRUE(input.EnterText(Page::IDC_WIDTH, u"25"));
    ASSERT_TRUE(input.Click(Page::IDC_NOZZLE_APPLY));
    EXPECT_EQ(TakeChanged(), std::vector<std::string>{"m_printer_test_width"});
    EXPECT_EQ(Eeprom("m_printer_test_width"), 25);
    ASSERT_TRUE(input.SelectItem(Page::IDC_HOR_COLOR, 2));
    ASSERT_TRUE(input.Click(Page::IDC_COLOR_APPLY));
    EXPECT_EQ(Eeprom("m_hor_color"), 2);
    ASSERT_TRUE(input.EnterText(Page::IDC_OVERLAP, u"3"));
    ASSERT_TRUE(input.Click(Page::IDC_OFFSET_APPLY));
    EXPECT_EQ(Eeprom("overlap_offset"), 3);
    // One request for each of the three apply buttons since the list was cleared.
    EXPECT_EQ(mainDialog_.Count(request::kApplySettings), 3u);

    mainDialog_.requests.clear();
    for (int id : {Page::IDC_PRINT_R1, Page::IDC_PRINT_R2, Page::IDC_PRINT_R3}) ASSERT_TRUE(input.Click(id));
    // The three buttons share one request and differ in its first parameter, 0 to 2. The third can
    // be clicked because groupCount_ is 3.
    EXPECT_EQ(mainDialog_.requests, (std::vector<Request>{{request::kVoltageAdjust, 0, 0},
                                                          {request::kVoltageAdjust, 1, 0},
                                                          {request::kVoltageAdjust, 2, 0}}));
}

TEST_F(SettingsPageTest, ApplySendsOneValuePerMapEntryAndRefreshesTenSecondsLater) {
    modelHeads_ = 4;
    socketMap_ = {1, 0, 3};  // shorter than the heads
    SetWidths({20, 40, 179, 333});
    auto page = MakePage();
    // Row 0 follows its map entry to head 1, whose width 40 is 100 percent; row 1 goes to head 0
    // with 50, and row 2 to head 3 with 333 and 100. Row 3 has no entry.
    EXPECT_EQ(RowTexts(*page), (std::vector<std::string>{"100", "50", "100", "n/a"}));
    ASSERT_TRUE(DialogInput(*page->VoltageRows()[0]).EnterText(CHorizontalCalibrationGroup::IDC_EDIT, u"30"));
    ASSERT_TRUE(DialogInput(*page).Click(Page::IDC_VOLTAGE_APPLY));
    ASSERT_TRUE(Pump([&] { return page->PendingRefreshes() == 1; }));
    // The list has the length of the map: the edited 30 and the two untouched rows, without a
    // value for row 3.
    EXPECT_EQ(mainDialog_.voltages.at(0), (std::vector<int>{30, 50, 100}));
    // The boards take the new values; the rows show them only 10 s later.
    SetWidths({20, 20, 179, 333});
    // Stops 100 ms short of the refresh, so row 0 must still show the typed 30. The next tick
    // completes the delay, and head 1, now at 20, gives 50.
    Tick(Page::kRefreshDelayMs - 100);
    EXPECT_EQ(RowTexts(*page)[0], "30");
    Tick(100);
    EXPECT_EQ(RowTexts(*page), (std::vector<std::string>{"50", "50", "100", "n/a"}));
    EXPECT_EQ(page->PendingRefreshes(), 0);
}

TEST_F(SettingsPageTest, HeadsNoBoardServesShowNotAvailable) {
    modelHeads_ = 4;
    socketMap_ = {0, 1, 2, 3};
    headCounts_ = {2};  // heads 2 and 3 lie beyond every board
    SetWidths({40, 40});
    // Gives head 2 a width on the first board although the board counts only two heads, so "n/a"
    // must follow from the head count and not from a missing width.
    SetPulseWidth(0, 2, 20);
    auto page = MakePage();
    EXPECT_EQ(RowTexts(*page), (std::vector<std::string>{"100", "100", "n/a", "n/a"}));
    EXPECT_TRUE(page->VoltageRows()[1]->IsWindowEnabled());
    EXPECT_FALSE(page->VoltageRows()[2]->IsWindowEnabled());
    EXPECT_FALSE(page->VoltageRows()[3]->IsWindowEnabled());
}

TEST_F(SettingsPageTest, WizardRebuiltDuringTheWaitLeavesTheOldPageAlone) {
    RegisterStandIns();
    RegisterCalibrationPages(registry_);
    SetWidths({30, 30, 30, 30});
    CalibrationWizardHost host(Sources(DialogLanguage::English), registry_);
    host.ShowCalibrationWnd();
    ASSERT_TRUE(DialogInput(*host.Wizard()).Click(1130));
    Dialog* settings = host.Wizard()->GetPage(kCalibrationSettingsPage);
    ASSERT_NE(settings, nullptr);
    ASSERT_TRUE(DialogInput(*settings).Click(Page::IDC_VOLTAGE_APPLY));
    auto* page = dynamic_cast<Page*>(settings);
    ASSERT_TRUE(Pump([&] { return page->PendingRefreshes() == 1; }));
    // Rebuilds the wizard while a refresh is pending. The page pointer from before must not be
    // used after this; the tick runs past the delay to let the refresh come due without its page.
    host.ShowCalibrationWnd();  // 1127 during the wait
    Tick(Page::kRefreshDelayMs + 100);

    // 1127 while the worker still waits for its 1186: its refresh finds no page.
    ASSERT_TRUE(DialogInput(*host.Wizard()).Click(1130));
    settings = host.Wizard()->GetPage(kCalibrationSettingsPage);
    bool rebuilt = false;
    mainDialog_.onRequest = [&](uint32_t message, uintptr_t) {
        // The flag limits the rebuild to the first voltage request; other requests pass without
        // effect.
        if (message != request::kHeadVoltages || rebuilt) return;
        rebuilt = true;
        host.ShowCalibrationWnd();
    };
    ASSERT_TRUE(DialogInput(*settings).Click(Page::IDC_VOLTAGE_APPLY));
    ASSERT_TRUE(Pump([&] { return rebuilt; }));
    // The predicate never holds, so this always runs its 100 rounds and returns false, which is
    // ignored.
    Pump([] { return false; }, 100);  // lets the worker post what it posts
    Tick(Page::kRefreshDelayMs + 100);
    // The rebuilt wizard has not made a settings page, and the late refresh must not bring one
    // into being or change the page shown.
    EXPECT_EQ(host.Wizard()->GetPage(kCalibrationSettingsPage), nullptr);
    EXPECT_EQ(platform::Utf16ToUtf8(host.Wizard()->GetTitleText()), "Step calibration");
}

}  // namespace
}  // namespace calibration_test
