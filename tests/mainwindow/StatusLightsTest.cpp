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

// Drives StatusLights against the controls of the main window's skin. The callbacks given to the
// lights read plain fields of the fixture or write to them, so a test sets a field, calls one of
// the light methods and compares controls, counters and log lines. Job flags pass through the
// shared state object, which both sides write. Control changes are posted to the queue, so it has
// to be run before a colour, text or image is compared.
class StatusLightsTest : public KitWindowTest {
protected:
    void SetUp() override
    {
        KitWindowTest::SetUp();
        // Services is filled by position, so these entries must keep the order of its members. The
        // lambdas capture this, so a test can change boards, silent, linkLost or english after
        // SetUp and the next call sees it.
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
                {},
                {},
            });
    }
    // Runs the posted commands first, since the lights change colour through the queue and an
    // earlier read would give the old colour.
    uint32_t Colour(const std::string& name)
    {
        queue->RunQueuedUiCommands();
        return Control(name)->GetBkColor();
    }

    int boards = 2;
    // Nine entries, so at() accepts boards 0 to 8 and throws for a higher number.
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
    // Board 0 sits exactly on the limit and board 1 one past it: 10 silent polls stay green, 11
    // turn red.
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
    // Enabled beforehand, so the check for a disabled button below can pass only if the lost link
    // switched it off.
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
    // A single call with a running job asks for the toolbar to be switched off twice.
    EXPECT_EQ(toolbarOffs, 2);

    // Idle and offline: lights and toolbar only, no job stop.
    state.printJobRunning = 0;
    // Cleared because the earlier call left it at 1. ripStops is not reset, so staying at 1 means
    // no second stop.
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
    // paused is still 1 here, so the flag alone does not give the resume picture; a job must be
    // running too.
    state.printJobRunning = 0;
    lights->UpdatePauseButtonImages();
    queue->RunQueuedUiCommands();
    EXPECT_EQ(Control("Toolbar_Pause")->GetAttribute(u"normalimage"),
              u"dest='0,0,70,66' res='Image/Toolbar_PauseJob.png'");
    EXPECT_EQ(Control("Toolbar_Pause")->GetAttribute(u"disabledimage"),
              u"dest='0,0,70,66'  res='Image/Toolbar_PauseJob.png.bmp'");
}

TEST_F(StatusLightsTest, TheTopLabelThePauseCaptionAndTheJobRowShowPrintingPausedAndIdle)
{
    std::vector<std::string> rows;  // the job row states asked for
    // Builds new lights for each language, so the state remembered from the previous language's
    // last step cannot suppress the first post.
    auto make = [&](bool inEnglish) {
        english = inEnglish;
        StatusLights::Services s{[] { return 2; }, [](int) { return 0; }, [] { return false; },
                                 [this] { return english; }, [](int, const std::string&) {}, [] {}, [] {}, [] {}, {}, {}};
        s.readyTitle = [] { return std::string("Shop 3"); };
        s.showJobRowState = [&rows](bool paused) { rows.push_back(paused ? "paused" : "printing"); };
        return std::make_unique<StatusLights>(*queue, state, s);
    };
    struct Step {
        int running, paused;
        const char16_t* title;  // nullptr: nothing posted (the state did not change)
        const char16_t* caption;
        std::vector<std::string> rows;  // all row states asked for so far
    };
    // The steps of one language run in order on the same object, because each expectation depends
    // on the step before. Going from idle to printing adds no row state, pausing adds paused, and
    // returning from paused to printing adds printing. With running 0 and paused 1 the idle texts
    // show.
    const struct {
        bool english;
        std::vector<Step> steps;
    } languages[] = {
        {false,
         {{0, 0, u"Shop 3", u"暂停", {}},
          {1, 0, u"打印中", u"暂停", {}},  // the job thread marks its row itself
          {1, 0, nullptr, nullptr, {}},
          {1, 1, u"已暂停", u"继续", {"paused"}},
          {1, 0, u"打印中", u"暂停", {"paused", "printing"}},
          {0, 1, u"Shop 3", u"暂停", {"paused", "printing"}},  // a job that ended while paused
          {1, 1, u"已暂停", u"继续", {"paused", "printing", "paused"}}}},
        {true,
         {{1, 0, u"Printing", u"Pause", {}}, {1, 1, u"Paused", u"Continue", {"paused"}},
          {0, 0, u"Shop 3", u"Pause", {"paused"}}}},
    };
    for (const auto& language : languages) {
        rows.clear();
        auto shown = make(language.english);
        int n = 0;
        for (const Step& step : language.steps) {
            SCOPED_TRACE(std::to_string(language.english) + " step " + std::to_string(n++));
            state.printJobRunning = step.running;
            state.paused = step.paused;
            // Some other text in between: the state is posted only when it changed.
            Control("task_title")->SetText(u"x");
            shown->ShowPrintState();
            queue->RunQueuedUiCommands();
            EXPECT_EQ(Control("task_title")->GetText(), step.title ? step.title : u"x");
            if (step.caption) {
                EXPECT_EQ(Control("Toolbar_Pause")->GetText(), step.caption);
            }
            EXPECT_EQ(rows, step.rows);
        }
    }
}

TEST_F(StatusLightsTest, SetupNamesTheLightsOfTheBoards)
{
    // Board numbers in the texts start at 1 while control names start at 0, so statusled0 reads
    // System1.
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
    // Checked before the call, so the next check shows that the setup for a single board is what
    // hides the light.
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
        // A single board gets no light of its own: 1 board shows none, while 3 boards show lights
        // 0, 1 and 2.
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
