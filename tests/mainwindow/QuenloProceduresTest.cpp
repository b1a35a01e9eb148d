// The machine procedures as the main window owns them: a "flash" cleaning step reaches the
// window's flash spray, a running moisturising thread ends with the window, and the measured
// x-origin is in its field when the field's "killfocus" is handled.
#include <gtest/gtest.h>

#include <memory>

#include "QuenloFixture.h"
#include "boardlink/cleaning/CleanMachineLink.h"
#include "common/FileIO.h"
#include "common/LogFile.h"

namespace quenlotest {
namespace {

class QuenloProcedures : public QuenloTest {
protected:
    void Start()
    {
        WriteExeFile("board.txt", "1");
        StartBoards(1);
        window_ = MakeWindow();
        window_->StartWindowThreads();
        ASSERT_TRUE(WaitForLinks(*window_));
    }
};

TEST_F(QuenloProcedures, AFlashCleaningStepReachesTheWindowsFlashSpray)
{
    Start();
    // Within six seconds of start-up the spray is skipped, but it is the window's.
    EXPECT_TRUE(window_->CleanMachine().FlashSpray(1, 0, 1, 50, true));
    EXPECT_NE(ReadTextFile(GetDayLogPath()).find("闪喷开始！"), std::string::npos);
    EXPECT_EQ(window_->State().flashSprayRunning.load(), 0);
}

TEST_F(QuenloProcedures, ARunningMoisturisingThreadEndsWithTheWindow)
{
    Start();
    MessageSet& set = window_->Messages();
    set.GetCodec()->setValue(set.GetMessage(CParamStore::kSettingsMessage), "auto_wet_type", 5);
    set.GetCodec()->setValue(set.GetMessage(CParamStore::kSettingsMessage), "auto_wet_spray_span", 100);
    window_->Procedures().StartAutoWetSprayThread();
    ASSERT_TRUE(Eventually([&] { return window_->State().wetSprayRunning.load() != 0; }));
    window_->StopThreads();
    EXPECT_EQ(window_->State().wetSprayRunning.load(), 0);
    EXPECT_EQ(window_->Procedures().GetThreadCount(), 0u);
    window_.reset();
}

TEST_F(QuenloProcedures, TheXOriginTextIsInItsFieldWhenTheFieldIsLeft)
{
    Start();
    platform::ui::UiWindowModel& window = window_->Window();
    auto textAtKillFocus = std::make_shared<std::u16string>();
    ASSERT_TRUE(window.Loop().Send([&] {
        auto root = std::make_shared<platform::ui::UiControl>("VerticalLayoutUI");
        auto field = std::make_shared<platform::ui::UiControl>("EditUI");
        field->SetName(u"x_orgin");
        field->SetText(u"12.00");
        root->AddChild(field);
        window.SetRoot(root);
        window.AddNotifier([&window, textAtKillFocus](const platform::ui::UiNotify& n) {
            if (n.type == "killfocus" && n.sender == window.FindControl(u"x_orgin"))
                *textAtKillFocus = n.sender->GetText();
        });
    }));
    window_->GetProcedureHost().CommitXOriginText("147.00");
    EXPECT_EQ(*textAtKillFocus, u"147.00");
}

}  // namespace
}  // namespace quenlotest
