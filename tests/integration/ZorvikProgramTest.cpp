// The main program as a process against a boardsim program over veth: it links, reads the
// configuration, reports its status and ends cleanly on SIGTERM.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "VethNetwork.h"
#include "platform/net/PcapPort.h"
#include "platform/net/RawFrame.h"

#if defined(BOARDSIM_PROGRAM) && defined(ZORVIK_PROGRAM)

extern char** environ;

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

class ZorvikProgram : public testing::Test {
protected:
    void SetUp() override {
        const std::string why = VethNetwork::Unavailable();
        if (!why.empty()) GTEST_SKIP() << why;
        char tmpl[] = "/tmp/zorvik-program-XXXXXX";
        ASSERT_NE(::mkdtemp(tmpl), nullptr);
        dir_ = tmpl;
        fs::create_directories(dir_ / "exe");
        fs::copy_file(ZORVIK_PROGRAM, dir_ / "exe" / "Zorvik");
    }
    void TearDown() override {
        if (pid_ > 0) {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, nullptr, 0);
        }
        net_.reset();
        if (!dir_.empty()) fs::remove_all(dir_);
    }

    void Write(const std::string& name, const std::string& bytes) {
        std::ofstream(dir_ / "exe" / name, std::ios::binary).write(bytes.data(), std::streamsize(bytes.size()));
    }
    std::string Output() const {
        std::ifstream in(dir_ / "out.txt");
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }
    bool WaitForOutput(const std::string& text, double seconds) const {
        const auto end = Clock::now() + std::chrono::duration<double>(seconds);
        while (Clock::now() < end) {
            if (Output().find(text) != std::string::npos) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        return false;
    }
    // Started from this thread, so it lives in the PC namespace with the PC ends.
    pid_t StartZorvik() {
        const std::string program = (dir_ / "exe" / "Zorvik").string();
        const std::string out = (dir_ / "out.txt").string();
        const std::string root = "ZORVIK_SYSTEM_ROOT=" + (dir_ / "data").string();
        std::vector<std::string> env;
        for (char** e = environ; *e != nullptr; ++e)
            if (std::string(*e).rfind("ZORVIK_SYSTEM_ROOT=", 0) != 0) env.emplace_back(*e);
        env.push_back(root);
        env.push_back("ZORVIK_HEADLESS=1");  // the console program
        std::vector<char*> envp;
        for (std::string& e : env) envp.push_back(e.data());
        envp.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        posix_spawn_file_actions_adddup2(&actions, 1, 2);
        char* argv[] = {const_cast<char*>(program.c_str()), nullptr};
        pid_t pid = -1;
        if (posix_spawn(&pid, program.c_str(), &actions, nullptr, argv, envp.data()) != 0) pid = -1;
        posix_spawn_file_actions_destroy(&actions);
        return pid;
    }
    // Exit status after at most `seconds`, -1 when it still runs.
    int WaitExit(double seconds) {
        const auto end = Clock::now() + std::chrono::duration<double>(seconds);
        while (Clock::now() < end) {
            int status = 0;
            if (::waitpid(pid_, &status, WNOHANG) == pid_) {
                pid_ = -1;
                return status;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return -1;
    }

    fs::path dir_;
    std::unique_ptr<VethNetwork> net_;
    pid_t pid_ = -1;
};

TEST_F(ZorvikProgram, LinksReadsReportsAndEndsCleanlyOnSigterm) {
    net_ = std::make_unique<VethNetwork>(1);
    ASSERT_TRUE(net_->ok()) << net_->error();
    ASSERT_GT(net_->SpawnInBoardNamespace({BOARDSIM_PROGRAM, "--adapter", net_->BoardAdapter(0), "--status-ms", "20"}),
              0);
    {
        // The board is up once its status frames arrive.
        PcapPort port;
        ASSERT_EQ(port.Open(net_->PcAdapter(0)), 0);
        RawFrame frame;
        const auto end = Clock::now() + std::chrono::seconds(20);
        while (Clock::now() < end && port.Receive(frame, 100) != 1) {
        }
        ASSERT_LT(Clock::now(), end) << "boardsim sent nothing";
    }
    Write("board.txt", "1");
    Write("board_adapter.txt", net_->PcAdapter(0) + "\n");
    Write("Language.ini", std::string("\x09\x04\x00\x00", 4));

    pid_ = StartZorvik();
    ASSERT_GT(pid_, 0);
    ASSERT_TRUE(WaitForOutput("Ready", 120)) << Output();
    const std::string status = Output();
    EXPECT_NE(status.find("The board connection is established successfully!"), std::string::npos) << status;
    EXPECT_NE(status.find("Boards: 1/1 linked"), std::string::npos) << status;
    EXPECT_NE(status.find("Board 1: linked, adapter " + net_->PcAdapter(0)), std::string::npos) << status;
    EXPECT_TRUE(fs::is_directory(dir_ / "exe" / "Log"));

    ASSERT_EQ(::kill(pid_, SIGTERM), 0);
    const int exit = WaitExit(30);
    ASSERT_NE(exit, -1) << "Zorvik did not end after SIGTERM\n" << Output();
    EXPECT_TRUE(WIFEXITED(exit)) << exit;
    EXPECT_EQ(WEXITSTATUS(exit), 0);
    EXPECT_NE(Output().find("Stopped"), std::string::npos) << Output();
}

}  // namespace

#endif
