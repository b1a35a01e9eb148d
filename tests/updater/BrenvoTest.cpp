// The update tool as a real process: it waits for the program, installs "new/" as one step and
// starts the program named in "exe_name.txt".
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdlib>
#include <map>
#include <optional>
#include <string>

#include "common/FileIO.h"
#include "platform/os/Files.h"
#include "platform/os/Folders.h"
#include "tests/updater/BrenvoProcess.h"
#include "tests/updater/PackageFixture.h"
#include "updater/UpgradeTexts.h"
#include "updater/brenvo/UpgradeOutcome.h"
#include "tests/BuildPaths.h"

namespace {

using namespace brenvo_test;

// Every test works on a real copy of the tool inside a program folder of its own, so the tool's
// file changes, its log and the program it starts can be checked by path through Exe(). The tool
// runs as a child process; a test learns how it went from the exit code, the files left behind and
// the log.
class BrenvoTest : public ProgramFolderTest {
protected:
    void SetUp() override
    {
        // The base sets the folder up first, since Exe() below needs it.
        ProgramFolderTest::SetUp();
        ASSERT_TRUE(platform::CopyFile(BRENVO_PATH, Exe("Brenvo")));
        ::chmod(Exe("Brenvo").c_str(), 0755);
    }
    // Sets the mode after the content, so neither the umask nor a mode left from an earlier file
    // counts. Programs need 0755 to be startable; 0644 suits data. The assertion leaves just this
    // helper, and the calling test goes on.
    void Write(const std::string& name, const std::string& text, mode_t mode = 0644)
    {
        ASSERT_TRUE(WriteBinaryFile(Exe(name), text.data(), static_cast<int32_t>(text.size())));
        ::chmod(Exe(name).c_str(), mode);
    }
    // Blocks until the tool has ended and gives its exit code, or 128 plus the signal number when
    // it was killed. Tests that must look at the folder during the run call SpawnWith themselves.
    int RunBrenvo(pid_t waitFor)
    {
        const pid_t pid = SpawnWith({Exe("Brenvo")}, {"BRENVO_WAIT_PID=" + std::to_string(waitFor)});
        EXPECT_GT(pid, 0);
        return WaitExit(pid);
    }
    // Joins the files in the Log folder whatever their names are, so a test can search for a
    // message without knowing the log's file name. The order of the files does not matter to such
    // a search.
    std::string Log()
    {
        std::vector<platform::DirEntry> logs;
        platform::ListDir(Exe("Log"), logs);
        std::string text;
        for (const auto& l : logs) text += ReadTextFile(Exe("Log/" + l.name));
        return text;
    }
};

TEST_F(BrenvoTest, InstallsTheStagedTreeAndStartsTheNewProgram)
{
    ASSERT_TRUE(platform::MakeDirs(Exe("new/sub")));
    Write("Zorvik", MarkerProgram("old"), 0755);
    Write("new/Zorvik", MarkerProgram("new"), 0755);
    Write("new/sub/file.txt", "staged");
    Write("exe_name.txt", "Zorvik");
    // The program it waits for is still running when it starts.
    const pid_t program = SpawnWith({"sleep", "0.5"}, {});
    // Started without RunBrenvo, which would block until the tool is done and leave no moment to
    // look at the untouched folder.
    const pid_t tool = SpawnWith({Exe("Brenvo")}, {"BRENVO_WAIT_PID=" + std::to_string(program)});
    // 200 ms gives the tool time to start, yet ends well before the 500 ms sleep of the program it
    // waits for.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    EXPECT_FALSE(platform::IsFile(Exe("sub/file.txt")));  // nothing replaced before the program ended
    // Reaps the program before waiting for the tool. An ended child that is not reaped keeps its
    // process id, so a check by id could still find it.
    WaitExit(program);
    EXPECT_EQ(WaitExit(tool), 0);

    // The new program writes its marker in its own time, maybe after the tool has exited, so the
    // file is polled for instead of read at once.
    EXPECT_EQ(WaitForFile(Exe("started.txt")), "new");
    EXPECT_EQ(ReadTextFile(Exe("sub/file.txt")), "staged");
    EXPECT_FALSE(platform::IsDirectory(Exe("new")));
    struct stat info{};
    ASSERT_EQ(::stat(Exe("Zorvik").c_str(), &info), 0);
    // The mask drops the file type bits from st_mode and leaves the permissions: the installed
    // program must still be executable.
    EXPECT_EQ(info.st_mode & 0777, 0755u);
    EXPECT_NE(Log().find("upgrade installed"), std::string::npos);
    // The program's next start shows the outcome once.
    const auto outcome = TakeUpgradeOutcomeAtStart(Exe(""));
    ASSERT_TRUE(outcome.has_value());
    EXPECT_TRUE(outcome->installed);
    EXPECT_EQ(UpgradeOutcomeText(*outcome), UpgradeSuccessText());
    // The first call took the outcome away, so a second start has nothing to show.
    EXPECT_FALSE(TakeUpgradeOutcomeAtStart(Exe("")).has_value());
}

// One file that cannot be put in place must undo the whole install: the tool ends with 1, yet
// still starts the old program, and the saved outcome names the file that failed.
TEST_F(BrenvoTest, CopyFailureRestoresEveryReplacedFile)
{
    ASSERT_TRUE(platform::MakeDirs(Exe("new/sub")));
    ASSERT_TRUE(platform::MakeDirs(Exe("zz.txt/inside")));  // a file cannot replace this folder
    Write("Zorvik", MarkerProgram("old"), 0755);
    Write("a.txt", "old a");
    Write("new/Zorvik", MarkerProgram("new"), 0755);
    Write("new/a.txt", "new a");
    Write("new/sub/b.txt", "new b");
    Write("new/zz.txt", "new zz");
    // Taken with the staged files in place, so the comparison below also requires that the failed
    // install leaves new/ as it was.
    const std::vector<std::string> before = Tree(Exe(""));

    EXPECT_EQ(RunBrenvo(EndedProcessId()), 1);

    EXPECT_EQ(WaitForFile(Exe("started.txt")), "old");
    EXPECT_EQ(ReadTextFile(Exe("a.txt")), "old a");
    std::vector<std::string> after = Tree(Exe(""));
    // The marker, the outcome and the logs are expected results of the run. Anything else that
    // differs from the first listing is a leftover.
    std::erase_if(after, [](const std::string& p) {
        return p == "started.txt" || p == kUpgradeOutcomeName || p.rfind("Log/", 0) == 0 || p == "Log/";
    });
    EXPECT_EQ(after, before);  // no new file, folder, temporary name or journal left
    EXPECT_NE(Log().find("install failed, old files restored"), std::string::npos);
    // The restarted program says the upgrade failed.
    const auto outcome = TakeUpgradeOutcomeAtStart(Exe(""));
    ASSERT_TRUE(outcome.has_value());
    EXPECT_FALSE(outcome->installed);
    EXPECT_NE(outcome->reason.find("zz.txt"), std::string::npos);
    EXPECT_EQ(UpgradeOutcomeText(*outcome), UpgradeFailedText());
    EXPECT_EQ(UpgradeOutcomeCaption(*outcome), UpgradeFailureCaption());
}

// A staging tree whose install blocks on a named pipe after a.txt and b.txt are in place: the
// update tool is killed there, with old and new files mixed in the program folder.
class KilledBrenvoTest : public BrenvoTest {
protected:
    // Leaves the folder as a killed tool would: a journal on disk, a.txt already new and the
    // program still old. The state from before the run is kept in before_ for the rollback checks.
    void KillMidInstall()
    {
        ASSERT_TRUE(platform::MakeDirs(Exe("new/sub")));
        Write("Zorvik", MarkerProgram("old"), 0755);
        Write("a.txt", "old a");
        Write("b.txt", "old b");
        Write("new/a.txt", "new a");
        Write("new/b.txt", "new b");
        Write("new/sub/c.txt", "new c");
        Write("new/Zorvik", MarkerProgram("new"), 0755);
        // Opening a named pipe for reading blocks until someone opens it for writing. Nobody does,
        // so the tool hangs at this entry and the kill hits a known point instead of a random one.
        ASSERT_EQ(::mkfifo(Exe("new/m.pipe").c_str(), 0644), 0);
        before_ = Snapshot();
        const pid_t tool = SpawnWith({Exe("Brenvo")}, {"BRENVO_WAIT_PID=" + std::to_string(EndedProcessId())});
        ASSERT_GT(tool, 0);
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        // The pipe's name in the journal is the sign that the tool has come to that entry. If it
        // does not show up within 20 seconds, the loop ends anyway and the checks below report the
        // wrong state.
        while (ReadTextFile(Exe("Brenvo.journal")).find("m.pipe") == std::string::npos &&
               std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        ::kill(tool, SIGKILL);
        // 128 + 9 = 137 proves that the signal ended the tool and that it had not exited by itself
        // before. The wait also reaps it, so it can no longer touch the folder.
        EXPECT_EQ(WaitExit(tool), 128 + SIGKILL);
        ASSERT_EQ(ReadTextFile(Exe("a.txt")), "new a");  // mixed: a.txt new, the program old
        ASSERT_EQ(ReadTextFile(Exe("Zorvik")), MarkerProgram("old"));
    }
    // Every file with its content and every folder, without the logs and the marker.
    std::map<std::string, std::string> Snapshot()
    {
        std::map<std::string, std::string> files;
        for (const std::string& p : Tree(Exe(""))) {
            // rfind with position 0 matches at the start of the path alone, so it acts as a prefix
            // test. The folder entry "Log/" is left out by it too.
            if (p.rfind("Log/", 0) == 0 || p == "started.txt") continue;
            // Folders end in '/' and have no content to read. The pipe is not read either, because
            // with no writer the read would block the test.
            files[p] = p.back() == '/' || p == "new/m.pipe" ? "" : ReadTextFile(Exe(p));
        }
        return files;
    }
    std::map<std::string, std::string> before_;
};

// No second tool run is needed here: the call made at program start finds the cut-short install,
// puts the old files back and reports the failure in one go.
TEST_F(KilledBrenvoTest, ProgramStartRollsBackAndSaysTheUpgradeFailed)
{
    KillMidInstall();
    const auto outcome = TakeUpgradeOutcomeAtStart(Exe(""));
    ASSERT_TRUE(outcome.has_value());
    EXPECT_FALSE(outcome->installed);
    EXPECT_EQ(UpgradeOutcomeText(*outcome), UpgradeFailedText());
    // Snapshot does not skip the outcome or the journal, so equality also shows that neither is
    // left. The staged files, pipe included, must still be there.
    EXPECT_EQ(Snapshot(), before_);  // every old file back, nothing new, no journal
    EXPECT_FALSE(TakeUpgradeOutcomeAtStart(Exe("")).has_value());
}

TEST_F(KilledBrenvoTest, NextUpdateToolRunRollsBackThenInstallsWhole)
{
    KillMidInstall();
    // The pipe has to go first: opening it for writing would block as there is no reader. With a
    // plain file in its place the next install can run to its end.
    platform::RemoveFile(Exe("new/m.pipe"));
    Write("new/m.pipe", "a plain file now");
    EXPECT_EQ(RunBrenvo(EndedProcessId()), 0);
    EXPECT_EQ(WaitForFile(Exe("started.txt")), "new");
    EXPECT_NE(Log().find("an install cut short was rolled back"), std::string::npos);
    const std::pair<const char*, const char*> installed[] = {{"a.txt", "new a"}, {"b.txt", "new b"}, {"sub/c.txt", "new c"}};
    for (const auto& [name, text] : installed) EXPECT_EQ(ReadTextFile(Exe(name)), text) << name;
    const auto outcome = TakeUpgradeOutcomeAtStart(Exe(""));
    ASSERT_TRUE(outcome.has_value());
    // The outcome tells of the install that was completed, not of the earlier one that was rolled
    // back.
    EXPECT_TRUE(outcome->installed);
}

// The update tool as a process, killed by strace before its n-th call of one kind (each rename,
// link, sync, unlink and mkdir in turn), for every n until a run ends whole. After every kill the
// program file is there, old or new; the next start of the program leaves the folder wholly old
// or wholly new, says "upgrade success" when it is new, and no temporary file stays behind.
class KilledAtEveryCallTest : public BrenvoTest {
protected:
    // Puts the folder back to the same old state before each run, so a run cannot profit from
    // files a former one left. The tool and the logs stay; a journal, an outcome, a marker or a
    // temporary file from the last run is removed.
    void Stage()
    {
        platform::RemoveTree(Exe("new"));
        platform::RemoveTree(Exe("sub"));
        for (const std::string& p : Tree(Exe("")))
            if (p.back() != '/' && p != "Brenvo" && p.rfind("Log/", 0) != 0) platform::RemoveFile(Exe(p));
        ASSERT_TRUE(platform::MakeDirs(Exe("new/sub")));
        Write("Zorvik", MarkerProgram("old"), 0755);
        Write("a.txt", "old a");
        Write("new/Zorvik", MarkerProgram("new"), 0755);
        Write("new/a.txt", "new a");
        Write("new/sub/c.txt", "new c");
    }
    // The program folder without the tool, the logs, the staging folder and the marker.
    std::map<std::string, std::string> Installed()
    {
        std::map<std::string, std::string> files;
        for (const std::string& p : Tree(Exe(""))) {
            if (p == "Brenvo" || p == "started.txt" || p.rfind("Log/", 0) == 0 || p.rfind("new/", 0) == 0) continue;
            files[p] = p.back() == '/' ? "" : ReadTextFile(Exe(p));
        }
        return files;
    }
};

// The leak check of an AddressSanitizer build cannot run under ptrace and fails the traced run.
std::string NoLeakCheckUnderTrace()
{
    // SpawnWith replaces a variable of the same name, so the present options must be carried over
    // here. With "a=1" set, the result is "ASAN_OPTIONS=a=1:detect_leaks=0"; the last entry wins
    // over an earlier detect_leaks.
    const char* options = std::getenv("ASAN_OPTIONS");
    return std::string("ASAN_OPTIONS=") + (options != nullptr ? std::string(options) + ":" : "") + "detect_leaks=0";
}

TEST_F(KilledAtEveryCallTest, TheProgramIsAlwaysThereAndTheNextStartTellsTheOutcome)
{
    // A harmless call shows whether strace can be started at all; without it the test is skipped,
    // not failed.
    const pid_t probe = SpawnWith({"strace", "-V"}, {});
    if (probe < 0 || WaitExit(probe) != 0) GTEST_SKIP() << "strace is not installed";
    Stage();
    const auto oldTree = Installed();
    ASSERT_EQ(RunBrenvo(EndedProcessId()), 0);
    // The outcome must be taken before newTree is recorded. Otherwise its file would be part of
    // the reference, and no later folder, whose outcome has been taken, could equal it.
    ASSERT_TRUE(TakeUpgradeOutcomeAtStart(Exe("")).has_value());
    const auto newTree = Installed();
    ASSERT_NE(oldTree, newTree);

    int kills = 0, installed = 0, rolledBack = 0;
    // Several variants of one operation are listed because the C library and the platform decide
    // which of them a program really uses. A kind the tool does not call is through at n = 1, with
    // a run that ends whole.
    for (const char* call : {"rename", "renameat", "renameat2", "link", "linkat", "fsync", "fdatasync", "unlink",
                             "unlinkat", "mkdir", "mkdirat"}) {
        for (int n = 1;; ++n) {
            SCOPED_TRACE(std::string(call) + " #" + std::to_string(n));
            // Stops the search should the tool keep being killed at every n, which would otherwise
            // loop without end.
            ASSERT_LT(n, 200);
            Stage();
            // For the third rename this gives "inject=rename:signal=KILL:when=3".
            const std::string inject = std::string("inject=") + call + ":signal=KILL:when=" + std::to_string(n);
            const pid_t tool = SpawnWith({"strace", "-f", "-qq", "-o", "/dev/null", "-e", "trace=" + std::string(call),
                                          "-e", inject, Exe("Brenvo")},
                                         {"BRENVO_WAIT_PID=" + std::to_string(EndedProcessId()), NoLeakCheckUnderTrace()});
            ASSERT_GT(tool, 0);
            const int status = WaitExit(tool);
            // strace ends itself with the signal that killed the traced program, so 137 here
            // stands for a killed tool although strace is the child being waited for.
            if (status != 128 + SIGKILL) {
                EXPECT_EQ(status, 0);
                break;  // the run ended whole: no n-th call of this kind
            }
            ++kills;
            struct stat program{};
            // Checked before any recovery runs: the user starts this very file, and recovery
            // happens within that start. A moment without it would leave nothing to do the repair.
            ASSERT_EQ(::stat(Exe("Zorvik").c_str(), &program), 0) << "no program left to start";
            EXPECT_EQ(program.st_mode & 0777, 0755u);
            const std::string text = ReadTextFile(Exe("Zorvik"));
            ASSERT_TRUE(text == MarkerProgram("old") || text == MarkerProgram("new"));

            const std::optional<UpgradeOutcome> outcome = TakeUpgradeOutcomeAtStart(Exe(""));
            const auto now = Installed();
            // Maps compare names and contents, so a single file from the other state, or one extra
            // file, fails both comparisons.
            ASSERT_TRUE(now == oldTree || now == newTree) << "a mixed program folder";
            // A new tree must come with a success message. An old tree may come without an
            // outcome, as the kill can strike before there is anything to roll back; if one is
            // told, it must be a failure.
            if (now == newTree) {
                ASSERT_TRUE(outcome.has_value()) << "an install that is done, told as nothing";
                EXPECT_EQ(UpgradeOutcomeText(*outcome), UpgradeSuccessText());
                ++installed;
            } else if (outcome) {
                EXPECT_FALSE(outcome->installed);
                ++rolledBack;
            }
        }
    }
    // Guards against an empty pass: if the injected signals had no effect, each kind would end at
    // n = 1 and the checks above would not have run. Both results must also have occurred at least
    // once.
    EXPECT_GT(kills, 10);
    EXPECT_GT(installed, 0);
    EXPECT_GT(rolledBack, 0);
}

// Without a new/ folder there is nothing to install, which counts as success: the tool exits with
// 0 and starts the program that is there.
TEST_F(BrenvoTest, NothingStagedStillStartsTheProgram)
{
    Write("Zorvik", MarkerProgram("old"), 0755);
    EXPECT_EQ(RunBrenvo(EndedProcessId()), 0);
    EXPECT_EQ(WaitForFile(Exe("started.txt")), "old");
}

TEST_F(BrenvoTest, ProgramNameFromExeNameFile)
{
    // With write false the name file is absent, which is a different case from an empty one. The
    // field started is the text of the marker, not the file name: the 255-byte name leaves "long".
    struct Case {
        const char* label;
        bool write;
        std::string content;
        std::string started;
    };
    // A missing, empty or 300-byte name ends in Zorvik, while 255 bytes, the longest file name
    // common file systems take, is still used as given. "../Zorvik" must not lead out of the
    // program folder.
    const Case cases[] = {
        {"missing", false, "", "Zorvik"},
        {"empty", true, "", "Zorvik"},
        {"300 bytes", true, std::string(300, 'x'), "Zorvik"},
        {"255 bytes", true, std::string(255, 'y'), "long"},
        {"a folder in it", true, "../Zorvik", "Zorvik"},
        {"other name", true, "Other", "Other"},
    };
    Write("Zorvik", MarkerProgram("Zorvik"), 0755);
    Write("Other", MarkerProgram("Other"), 0755);
    Write(std::string(255, 'y'), MarkerProgram("long"), 0755);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        // A marker from the case before would satisfy the poll at once, and a wrong program could
        // go unnoticed.
        platform::RemoveFile(Exe("started.txt"));
        platform::RemoveFile(Exe("exe_name.txt"));
        if (c.write) Write("exe_name.txt", c.content);
        EXPECT_EQ(RunBrenvo(EndedProcessId()), 0);
        EXPECT_EQ(WaitForFile(Exe("started.txt")), c.started);
    }
}

// Neither the named program nor Zorvik exists in this folder, so the start has to fail and the
// exit code has to say so.
TEST_F(BrenvoTest, ProgramThatCannotStartEndsWithOne)
{
    Write("exe_name.txt", "Missing");
    EXPECT_EQ(RunBrenvo(EndedProcessId()), 1);
}

TEST_F(BrenvoTest, ProgramThatNeverEndsGetsNothingCopied)
{
    ASSERT_TRUE(platform::MakeDirs(Exe("new")));
    Write("Zorvik", MarkerProgram("old"), 0755);
    Write("new/a.txt", "new a");
    // The tool must give up by itself well within these 120 seconds. Were it to wait longer, the
    // sleep would end and the install would go ahead.
    const pid_t program = SpawnWith({"sleep", "120"}, {});
    EXPECT_EQ(RunBrenvo(program), 1);
    ::kill(program, SIGKILL);
    WaitExit(program);
    EXPECT_FALSE(platform::IsFile(Exe("a.txt")));
    // The old program is still running, so the tool must not start a second one.
    EXPECT_FALSE(platform::IsFile(Exe("started.txt")));
    EXPECT_NE(Log().find("did not end"), std::string::npos);
}

TEST_F(BrenvoTest, KilledWhileWaitingChangesNothing)
{
    ASSERT_TRUE(platform::MakeDirs(Exe("new")));
    Write("Zorvik", MarkerProgram("old"), 0755);
    Write("a.txt", "old a");
    Write("new/a.txt", "new a");
    const std::vector<std::string> before = Tree(Exe(""));
    const pid_t program = SpawnWith({"sleep", "120"}, {});
    const pid_t tool = SpawnWith({Exe("Brenvo")}, {"BRENVO_WAIT_PID=" + std::to_string(program)});
    std::this_thread::sleep_for(std::chrono::milliseconds(300));  // it is waiting by now
    ::kill(tool, SIGKILL);
    EXPECT_EQ(WaitExit(tool), 128 + SIGKILL);
    ::kill(program, SIGKILL);
    WaitExit(program);
    std::vector<std::string> after = Tree(Exe(""));
    // The tool may already have logged something while waiting, so the logs are left out of the
    // comparison.
    std::erase_if(after, [](const std::string& p) { return p.rfind("Log/", 0) == 0 || p == "Log/"; });
    EXPECT_EQ(after, before);
    // Tree compares paths alone; the content of a replaced file has to be checked on its own.
    EXPECT_EQ(ReadTextFile(Exe("a.txt")), "old a");
    EXPECT_FALSE(platform::IsFile(Exe("started.txt")));
}

}  // namespace
