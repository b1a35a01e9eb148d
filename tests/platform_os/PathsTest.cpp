/*
 * Checks where the program finds its own folder and its data folder, and which source wins: an
 * override, then the environment, then the home folder. Overrides and environment are shared by
 * the whole process, so each test puts back what it changes.
 */
#include "platform/os/Paths.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>

#include "TempDir.h"
#include "platform/os/Folders.h"

namespace {

// Restores one environment variable at scope end. Unset and empty are kept apart by had_. The name
// is held as a pointer and must outlive the guard, as the literals used here do.
class EnvGuard {
 public:
  explicit EnvGuard(const char* name) : name_(name) {
    const char* v = std::getenv(name);
    had_ = v != nullptr;
    // Copied, since a later setenv may invalidate the pointer from getenv.
    if (had_) old_ = v;
  }
  ~EnvGuard() {
    if (had_)
      ::setenv(name_, old_.c_str(), 1);
    else
      ::unsetenv(name_);
  }

 private:
  const char* name_;
  bool had_;
  std::string old_;
};

TEST(ExeDir, IsTheFolderOfTheRunningProgramWithOneTrailingSlash) {
  std::string dir = platform::ExeDir();
  ASSERT_GE(dir.size(), 2u);
  EXPECT_EQ(dir.back(), '/');
  EXPECT_NE(dir[dir.size() - 2], '/');
  std::string exe = platform::ExePath();
  EXPECT_EQ(exe.substr(0, dir.size()), dir);
  EXPECT_NE(exe.find("test_platform_os"), std::string::npos);
}

TEST(ExeDir, OverrideRedirectsAndEmptyRestores) {
  std::string real = platform::ExeDir();
  platform::SetExeDirOverride("/some/where");
  EXPECT_EQ(platform::ExeDir(), "/some/where/");
  // The override changes the folder only; the program's own name stays.
  EXPECT_EQ(platform::ExePath(), "/some/where/test_platform_os");
  platform::SetExeDirOverride("");
  EXPECT_EQ(platform::ExeDir(), real);
}

TEST(DataRoot, ComesFromTheEnvironmentAndIsCreated) {
  TempDir tmp;
  EnvGuard env("ZORVIK_SYSTEM_ROOT");
  std::string root = tmp / "a/b";
  ::setenv("ZORVIK_SYSTEM_ROOT", root.c_str(), 1);
  // Neither a nor b exists yet, so missing parents are created too.
  EXPECT_EQ(platform::DataRoot(), root + "/");
  EXPECT_TRUE(platform::IsDirectory(root));
}

TEST(DataRoot, FallsBackToHomeWhenTheVariableIsUnset) {
  TempDir tmp;
  EnvGuard env("ZORVIK_SYSTEM_ROOT");
  EnvGuard home("HOME");
  ::unsetenv("ZORVIK_SYSTEM_ROOT");
  std::string h = tmp / "home";
  ::setenv("HOME", h.c_str(), 1);
  EXPECT_EQ(platform::DataRoot(), h + "/.local/share/zorvik/");
  EXPECT_TRUE(platform::IsDirectory(h + "/.local/share/zorvik"));
}

TEST(DataRoot, OverrideWinsOverTheEnvironment) {
  TempDir tmp;
  EnvGuard env("ZORVIK_SYSTEM_ROOT");
  ::setenv("ZORVIK_SYSTEM_ROOT", (tmp / "env").c_str(), 1);
  platform::SetDataRootOverride(tmp / "ovr");
  EXPECT_EQ(platform::DataRoot(), tmp / "ovr/");
  // An empty override removes it, so the environment counts again and later tests are not
  // affected.
  platform::SetDataRootOverride("");
  EXPECT_EQ(platform::DataRoot(), tmp / "env/");
}

}  // namespace
