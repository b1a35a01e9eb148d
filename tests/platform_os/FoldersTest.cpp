/*
 * Checks listing, ordering, creating and removing folders against real entries in a temporary
 * folder. Touch and Names are the helpers: one makes small files, the other turns a listing into
 * plain strings that can be compared in one step. Listing order must depend on the names alone,
 * and removal must stay inside the tree it is given.
 */
#include "platform/os/Folders.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "TempDir.h"
#include "platform/os/Files.h"

namespace {

// A failed ASSERT leaves only this helper and the calling test runs on, so the message names the
// path.
void Touch(const std::string& path) { ASSERT_TRUE(platform::WriteFile(path, "x", 1)) << path; }

std::vector<std::string> Names(const std::string& folder) {
  std::vector<platform::DirEntry> entries;
  EXPECT_TRUE(platform::ListDir(folder, entries));
  std::vector<std::string> names;
  // The slash marks folders, so a single comparison covers names, kinds and order.
  for (auto& e : entries) names.push_back(e.name + (e.isDir ? "/" : ""));
  return names;
}

TEST(ListDir, SortsByNameIgnoringCaseWhateverTheCreationOrder) {
  TempDir tmp;
  for (const char* n : {"b.txt", "A.txt", "c", "B2.txt", "a1.txt", "_2025-01-02.txt", "Error.txt"}) Touch(tmp / n);
  ASSERT_TRUE(platform::MakeDir(tmp / "Sub"));
  // The underscore (0x5F) comes first because letters compare as lower case: it lies before a
  // (0x61) but after A (0x41). A.txt precedes a1.txt since the dot sorts before digits.
  EXPECT_EQ(Names(tmp.path()), (std::vector<std::string>{"_2025-01-02.txt", "A.txt", "a1.txt", "b.txt", "B2.txt",
                                                          "c", "Error.txt", "Sub/"}));
}

TEST(ListDir, EmptyFolderListsNothingAndMissingFolderFails) {
  TempDir tmp;
  EXPECT_TRUE(Names(tmp.path()).empty());
  std::vector<platform::DirEntry> entries{{"kept", false}};
  EXPECT_FALSE(platform::ListDir(tmp / "missing", entries));
  // A failed listing leaves the caller's vector as it was.
  EXPECT_EQ(entries.size(), 1u);
}

TEST(NameLess, TiesOnCaseAreBrokenByBytesSoTheOrderIsTotal) {
  EXPECT_TRUE(platform::NameLess("ABC", "abc"));
  EXPECT_FALSE(platform::NameLess("abc", "ABC"));
  // Without regard to case ab is the beginning of ABC and so comes first, although by bytes a
  // would sort after A.
  EXPECT_TRUE(platform::NameLess("ab", "ABC"));
}

TEST(MakeDir, NeedsTheParentAndAcceptsAnExistingFolder) {
  TempDir tmp;
  EXPECT_FALSE(platform::MakeDir(tmp / "no/such"));
  EXPECT_FALSE(platform::IsDirectory(tmp / "no"));
  EXPECT_TRUE(platform::MakeDir(tmp / "one"));
  EXPECT_TRUE(platform::MakeDir(tmp / "one"));
  Touch(tmp / "file");
  // An existing folder counts as success, but a file of that name does not.
  EXPECT_FALSE(platform::MakeDir(tmp / "file"));
  EXPECT_TRUE(platform::MakeDirs(tmp / "x/y/z"));
  EXPECT_TRUE(platform::IsDirectory(tmp / "x/y/z"));
}

TEST(RemoveTree, RemovesReadOnlyEntriesAndNestedFolders) {
  TempDir tmp;
  std::string root = tmp / "tree";
  ASSERT_TRUE(platform::MakeDirs(root + "/a/b"));
  Touch(root + "/f");
  Touch(root + "/a/b/g");
  ::chmod((root + "/f").c_str(), 0444);
  ::chmod((root + "/a/b/g").c_str(), 0444);
  ::chmod((root + "/a/b").c_str(), 0555);  // contents cannot be deleted until it is opened up
  // Deleting a file needs write permission on its folder, not on the file, so a/b must be made
  // writable before g can go.
  EXPECT_TRUE(platform::RemoveTree(root));
  EXPECT_FALSE(platform::IsDirectory(root));
}

TEST(RemoveTree, RemovesLinksWithoutFollowingThem) {
  TempDir tmp;
  ASSERT_TRUE(platform::MakeDir(tmp / "outside"));
  Touch(tmp / "outside/keep");
  ASSERT_TRUE(platform::MakeDir(tmp / "tree"));
  ASSERT_EQ(::symlink((tmp / "outside").c_str(), (tmp / "tree/link").c_str()), 0);
  EXPECT_TRUE(platform::RemoveTree(tmp / "tree"));
  EXPECT_FALSE(platform::IsDirectory(tmp / "tree"));
  // The link itself is removed, while the folder it points to keeps its content.
  EXPECT_TRUE(platform::IsFile(tmp / "outside/keep"));
}

TEST(RemoveTree, MissingFolderIsNoSuccess) {
  TempDir tmp;
  EXPECT_FALSE(platform::RemoveTree(tmp / "missing"));
  EXPECT_FALSE(platform::RemoveTree(""));
}

}  // namespace
