// The software route handing over to the update tool, with real processes: a child of this test
// unpacks the package and ends by the real exit path, the built update tool waits for it,
// installs "new/" and starts the built main program, which runs headless and offline until
// SIGTERM.
#include <gtest/gtest.h>
#include <dirent.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <functional>
#include <cstdlib>
#include <thread>

#include "common/FileIO.h"
#include "common/LogFile.h"
#include "common/Paths.h"
#include "platform/os/Files.h"
#include "platform/os/Folders.h"
#include "platform/os/Paths.h"
#include "tests/updater/BrenvoProcess.h"
#include "tests/updater/FakeUpgradeView.h"
#include "tests/updater/PackageFixture.h"
#include "updater/SoftwareUpgrade.h"
#include "tests/BuildPaths.h"

namespace {

using namespace brenvo_test;

constexpr char kChildFolder[] = "ZORVIK_HANDOVER_DIR";

// Processes whose program is exactly this file.
std::vector<pid_t> ProcessesOf(const std::string& program)
{
    std::vector<pid_t> out;
    DIR* proc = ::opendir("/proc");
    if (!proc) return out;
    while (dirent* entry = ::readdir(proc)) {
        char* end = nullptr;
        const long pid = std::strtol(entry->d_name, &end, 10);
        if (*end != '\0' || pid <= 0) continue;
        char target[4096];
        const std::string link = "/proc/" + std::string(entry->d_name) + "/exe";
        const ssize_t n = ::readlink(link.c_str(), target, sizeof target - 1);
        if (n <= 0) continue;
        target[n] = '\0';
        if (program == target) out.push_back(pid_t(pid));
    }
    ::closedir(proc);
    return out;
}

bool Ended(pid_t pid)
{
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    if (!std::getline(stat, line)) return true;
    const size_t close = line.rfind(')');
    return close != std::string::npos && close + 2 < line.size() && line[close + 2] == 'Z';
}

bool Eventually(const std::function<bool()>& condition, double seconds = 60)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (std::chrono::steady_clock::now() < end) {
        if (condition()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return condition();
}

// Run only as the child of the test below.
TEST(DISABLED_SoftwareHandOverChild, Run)
{
    const char* folder = std::getenv(kChildFolder);
    ASSERT_NE(folder, nullptr);
    platform::SetExeDirOverride(folder);
    FakeUpgradeView view;
    SoftwareUpgradeHost host;
    host.closeSteps = [] {
        const std::string mark = GetExeDir() + "closed.txt";
        WriteBinaryFile(mark, "closed", 6);
    };
    UpgradeSoftwarePackage(view, GetExeDir() + "p.sat", host);
    FAIL() << "the program did not end: " << (view.statuses.empty() ? "" : view.statuses.back());
}

class SoftwareHandOver : public ProgramFolderTest {
protected:
    void TearDown() override
    {
        for (pid_t pid : ProcessesOf(Exe("Zorvik"))) ::kill(pid, SIGKILL);
        for (pid_t pid : ProcessesOf(Exe("Brenvo"))) ::kill(pid, SIGKILL);
        ProgramFolderTest::TearDown();
    }
};

TEST_F(SoftwareHandOver, ChildEndsBrenvoInstallsAndTheNewProgramRunsUntilSigterm)
{
    ASSERT_TRUE(platform::CopyFile(BRENVO_PATH, Exe("Brenvo")));
    ::chmod(Exe("Brenvo").c_str(), 0755);
    const std::string old = MarkerProgram("old");
    ASSERT_TRUE(WriteBinaryFile(Exe("Zorvik"), old.data(), int32_t(old.size())));
    ::chmod(Exe("Zorvik").c_str(), 0755);
    ASSERT_TRUE(WriteBinaryFile(Exe("exe_name.txt"), "Zorvik", 6));
    ASSERT_TRUE(WriteBinaryFile(Exe("board_adapter.txt"), "zvnone0\n", 8));  // no adapter: offline
    ASSERT_TRUE(platform::MakeDir(Exe("Log")));
    ASSERT_TRUE(MakePackage("install", Exe("p.sat"), ZORVIK_PATH));
    struct stat before{};
    ASSERT_EQ(::stat(Exe("exe_name.txt").c_str(), &before), 0);
    std::this_thread::sleep_for(std::chrono::milliseconds(20));

    const pid_t child = SpawnWith({"/proc/self/exe", "--gtest_filter=DISABLED_SoftwareHandOverChild.Run",
                                   "--gtest_also_run_disabled_tests"},
                                  {std::string(kChildFolder) + "=" + Exe(""), "ZORVIK_HEADLESS=1",
                                   // the parent may run as one shard of its suite: the child runs
                                   // its one case whatever shard that is
                                   "GTEST_TOTAL_SHARDS=1", "GTEST_SHARD_INDEX=0",
                                   "ZORVIK_SYSTEM_ROOT=" + Data(""),
                                   // its single-instance lock of its own: other copies may run
                                   "ZORVIK_RUNTIME_DIR=" + Data("")});
    ASSERT_GT(child, 0);
    EXPECT_EQ(WaitExit(child), 0);  // the real exit path, after the close steps
    EXPECT_EQ(ReadTextFile(Exe("closed.txt")), "closed");

    // The update tool installs, removes the staging folder and starts the new program.
    ASSERT_TRUE(Eventually([&] { return !ProcessesOf(Exe("Zorvik")).empty(); })) << ReadTextFile(GetDayLogPath());
    EXPECT_FALSE(platform::IsFile(Exe("started.txt")));  // not the old one
    EXPECT_EQ(ReadTextFile(Exe("sub/file.txt")), "installed");
    EXPECT_FALSE(platform::IsDirectory(Exe("new")));
    EXPECT_TRUE(Eventually([&] { return ProcessesOf(Exe("Brenvo")).empty(); }));

    // That program rewrites "exe_name.txt" at its start and ends in order on SIGTERM.
    EXPECT_TRUE(Eventually([&] {
        struct stat now{};
        return ::stat(Exe("exe_name.txt").c_str(), &now) == 0 &&
               (now.st_mtim.tv_sec > before.st_mtim.tv_sec ||
                (now.st_mtim.tv_sec == before.st_mtim.tv_sec && now.st_mtim.tv_nsec > before.st_mtim.tv_nsec));
    }));
    EXPECT_EQ(ReadTextFile(Exe("exe_name.txt")), "Zorvik");
    const std::vector<pid_t> programs = ProcessesOf(Exe("Zorvik"));
    ASSERT_EQ(programs.size(), 1u);
    ASSERT_EQ(::kill(programs[0], SIGTERM), 0);
    EXPECT_TRUE(Eventually([&] { return Ended(programs[0]); }));
    EXPECT_TRUE(ProcessesOf(Exe("Zorvik")).empty() || Ended(programs[0]));
    const std::string log = ReadTextFile(GetDayLogPath());
    EXPECT_NE(log.find("Brenvo: upgrade installed"), std::string::npos) << log;
}

}  // namespace
