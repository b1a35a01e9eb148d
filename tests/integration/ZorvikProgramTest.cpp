// The main program as a process against a boardsim program over veth: it links, reads the
// configuration, reports its status and ends cleanly on SIGTERM.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>
#include <utility>
#include <vector>

#include "VethNetwork.h"
#include "platform/net/PcapPort.h"
#include "platform/net/RawFrame.h"
#include "PcapFile.h"
#include "tests/BuildPaths.h"

#if defined(BOARDSIM_PROGRAM) && defined(ZORVIK_PROGRAM)

// Each test runs a copy of the program as a child process and judges it from outside: by its
// redirected output, its wait status and the frames a board captures. A test builds the network
// first, then starts the boards, writes the configuration beside the executable and only then
// calls StartZorvik, since the child inherits the thread's namespace and needs its files at
// startup. The child's id is kept in pid_, which WaitExit and TearDown share, so a process left
// behind by a failed assertion is still ended.
extern char** environ;

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

class ZorvikProgram : public testing::Test {
protected:
    void SetUp() override {
        // GoogleTest runs TearDown even after a skip here, when dir_ is still empty and pid_ is
        // -1; the checks there rely on that.
        const std::string why = VethNetwork::Unavailable();
        if (!why.empty()) GTEST_SKIP() << why;
        // mkdtemp writes the final name over the X characters, so this has to be a writable array.
        char tmpl[] = "/tmp/zorvik-program-XXXXXX";
        ASSERT_NE(::mkdtemp(tmpl), nullptr);
        dir_ = tmpl;
        fs::create_directories(dir_ / "exe");
        fs::copy_file(ZORVIK_PROGRAM, dir_ / "exe" / "Zorvik");
        fs::create_directories(dir_ / "runtime");
    }
    void TearDown() override {
        // The test for a positive id matters: kill with -1 would signal every process this user
        // may signal.
        if (pid_ > 0) {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, nullptr, 0);
        }
        // The network goes after the program that uses its adapter is reaped, and before the
        // folder that holds the boards' captures.
        net_.reset();
        if (!dir_.empty()) fs::remove_all(dir_);
    }

    void Write(const std::string& name, const std::string& bytes) {
        // The temporary stream closes at the end of the statement, so the bytes are on file before
        // a program started afterwards looks for them.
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
    pid_t StartZorvik() { return StartZorvik(dir_ / "exe", dir_ / "out.txt"); }
    // Returns the new process id, or -1 when the spawn fails. It leaves pid_ alone, so a test can
    // run a second copy and track it separately.
    pid_t StartZorvik(const fs::path& exe, const fs::path& outFile) {
        const std::string program = (exe / "Zorvik").string();
        const std::string out = outFile.string();
        const std::string root = "ZORVIK_SYSTEM_ROOT=" + (dir_ / "data").string();
        std::vector<std::string> env;
        // Inherited values of these two variables are left out; otherwise the block would hold
        // duplicates, and the program might read the old one.
        for (char** e = environ; *e != nullptr; ++e)
            if (std::string(*e).rfind("ZORVIK_SYSTEM_ROOT=", 0) != 0 && std::string(*e).rfind("ZORVIK_RUNTIME_DIR=", 0) != 0)
                env.emplace_back(*e);
        env.push_back(root);
        env.push_back("ZORVIK_HEADLESS=1");  // the console program
        // The single-copy lock of these copies only, apart from any other Zorvik on the machine.
        env.push_back("ZORVIK_RUNTIME_DIR=" + (dir_ / "runtime").string());
        // These pointers lead into the strings of env, so they are gathered only after its last
        // push_back, which could move the strings.
        std::vector<char*> envp;
        for (std::string& e : env) envp.push_back(e.data());
        envp.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        // The order counts: descriptor 1 is opened on the file first, then copied to 2, so both
        // streams share one file and one write position.
        posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        posix_spawn_file_actions_adddup2(&actions, 1, 2);
        char* argv[] = {const_cast<char*>(program.c_str()), nullptr};
        pid_t pid = -1;
        // posix_spawn returns an error number and may leave pid unspecified on failure, hence the
        // reset to -1.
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
                // Once reaped, the number may be given to another process, so TearDown must no
                // longer find it here.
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
        // The loop ends on a frame or at the deadline without saying which; the assertion after it
        // tells them apart by the clock.
        while (Clock::now() < end && port.Receive(frame, 100) != 1) {
        }
        ASSERT_LT(Clock::now(), end) << "boardsim sent nothing";
    }
    Write("board.txt", "1");
    Write("board_adapter.txt", net_->PcAdapter(0) + "\n");
    // The length is given because the text contains zero bytes; built from the literal alone, the
    // string would end after two bytes.
    Write("Language.ini", std::string("\x09\x04\x00\x00", 4));

    pid_ = StartZorvik();
    ASSERT_GT(pid_, 0);
    ASSERT_TRUE(WaitForOutput("Ready", 120)) << Output();
    // One reading serves all the checks below, so these lines must already be there when "Ready"
    // is seen.
    const std::string status = Output();
    EXPECT_NE(status.find("The board connection is established successfully!"), std::string::npos) << status;
    EXPECT_NE(status.find("Boards: 1/1 linked"), std::string::npos) << status;
    EXPECT_NE(status.find("Board 1: linked, adapter " + net_->PcAdapter(0)), std::string::npos) << status;
    EXPECT_TRUE(fs::is_directory(dir_ / "exe" / "Log"));

    ASSERT_EQ(::kill(pid_, SIGTERM), 0);
    const int exit = WaitExit(30);
    ASSERT_NE(exit, -1) << "Zorvik did not end after SIGTERM\n" << Output();
    // This tells an exit of the program's own from death by the signal, for which WEXITSTATUS has
    // no meaning.
    EXPECT_TRUE(WIFEXITED(exit)) << exit;
    EXPECT_EQ(WEXITSTATUS(exit), 0);
    EXPECT_NE(Output().find("Stopped"), std::string::npos) << Output();
}

// A second copy, given a board of its own, ends with the box's text and exit code 0 before it
// sends that board a single frame; the first copy runs on and ends in order.
TEST_F(ZorvikProgram, SecondCopyEndsWithoutAFrameToItsBoard) {
    net_ = std::make_unique<VethNetwork>(2);
    ASSERT_TRUE(net_->ok()) << net_->error();
    ASSERT_GT(net_->SpawnInBoardNamespace({BOARDSIM_PROGRAM, "--adapter", net_->BoardAdapter(0), "--status-ms", "20"}),
              0);
    // The second copy's board sends nothing by itself, so every frame it records came from the PC.
    const std::string capture = (dir_ / "second.pcap").string();
    const pid_t quiet = net_->SpawnInBoardNamespace(
        {BOARDSIM_PROGRAM, "--adapter", net_->BoardAdapter(1), "--status-ms", "0", "--pcap", capture});
    ASSERT_GT(quiet, 0);
    Write("board.txt", "1");
    Write("board_adapter.txt", net_->PcAdapter(0) + "\n");
    Write("Language.ini", std::string("\x09\x04\x00\x00", 4));
    pid_ = StartZorvik();
    ASSERT_GT(pid_, 0);
    // The first copy has to be up before the second starts, or it would be open which of the two
    // is turned away.
    ASSERT_TRUE(WaitForOutput("Ready", 120)) << Output();

    // The second copy has its own folder and thus its own board choice, but StartZorvik gives both
    // the same ZORVIK_RUNTIME_DIR, where they meet.
    const fs::path second = dir_ / "second";
    fs::create_directories(second);
    fs::copy_file(dir_ / "exe" / "Zorvik", second / "Zorvik");
    for (const auto& [name, text] : {std::pair<std::string, std::string>{"board.txt", "1"},
                                     {"board_adapter.txt", net_->PcAdapter(1) + "\n"},
                                     {"Language.ini", std::string("\x09\x04\x00\x00", 4)}})
        std::ofstream(second / name, std::ios::binary).write(text.data(), std::streamsize(text.size()));
    const pid_t copy = StartZorvik(second, dir_ / "second.txt");
    ASSERT_GT(copy, 0);
    int copyStatus = -1;
    const auto end = Clock::now() + std::chrono::seconds(60);
    while (Clock::now() < end && ::waitpid(copy, &copyStatus, WNOHANG) != copy) {
        // Back to -1 after each try that found the copy running, so -1 after the loop means the
        // deadline passed.
        copyStatus = -1;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    ASSERT_NE(copyStatus, -1) << "the second copy still runs";
    EXPECT_TRUE(WIFEXITED(copyStatus));
    EXPECT_EQ(WEXITSTATUS(copyStatus), 0);
    std::stringstream copyOut;
    copyOut << std::ifstream(dir_ / "second.txt").rdbuf();
    EXPECT_NE(copyOut.str().find("The software is already open!"), std::string::npos) << copyOut.str();

    // A frame of the test's own marks where the capture stands: nothing may come before it.
    std::vector<uint8_t> marker(64, 0);
    // Bytes 0xA0 to 0xAB fill the two address fields of the Ethernet header; the comparison below
    // looks at these twelve only.
    for (size_t i = 0; i < 12; ++i) marker[i] = uint8_t(0xA0 + i);
    {
        PcapPort port;
        ASSERT_EQ(port.Open(net_->PcAdapter(1)), 0);
        ASSERT_EQ(port.Send(marker.data(), marker.size()), 0);
        // Gives the frame time to reach the board before the board is killed.
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
    }
    net_->Kill(quiet);  // writes the capture out
    const std::vector<std::vector<uint8_t>> frames = ReadPcapFrames(capture);
    // Without the marker, a capture that recorded nothing at all would look like a silent second
    // copy.
    ASSERT_FALSE(frames.empty()) << "the capture saw not even the marker";
    EXPECT_TRUE(std::equal(marker.begin(), marker.begin() + 12, frames[0].begin()))
        << frames.size() << " frame(s); the first is not the marker";

    // Here -1 is the wanted result: the first copy is still running, and pid_ stays valid for the
    // SIGTERM that follows.
    EXPECT_EQ(WaitExit(0.5), -1) << "the first copy ended\n" << Output();
    ASSERT_EQ(::kill(pid_, SIGTERM), 0);
    const int exit = WaitExit(30);
    ASSERT_NE(exit, -1) << Output();
    EXPECT_EQ(WEXITSTATUS(exit), 0);
}

}  // namespace

#endif
