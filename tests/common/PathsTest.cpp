/*
 * Checks the path helpers, partly with the program folder and data root redirected to temporary
 * folders and partly on the real running program.
 */
#include "common/Paths.h"

#include <gtest/gtest.h>

#include "ProgramFolderFixture.h"
#include "platform/os/TextCodec.h"

namespace {

using PathsTest = ProgramFolderTest;

TEST_F(PathsTest, ExeDirEndsInExactlyOneSlashAndNoSlashFormHasNone) {
  EXPECT_EQ(GetExeDir(), Exe());
  std::string noSlash = platform::Utf16ToUtf8(GetExeDirNoSlash());
  EXPECT_EQ(noSlash + "/", Exe());
}

TEST(ExeNames, AreTheRunningProgramsFileName) {
  // This ties the test to the name of its executable: renaming the build target breaks it.
  EXPECT_EQ(GetExeName(), "test_common");
  EXPECT_EQ(GetExeFileName(), GetExeName());
  std::string dir = GetExeDir();
  // Calling back() on an empty string is undefined, so the test stops here if the folder is empty.
  ASSERT_FALSE(dir.empty());
  EXPECT_EQ(dir.back(), '/');
}

TEST(GetFileNameFromPath, TakesThePartAfterTheLastSlash) {
  EXPECT_EQ(GetFileNameFromPath(u"/a/b/升级.sat"), u"升级.sat");
  EXPECT_EQ(GetFileNameFromPath(u"plain.txt"), u"plain.txt");
  // A path ending in a slash has no file name, so the result is empty, not "b".
  EXPECT_EQ(GetFileNameFromPath(u"/a/b/"), u"");
}

TEST_F(PathsTest, SystemDriveIsTheDataRootWithATrailingSlash) {
  EXPECT_EQ(GetSystemDrive(), Data());
  EXPECT_EQ(GetSystemDriveW(), platform::Utf8ToUtf16(Data()));
}

}  // namespace
