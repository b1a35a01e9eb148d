#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <thread>

#include "TempDir.h"
#include "platform/os/ProcessStart.h"

namespace {

// A program that records its environment and session, then ends.
std::string WriteRecorder(const TempDir& dir)
{
    const std::string script = dir / "record.sh";
    std::ofstream(script) << "#!/bin/sh\n"
                          << "env > '" << dir / "env.part" << "'\n"
                          << "read -r stat < /proc/$$/stat; set -- $stat; echo \"$1 $6\" > '" << dir / "sid.txt" << "'\n"
                          << "mv '" << dir / "env.part" << "' '" << dir / "env.txt" << "'\n";
    ::chmod(script.c_str(), 0755);
    return script;
}

// Up to a minute: the program starts at once, but under a sanitizer on a loaded machine its start
// has been seen to take longer than 5 s. A passing run waits only as long as the start takes.
std::string WaitForFile(const std::string& path)
{
    for (int i = 0; i < 6000; ++i) {
        std::ifstream in(path);
        if (in) {
            std::stringstream text;
            text << in.rdbuf();
            return text.str();
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return {};
}

TEST(StartDetachedProgram, DropsOrReplacesTheNamedVariable)
{
    struct Case {
        const char* value;
        const char* wanted;
    } const cases[] = {{"4242", "ZORVIK_TEST_WAIT=4242\n"}, {nullptr, nullptr}};
    for (const Case& c : cases) {
        TempDir dir;
        const std::string script = WriteRecorder(dir);
        ::setenv("ZORVIK_TEST_WAIT", "old", 1);
        const std::string value = c.value ? c.value : "";
        int error = -1;
        ASSERT_TRUE(platform::StartDetachedProgram(script, "ZORVIK_TEST_WAIT", c.value ? &value : nullptr, &error));
        EXPECT_EQ(error, 0);
        const std::string env = WaitForFile(dir / "env.txt");
        ASSERT_FALSE(env.empty());
        EXPECT_EQ(env.find("ZORVIK_TEST_WAIT=old"), std::string::npos);
        if (c.wanted)
            EXPECT_NE(env.find(c.wanted), std::string::npos);
        else
            EXPECT_EQ(env.find("ZORVIK_TEST_WAIT="), std::string::npos);
        EXPECT_NE(env.find("PATH="), std::string::npos);  // the rest of the environment passes on
        // A session of its own: it outlives the program that started it.
        std::istringstream ids(WaitForFile(dir / "sid.txt"));
        long pid = 0, session = -1;
        ids >> pid >> session;
        EXPECT_EQ(pid, session);
        ::unsetenv("ZORVIK_TEST_WAIT");
    }
}

TEST(StartDetachedProgram, AMissingProgramIsAnError)
{
    TempDir dir;
    int error = 0;
    EXPECT_FALSE(platform::StartDetachedProgram(dir / "absent", "X", nullptr, &error));
    EXPECT_EQ(error, ENOENT);
    EXPECT_FALSE(platform::StartDetachedProgram("", "X", nullptr, &error));
    EXPECT_EQ(error, EINVAL);
}

}  // namespace
