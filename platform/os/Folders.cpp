/*
 * Creates, lists and deletes folders. Listing gathers the entries, drops the dot names and sorts
 * them with the shared name comparison. Tree deletion builds on listing: it goes depth first,
 * unlinks whatever is not a folder, and removes each folder after its contents.
 */
#include "platform/os/Folders.h"

#include <algorithm>
#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {
namespace {

char Lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

std::string Join(const std::string& folder, const std::string& name) {
  if (!folder.empty() && folder.back() == '/') return folder + name;
  return folder + "/" + name;
}

}  // namespace

bool NameLess(const std::string& a, const std::string& b) {
  size_t n = std::min(a.size(), b.size());
  for (size_t i = 0; i < n; ++i) {
    char x = Lower(a[i]), y = Lower(b[i]);
    // Compared as unsigned because plain char may be signed, which would put bytes above 127
    // before ASCII.
    if (x != y) return static_cast<unsigned char>(x) < static_cast<unsigned char>(y);
  }
  // One name is a prefix of the other, ignoring case: "ab" sorts before "ABC". At equal length raw
  // bytes decide, so "A" precedes "a" and only identical names tie.
  if (a.size() != b.size()) return a.size() < b.size();
  return a < b;
}

bool IsDirectory(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool MakeDir(const std::string& path) {
  if (path.empty()) return false;
  if (::mkdir(path.c_str(), 0755) == 0) return true;
  // EEXIST also arises when a plain file has the name, hence the folder check. A folder made by
  // another process in the meantime counts as success.
  return errno == EEXIST && IsDirectory(path);
}

bool MakeDirs(const std::string& path) {
  if (path.empty()) return false;
  if (IsDirectory(path)) return true;
  // The search starts at 1 to skip a leading slash: "/a/b/c" tries "/a", then "/a/b". Failures
  // here are ignored because the final MakeDir then fails too.
  for (size_t pos = path.find('/', 1); pos != std::string::npos; pos = path.find('/', pos + 1)) {
    std::string part = path.substr(0, pos);
    if (!IsDirectory(part)) ::mkdir(part.c_str(), 0755);
  }
  return MakeDir(path);
}

bool ListDir(const std::string& folder, std::vector<DirEntry>& out) {
  DIR* dir = ::opendir(folder.empty() ? "." : folder.c_str());
  if (!dir) return false;
  std::vector<DirEntry> entries;
  while (dirent* e = ::readdir(dir)) {
    std::string name = e->d_name;
    if (name == "." || name == "..") continue;
    bool isDir = false;
    if (e->d_type == DT_DIR) {
      isDir = true;
    } else if (e->d_type == DT_UNKNOWN) {
      struct stat st {};
      isDir = ::fstatat(::dirfd(dir), e->d_name, &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISDIR(st.st_mode);
    }
    entries.push_back({std::move(name), isDir});
  }
  ::closedir(dir);
  std::sort(entries.begin(), entries.end(),
            [](const DirEntry& a, const DirEntry& b) { return NameLess(a.name, b.name); });
  // Appends after whatever out already holds; on failure out is untouched.
  out.insert(out.end(), entries.begin(), entries.end());
  return true;
}

bool RemoveFile(const std::string& path) { return ::unlink(path.c_str()) == 0; }

bool RemoveTree(const std::string& path) {
  if (path.empty()) return false;
  struct stat st {};
  if (::lstat(path.c_str(), &st) != 0) return false;
  if (!S_ISDIR(st.st_mode)) return ::unlink(path.c_str()) == 0;
  // A folder without write or search permission cannot be emptied; open it up first.
  ::chmod(path.c_str(), (st.st_mode & 07777) | S_IRWXU);
  std::vector<DirEntry> entries;
  if (ListDir(path, entries)) {
    for (const DirEntry& e : entries) {
      std::string child = Join(path, e.name);
      if (e.isDir)
        RemoveTree(child);
      else
        ::unlink(child.c_str());
    }
  }
  // rmdir refuses a folder that still has entries, so this one result also covers children that
  // could not be deleted.
  return ::rmdir(path.c_str()) == 0;
}

}  // namespace platform
