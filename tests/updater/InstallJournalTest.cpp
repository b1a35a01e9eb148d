// The install killed after each of its system calls, one run per call, then recovered as the
// program's next start recovers it: the program folder is always wholly old or wholly new, and
// the outcome shown says which.
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "common/FileIO.h"
#include "platform/os/Files.h"
#include "platform/os/Folders.h"
#include "tests/common/KillAtSyscall.h"
#include "tests/updater/PackageFixture.h"
#include "updater/brenvo/InstallJournal.h"
#include "updater/brenvo/StagedInstall.h"
#include "updater/brenvo/UpgradeOutcome.h"

namespace {

class InstallJournalTest : public ProgramFolderTest {
protected:
    void Put(const std::string& name, const std::string& text)
    {
        ASSERT_TRUE(WriteBinaryFile(Exe(name), text.data(), static_cast<int32_t>(text.size())));
    }
    // The program folder before the install: two old files, new/ staged with a replacement, a new
    // file in a new folder and a new top-level file.
    void Reset()
    {
        for (const char* p : {"a.txt", "b.txt", "c.txt", "sub/d.txt", kInstallJournalName, kUpgradeOutcomeName})
            platform::RemoveFile(Exe(p));
        platform::RemoveTree(Exe("sub"));
        platform::RemoveTree(Exe("new"));
        ASSERT_TRUE(platform::MakeDirs(Exe("new/sub")));
        Put("a.txt", "old a");
        Put("b.txt", "old b");
        Put("new/a.txt", "new a");
        Put("new/c.txt", "new c");
        Put("new/sub/d.txt", "new d");
    }
    std::map<std::string, std::string> Snapshot()
    {
        std::map<std::string, std::string> files;
        for (const std::string& p : Tree(Exe("")))
            if (p.rfind("new/", 0) != 0) files[p] = p.back() == '/' ? "" : ReadTextFile(Exe(p));
        return files;
    }
};

TEST_F(InstallJournalTest, KilledAtAnyStepTheStartLeavesItWhollyOldOrWhollyNew)
{
    Reset();
    const auto oldTree = Snapshot();
    std::string why;
    ASSERT_TRUE(InstallStagedTree(Exe(""), Exe("new/"), why)) << why;
    // The install leaves its outcome for the next start, which takes it.
    ASSERT_TRUE(TakeUpgradeOutcomeAtStart(Exe("")).has_value());
    const auto newTree = Snapshot();
    ASSERT_NE(oldTree, newTree);

    int rolledBack = 0, finished = 0;
    bool ran = false;
    for (int killAt = 1; !ran && killAt < 2000; ++killAt) {
        SCOPED_TRACE(killAt);
        Reset();
        const crashtest::Run run = crashtest::RunKilledAtStop(killAt, [] {}, [this] {
            std::string reason;
            InstallStagedTree(Exe(""), Exe("new/"), reason);
        });
        ASSERT_NE(run, crashtest::Run::Failed);
        ran = run == crashtest::Run::Finished;
        const std::optional<UpgradeOutcome> outcome = TakeUpgradeOutcomeAtStart(Exe(""));
        const auto now = Snapshot();
        ASSERT_TRUE(now == oldTree || now == newTree) << "a mixed program folder";
        if (outcome) {
            EXPECT_EQ(outcome->installed, now == newTree);
            ++(outcome->installed ? finished : rolledBack);
        }
    }
    EXPECT_TRUE(ran);
    EXPECT_GT(rolledBack, 0);
    EXPECT_GT(finished, 0);  // kills after the commit are finished, not undone
}

// A journal another process holds is an install still running: the start leaves it alone.
TEST_F(InstallJournalTest, AJournalInUseIsLeftToItsInstall)
{
    Reset();
    InstallJournal running(Exe(""));
    std::string why;
    ASSERT_TRUE(running.Begin(why)) << why;
    ASSERT_TRUE(running.Note(InstallJournal::Step::File, Exe("c.txt")));
    Put("c.txt", "being installed");
    // The lock belongs to the open journal, so a second opening is refused as another process's.
    EXPECT_EQ(RecoverInterruptedInstall(Exe("")), RecoveryResult::Running);
    EXPECT_FALSE(TakeUpgradeOutcomeAtStart(Exe("")).has_value());
    EXPECT_EQ(ReadTextFile(Exe("c.txt")), "being installed");
    running.RollBack();
    EXPECT_FALSE(platform::IsFile(Exe("c.txt")));
    EXPECT_FALSE(platform::IsFile(Exe(kInstallJournalName)));
}

// Names a damaged or hostile journal holds never reach outside the program folder.
TEST_F(InstallJournalTest, JournalNamesOutsideTheFolderAreIgnored)
{
    Reset();
    ASSERT_TRUE(platform::MakeDirs(Exe("../outside")));
    const std::string victim = Exe("../outside/keep.txt");
    ASSERT_TRUE(WriteBinaryFile(victim, "keep", 4));
    Put(kInstallJournalName, "file ../outside/keep.txt\nfile /etc/hostname\nfile sub/../../outside/keep.txt\nfile c.tx");
    const auto outcome = TakeUpgradeOutcomeAtStart(Exe(""));
    ASSERT_TRUE(outcome.has_value());
    EXPECT_FALSE(outcome->installed);
    EXPECT_EQ(ReadTextFile(victim), "keep");
    EXPECT_FALSE(platform::IsFile(Exe(kInstallJournalName)));
}

}  // namespace
