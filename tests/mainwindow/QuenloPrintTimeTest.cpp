// The window's print-time services over simulated boards: the FullFlag decision into the window's
// switch, the head-record check of boards it does not apply to, the job state setters, the panel
// key reset and the totals on board 0's messages.
#include <gtest/gtest.h>

#include "QuenloFixture.h"
#include "boardlink/link/Cwinpcap.h"
#include "common/FileIO.h"
#include "common/LangText.h"
#include "common/LogFile.h"
#include "platform/os/TextCodec.h"
#include "platform/ui/SkinBuilder.h"
#include "printjob/monitor/PrintTimeHelpers.h"

namespace quenlotest {
namespace {

// Shared setup for the print-time tests: a test calls Start once with its board count and then
// works on window_, which is linked to that many simulated boards. Log reads the day log afresh on
// each call, so a line written after an earlier call is seen by the next one.
class QuenloPrintTime : public QuenloTest {
protected:
    // The board count is in "board.txt" before the window is made, and the links are waited for
    // only after the window's threads run. ASSERT_TRUE needs a function returning void.
    void Start(int boards)
    {
        WriteExeFile("board.txt", std::to_string(boards));
        StartBoards(boards);
        window_ = MakeWindow();
        window_->StartWindowThreads();
        ASSERT_TRUE(WaitForLinks(*window_));
    }
    std::string Log() const { return ReadTextFile(GetDayLogPath()); }
};

TEST_F(QuenloPrintTime, FullFlagOfEveryBoardDecidesTheWindowsSwitch)
{
    Start(2);
    std::vector<Cwinpcap*> links = window_->Links().Boards();
    // An open link does not mean the flag has been reported yet, so the second board's value is
    // polled before it is latched.
    ASSERT_TRUE(Eventually([&] { return links[1]->GetParamValue("板卡状态", "FullFlag") == 1; }));
    window_->LatchFullFlags();
    window_->DecideFullFlagMode();
    EXPECT_TRUE(window_->HasFullFlag());
    EXPECT_NE(Log().find("17428 have_full_flag"), std::string::npos);

    WriteExeFile("ffflag.txt", "1");
    // No new latch is taken here, so the board flags are as before and the "1" in the file alone
    // turns the switch off.
    window_->DecideFullFlagMode();
    EXPECT_FALSE(window_->HasFullFlag());

    // With the file gone, the last false can come only from the boards. Only the second board
    // loses its flag, which shows that one board without it is enough to clear the switch.
    platform::RemoveFile(Exe("ffflag.txt"));
    sims_[1]->SetBandCapacity(0);  // the second board has no room
    ASSERT_TRUE(Eventually([&] { return links[1]->GetParamValue("板卡状态", "FullFlag") == 0; }));
    window_->LatchFullFlags();
    window_->DecideFullFlagMode();
    EXPECT_FALSE(window_->HasFullFlag());
}

TEST_F(QuenloPrintTime, BoardsTheHeadCheckDoesNotApplyToPassAtOnce)
{
    Start(2);
    // The result is true although no head was compared. The two log texts show that the check
    // still ran from its start to its end.
    EXPECT_TRUE(window_->SmallCore8HCheckSPAndCH());
    EXPECT_EQ(window_->HeadCheck().BoardCount(), 2u);
    const std::string log = Log();
    EXPECT_NE(log.find("13483 CheckSPAndCHStart"), std::string::npos);
    EXPECT_NE(log.find("13504 CheckSPAndCHEnd"), std::string::npos);
}

TEST_F(QuenloPrintTime, SettersTotalsAndThePanelReset)
{
    Start(1);
    window_->SetCleaningState(true);
    EXPECT_EQ(window_->State().cleaningState.load(), 1);
    window_->SetCleaningState(false);
    EXPECT_EQ(window_->State().cleaningState.load(), 0);
    window_->SetIdleStepEnabled(false);
    EXPECT_EQ(window_->State().statusLoopEnabled.load(), 0);
    window_->SetIdleStepEnabled(true);
    EXPECT_EQ(window_->State().statusLoopEnabled.load(), 1);

    // The total is read first because it need not start at zero; only the growth of 1.25 is
    // tested. The 60 added as print time must not show up in the area.
    const double area = window_->GetPrintAreaTotal();
    window_->AddPrintArea(1.25);
    window_->AddPrintTime(60);
    EXPECT_DOUBLE_EQ(window_->GetPrintAreaTotal(), area + 1.25);

    PanelKeys& keys = window_->Links().Boards()[0]->Keys();
    // Both keys start from 2, so the reset can be told apart for each: quality keeps its 2, while
    // printPause falls back to 0 together with the pending cancel confirmation.
    keys.SetState(PanelKey::quality, 2);
    keys.SetState(PanelKey::printPause, 2);
    window_->State().panelCancelConfirm = 1;
    window_->ResetLedDisplay();
    EXPECT_EQ(keys.State(PanelKey::quality), 2);
    EXPECT_EQ(keys.State(PanelKey::printPause), 0);
    EXPECT_EQ(window_->State().panelCancelConfirm.load(), 0);

    // No main dialog is registered: the printer-type message is answered with 0.
    EXPECT_EQ(window_->NotifyPrinterTypeChanged(), 0);

    // Link summaries of the one linked board, and the machine helpers.
    EXPECT_TRUE(window_->AreAllBoardsOpen());
    // The expected mode is worked out from the stored group count: one group gives 0, any other
    // count gives 2.
    EXPECT_EQ(window_->GetHeadStackMode(), window_->Store().GetGroupCount() == 1 ? 0 : 2);
    EXPECT_EQ(window_->FormatTrimKey(), u"trim0");
    // The simulated board (0x1008: waveform-writable, not small-core), once its report is in.
    ASSERT_TRUE(Eventually([&] { return window_->Links().Boards()[0]->GetParamValue("头板信息", "HeaderType") != 0; }));
    EXPECT_TRUE(window_->AnyBoardExtendedHeadType());
}

TEST_F(QuenloPrintTime, TheWaveformGoesToEveryConnectedBoardButNotWhileTheJobPrints)
{
    Start(2);
    std::vector<int> boards;
    // The first seam stands in for the sending and notes the board index; the second answers false
    // whatever it is asked.
    window_->SetWaveformSeams([&](Cwinpcap* board, int) { boards.push_back(board->GetBoardIndex()); },
                              [](int) { return false; });
    window_->ApplyWaveformToAllBoards();
    // The comparison covers order and number: board 0 first, then board 1, once each.
    EXPECT_EQ(boards, (std::vector<int>{0, 1}));
    EXPECT_EQ(window_->GetLastAppliedVsd(), window_->Store().GetPrintVsd());

    // Without the clear, the two entries of the first run would still be there and hide whether
    // the second run sent anything.
    boards.clear();
    window_->State().passLoopActive = 1;
    window_->ApplyWaveformToAllBoards();
    EXPECT_TRUE(boards.empty());
    window_->State().passLoopActive = 0;
}

TEST_F(QuenloPrintTime, AProgressStepFillsTheRunningHistoryRecord)
{
    Start(1);
    TaskStatistics statistics;
    statistics.print_length = 2000;
    statistics.copies_x = statistics.copies_y = 1;
    window_->SetJobStatistics(statistics);
    window_->SetPassWidth(1.0);
    window_->UpdatePrintProgress(1, 4, 60);  // nothing printed yet: no change
    EXPECT_EQ(double(window_->GetPrintHistoryRecord().length), 0.0);
    // The two progress calls have the same arguments, so the printed area is what decides whether
    // the record is filled.
    window_->SetPrintedArea(0.5);
    window_->UpdatePrintProgress(1, 4, 60);
    EXPECT_EQ(double(window_->GetPrintHistoryRecord().area), 0.5);
    EXPECT_DOUBLE_EQ(double(window_->GetPrintHistoryRecord().length), 0.5);
    // An area of 0.5 in 60 seconds, scaled to an hour, is 0.5 * 3600 / 60 = 30.
    EXPECT_DOUBLE_EQ(window_->Progress().GetAreaSpeed(), 30.0);
}

TEST_F(QuenloPrintTime, TextsReachTheirControlsOnTheUiThread)
{
    Start(1);
    // The control tree is replaced on the UI thread, as it is later read there. The label names
    // must match those the window writes to, or the texts have nowhere to go.
    ui_->Loop().Send([this] {
        window_->Window().SetRoot(platform::ui::BuildSkin(R"(<?xml version="1.0" encoding="UTF-8"?>
<Window size="400,300"><VerticalLayout name="root">
  <Label name="statusled"/><Label name="trim0"/><Label name="print_time"/><Label name="print_count"/>
</VerticalLayout></Window>)").root);
    });
    // Runs the queued UI commands before reading, since a text set from the test's thread waits in
    // that queue. The inner lambda returns void because ASSERT_NE requires it, and hands the text
    // out through the captured string.
    const auto text = [this](const char16_t* name) {
        std::u16string out;
        ui_->Loop().Send([&] {
            window_->RunQueuedUiCommands();
            platform::ui::UiControl* control = window_->Window().FindControl(name);
            ASSERT_NE(control, nullptr);
            out = control->GetText();
        });
        return out;
    };
    // The language switch is global to the process, so its old value is kept and put back for
    // later tests. It is set before each state change because the status text depends on it.
    const bool english = g_englishMode.load();
    g_englishMode = false;
    window_->SetCleaningState(true);
    EXPECT_EQ(text(u"statusled"), u"清洗");
    g_englishMode = true;
    window_->SetCleaningState(false);
    EXPECT_EQ(text(u"statusled"), u"Ready");
    g_englishMode = english;

    window_->RefreshTrimDisplay();
    // The expected text comes from the same formatter and stored value, so this tests the way to
    // the label and not the format itself.
    EXPECT_EQ(platform::Utf16ToUtf8(text(u"trim0")), FormatTrimText(window_->Store().GetSelectedKeyValue()));

    // The job being printed is not selected in the job list: its texts stay as they were.
    TaskStatistics statistics;
    statistics.print_length = 1000;
    window_->SetJobStatistics(statistics);
    // A printed area above zero keeps the step from being dropped as in the progress test, so the
    // empty label is due to the job selection.
    window_->SetPrintedArea(1);
    window_->UpdatePrintProgress(1, 2, 3725.9);
    EXPECT_EQ(text(u"print_time"), u"");
}

}  // namespace
}  // namespace quenlotest
