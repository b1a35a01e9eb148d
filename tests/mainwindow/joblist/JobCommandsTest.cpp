// "Open fold": the file manager gets the job's folder as one argument, never through a shell.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <thread>

#include "tests/mainwindow/JobViewFixture.h"
#include "common/FileIO.h"
#include "mainwindow/joblist/JobCommands.h"

namespace jobview_test {
namespace {

using JobCommandsTest = JobViewTest;

TEST_F(JobCommandsTest, OpenFoldStartsTheFileManagerWithTheFolderAsOneArgument)
{
    // A stand-in "xdg-open" first on PATH writes the arguments it got, one per line.
    std::filesystem::create_directories(Exe("bin"));
    const std::string script = Exe("bin/xdg-open");
    const std::string out = Exe("args.txt");
    const std::string body = "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\" >> '" + out + "'; done\n" +
                             "printf 'end\\n' >> '" + out + "'\n";
    ASSERT_TRUE(WriteBinaryFile(script, body.data(), int32_t(body.size())));
    ASSERT_EQ(::chmod(script.c_str(), 0755), 0);
    const std::string oldPath = std::getenv("PATH") ? std::getenv("PATH") : "";
    ::setenv("PATH", (Exe("bin") + ":" + oldPath).c_str(), 1);

    JobCommands commands;
    const std::string folder = Exe("my jobs; touch ") + Exe("pwned") + " $(id)";
    TaskInfo job = Job("a b.prn", folder + "/a b.prn");
    const bool started = commands.OpenJobFolder(&job);
    ::setenv("PATH", oldPath.c_str(), 1);
    ASSERT_TRUE(started);

    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (ReadTextFile(out).find("end\n") == std::string::npos && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_EQ(ReadTextFile(out), folder + "\nend\n");
    EXPECT_FALSE(FileExists(Exe("pwned")));

    // No job, or a temporary job without a file: nothing starts.
    EXPECT_FALSE(commands.OpenJobFolder(nullptr));
    TaskInfo temporary = Job("RIP Print", "");
    EXPECT_FALSE(commands.OpenJobFolder(&temporary));
}

TEST(JobFolder, IsTheTextBeforeTheLastSlash)
{
    EXPECT_EQ(JobFolderOf("/jobs/a.prn"), "/jobs");
    EXPECT_EQ(JobFolderOf("/a.prn"), "/");
    EXPECT_EQ(JobFolderOf("a.prn"), "");
}

}  // namespace
}  // namespace jobview_test
