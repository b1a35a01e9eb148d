// The program's UI-thread watch writes to the day log: a task that holds a real UI loop 300 ms
// leaves a line naming it; a 20 ms task leaves none; the end of the run writes the longest hold.
#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

#include "app/UiWatchLog.h"
#include "common/LogFile.h"
#include "platform/os/Folders.h"
#include "platform/os/ProcessExit.h"
#include "platform/ui/PlainUiLoop.h"
#include "tests/common/ProgramFolderFixture.h"

namespace {

// A day log that doesn't exist yet reads as an empty string, so a test that expects no line also
// passes when nothing was ever written.
std::string ReadDayLog() {
    std::ifstream in(GetDayLogPath(), std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Quit is posted behind the task, so Run returns only once the task has had its turn, all on the
// calling thread.
void RunTask(platform::ui::UiTask task) {
    platform::ui::PlainUiLoop loop;
    loop.Post(std::move(task));
    loop.Post([&loop] { loop.Quit(); });
    loop.Run();
}

// The log line is expected to contain this function's name, so renaming it means changing that
// expectation too.
void HoldUiThreadFor(int ms) {
    RunTask([ms] { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); });
}

class UiWatchLog : public ProgramFolderTest {
protected:
    void SetUp() override {
        ProgramFolderTest::SetUp();
        ASSERT_TRUE(platform::MakeDir(GetLogDir()));
        InstallUiWatchLog();
    }
};

TEST_F(UiWatchLog, AThreeHundredMillisecondTaskIsLoggedWithItsNameAndDuration) {
    HoldUiThreadFor(300);
    const std::string log = ReadDayLog();
    const size_t at = log.find("UI thread held ");
    ASSERT_NE(at, std::string::npos) << log;
    // 15 is the length of "UI thread held "; stoi stops at the first non-digit, so "300 ms: task"
    // gives 300.
    const int ms = std::stoi(log.substr(at + 15));
    EXPECT_GE(ms, 300);
    EXPECT_LT(ms, 2000);
    const std::string line = log.substr(at, log.find('\n', at) - at);
    EXPECT_NE(line.find(" ms: task "), std::string::npos) << line;
    EXPECT_NE(line.find("HoldUiThreadFor"), std::string::npos) << line;
}

TEST_F(UiWatchLog, ATwentyMillisecondTaskLogsNothing) {
    HoldUiThreadFor(20);
    // The shorter prefix matches both the per-task line and the longest-hold line, so neither may
    // appear.
    EXPECT_EQ(ReadDayLog().find("UI thread"), std::string::npos) << ReadDayLog();
}

TEST_F(UiWatchLog, TheEndOfTheRunWritesTheLongestHold) {
    HoldUiThreadFor(300);
    int code = -1;
    // The hook receives the exit code and the test carries on to read the log; -1 would mean it
    // never ran.
    platform::ScopedExitHook hook([&code](int c) { code = c; });
    platform::ExitProcess(0);
    EXPECT_EQ(code, 0);
    const std::string log = ReadDayLog();
    const size_t at = log.find("UI thread longest hold ");
    ASSERT_NE(at, std::string::npos) << log;
    EXPECT_GE(std::stoi(log.substr(at + 23)), 300);
}

}  // namespace
