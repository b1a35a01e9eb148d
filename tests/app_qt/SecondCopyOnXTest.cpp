// A second copy of the windowed program, started while another holds the single-copy lock, shows
// "软件已经打开!" and ends on SIGTERM or SIGINT, as an unattended run needs.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "app/ApplicationStartup.h"
#include "boardlink/link/BoardNamedMutex.h"
#include "tests/BuildPaths.h"

#ifdef ZORVIK_PROGRAM

// The test process holds the instance lock itself, runs a copied executable as a child and follows
// it through its output file and its wait status. SetUp prepares a scratch folder and takes the
// lock, Start launches the child, and WaitExit polls for its end. They share pid_, which stays
// positive only while a child is still to be reaped, so TearDown knows whether to kill one.
// ZORVIK_RUNTIME_DIR has to name the same folder in both processes, and here it is set before the
// lock is taken.
extern char** environ;

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

class SecondCopyOnX : public testing::TestWithParam<int> {
protected:
    void SetUp() override {
        const char* display = std::getenv("DISPLAY");
        if (display == nullptr || *display == '\0') GTEST_SKIP() << "needs an X display (xvfb-run)";
        // mkdtemp writes the chosen name over the X's, so this has to be a writable array. dir_ is
        // assigned only after it succeeds, and an empty dir_ tells TearDown there is nothing to
        // remove.
        char tmpl[] = "/tmp/zorvik-second-XXXXXX";
        ASSERT_NE(::mkdtemp(tmpl), nullptr);
        dir_ = tmpl;
        fs::create_directories(dir_ / "exe");
        fs::copy_file(ZORVIK_PROGRAM, dir_ / "exe" / "Zorvik");
        ASSERT_EQ(::mkdir((dir_ / "runtime").c_str(), 0700), 0);
        // The lock the first copy holds, in a folder of this test only.
        const char* before = std::getenv("ZORVIK_RUNTIME_DIR");
        // Copied before setenv, which may invalidate the pointer getenv returned. hadRuntime_
        // tells a variable that was unset from one set to an empty string.
        if (before != nullptr) savedRuntime_ = before;
        hadRuntime_ = before != nullptr;
        ::setenv("ZORVIK_RUNTIME_DIR", (dir_ / "runtime").c_str(), 1);
        ASSERT_TRUE(first_.TryCreate(ApplicationStartup::kInstanceMutexName)) << first_.Problem();
    }
    void TearDown() override {
        // The guard matters: kill with -1 would signal every process this user may signal.
        if (pid_ > 0) {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, nullptr, 0);
        }
        first_.Release();
        if (hadRuntime_)
            ::setenv("ZORVIK_RUNTIME_DIR", savedRuntime_.c_str(), 1);
        else
            ::unsetenv("ZORVIK_RUNTIME_DIR");
        if (!dir_.empty()) fs::remove_all(dir_);
    }

    std::string Output() const {
        std::stringstream text;
        text << std::ifstream(dir_ / "out.txt").rdbuf();
        return text.str();
    }
    pid_t Start() {
        const std::string program = (dir_ / "exe" / "Zorvik").string();
        const std::string out = (dir_ / "out.txt").string();
        std::vector<std::string> env;
        for (char** e = environ; *e != nullptr; ++e) {
            const std::string entry = *e;
            // Inherited entries for the names set below are dropped, so the child never sees two
            // values for one name.
            if (entry.rfind("ZORVIK_", 0) != 0 && entry.rfind("QT_QPA_PLATFORM=", 0) != 0) env.push_back(entry);
        }
        env.push_back("ZORVIK_RUNTIME_DIR=" + (dir_ / "runtime").string());
        env.push_back("ZORVIK_SYSTEM_ROOT=" + (dir_ / "data").string());
        env.push_back("QT_QPA_PLATFORM=xcb");
        std::vector<char*> envp;
        // These pointers lead into the strings of env, which must not grow or change until the
        // spawn is done.
        for (std::string& e : env) envp.push_back(e.data());
        envp.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        // The order counts: descriptor 1 is opened on the file first, then 2 is made a copy of it,
        // so both streams share one file offset.
        posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        posix_spawn_file_actions_adddup2(&actions, 1, 2);
        char* argv[] = {const_cast<char*>(program.c_str()), nullptr};
        pid_t pid = -1;
        if (posix_spawn(&pid, program.c_str(), &actions, nullptr, argv, envp.data()) != 0) pid = -1;
        posix_spawn_file_actions_destroy(&actions);
        return pid;
    }
    // The exit status within `seconds`; -1 while it still runs.
    int WaitExit(double seconds) {
        const auto end = Clock::now() + std::chrono::duration<double>(seconds);
        // The status is polled before the clock is read, so WaitExit(0) still checks once.
        do {
            int status = 0;
            if (::waitpid(pid_, &status, WNOHANG) == pid_) {
                // Once reaped, the number may be reused by another process, so it is forgotten
                // here.
                pid_ = -1;
                return status;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        } while (Clock::now() < end);
        return -1;
    }

    fs::path dir_;
    BoardNamedMutex first_;
    std::string savedRuntime_;
    bool hadRuntime_ = false;
    pid_t pid_ = -1;
};

TEST_P(SecondCopyOnX, TheAlreadyOpenBoxEndsOnTheSignal) {
    pid_ = Start();
    ASSERT_GT(pid_, 0);
    const auto end = Clock::now() + std::chrono::seconds(30);
    // Until the child creates its file, Output gives an empty string and the wait goes on.
    while (Output().find("already open") == std::string::npos && Output().find("软件已经打开") == std::string::npos &&
           Clock::now() < end)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    ASSERT_LT(Clock::now(), end) << Output();
    // The box is up (it follows the line at once) and nobody answers it.
    std::this_thread::sleep_for(std::chrono::milliseconds(1500));
    ASSERT_EQ(WaitExit(0), -1) << "the box ended without an answer\n" << Output();
    ASSERT_EQ(::kill(pid_, GetParam()), 0);
    // A ceiling only: on a loaded machine the exit itself can take more than a second.
    const int status = WaitExit(60.0);
    ASSERT_NE(status, -1) << "still running a minute after the signal\n" << Output();
    // A child killed by the signal's default action fails here; it has to catch the signal and
    // exit normally.
    EXPECT_TRUE(WIFEXITED(status)) << status;
    EXPECT_EQ(WEXITSTATUS(status), 0);
}

INSTANTIATE_TEST_SUITE_P(Signals, SecondCopyOnX, ::testing::Values(SIGTERM, SIGINT),
                         [](const auto& info) { return info.param == SIGTERM ? "Sigterm" : "Sigint"; });

}  // namespace

#endif
