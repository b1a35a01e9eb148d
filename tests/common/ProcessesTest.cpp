#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

#include "common/Paths.h"
#include "common/Processes.h"
#include "ProgramFolderFixture.h"

namespace {

class ProcessesTest : public ProgramFolderTest {
protected:
    // Waits (bounded) for the count of the name to reach the value; the OS takes a moment.
    bool WaitForCount(const std::string& name, int value) {
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (std::chrono::steady_clock::now() < until) {
            if (CountProcesses(name) == value) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return CountProcesses(name) == value;
    }
};

std::string Upper(std::string s) {
    for (auto& c : s) c = char(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

}  // namespace

TEST_F(ProcessesTest, OwnProgramIsCountedWithCase) {
    const std::string own = GetExeName();
    EXPECT_GE(CountProcesses(own), 1);
    if (Upper(own) != own) {
        EXPECT_EQ(0, CountProcesses(Upper(own)));
    }
    EXPECT_EQ(0, CountProcesses("no-such-program-zorvik"));
    EXPECT_FALSE(KillProcessByName("no-such-program-zorvik"));
}

TEST_F(ProcessesTest, StartedProgramIsCountedAndCanBeEnded) {
    // A copy of the shell under our own name: with no arguments it waits on its standard input.
    const std::string name = "zorvik-test-shell-" + std::to_string(getpid());
    std::filesystem::copy_file("/bin/sh", Exe(name));
    int fds[2];
    ASSERT_EQ(0, pipe(fds));
    const int savedStdin = dup(0);
    dup2(fds[0], 0);

    int error = -1;
    const bool started = StartProgram(name, &error);

    dup2(savedStdin, 0);
    close(savedStdin);
    close(fds[0]);
    ASSERT_TRUE(started);
    EXPECT_EQ(0, error);
    EXPECT_EQ(1, CountProcesses(name));

    EXPECT_TRUE(KillProcessByName(name));
    EXPECT_TRUE(WaitForCount(name, 0));
    close(fds[1]);
}

TEST_F(ProcessesTest, MissingProgramReturnsAnErrorAndTheCallerGoesOn) {
    int error = 0;
    EXPECT_FALSE(StartProgram("Brenvo-missing", &error));
    EXPECT_EQ(ENOENT, error);
    EXPECT_FALSE(StartProgram("Brenvo-missing"));

    // A file that is not executable cannot be started either.
    {
        std::ofstream(Exe("not-a-program")) << "text";
    }
    chmod(Exe("not-a-program").c_str(), 0644);
    EXPECT_FALSE(StartProgram("not-a-program", &error));
    EXPECT_EQ(EACCES, error);
}
