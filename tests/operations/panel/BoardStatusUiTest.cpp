// The board-status UI step over a fake window with a fake clock, and the panel display cycle.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "operations/panel/BoardStatusUi.h"
#include "operations/panel/PanelDisplay.h"
#include "tests/operations/panel/PanelRig.h"

namespace {

class StatusStep : public ::testing::Test {
protected:
    // n cycles 50 ms apart on the fake clock.
    void Run(int n)
    {
        for (int i = 0; i < n; ++i) {
            ui_.BoardStatusUiStep();
            host_.now += 0.05;
        }
    }

    // Declared first so that English texts are in force before the host and the step object are
    // built; the expected strings below depend on it.
    EnglishMode english_;
    FakePanelHost host_;
    // Built from host_, so it must stay declared after it.
    BoardStatusUi ui_{host_};
};

TEST_F(StatusStep, NoHeadBoardShowsAtOnceAndTurnsYellowOnlyAfterTenSeconds)
{
    host_.status["ConnectStatus"] = 0;
    Run(1);
    EXPECT_EQ(host_.Line(0x80), "No head board");
    EXPECT_EQ(host_.Line(0x90), "");
    // count() rather than [], because [] would insert an entry and make the next check for an
    // absent colour fail.
    EXPECT_EQ(host_.colours.count("statusled"), 0u);
    Run(100);  // 5 s
    EXPECT_EQ(host_.colours.count("statusled"), 0u);
    EXPECT_GE(host_.disables, 100);
    // The last of these is step 203, 202 * 0.05 = 10.1 s after the first one that saw no head
    // board; the 101 steps before reached only 5.0 s.
    Run(102);  // past 10 s
    EXPECT_EQ(host_.colours["statusled"], BoardStatusUi::kYellow);
    EXPECT_EQ(host_.postedTexts["statusled"], "No Head board");
}

// Each run of 180 steps spans 179 * 0.05 = 8.95 s, under the limit, while the whole test spans 18
// s. Yellow would therefore appear if the single good step between them did not restart the
// measurement.
TEST_F(StatusStep, AHeadBoardBackInTimeRestartsTheWatch)
{
    host_.status["ConnectStatus"] = 0;
    Run(180);  // 9 s
    host_.status["ConnectStatus"] = 1;
    Run(1);
    host_.status["ConnectStatus"] = 0;
    Run(180);
    EXPECT_NE(host_.colours["statusled"], BoardStatusUi::kYellow);
}

// A job is running with both pause flags set when the board starts to initialise. The step must
// ask for the cancel and also clear the pauses, and boardInitialising then marks the state until
// the board reports back.
TEST_F(StatusStep, InitialisingWhilePrintingStopsTheJobAndItsReturnEnablesTheControls)
{
    host_.state.printJobRunning = 1;
    host_.state.operatorPause = 1;
    host_.state.pauseRequest = 1;
    host_.state.idleMark = 1;
    host_.status["InitStatus"] = 0;
    Run(1);
    EXPECT_EQ(host_.state.cancelRequest.load(), 1);
    EXPECT_EQ(host_.state.operatorPause.load(), 0);
    EXPECT_EQ(host_.state.pauseRequest.load(), 0);
    EXPECT_EQ(host_.colours["statusled"], BoardStatusUi::kRed);
    EXPECT_EQ(host_.postedTexts["statusled"], "Initialize");
    EXPECT_EQ(host_.Line(0x80), "Initialize");
    EXPECT_EQ(host_.LogsWithCode(BoardStatusUi::kInitialisingLogCode), 1u);
    EXPECT_EQ(host_.disables, 1);
    EXPECT_EQ(host_.state.boardInitialising.load(), 1);

    host_.state.printJobRunning = 0;
    host_.status["InitStatus"] = 1;
    // Two steps with the same status: the single ready log, error write and enable call below show
    // that the return is acted on once, at the change, and not on every step.
    Run(2);
    EXPECT_EQ(host_.LogsWithCode(BoardStatusUi::kReadyLogCode), 1u);
    EXPECT_EQ(host_.boardErrorWrites, std::vector<int>{0});
    EXPECT_EQ(host_.enableInitOver, 1);
    EXPECT_EQ(host_.state.boardInitialising.load(), 0);
    EXPECT_EQ(host_.colours["statusled"], BoardStatusUi::kGreen);
    EXPECT_EQ(host_.postedTexts["statusled"], "Ready");
}

TEST_F(StatusStep, BoardErrorDrawsNoScreenAndHandlesNoKey)
{
    host_.boardError = true;
    host_.Release(PanelKey::orgin);
    Run(3);
    EXPECT_TRUE(host_.pending.empty());
    EXPECT_TRUE(host_.notified.empty());
    // The key keeps its released state through all three steps, so the release has not been
    // consumed.
    EXPECT_EQ(host_.Key(PanelKey::orgin), 2);
}

TEST_F(StatusStep, V5DownInputGivesOnePressAndOneRelease)
{
    host_.keyboard = true;
    host_.v5 = true;
    host_.sensors[{0, 12}] = 1;
    // The input stays on for all 40 steps, yet one mousedown is expected: the step reports changes
    // of the input, not its level. The mouseup likewise comes once, although the input then stays
    // off for 10 steps.
    Run(40);  // 2 s
    EXPECT_EQ(host_.Count("Toolbar_MoveDown_Y", "mousedown"), 1u);
    EXPECT_EQ(host_.Count("Toolbar_MoveDown_Y", "mouseup"), 0u);
    host_.sensors[{0, 12}] = 0;
    Run(10);
    EXPECT_EQ(host_.Count("Toolbar_MoveDown_Y", "mousedown"), 1u);
    EXPECT_EQ(host_.Count("Toolbar_MoveDown_Y", "mouseup"), 1u);
}

TEST_F(StatusStep, ExternalInputsNeedTheKeyboardFlagAndUseBoardOneWithoutV5)
{
    host_.sensors[{1, 0}] = 1;
    host_.sensors[{1, 2}] = 1;
    // The inputs set above are on board index 1, which exists only with at least two boards.
    host_.boards = 2;
    Run(2);
    EXPECT_TRUE(host_.notified.empty());
    // The inputs were already on while the flag was off. They must still count as new presses now,
    // so what was ignored before may not be remembered as already reported.
    host_.keyboard = true;
    Run(2);
    EXPECT_EQ(host_.Count("Toolbar_MoveDown_Y", "mousedown"), 1u);
    EXPECT_EQ(host_.pauseClicks, 1);
}

// Pending rows give a line on every step, so three steps log three lines. With nothing pending, a
// changed row count gives one line at the change: 10 to 11 brings the total from 3 to 4 although
// three steps follow.
TEST_F(StatusStep, RipLineOnlyWhileRowsArePendingOrTheCountChanged)
{
    Run(3);
    EXPECT_EQ(host_.LogsWithCode(BoardStatusUi::kRipLogCode), 0u);
    host_.ripRows = 10;
    host_.ripPending = 4;
    Run(3);
    EXPECT_EQ(host_.LogsWithCode(BoardStatusUi::kRipLogCode), 3u);
    host_.ripPending = 0;
    Run(3);
    EXPECT_EQ(host_.LogsWithCode(BoardStatusUi::kRipLogCode), 3u);
    host_.ripRows = 11;
    Run(3);
    EXPECT_EQ(host_.LogsWithCode(BoardStatusUi::kRipLogCode), 4u);
}

// The two cases stop at different points: a step with the link lost does not advance the cycle
// count, while one without a status does, so the count goes from 0 to 2 over four steps.
TEST_F(StatusStep, LostLinkOrNoStatusYetLeavesThePanelAlone)
{
    host_.linkLost = true;
    Run(2);
    EXPECT_EQ(ui_.CycleCount(), 0);
    host_.linkLost = false;
    host_.hasStatus = false;
    Run(2);
    EXPECT_EQ(ui_.CycleCount(), 2);
    EXPECT_TRUE(host_.pending.empty());
    EXPECT_EQ(host_.cameraLamps, 4);
}

// The first step only draws, leaving nothing published; the second hands those lines over. A test
// that reads published therefore needs one step more than one that reads the drawn line.
TEST_F(StatusStep, LinesDrawnInOneCycleArePublishedInTheNext)
{
    host_.texts["x_orgin"] = "5";
    Run(1);
    EXPECT_TRUE(host_.published.empty());
    Run(1);
    EXPECT_EQ(host_.published[0x90], "O:5,W:1111");
}

TEST_F(StatusStep, ScreenChoice)
{
    host_.Release(PanelKey::quality);
    Run(1);
    EXPECT_EQ(host_.Line(0x80), std::string(1, PanelMenus::kPointer) + " Print Speed");
    // The quality key has not been put back to 0, so this also checks that the menu screen wins
    // over the print speed screen.
    host_.Release(PanelKey::menu);
    Run(1);
    EXPECT_EQ(host_.Line(0x80), std::string(1, PanelMenus::kPointer) + " Calibration");
    // Both keys go back to 0 so that neither menu competes with the screens chosen from the state
    // flags below.
    host_.keys.SetState(PanelKey::menu, 0);
    host_.keys.SetState(PanelKey::quality, 0);
    host_.state.mediaMeasurement = 1;
    Run(1);
    EXPECT_EQ(host_.Line(0x80), "Test paper width");
    EXPECT_EQ(host_.postedTexts["statusled"], "Test paper width");
    host_.state.mediaMeasurement = 0;
    host_.state.cleaningState = 1;
    Run(1);
    EXPECT_EQ(host_.cleaningScreens, 1);
}

TEST_F(StatusStep, AllBoardsBackReadTheConfigurationAgain)
{
    host_.linkUp = true;
    Run(1);
    EXPECT_EQ(host_.linkUpTakes, 1);
    EXPECT_EQ(host_.reloads, 1);
    // Run itself adds 0.05 s of this; the step must leave the clock at 1.0 s.
    EXPECT_NEAR(host_.now, 1.05, 1e-9);
}

TEST(StatusUiThread, StepsOnlyWhileReadyAndStopsOnRequest)
{
    std::atomic<bool> ready{false};
    std::atomic<int> steps{0}, begins{0};
    // The lambdas use ready, steps and begins by reference from the other thread, so these are
    // declared before it and outlive it.
    StatusUiThread thread([&] { ++begins; }, [&] { return ready.load(); }, [&] { ++steps; });
    thread.Start();
    std::this_thread::sleep_for(std::chrono::milliseconds(120));
    EXPECT_EQ(steps.load(), 0);
    ready = true;
    // Waits at most 400 * 10 ms = 4 s, and leaves as soon as two steps have been counted.
    for (int i = 0; i < 400 && steps.load() < 2; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_GE(steps.load(), 2);
    thread.Stop();
    // Read only after Stop has returned: a step that ran later would raise the count during the
    // wait below.
    const int after = steps.load();
    std::this_thread::sleep_for(std::chrono::milliseconds(120));
    EXPECT_EQ(steps.load(), after);
    EXPECT_EQ(begins.load(), 1);
}

// The hooks read the fields at each call, so a test can change them between cycles. They hold
// this, so a copied rig would still have hooks into the first one.
struct DisplayRig {
    bool lost = false, ready = true, printing = false;
    int lines = 2;
    std::map<uint16_t, std::string> published;
    std::vector<std::pair<uint16_t, std::string>> sent;
    PanelDisplay display{PanelDisplay::Hooks{
        [this] { return lost; }, [this] { return published; }, [this] { return lines; }, [this] { return ready; },
        [this] { return printing; }, [this](uint16_t a, const std::string& t) { sent.emplace_back(a, t); }}};
};

TEST(PanelDisplayCycle, TwoLineDisplaySendsOnlyItsTwoLines)
{
    DisplayRig rig;
    rig.published = {{0x80, "a"}, {0x90, "b"}, {0xA0, "c"}, {0xB0, "d"}};
    EXPECT_EQ(rig.display.Cycle(), PanelDisplay::kIdleMs);
    EXPECT_EQ(rig.sent, (std::vector<std::pair<uint16_t, std::string>>{{0x80, "a"}, {0x90, "b"}}));
    rig.sent.clear();
    rig.lines = 4;
    rig.display.Cycle();
    // All four lines go out, including the two already sent unchanged in the cycle before.
    EXPECT_EQ(rig.sent.size(), 4u);
}

TEST(PanelDisplayCycle, BeforeReadyOnlyLineOneShows)
{
    DisplayRig rig;
    rig.ready = false;
    rig.published = {{0x80, "Ready"}, {0x90, "O:12,W:1111"}};
    rig.display.Cycle();
    EXPECT_EQ(rig.sent, (std::vector<std::pair<uint16_t, std::string>>{{0x80, "Ready"}, {0x90, ""}}));
}

TEST(PanelDisplayCycle, NothingWhileTheLinkIsLostAndSlowerWhilePrinting)
{
    DisplayRig rig;
    rig.published = {{0x80, "x"}};
    rig.lost = true;
    rig.printing = true;
    // The returned wait depends on printing even when the lost link keeps the cycle from sending.
    EXPECT_EQ(rig.display.Cycle(), PanelDisplay::kPrintingMs);
    EXPECT_TRUE(rig.sent.empty());
    rig.lost = false;
    rig.display.Cycle();
    EXPECT_EQ(rig.sent.size(), 1u);  // a missing line 2 is skipped
}

}  // namespace
