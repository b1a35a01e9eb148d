/*
 * Checks whole-file reading, writing, appending and copying, and the locked write at an offset,
 * each test in a temporary folder of its own. Results are read back through ReadFile and compared
 * byte by byte. Failures are expected as false, or -1 for a size, and none of the calls creates a
 * missing folder.
 */
#include "platform/os/Files.h"

#include <gtest/gtest.h>

#include "TempDir.h"
#include "platform/os/Folders.h"

namespace {

TEST(Files, WriteReadAppendKeepBytesExactly) {
  TempDir tmp;
  // The explicit length keeps the zero byte and the c behind it. The line ends would show any
  // newline translation.
  const std::string bytes("a\r\nb\n\0c", 7);
  ASSERT_TRUE(platform::WriteFile(tmp / "f", bytes.data(), bytes.size()));
  ASSERT_TRUE(platform::AppendFile(tmp / "f", "\n", 1));
  std::string got;
  ASSERT_TRUE(platform::ReadFile(tmp / "f", got));
  EXPECT_EQ(got, bytes + "\n");
  EXPECT_EQ(platform::FileSize(tmp / "f"), 8);
  ASSERT_TRUE(platform::WriteFile(tmp / "f", "xy", 2));  // replaces, no leftovers
  ASSERT_TRUE(platform::ReadFile(tmp / "f", got));
  EXPECT_EQ(got, "xy");
}

TEST(Files, MissingFilesAndFoldersAreNoFiles) {
  TempDir tmp;
  // Filled beforehand to show that a failed read empties the string instead of leaving old content
  // in it.
  std::string got = "old";
  EXPECT_FALSE(platform::ReadFile(tmp / "missing", got));
  EXPECT_TRUE(got.empty());
  EXPECT_FALSE(platform::ReadFile(tmp.path(), got));
  EXPECT_FALSE(platform::IsFile(tmp / "missing"));
  EXPECT_FALSE(platform::IsFile(tmp.path()));
  EXPECT_EQ(platform::FileSize(tmp / "missing"), -1);
  EXPECT_EQ(platform::FileSize(tmp.path()), -1);
}

TEST(Files, AppendCreatesTheFileButNotItsFolder) {
  TempDir tmp;
  EXPECT_TRUE(platform::AppendFile(tmp / "new", "a", 1));
  EXPECT_TRUE(platform::IsFile(tmp / "new"));
  EXPECT_FALSE(platform::AppendFile(tmp / "nofolder/new", "a", 1));
  EXPECT_FALSE(platform::IsDirectory(tmp / "nofolder"));
}

TEST(Files, CopyReplacesTheDestinationAndNeedsASource) {
  TempDir tmp;
  std::string big(10000, '\0');
  // The multiplier is odd, so the content runs through all 256 byte values, zero and line ends
  // included.
  for (size_t i = 0; i < big.size(); ++i) big[i] = static_cast<char>(i * 13);
  ASSERT_TRUE(platform::WriteFile(tmp / "src", big.data(), big.size()));
  ASSERT_TRUE(platform::WriteFile(tmp / "dst", "longer old content", 18));
  EXPECT_TRUE(platform::CopyFile(tmp / "src", tmp / "dst"));
  std::string got;
  ASSERT_TRUE(platform::ReadFile(tmp / "dst", got));
  EXPECT_EQ(got, big);

  EXPECT_FALSE(platform::CopyFile(tmp / "missing", tmp / "dst2"));
  // A copy that fails for want of a source leaves no empty destination behind.
  EXPECT_FALSE(platform::IsFile(tmp / "dst2"));
  EXPECT_FALSE(platform::CopyFile(tmp / "src", tmp / "nofolder/dst"));
}

TEST(WriteAtLocked, CreatesAMissingFileAndLeavesAZeroGap) {
  TempDir tmp;
  // Writing at 100 in a new file makes it 104 bytes long, and the skipped part reads as zeros.
  ASSERT_TRUE(platform::WriteAtLocked(tmp / "rec", 100, "abcd", 4));
  std::string got;
  ASSERT_TRUE(platform::ReadFile(tmp / "rec", got));
  EXPECT_EQ(got, std::string(100, '\0') + "abcd");
}

TEST(WriteAtLocked, UpdatesInPlaceWithoutTruncating) {
  TempDir tmp;
  ASSERT_TRUE(platform::WriteFile(tmp / "rec", "0123456789", 10));
  // Only bytes 2 and 3 change. Opening the file with truncation would lose the rest of the ten.
  ASSERT_TRUE(platform::WriteAtLocked(tmp / "rec", 2, "ab", 2));
  std::string got;
  ASSERT_TRUE(platform::ReadFile(tmp / "rec", got));
  EXPECT_EQ(got, "01ab456789");
}

TEST(WriteAtLocked, FailsWhenTheFolderIsMissing) {
  TempDir tmp;
  EXPECT_FALSE(platform::WriteAtLocked(tmp / "nofolder/rec", 0, "a", 1));
}

}  // namespace
