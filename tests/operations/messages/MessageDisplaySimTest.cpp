// The network failure against simulated boards: after board index 2 fell silent the box names
// system 3, is titled as an error, and the boards still heard carry the error lamp exactly while
// it is open. A command that failed for a lost link is that loss: a trace, no box, even when the
// board answers again before the message's turn; one that fails while the link is up is shown.
#include "operations/messages/MessageDisplay.h"

#include <gtest/gtest.h>

#include <string>

#include "FakeMainWindow.h"
#include "common/LogFile.h"
#include "platform/os/Files.h"
#include "platform/os/Folders.h"
#include "platform/os/TextCodec.h"
#include "tests/common/LangModeGuard.h"
#include "tests/common/ProgramFolderFixture.h"
#include "tests/printjob/support/BoardDriveRig.h"

namespace {

using jobtest::Eventually;
using jobtest::kAlarmLampBit;

class MessageDisplaySimTest : public ProgramFolderTest {};

TEST_F(MessageDisplaySimTest, NetworkFailureAfterBoardIndexTwoWentSilentLightsTheErrorLampWhileOpen) {
    ASSERT_TRUE(platform::MakeDir(Exe("Log")));
    LangModeGuard chinese(false);
    jobtest::BoardDriveRig rig(3);
    ASSERT_TRUE(rig.Connect());
    msgtest::FakeMainWindow window;
    window.UseLinks(rig.links.get());
    window.job.drive = rig.drive.get();
    window.errorAlarm = &rig.state.alarm;
    window.warningAlarm = &rig.state.busy;
    MessageDisplay display(window);

    FaultPlan silent;
    silent.silent = true;
    rig.sims[2]->SetFaults(silent);
    ASSERT_TRUE(Eventually([&] {
        return rig.links->GetMissedCycles() > 0 && rig.links->GetLastSilentBoard() == 2 &&
               rig.links->Board(2)->IsConnected() == 0;
    }));

    uint32_t wordsWhileOpen[2] = {0, 0};
    int lampFlagWhileOpen = -1;
    window.boxes.SetHook([&](const platform::ui::MessageBoxRequest&) {
        for (int b = 0; b < 2; ++b) wordsWhileOpen[b] = rig.sims[size_t(b)]->DriveWord();
        lampFlagWhileOpen = rig.state.alarm.load();
    });
    rig.TakeDriveWords();

    display.ShowMessage("网络连接失败，打印取消!", "Network connection failed, print cancelled!", -1, false);

    const auto boxes = window.boxes.Shown();
    ASSERT_EQ(boxes.size(), 1u);
    const std::string text = platform::Utf16ToUtf8(boxes[0].box.text);
    EXPECT_EQ(text, "网络连接失败，打印取消!" + std::string(21, ' ') + "(系统3)" + std::string(16, ' '));
    EXPECT_EQ(platform::Utf16ToUtf8(boxes[0].box.caption), "错误");
    EXPECT_EQ(lampFlagWhileOpen, 1);
    for (int b = 0; b < 2; ++b) {
        EXPECT_NE(wordsWhileOpen[b] & kAlarmLampBit, 0u) << b;
        EXPECT_EQ(rig.sims[size_t(b)]->DriveWord() & kAlarmLampBit, 0u) << b;
    }
    // Boards 0 and 1 were sent the lamp, then its end; the silent board is not sent to.
    const auto words = rig.TakeDriveWords();
    for (int b = 0; b < 2; ++b) {
        ASSERT_EQ(words[size_t(b)].size(), 2u) << b;
        EXPECT_NE(words[size_t(b)][0] & kAlarmLampBit, 0u) << b;
        EXPECT_EQ(words[size_t(b)][1] & kAlarmLampBit, 0u) << b;
    }
    EXPECT_TRUE(words[2].empty());
    std::string errors;
    platform::ReadFile(Exe("Log/error.txt"), errors);
    EXPECT_NE(errors.find(": 1933 网络连接失败，打印取消!" + std::string(21, ' ') + "(系统3)\r\n"), std::string::npos);
}

// Which send failures show a box: the board's link is down when the failure is told (the
// board answers again during the message's settle), or the link is up.
TEST_F(MessageDisplaySimTest, ACommandThatFailedForALostLinkIsThatLossAndOneThatFailedWhileItIsUpIsShown) {
    ASSERT_TRUE(platform::MakeDir(Exe("Log")));
    LangModeGuard chinese(false);
    const struct {
        const char* name;
        bool linkDown;
        const char* chinese;
        size_t boxes;
    } cases[] = {
        {"send failed on the lost link", true, "发送指令失败!", 0},
        {"the network failure itself", true, "网络连接失败，打印取消!", 1},
        {"send failed with the link up", false, "发送指令失败!", 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        jobtest::BoardDriveRig rig(1);
        ASSERT_TRUE(rig.Connect());
        msgtest::FakeMainWindow window;
        window.UseLinks(rig.links.get());
        window.job.drive = rig.drive.get();
        MessageDisplay display(window);
        if (c.linkDown) {
            FaultPlan silent;
            silent.silent = true;
            rig.sims[0]->SetFaults(silent);
            ASSERT_TRUE(Eventually([&] { return rig.links->IsAnyLinkDown(); }));
            EXPECT_FALSE(rig.drive->SetPeripheralDriveValue(0, false, 0, false)) << "the send did not fail";
            // The board answers again while the message waits out its settle.
            display.SetSleep([&](int) {
                rig.sims[0]->SetFaults(FaultPlan());
                EXPECT_TRUE(Eventually([&] { return rig.links->GetMissedCycles() == 0 && !rig.links->IsAnyLinkDown(); }));
            });
        } else {
            display.SetSleep([](int) {});
        }
        const auto traces = [&c] {
            std::string log;
            platform::ReadFile(GetDayLogPath(), log);
            size_t n = 0;
            for (size_t at = log.find(c.chinese); at != std::string::npos; at = log.find(c.chinese, at + 1)) ++n;
            return n;
        };
        const size_t before = traces();
        display.ShowMessage(c.chinese, "Send command failed!", 0, false);
        EXPECT_EQ(window.boxes.Shown().size(), c.boxes);
        EXPECT_EQ(traces(), before + 1) << "no day-log line";
    }
}

}  // namespace
