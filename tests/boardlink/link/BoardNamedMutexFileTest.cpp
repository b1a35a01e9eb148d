// The board's named mutex file: private to our user, never through a planted link, never in a
// folder that someone else may write, and a refusal is logged once.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

#include "boardlink/link/BoardNamedMutex.h"
#include "boardlink/link/Cwinpcap.h"
#include "common/FileIO.h"
#include "common/LogFile.h"
#include "tests/boardlink/support/LinkTestFrames.h"
#include "tests/common/ProgramFolderFixture.h"

namespace {

namespace fs = std::filesystem;

// Sets an environment variable (or removes it) for one scope.
class ScopedEnv {
public:
    ScopedEnv(const char* name, const char* value) : name_(name) {
        // The old value is copied before the change, because setenv may invalidate the pointer
        // that getenv returned.
        if (const char* old = std::getenv(name)) old_ = old;
        if (value)
            ::setenv(name, value, 1);
        else
            ::unsetenv(name);
    }
    ~ScopedEnv() {
        if (old_)
            ::setenv(name_, old_->c_str(), 1);
        else
            ::unsetenv(name_);
    }

private:
    // Kept as a pointer, so the name must outlive the object; string literals do.
    const char* name_;
    // Empty optional means the variable was not set, which the destructor must tell apart from one
    // set to an empty text.
    std::optional<std::string> old_;
};

// A fresh folder (0700, ours), removed with the object.
class TempDir {
public:
    TempDir() {
        // mkdtemp writes the final name over the X characters, so this has to be a writable array.
        // If it fails, the path stays empty.
        char tmpl[] = "/tmp/zorvik-mutex-test-XXXXXX";
        if (const char* made = ::mkdtemp(tmpl)) path_ = made;
    }
    ~TempDir() {
        std::error_code ec;
        // The overload with an error code keeps a failed removal from throwing out of the
        // destructor.
        fs::remove_all(path_, ec);
    }
    const std::string& Path() const { return path_; }

private:
    std::string path_;
};

// A fresh runtime folder named by ZORVIK_RUNTIME_DIR while the object lives.
class RuntimeDir : public TempDir {
public:
    // The base class has made the folder before this member reads its path. On destruction the
    // variable is restored first and the folder removed afterwards.
    RuntimeDir() : env_("ZORVIK_RUNTIME_DIR", Path().c_str()) {}
    std::string LockFile(const std::string& name) const { return Path() + "/zorvik-board-" + name + ".lock"; }

private:
    ScopedEnv env_;
};

bool WriteText(const std::string& path, const std::string& text) {
    return WriteTextFile(path, text.data(), int32_t(text.size()));
}

mode_t ModeOf(const std::string& path) {
    struct stat st {};
    // lstat reports on a symbolic link itself instead of its target. A failure gives a value that
    // no masked mode can equal.
    return ::lstat(path.c_str(), &st) == 0 ? (st.st_mode & 07777) : mode_t(-1);
}

TEST(BoardNamedMutexFile, TheLockFileIsPrivateToOurUser) {
    RuntimeDir dir;
    ASSERT_FALSE(dir.Path().empty());
    const mode_t umask = ::umask(0);  // the file's mode must not depend on the umask
    BoardNamedMutex mutex;
    // The result is kept and asserted later, because a failed ASSERT returns at once and would
    // leave the process with a umask of 0.
    const bool taken = mutex.TryCreate("4711");
    ::umask(umask);
    ASSERT_TRUE(taken) << mutex.Problem();
    EXPECT_EQ(ModeOf(dir.LockFile("4711")), mode_t(0600));
}

TEST(BoardNamedMutexFile, AnOlderOpenFileIsMadePrivate) {
    RuntimeDir dir;
    ASSERT_TRUE(WriteText(dir.LockFile("4712"), ""));
    // chmod is not subject to the umask, so the file really starts out open to others, whatever
    // mode it was created with.
    ASSERT_EQ(::chmod(dir.LockFile("4712").c_str(), 0666), 0);
    BoardNamedMutex mutex;
    ASSERT_TRUE(mutex.TryCreate("4712")) << mutex.Problem();
    EXPECT_EQ(ModeOf(dir.LockFile("4712")), mode_t(0600));
}

TEST(BoardNamedMutexFile, ASymbolicLinkPlantedAtItsPathIsRefused) {
    RuntimeDir dir;
    TempDir elsewhere;  // where the planted link points
    const std::string existing = elsewhere.Path() + "/victim";
    ASSERT_TRUE(WriteText(existing, "keep"));
    ASSERT_EQ(::chmod(existing.c_str(), 0644), 0);
    const std::string missing = elsewhere.Path() + "/created-through-the-link";
    // Following the link would do different harm in the two rounds: the existing file could be
    // changed, the missing one created. Both are checked after the loop.
    for (const std::string& target : {existing, missing}) {
        SCOPED_TRACE(target);
        // Both rounds use the same lock path, so the link of the first must be removed before
        // symlink can succeed again.
        const std::string path = dir.LockFile("4713");
        ::unlink(path.c_str());
        ASSERT_EQ(::symlink(target.c_str(), path.c_str()), 0);
        BoardNamedMutex mutex;
        EXPECT_FALSE(mutex.TryCreate("4713"));
        EXPECT_FALSE(mutex.Held());
        EXPECT_NE(mutex.Problem().find("symbolic link"), std::string::npos) << mutex.Problem();
    }
    EXPECT_EQ(ReadTextFile(existing), "keep");
    // Taking a lock sets the file's mode to 0600, so an unchanged 0644 shows that the mode change
    // did not reach the target either.
    EXPECT_EQ(ModeOf(existing), mode_t(0644));
    EXPECT_FALSE(fs::exists(missing));
}

TEST(BoardNamedMutexFile, AFolderOthersMayWriteOrOwnIsRefused) {
    struct Case {
        const char* what;
        mode_t mode;
        uid_t owner;  // 0: our own
        const char* problem;
    };
    const uid_t other = ::geteuid() == 0 ? 4242 : 0;
    const Case cases[] = {
        {"group writable", 0770, 0, "writable by other users"},
        {"world writable", 0707, 0, "writable by other users"},
        {"sticky and world writable, as /tmp", 01777, 0, "writable by other users"},
        {"another user's", 0700, other, "belongs to uid"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new folder for each row, so that no mode carries over from the row before.
        RuntimeDir dir;
        ASSERT_EQ(::chmod(dir.Path().c_str(), c.mode), 0);
        if (c.owner != 0) {
            if (::geteuid() != 0) continue;  // only root can give a folder away
            ASSERT_EQ(::chown(dir.Path().c_str(), c.owner, c.owner), 0);
        }
        BoardNamedMutex mutex;
        EXPECT_FALSE(mutex.TryCreate("4714"));
        // The reason is compared as well, so a refusal for some other cause does not pass.
        EXPECT_NE(mutex.Problem().find(c.problem), std::string::npos) << mutex.Problem();
        EXPECT_FALSE(fs::exists(dir.LockFile("4714"))) << "nothing is made in a refused folder";
    }
}

// Without a runtime folder the lock goes to a private folder in the user's home, never to the
// shared temp folder where another user could make the folder first.
TEST(BoardNamedMutexFile, WithoutARuntimeFolderAPrivateOneInTheHomeIsUsed) {
    // With both variables unset, the choice falls through to HOME, which points at a temporary
    // folder here so that the user's real home stays untouched.
    ScopedEnv zorvik("ZORVIK_RUNTIME_DIR", nullptr);
    ScopedEnv xdg("XDG_RUNTIME_DIR", nullptr);
    TempDir home;
    ScopedEnv homeEnv("HOME", home.Path().c_str());
    const std::string folder = BoardNamedMutex::RuntimeFolder();
    EXPECT_NE(folder, "/tmp/zorvik-" + std::to_string(::geteuid()) + "/");
    EXPECT_EQ(folder, home.Path() + "/.zorvik-runtime/");
    BoardNamedMutex mutex;
    EXPECT_TRUE(mutex.TryCreate("4715")) << mutex.Problem();
    // The closing slash is cut off because lstat would follow a symbolic link named with one.
    EXPECT_EQ(ModeOf(folder.substr(0, folder.size() - 1)), mode_t(0700));
    // The refusal of a second object shows that the lock in the home folder really excludes
    // others.
    BoardNamedMutex second;
    EXPECT_FALSE(second.TryCreate("4715"));
}

class BoardLockLog : public ProgramFolderTest {};

TEST_F(BoardLockLog, ARefusedLockIsLoggedOncePerCauseAndTheBoardBindsWhenItIsSafe) {
    ASSERT_TRUE(platform::MakeDir(Exe("Log")));
    RuntimeDir dir;
    ASSERT_EQ(::chmod(dir.Path().c_str(), 0777), 0);
    Cwinpcap link;
    link.SetBoardIndex(-1);
    // The link stays unbound, so each of the 50 frames tries the lock again and is refused.
    for (int i = 0; i < 50; ++i) EXPECT_EQ(link.HandleReceivedFrame(linktest::AsRaw(linktest::BoardFrame(0x05))), 0);
    EXPECT_EQ(link.GetLearnedBoardByte(), -1);
    const std::string log = ReadTextFile(GetDayLogPath());
    // Counts the log entries with code 2590: fifty refusals for the same cause must leave one
    // line.
    size_t lines = 0;
    for (size_t at = log.find(": 2590 "); at != std::string::npos; at = log.find(": 2590 ", at + 1)) ++lines;
    EXPECT_EQ(lines, 1u) << log;
    EXPECT_NE(log.find("writable by other users"), std::string::npos);

    // The same link object recovers without a restart: once the folder is private, its next frame
    // takes the lock and binds the board.
    ASSERT_EQ(::chmod(dir.Path().c_str(), 0700), 0);
    EXPECT_EQ(link.HandleReceivedFrame(linktest::AsRaw(linktest::BoardFrame(0x05))), 1);
    EXPECT_EQ(link.GetLearnedBoardByte(), 0x05);
}

}  // namespace
