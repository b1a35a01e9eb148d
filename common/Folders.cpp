/*
 * Folder creation, deletion and listing are thin layers over the platform calls, while pruning
 * adds its own choice of what to delete. PruneFolder lists a folder beside the program, keeps the
 * plain files that IsDatedLogName accepts, and removes names from the front of that list until the
 * allowed number is left.
 */
#include "common/Folders.h"

#include <cstdio>

#include "common/Paths.h"
#include "platform/os/Files.h"
#include "platform/os/Folders.h"
#include "platform/os/Paths.h"
#include "platform/os/TextCodec.h"

namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// "_YYYY-MM-DD.txt" (extension in any case), the name of a day log file.
bool IsDatedLogName(const std::string& name) {
  static const char kForm[] = "_dddd-dd-dd.txt";
  if (name.size() != sizeof kForm - 1) return false;
  for (size_t i = 0; i < name.size(); ++i) {
    char want = kForm[i];
    char have = name[i];
    if (want == 'd') {
      if (!IsDigit(have)) return false;
    } else if (i >= 11) {
      // From index 11 on the form holds ".txt"; setting bit 0x20 lowers an ASCII capital, so "T"
      // matches "t", and leaves the dot (0x2e) as it is.
      if ((have | 0x20) != want) return false;
    } else if (have != want) {
      return false;
    }
  }
  return true;
}

}  // namespace

void CreateFolder(const std::string& path, bool /*hidden*/) { platform::MakeDir(path); }

void DeleteFolderTree(const std::string& folder) {
  if (folder.empty()) return;
  platform::RemoveTree(folder);
}

void DeleteFolderTree(const CString& folder) { DeleteFolderTree(platform::Utf16ToUtf8(folder)); }

void ListFolder(const std::string& folder, std::vector<std::string>& list) {
  std::vector<platform::DirEntry> entries;
  if (!platform::ListDir(folder, entries)) {
    std::fputs("没有找到匹配的项目\n", stdout);
    return;
  }
  std::string prefix = platform::WithSlash(folder);
  for (const auto& e : entries) list.push_back(prefix + e.name);
}

bool PruneFolder(const std::string& name, int keep) {
  std::string folder = platform::WithSlash(GetExeDir() + name);
  std::vector<platform::DirEntry> entries;
  if (!platform::ListDir(folder, entries)) return true;
  // Only day logs take part: their names sort by date, and "error.txt" is not one of them.
  std::vector<std::string> dated;
  for (const auto& e : entries) {
    if (!e.isDir && IsDatedLogName(e.name)) dated.push_back(e.name);
  }
  // One more than keep stays: with keep 7 and 10 dated files, remain is 8 and the first 2 go. A
  // negative keep deletes every dated file.
  size_t remain = keep < 0 ? 0 : static_cast<size_t>(keep) + 1;
  if (dated.size() <= remain) return true;
  size_t drop = dated.size() - remain;
  // Oldest first relies on ListDir giving the names in ascending order, since nothing here sorts
  // them.
  for (size_t i = 0; i < drop; ++i) platform::RemoveFile(folder + dated[i]);
  return true;
}
