// The key-board panel of the window against simulated boards: the display thread's frames as the
// board captures them, scripted keys driving the status step's screens and menus, and the jogs.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>

#include "boardlink/link/Cwinpcap.h"
#include "codec/Decode.h"
#include "common/LangText.h"
#include "platform/os/TextCodec.h"
#include "platform/ui/SkinBuilder.h"
#include "tests/mainwindow/QuenloFixture.h"
#include "tools/boardsim/PanelSide.h"

namespace quenlotest {
namespace {

// The single byte expected in front of the entry when the print speed menu is shown on the panel.
const std::string kPointer(1, '\x10');

// Turns English texts on for one test and puts the earlier mode back. Tests declare it before
// Start so that the window is already built in English mode; being a local, it ends with the test
// body, before TearDown destroys the window.
struct EnglishGuard {
    EnglishGuard() : was(g_englishMode.load()) { g_englishMode = true; }
    ~EnglishGuard() { g_englishMode = was; }
    bool was;
};

// Runs the window with a small hand-made skin and without CreateMainWindow, so the tests
// themselves run the status step and the queued UI commands where they need them.
class QuenloPanel : public QuenloTest {
protected:
    void Start()
    {
        StartBoards(1);
        // The recorder is attached to board 0 before the window exists, so it sees the display
        // frames from the first one on.
        recorder_ = std::make_unique<PanelDisplayRecorder>(*sims_[0]);
        window_ = MakeWindow();
        window_->StartWindowThreads();
        ASSERT_TRUE(WaitForLinks(*window_));
        // The links' first link-up is the start, not a reconnection: no configuration re-read.
        for (Cwinpcap* link : window_->Links().Boards())
            link->TakeLinkUpEvent();
        ui_->Loop().Send([this] {
            window_->Window().SetRoot(platform::ui::BuildSkin(R"(<?xml version="1.0" encoding="UTF-8"?>
<Window size="400,300"><VerticalLayout name="root">
  <Label name="statusled"/><Edit name="x_orgin" text="12.7"/><Combo name="m_print_speed"/>
  <Label name="m_print_direction"/><Edit name="trim0"/><Edit name="adjusted_two_way"/>
  <Button name="Toolbar_MoveLeft"/><Button name="Toolbar_MoveRight"/><Button name="Toolbar_MoveUp_Y"/>
  <Button name="Toolbar_MoveDown_Y"/><Button name="Toolbar_Clean"/><Button name="m_print_vsd"/>
</VerticalLayout></Window>)").root);
            // The window's notification dispatcher hands the jog buttons to the jog handling.
            window_->Window().AddNotifier([this](const platform::ui::UiNotify& n) {
                // A notification without a sender has no control name to pass on. The others go
                // through whatever their control or type is, as the jog handling gets both.
                if (n.sender != nullptr)
                    window_->OnJogButtonEvent(platform::Utf16ToUtf8(n.sender->GetName()), n.type);
            });
        });
    }
    // The window goes first, so its threads have ended before the recorder is taken away. The
    // recorder was built on sims_[0] and therefore goes before the base teardown.
    void TearDown() override
    {
        window_.reset();
        recorder_.reset();
        QuenloTest::TearDown();
    }
    // Runs the script while the status step runs every 10 ms, then a few more steps.
    void Play(const std::string& text, bool steps = true)
    {
        // A script that does not parse is a fatal failure and ends Play before a key is pressed.
        auto script = KeyScript::Parse(text);
        ASSERT_TRUE(script);
        KeyScriptPlayer player(*sims_[0], *script, SteadySimClock());
        player.Begin();
        while (player.Step()) {
            // With steps false the test runs no status step, so the key states stay as the key
            // presses left them and can be checked directly.
            if (steps) window_->BoardStatusUiStep();
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        // About 100 ms more, so that a key released at the very end of the script is still seen by
        // the status step.
        for (int i = 0; i < 10; ++i) {
            if (steps) window_->BoardStatusUiStep();
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    }
    PanelKeys& Keys() { return window_->Links().Board(0)->Keys(); }

    std::unique_ptr<PanelDisplayRecorder> recorder_;
};

TEST_F(QuenloPanel, TwoLineDisplaySendsTwoLinesAndLineTwoOnlyWhenReady)
{
    Start();
    window_->State().ready = 0;
    // The text carries the address in decimal: 0x80 gives "L128" and 0x90 gives "L144".
    for (uint16_t a : {0x80, 0x90, 0xA0, 0xB0})
        window_->Panel().SetPanelDisplayLine(a, "L" + std::to_string(a));
    window_->Panel().FlushPanelDisplay();
    // Drops the frames captured before the new texts were flushed. Waiting for two frames at 0x90
    // keeps one that was already on its way from deciding the test.
    recorder_->Clear();
    ASSERT_TRUE(Eventually([this] { return recorder_->FrameCount(0x90) >= 2; }));
    EXPECT_EQ(recorder_->LineText(0x80), "L128");
    EXPECT_EQ(recorder_->LineText(0x90), "");  // 16 blanks before the window is ready
    window_->SetUiReady();
    ASSERT_TRUE(Eventually([this] { return recorder_->LineText(0x90) == "L144"; }));
    // Texts were set for these two addresses as well, so a count of 0 shows that a two-line
    // display leaves them out.
    EXPECT_EQ(recorder_->FrameCount(0xA0), 0u);
    EXPECT_EQ(recorder_->FrameCount(0xB0), 0u);
}

TEST_F(QuenloPanel, NoDisplayFrameWhileTheLinkIsLost)
{
    Start();
    window_->Panel().SetPanelDisplayLine(0x80, "Ready");
    window_->Panel().FlushPanelDisplay();
    ASSERT_TRUE(Eventually([this] { return recorder_->FrameCount(0x80) > 0; }));
    FaultPlan faults;
    faults.silent = true;
    sims_[0]->SetFaults(faults);
    // The link counts as lost only some time after the board falls silent, hence the long limit.
    ASSERT_TRUE(Eventually([this] { return window_->IsLinkLost(); }, 60));
    std::this_thread::sleep_for(std::chrono::milliseconds(400));  // a send under way ends
    const size_t before = recorder_->FrameCount();
    std::this_thread::sleep_for(std::chrono::milliseconds(600));
    EXPECT_EQ(recorder_->FrameCount(), before);
}

TEST_F(QuenloPanel, ScriptedQualityKeyOpensTheSpeedMenuAndLeftClosesIt)
{
    EnglishGuard english;
    Start();
    window_->SetUiReady();
    ui_->Loop().Send([this] { window_->Window().FindControl(u"m_print_speed")->SetEnabled(true); });
    Play("quality@0.02+0.1");
    // The state stays at 2 through the extra status steps while the menu is open; the left key
    // below brings it back to 0.
    EXPECT_EQ(Keys().State(PanelKey::quality), 2);
    ASSERT_TRUE(Eventually([this] { return recorder_->LineText(0x80) == kPointer + " Print Speed"; }));
    Play("left@0.02+0.1");
    EXPECT_EQ(Keys().State(PanelKey::quality), 0);
    // The skin gives x_orgin the text 12.7, and the line shows it without its fraction, as O:12.
    ASSERT_TRUE(Eventually([this] { return recorder_->LineText(0x90).rfind("O:12,W:", 0) == 0; }));
}

TEST_F(QuenloPanel, MenuKeyStaysIdleWhileTheCleanKeyIsDown)
{
    Start();
    // The clean key is down from 0.02 to 0.42 s and the menu key from 0.1 to 0.2 s, so the menu
    // press lies wholly inside the clean press.
    Play("cleanPrinters@0.02+0.4,menu@0.1+0.1", false);
    EXPECT_EQ(Keys().State(PanelKey::menu), 0);
    EXPECT_EQ(Keys().State(PanelKey::cleanPrinters), 2);
    Play("menu@0.02+0.1", false);
    EXPECT_EQ(Keys().State(PanelKey::menu), 0);  // the clean key still stands released
}

TEST_F(QuenloPanel, NoHeadBoardAndInitialisingReachThePanel)
{
    EnglishGuard english;
    Start();
    window_->SetUiReady();
    sims_[0]->SetStatusField("ConnectStatus", 0);
    // The condition runs the status step itself on each poll, because the panel text changes only
    // through that step here.
    ASSERT_TRUE(Eventually([this] {
        window_->BoardStatusUiStep();
        return recorder_->LineText(0x80) == "No head board";
    }));
    // The forced ConnectStatus has to go first, so that the missing head board no longer decides
    // the text.
    sims_[0]->ClearStatusFields();
    sims_[0]->SetInitStatus(0);
    // A running job is pretended so that the board's initialising has something to cancel;
    // cancelRequest is checked below.
    window_->State().printJobRunning = 1;
    ASSERT_TRUE(Eventually([this] {
        window_->BoardStatusUiStep();
        return recorder_->LineText(0x80) == "Initialize";
    }));
    EXPECT_EQ(window_->State().cancelRequest.load(), 1);
    EXPECT_EQ(window_->State().boardInitialising.load(), 1);
    window_->State().printJobRunning = 0;
    sims_[0]->SetInitStatus(1);
    ASSERT_TRUE(Eventually([this] {
        window_->BoardStatusUiStep();
        return window_->State().boardInitialising.load() == 0;
    }));
}

TEST_F(QuenloPanel, LeftJogReleasedWhileStartingStopsMotorOneAndSendsNoJog)
{
    Start();
    window_->SetUiReady();
    window_->RefreshToolbar();
    // Carries out the UI commands queued so far, so the toolbar is up to date before the press.
    ui_->Loop().Send([this] { window_->RunQueuedUiCommands(); });
    // The ink stack away from its origin: the jog thread homes it first, which takes a while.
    sims_[0]->SetMotorPosition(3, 30000);
    ASSERT_TRUE(Eventually([this] { return !window_->Motion().IsInkStackAtOrigin(); }));
    const double startX = sims_[0]->MotorPosition(1);
    window_->OnJogButtonEvent("Toolbar_MoveLeft", "mousedown");
    EXPECT_EQ(window_->State().jogRunning.load(), 1);  // the press was taken
    // The release comes once the start phase is over but while the ink stack is still homing,
    // before any X move has been sent.
    ASSERT_TRUE(Eventually([this] { return window_->State().xJogStarting.load() == 0; }));
    window_->OnJogButtonEvent("Toolbar_MoveLeft", "mouseup");
    EXPECT_EQ(window_->State().xJogCommandWanted.load(), 0);
    ASSERT_TRUE(Eventually([this] { return window_->State().jogRunning.load() == 0; }));
    EXPECT_FALSE(sims_[0]->MotorMoving(1));
    // Exact equality holds only because motor 1 was never set moving; a jog started and stopped at
    // once would already have shifted it.
    EXPECT_EQ(sims_[0]->MotorPosition(1), startX);

}

TEST_F(QuenloPanel, HotKeyWhileTheMediaMovesSetsTheContinuousFlagOnly)
{
    Start();
    // Only the reported status says that Y moves; motor 2 itself stands still. If it moved later,
    // the hotkey would have started it.
    sims_[0]->SetStatusField("ymoveStatus", 1);
    ASSERT_TRUE(Eventually([this] { return window_->IsYMoving(); }));
    window_->HotkeyToggleYMove(1);
    EXPECT_EQ(window_->State().continuousYMove.load(), 1);
    EXPECT_FALSE(sims_[0]->MotorMoving(2));
    window_->HotkeyToggleYMove(1);
    EXPECT_EQ(window_->State().continuousYMove.load(), 0);
}

TEST_F(QuenloPanel, XJogSpeedFollowsTheEncoderResolution)
{
    Start();
    window_->StartJogThread([this] { window_->JogXThread(); });
    Decode* codec = window_->Messages().GetCodec();
    _Message* params = window_->Messages().GetMessage("参数设置");
    // Other motor profiles use the same message, so motorid 1 is the sign that it now holds the X
    // profile and maxspeed can be read.
    ASSERT_TRUE(Eventually([&] { return codec->getParmentValue(params, "motorid") == 1; }));
    // The field holds whole pulses per second: 4166 at 600 dpi, 5000 at 720, 8333 at 1200.
    EXPECT_EQ(codec->getParmentValue(params, "maxspeed"), double(int(5000.0 * window_->Store().GetXResolution() / 720.0)));
    // The jog was started without a button, so no release will end it; the test stops it and waits
    // for the thread's flag.
    window_->StopMotor(1);
    ASSERT_TRUE(Eventually([this] { return window_->State().jogRunning.load() == 0; }));
}

TEST_F(QuenloPanel, DownWithoutPaperShowsTheMessageAndMovesNothing)
{
    // Start is not used because it would start the window's threads before the paper readers below
    // are in place.
    StartBoards(1);
    recorder_ = std::make_unique<PanelDisplayRecorder>(*sims_[0]);
    window_ = MakeWindow();
    // A paper sensor that reports no paper (set before the sensor thread starts).
    window_->Paper().SetYLackPaper([] { return 1.0; });
    // The reading equals the level set for missing paper, both 1.0, and the window takes that as
    // no paper.
    window_->Paper().SetPaperSensorReader([] { return 1.0; });
    window_->StartWindowThreads();
    ASSERT_TRUE(WaitForLinks(*window_));
    ASSERT_TRUE(Eventually([this] { return !window_->IsPaperPresent(); }));
    ui_->Loop().Send([this] {
        window_->Window().SetRoot(platform::ui::BuildSkin(R"(<?xml version="1.0" encoding="UTF-8"?>
<Window size="400,300"><VerticalLayout name="root"><Button name="Toolbar_MoveDown_Y"/></VerticalLayout></Window>)").root);
    });
    // Boxes shown earlier are counted first, so the wait below ends only on a new one.
    const size_t before = script_.Shown().size();
    window_->OnJogButtonEvent("Toolbar_MoveDown_Y", "mousedown");
    ASSERT_TRUE(Eventually([&] { return script_.Shown().size() > before; }));
    EXPECT_NE(platform::Utf16ToUtf8(script_.Shown().back().box.text).find("请检查纸张,缺纸！"), std::string::npos);
    EXPECT_EQ(window_->State().yDownMoveActive.load(), 0);
    EXPECT_EQ(window_->State().yUpMoveActive.load(), 0);
    EXPECT_FALSE(sims_[0]->MotorMoving(2));
}

TEST_F(QuenloPanel, RightReleasedBeforeTheOriginLeavesTheCarriageStopped)
{
    Start();
    window_->SetUiReady();
    window_->RefreshToolbar();
    ui_->Loop().Send([this] { window_->RunQueuedUiCommands(); });
    // Far enough from the origin that the carriage is still on its way when the button is
    // released.
    sims_[0]->SetMotorPosition(1, 200000);
    // The press reads the carriage position from the board's status: wait for one that holds the move.
    ASSERT_TRUE(Eventually([this] { return !window_->Motion().IsCarriageAtOrigin(); }));
    window_->OnJogButtonEvent("Toolbar_MoveRight", "mousedown");
    EXPECT_EQ(window_->State().xMoveActive.load(), 1);
    // Held until the carriage runs towards the origin, as an operator's press is.
    ASSERT_TRUE(Eventually([this] { return sims_[0]->MotorMoving(1); }));
    window_->OnJogButtonEvent("Toolbar_MoveRight", "mouseup");
    ASSERT_TRUE(Eventually([this] { return window_->State().xMoveActive.load() == 0; }));
    ASSERT_TRUE(Eventually([this] { return !sims_[0]->MotorMoving(1); }));
    // A position above 0 shows that the release ended the move, since a carriage that had arrived
    // would stand at 0.
    EXPECT_GT(sims_[0]->MotorPosition(1), 0.0);  // not at the origin
}

}  // namespace
}  // namespace quenlotest
