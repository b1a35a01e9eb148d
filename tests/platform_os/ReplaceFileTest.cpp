// Keeping a file's bytes aside before it is replaced, and the temporaries killed saves leave.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <string>

#include "platform/os/Files.h"
#include "platform/os/ReplaceFile.h"
#include "tests/platform_os/TempDir.h"

namespace {

// Gives back whatever ReadFile left in text. The expected strings below are not empty, so a read
// that fills in nothing shows up as a mismatch.
std::string Read(const std::string& path)
{
    std::string text;
    platform::ReadFile(path, text);
    return text;
}

bool Put(const std::string& path, const std::string& text) { return platform::WriteFile(path, text.data(), text.size()); }

// The id of a process that has ended and been reaped.
pid_t EndedProcess()
{
    const pid_t pid = ::fork();
    // _exit ends the child at once, without running the exit handlers or flushing the buffered
    // output it inherited, which would otherwise be printed twice.
    if (pid == 0) ::_exit(0);
    ::waitpid(pid, nullptr, 0);
    // waitpid has reaped the child, so the id belongs to no process until the system hands it out
    // again.
    return pid;
}

TEST(ReplaceFile, AKeptCopyStaysAsItWasWhenTheFileIsReplacedAndReplacesAnOlderCopy)
{
    TempDir dir;
    ASSERT_TRUE(Put(dir / "list.txt", "damaged"));
    // The target exists already, so KeepFileAs has to replace it rather than refuse.
    ASSERT_TRUE(Put(dir / "list.txt.damaged", "an older copy"));
    ASSERT_TRUE(platform::KeepFileAs(dir / "list.txt", dir / "list.txt.damaged"));
    EXPECT_EQ(Read(dir / "list.txt"), "damaged");
    ASSERT_TRUE(platform::ReplaceFileAtomically(dir / "list.txt", "saved", 5));
    EXPECT_EQ(Read(dir / "list.txt"), "saved");
    // The kept file must not share its contents with list.txt: the replace above leaves it
    // untouched.
    EXPECT_EQ(Read(dir / "list.txt.damaged"), "damaged");
    EXPECT_FALSE(platform::KeepFileAs(dir / "missing.txt", dir / "missing.txt.damaged"));
}

TEST(ReplaceFile, StaleTemporariesOfEndedProcessesGoOthersStay)
{
    TempDir dir;
    const std::string ended = std::to_string(EndedProcess());
    const std::string mine = std::to_string(::getpid());
    // The running test's own id counts as stale too, although that process is alive.
    const std::string stale[] = {"list.txt." + ended + ".tmp", "Brenvo.outcome." + mine + ".tmp"};
    // pid 1 runs; the others are not names of the atomic replace.
    const std::string kept[] = {"list.txt.1.tmp", "list.txt", "a.tmp", "list.txt..tmp", "list.txt.x12.tmp",
                                "list.txt." + ended + ".tmp.bak"};
    for (const std::string& name : stale) ASSERT_TRUE(Put(dir / name, "x"));
    for (const std::string& name : kept) ASSERT_TRUE(Put(dir / name, "x"));
    EXPECT_EQ(platform::RemoveStaleTemporaries(dir.path()), 2);
    for (const std::string& name : stale) EXPECT_FALSE(platform::IsFile(dir / name)) << name;
    for (const std::string& name : kept) EXPECT_TRUE(platform::IsFile(dir / name)) << name;
}

}  // namespace
