// The software route inside the program: the package is staged, the program closes as the
// operator's close does (park, pending settings written), the update tool is started detached
// with this process's id, and only then does the program end.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cmath>

#include "common/FileIO.h"
#include "common/LogFile.h"
#include "platform/os/Files.h"
#include "platform/os/ProcessExit.h"
#include "tests/mainwindow/QuenloFixture.h"
#include "tests/updater/BrenvoProcess.h"
#include "tests/updater/FakeUpgradeView.h"
#include "tests/updater/PackageFixture.h"
#include "updater/SoftwareUpgrade.h"
#include "updater/UpgradeCloseSteps.h"

namespace quenlotest {
namespace {

class SoftwareCloseSteps : public QuenloTest {
protected:
    void SetUp() override
    {
        QuenloTest::SetUp();
        WriteExeFile("board.txt", "1");
        StartBoards(1);
        window_ = MakeWindow();
        window_->StartWindowThreads();
        ASSERT_TRUE(WaitForLinks(*window_));
        ASSERT_TRUE(MakePackage("tree", Exe("p.sat")));
    }
    void Upgrade(FakeUpgradeView& view)
    {
        SoftwareUpgradeHost host;
        host.closeSteps = [this] { RunUpgradeCloseSteps(*window_); };
        UpgradeSoftwarePackage(view, Exe("p.sat"), host);
    }
};

TEST_F(SoftwareCloseSteps, ParksWritesPendingSettingsStartsTheToolThenEnds)
{
    // The update tool stands in as a script that notes the id it was told to wait for.
    WriteExeFile("Brenvo", "#!/bin/sh\nprintf \"$BRENVO_WAIT_PID\" > \"$(dirname \"$0\")/waits-for.txt\"\n");
    ::chmod(Exe("Brenvo").c_str(), 0755);
    Decode* codec = window_->Messages().GetCodec();
    _Message* settings = window_->Shortcuts().eepromSettings;
    codec->setValue(settings, "auto_wet_type", 2);  // parking caps the heads
    // Slow replies keep the setting pending when the close steps begin.
    FaultPlan slow;
    slow.replyDelaySeconds = 0.05;
    sims_[0]->SetFaults(slow);
    codec->setValue(settings, "recv", 42);
    const int at = codec->getParmStartByte(settings, codec->getIndex(settings, "recv")) - 1;
    ASSERT_EQ(window_->ApplyChangedSettings({"recv"}), 0);

    std::atomic<int> exits{0};
    int code = -1;
    uint8_t written = 0;
    std::string logAtExit;
    size_t pendingAtExit = 99;
    platform::ScopedExitHook hook([&](int c) {
        code = c;
        written = sims_[0]->EepromByte(uint32_t(at));
        logAtExit = ReadTextFile(GetDayLogPath());
        pendingAtExit = window_->WriteQueue().PendingWrites().size();
        ++exits;
    });
    FakeUpgradeView view;
    Upgrade(view);
    ASSERT_EQ(exits, 1);
    EXPECT_EQ(code, 0);
    EXPECT_EQ(written, 42);
    EXPECT_EQ(pendingAtExit, 0u);
    // The park ran before the end: the carriage was sent home and the capping tried.
    const size_t park = logAtExit.find("小车回原点,发送小车回原点命令");
    const size_t capping = logAtExit.find("MoWetMove");
    const size_t closeLine = logAtExit.find("退出打印软件");
    EXPECT_NE(park, std::string::npos) << logAtExit;
    EXPECT_NE(capping, std::string::npos);
    EXPECT_LT(park, closeLine);
    EXPECT_EQ(window_->Store().GetAutoWetType(), 0);
    EXPECT_EQ(brenvo_test::WaitForFile(Exe("waits-for.txt")), std::to_string(::getpid()));
    EXPECT_TRUE(platform::IsFile(Exe("new/sub/dir/file.bin")));
    EXPECT_EQ(view.statuses.back(), "升级成功");
    ASSERT_EQ(view.boxes.size(), 1u);
    EXPECT_EQ(view.boxes[0].second, "软件即将重启！");
}

TEST_F(SoftwareCloseSteps, ToolThatCannotStartKeepsTheProgramRunning)
{
    std::atomic<int> exits{0};
    platform::ScopedExitHook hook([&](int) { ++exits; });
    FakeUpgradeView view;
    Upgrade(view);
    EXPECT_EQ(exits, 0);
    EXPECT_EQ(view.statuses.back(), "升级失败");
    EXPECT_EQ(view.events.back(), "enable");
    EXPECT_NE(ReadTextFile(GetDayLogPath()).find("Update tool not started"), std::string::npos);
}

}  // namespace
}  // namespace quenlotest
