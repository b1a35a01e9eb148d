// Status lights, the offline display and the pause button images on the main window's skin.
#include <gtest/gtest.h>

#include <vector>

#include "KitWindowFixture.h"
#include "common/LangText.h"
#include "mainwindow/StatusLights.h"
#include "platform/os/TextCodec.h"
#include "tests/common/LangModeGuard.h"

namespace kittest {
namespace {

class StatusLightsTest : public KitWindowTest {
protected:
    void SetUp() override
    {
        KitWindowTest::SetUp();
        lights = std::make_unique<StatusLights>(
            *queue, state,
            StatusLights::Services{
                [this] { return boards; },
                [this](int board) { return silent.at(board); },
                [this] { return linkLost; },
                [this] { return english; },
                [this](int code, const std::string& text) { logs.push_back(std::to_string(code) + " " + text); },
                [this] { ++ripStops; },
                [this] { ++toolbarOffs; },
                [this] { cancelMark = 'Y'; },
            });
    }
    uint32_t Colour(const std::string& name)
    {
        queue->RunQueuedUiCommands();
        return Control(name)->GetBkColor();
    }

    int boards = 2;
    std::vector<int> silent = std::vector<int>(9, 0);
    bool linkLost = false;
    bool english = true;
    std::vector<std::string> logs;
    int ripStops = 0, toolbarOffs = 0;
    char cancelMark = 'N';
    std::unique_ptr<StatusLights> lights;
};

TEST_F(StatusLightsTest, BoardSilentForMoreThanTenPollsTurnsRed)
{
    silent = {10, 11, 0, 0, 0, 0, 0, 0, 0};
    lights->ShowLinkLostState();
    EXPECT_EQ(Colour("statusled0"), StatusLights::kGreen);
    EXPECT_EQ(Colour("statusled1"), StatusLights::kRed);
    silent[0] = 11;
    lights->ShowLinkLostState();
    EXPECT_EQ(Colour("statusled0"), StatusLights::kRed);
    EXPECT_EQ(toolbarOffs, 0);
}

TEST_F(StatusLightsTest, LostLinkWhilePrintingStopsTheJob)
{
    const LangModeGuard chinese(false);  // the tests after this one in the process keep their language
    english = false;
    state.printJobRunning = 1;
    state.panelReady = 1;
    state.toolbarProcedureRunning = 1;
    Control("Toolbar_Pause")->SetEnabled(true);
    linkLost = true;
    lights->ShowLinkLostState();
    EXPECT_EQ(Text("statusled"), u"离线");
    EXPECT_EQ(Colour("statusled"), StatusLights::kRed);
    EXPECT_EQ(state.cancelRequest.load(), 1);
    EXPECT_EQ(cancelMark, 'Y');
    EXPECT_EQ(ripStops, 1);
    EXPECT_FALSE(Enabled("Toolbar_Pause"));
    EXPECT_EQ(Control("Toolbar_Pause")->GetToolTip(), u"暂停打印");
    ASSERT_EQ(logs.size(), 1u);
    EXPECT_EQ(logs[0], "8930 " + std::string(34, '$') + "网络连接超时,离线" + std::string(34, '$'));
    EXPECT_EQ(state.panelReady.load(), 0);
    EXPECT_EQ(state.toolbarProcedureRunning.load(), 0);
    EXPECT_EQ(toolbarOffs, 2);

    // Idle and offline: lights and toolbar only, no job stop.
    state.printJobRunning = 0;
    state.cancelRequest = 0;
    lights->ShowLinkLostState();
    EXPECT_EQ(state.cancelRequest.load(), 0);
    EXPECT_EQ(ripStops, 1);
}

TEST_F(StatusLightsTest, PauseImagesFollowAPausedJob)
{
    state.printJobRunning = 1;
    state.paused = 1;
    lights->UpdatePauseButtonImages();
    queue->RunQueuedUiCommands();
    EXPECT_EQ(Control("Toolbar_Pause")->GetAttribute(u"normalimage"),
              u"dest='0,0,70,66' res='Image/Toolbar_ResumeJob.png'");
    EXPECT_EQ(Control("Toolbar_Pause")->GetAttribute(u"disabledimage"),
              u"dest='0,0,70,66'  res='Image/Toolbar_ResumeJob.png.bmp'");
    state.printJobRunning = 0;
    lights->UpdatePauseButtonImages();
    queue->RunQueuedUiCommands();
    EXPECT_EQ(Control("Toolbar_Pause")->GetAttribute(u"normalimage"),
              u"dest='0,0,70,66' res='Image/Toolbar_PauseJob.png'");
    EXPECT_EQ(Control("Toolbar_Pause")->GetAttribute(u"disabledimage"),
              u"dest='0,0,70,66'  res='Image/Toolbar_PauseJob.png.bmp'");
}

TEST_F(StatusLightsTest, SetupNamesTheLightsOfTheBoards)
{
    lights->SetupStatusLeds();
    EXPECT_EQ(Text("statusled0"), u"System1");
    EXPECT_EQ(Text("statusled1"), u"System2");
    for (int i = 2; i < 8; ++i) EXPECT_EQ(Control(StatusLights::LightName(i))->GetFixedWidth(), 0) << i;
    EXPECT_NE(Control("statusled1")->GetFixedWidth(), 0);

    english = false;
    boards = 3;
    lights->SetupStatusLeds();
    EXPECT_EQ(Text("statusled2"), u"系统3");

    boards = 1;
    EXPECT_TRUE(Visible("statusled0"));
    lights->SetupStatusLeds();
    EXPECT_FALSE(Visible("statusled0"));
}

// One light per linked board shows, whatever the board count; the others stay hidden.
class StatusLightsPerBoard : public StatusLightsTest, public testing::WithParamInterface<int> {};

TEST_P(StatusLightsPerBoard, OnlyTheLightsOfLinkedBoardsShow)
{
    boards = GetParam();
    english = false;
    lights->SetupStatusLeds();
    for (int i = 0; i < StatusLights::kMaxLights; ++i) {
        const bool linked = boards > 1 && i < boards;
        EXPECT_EQ(Visible(StatusLights::LightName(i)), linked) << boards << " boards, light " << i;
        if (linked) {
            EXPECT_EQ(Text(StatusLights::LightName(i)), u"系统" + platform::Utf8ToUtf16(std::to_string(i + 1)));
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Boards, StatusLightsPerBoard, testing::Values(1, 2, 3, 8));

}  // namespace
}  // namespace kittest
