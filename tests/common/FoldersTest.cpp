/*
 * Folder helpers are run on real folders: creating, listing, deleting a tree and pruning old dated
 * files. Pruning gets most of the attention: with a limit of 10 it leaves the eleven newest files
 * named like DayName's, judged by name, and touches nothing else. ListFolder is both tested here
 * and used to check the other results, so its sort order matters throughout.
 */
#include "common/Folders.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <random>

#include "ProgramFolderFixture.h"
#include "common/FileIO.h"
#include "platform/os/TextCodec.h"

namespace {

using FoldersTest = ProgramFolderTest;

void Touch(const std::string& path) { ASSERT_TRUE(WriteBinaryFile(path, "x", 1)) << path; }

// dayIndex must be 0 to 19, the size of the table; a higher index means a later day.
std::string DayName(int dayIndex) {
  // Consecutive days across a month and a year boundary: names sort by date.
  static const char* kDays[] = {"2024-12-28", "2024-12-29", "2024-12-30", "2024-12-31", "2025-01-01",
                                "2025-01-02", "2025-01-03", "2025-01-04", "2025-01-05", "2025-01-06",
                                "2025-01-07", "2025-01-08", "2025-01-09", "2025-01-10", "2025-01-11",
                                "2025-01-12", "2025-01-13", "2025-01-14", "2025-01-15", "2025-01-16"};
  return std::string("_") + kDays[dayIndex] + ".txt";
}

std::vector<std::string> Listed(const std::string& folder) {
  std::vector<std::string> list;
  ListFolder(folder, list);
  return list;
}

TEST_F(FoldersTest, CreateFolderMakesOneLevelOnly) {
  CreateFolder(Exe("Log"), false);
  CreateFolder(Exe("Log"), true);  // existing: unchanged, no failure
  // The parent "a" does not exist, so nothing is created, not even "a" itself.
  CreateFolder(Exe("a/b"), false);
  EXPECT_TRUE(platform::IsDirectory(Exe("Log")));
  EXPECT_FALSE(platform::IsDirectory(Exe("a")));
}

TEST_F(FoldersTest, ListFolderAppendsSortedPathsAndKeepsEarlierEntries) {
  CreateFolder(Exe("d"), false);
  for (const char* n : {"b.txt", "C.txt", "a.txt"}) Touch(Exe(std::string("d/") + n));
  CreateFolder(Exe("d/Sub"), false);
  std::vector<std::string> list{"earlier"};
  ListFolder(Exe("d"), list);
  // The order ignores case: by byte value "C.txt" would come before "a.txt". The earlier entry
  // stays in front and is not sorted in.
  EXPECT_EQ(list, (std::vector<std::string>{"earlier", Exe("d/a.txt"), Exe("d/b.txt"), Exe("d/C.txt"),
                                            Exe("d/Sub")}));
}

TEST_F(FoldersTest, ListFolderOfEmptyOrMissingFolderAddsNothing) {
  CreateFolder(Exe("empty"), false);
  EXPECT_TRUE(Listed(Exe("empty")).empty());
  // Output for the missing folder is caught and dropped; only the list is checked.
  testing::internal::CaptureStdout();
  std::vector<std::string> list{"kept"};
  ListFolder(Exe("missing"), list);
  testing::internal::GetCapturedStdout();
  EXPECT_EQ(list, std::vector<std::string>{"kept"});
}

// expectedDated is the smaller of datedFiles and 11.
struct PruneCase {
  int datedFiles;
  bool withErrorFile;
  int expectedDated;  // dated files left
};

class PruneTest : public ProgramFolderTest, public testing::WithParamInterface<PruneCase> {};

TEST_P(PruneTest, KeepsTheNewestElevenDatedFilesAndErrorTxtInAnyCreationOrder) {
  const PruneCase c = GetParam();
  std::vector<std::string> names;
  for (int i = 0; i < c.datedFiles; ++i) names.push_back(DayName(i));
  if (c.withErrorFile) names.push_back("error.txt");
  for (unsigned seed : {1u, 2u, 3u}) {
    CreateFolder(Exe("Log"), false);
    // Creation order decides the directory order on many file systems: vary it.
    std::vector<std::string> order = names;
    std::shuffle(order.begin(), order.end(), std::mt19937(seed));
    for (const auto& n : order) Touch(Exe("Log/" + n));
    // A subfolder must survive pruning and is not counted as a file.
    CreateFolder(Exe("Log/archive"), false);

    EXPECT_TRUE(PruneFolder("Log/", 10));

    std::vector<std::string> expected;
    // Starts at the oldest file that stays: of 20 files 11 are left, so indices 9 to 19 are
    // expected.
    for (int i = c.datedFiles - c.expectedDated; i < c.datedFiles; ++i) expected.push_back(Exe("Log/" + DayName(i)));
    expected.push_back(Exe("Log/archive"));
    if (c.withErrorFile) expected.push_back(Exe("Log/error.txt"));
    EXPECT_EQ(Listed(Exe("Log")), expected) << "seed " << seed;
    // Each seed needs an empty start, otherwise files of the last round would decide the directory
    // order.
    DeleteFolderTree(Exe("Log"));
  }
}

// 11 and 12 stand on both sides of the limit: the first loses nothing, the second exactly one
// file.
INSTANTIATE_TEST_SUITE_P(Fixtures, PruneTest,
                         testing::Values(PruneCase{0, true, 0}, PruneCase{5, true, 5}, PruneCase{11, true, 11},
                                         PruneCase{11, false, 11}, PruneCase{12, true, 11},
                                         PruneCase{12, false, 11}, PruneCase{20, true, 11},
                                         PruneCase{20, false, 11}));

TEST_F(FoldersTest, PruneKeepsErrorTxtEvenWhenItSortsFirstAndOtherFilesAlone) {
  CreateFolder(Exe("Log"), false);
  for (int i = 0; i < 14; ++i) Touch(Exe("Log/" + DayName(i)));
  // "0notes.txt" sorts before the dated names, so deleting simply from the front of the list would
  // remove it.
  for (const char* other : {"ERROR.txt", "error.txt", "0notes.txt", "board.log"}) Touch(Exe(std::string("Log/") + other));
  EXPECT_TRUE(PruneFolder("Log/", 10));
  std::vector<std::string> list = Listed(Exe("Log"));
  EXPECT_EQ(std::count_if(list.begin(), list.end(), [](const std::string& p) { return p.find("/_") != std::string::npos; }),
            11);
  for (const char* other : {"ERROR.txt", "error.txt", "0notes.txt", "board.log"})
    EXPECT_TRUE(FileExists(Exe(std::string("Log/") + other))) << other;
  // Of 14 files the three oldest go, so index 2 is the last one deleted and index 3 the first one
  // kept.
  EXPECT_FALSE(FileExists(Exe("Log/" + DayName(2))));
  EXPECT_TRUE(FileExists(Exe("Log/" + DayName(3))));
}

TEST_F(FoldersTest, PruneOfAMissingFolderDoesNothing) { EXPECT_TRUE(PruneFolder("Log/", 10)); }

TEST_F(FoldersTest, DeleteFolderTreeRemovesNestedAndReadOnlyEntries) {
  CreateFolder(Exe("new"), false);
  CreateFolder(Exe("new/sub"), false);
  Touch(Exe("new/a"));
  Touch(Exe("new/sub/b"));
  ::chmod(Exe("new/sub/b").c_str(), 0444);
  DeleteFolderTree(platform::Utf8ToUtf16(Exe("new")));
  EXPECT_FALSE(platform::IsDirectory(Exe("new")));
  DeleteFolderTree(Exe("missing"));  // nothing visible happens
  // An empty path must not be taken for the program folder; the check below would then fail.
  DeleteFolderTree(CString());
  EXPECT_TRUE(platform::IsDirectory(Exe()));
}

}  // namespace
