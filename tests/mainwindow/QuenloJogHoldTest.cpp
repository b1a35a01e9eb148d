// Press-and-hold moves of the built window under its own timer: the timer's stop-on-release leaves
// a move alone while its toolbar button is held, and a manual feed switch's move while the switch
// holds it; no X jog starts while a pause is being carried out.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>

#include "QuenloFixture.h"
#include "boardlink/link/Cwinpcap.h"
#include "boardlink/motion/MachineState.h"
#include "common/FileIO.h"
#include "common/LogFile.h"
#include "operations/supervision/MachineMonitors.h"

namespace quenlotest {
namespace {

class QuenloJogHold : public QuenloTest {
protected:
    bool ControlEnabled(const char16_t* name)
    {
        std::lock_guard<platform::ui::ModelLock> guard(window_->Window().Lock());
        platform::ui::UiControl* control = window_->Window().FindControl(name);
        return control != nullptr && control->IsEnabled();
    }

    void Start(const std::string& printer = "A_B_1H_1G")
    {
        WriteExeFile("printerdef.txt", printer);
        boardTimeScale_ = 1;  // moves that last while a button is held: the machine's own pace
        StartBoards(1, MainBoardImage(1));
        window_ = MakeWindow();
        std::string error;
        ASSERT_TRUE(window_->CreateMainWindow(&error)) << error;
        window_->StartWindowThreads();
        ASSERT_TRUE(WaitForLinks(*window_));
        for (Cwinpcap* link : window_->Links().Boards())
            link->TakeLinkUpEvent();
        window_->SetUiReady();
        window_->RefreshToolbar();
        ASSERT_TRUE(window_->IsPaperPresent());
        ASSERT_TRUE(Eventually([this] { return ControlEnabled(u"Toolbar_MoveUp_Y"); }));
    }
};

TEST_F(QuenloJogHold, TimerLeavesAYMoveAloneWhileItsButtonIsHeld)
{
    Start();
    window_->OnJogButtonEvent("Toolbar_MoveUp_Y", "mousedown");
    ASSERT_EQ(window_->State().yUpMoveActive.load(), 1);
    ASSERT_TRUE(Eventually([this] { return sims_[0]->MotorMoving(2); }));
    // Several ticks of the window's timer while the button is held.
    std::this_thread::sleep_for(std::chrono::milliseconds(800));
    EXPECT_TRUE(sims_[0]->MotorMoving(2));
    window_->OnJogButtonEvent("Toolbar_MoveUp_Y", "mouseup");
    EXPECT_TRUE(Eventually([this] { return !sims_[0]->MotorMoving(2); }));
}

// A pause being carried out homes the carriage and holds the status cycle, which takes the panel's
// key releases, until the X motor stands: an X jog pressed then does not start; once the pause is
// carried out the same press jogs and its release stops it.
TEST_F(QuenloJogHold, NoXJogStartsWhileAPauseIsBeingCarriedOut)
{
    Start();
    ASSERT_TRUE(Eventually([this] { return ControlEnabled(u"Toolbar_MoveLeft"); }));
    MachineState& state = window_->State();
    state.pauseBusy = 1;
    window_->OnJogButtonEvent("Toolbar_MoveLeft", "mousedown");
    EXPECT_EQ(state.jogRunning.load(), 0);
    EXPECT_EQ(ReadTextFile(GetDayLogPath()).find("x向左移动"), std::string::npos);
    window_->OnJogButtonEvent("Toolbar_MoveLeft", "mouseup");
    EXPECT_FALSE(sims_[0]->MotorMoving(1));

    state.pauseBusy = 0;
    ASSERT_TRUE(Eventually([this] { return ControlEnabled(u"Toolbar_MoveLeft"); }));
    window_->OnJogButtonEvent("Toolbar_MoveLeft", "mousedown");
    EXPECT_EQ(state.jogRunning.load(), 1);
    EXPECT_TRUE(Eventually([this] { return sims_[0]->MotorMoving(1); }));
    window_->OnJogButtonEvent("Toolbar_MoveLeft", "mouseup");
    EXPECT_TRUE(Eventually([this] { return !sims_[0]->MotorMoving(1); }));
    EXPECT_TRUE(Eventually([&state] { return state.jogRunning.load() == 0; }));
}

TEST_F(QuenloJogHold, TimerLeavesAFeedSwitchMoveAlone)
{
    Start("DAI_B_1H_1G");
    window_->StartSupervisionThreads();
    sims_[0]->SetSensor(4, 1);  // the forward feed switch
    ASSERT_TRUE(Eventually([this] { return window_->Monitors().IsForwardHeld(); }));
    ASSERT_TRUE(Eventually([this] { return sims_[0]->MotorMoving(2); }));
    std::this_thread::sleep_for(std::chrono::milliseconds(800));
    EXPECT_TRUE(sims_[0]->MotorMoving(2));
    EXPECT_EQ(ReadTextFile(GetDayLogPath()).find("MotorStop(2)"), std::string::npos);
    sims_[0]->SetSensor(4, 0);
    EXPECT_TRUE(Eventually([this] { return !sims_[0]->MotorMoving(2); }));
}

}  // namespace
}  // namespace quenlotest
