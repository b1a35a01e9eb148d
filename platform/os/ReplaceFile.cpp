#include "platform/os/ReplaceFile.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace platform {

namespace {

bool WriteAllBytes(int fd, const void* data, size_t length) {
  const char* p = static_cast<const char*>(data);
  while (length > 0) {
    ssize_t n = ::write(fd, p, length);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    p += n;
    length -= size_t(n);
  }
  return true;
}

std::string FolderOf(const std::string& path) {
  const size_t slash = path.find_last_of('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

std::string TemporaryOf(const std::string& path) { return path + "." + std::to_string(::getpid()) + ".tmp"; }

void SyncFolderOf(const std::string& path) {
  int dir = ::open(FolderOf(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir >= 0) {
    ::fsync(dir);
    ::close(dir);
  }
}

// The process id of a name "<name>.<digits>.tmp"; 0 when the name is not one.
pid_t TemporaryOwner(const std::string& name) {
  constexpr char kTail[] = ".tmp";
  if (name.size() < 6 || name.compare(name.size() - 4, 4, kTail) != 0) return 0;
  const size_t end = name.size() - 4;
  size_t start = end;
  while (start > 0 && name[start - 1] >= '0' && name[start - 1] <= '9') --start;
  if (start == end || start < 2 || name[start - 1] != '.' || end - start > 9) return 0;
  return pid_t(std::strtol(name.c_str() + start, nullptr, 10));
}

}  // namespace

bool ReplaceFileAtomically(const std::string& path, const void* data, size_t length) {
  // One temporary name per process, so two programs saving the same file never share one.
  const std::string temp = TemporaryOf(path);
  int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) return false;
  bool ok = WriteAllBytes(fd, data, length) && ::fsync(fd) == 0;
  ok = ::close(fd) == 0 && ok;
  if (!ok || ::rename(temp.c_str(), path.c_str()) != 0) {
    ::unlink(temp.c_str());
    return false;
  }
  // The rename itself is made durable with the folder's entry.
  SyncFolderOf(path);
  return true;
}

bool KeepFileAs(const std::string& path, const std::string& copy) {
  const std::string temp = TemporaryOf(copy);
  ::unlink(temp.c_str());
  if (::link(path.c_str(), temp.c_str()) == 0) {
    if (::rename(temp.c_str(), copy.c_str()) == 0) {
      SyncFolderOf(copy);
      return true;
    }
    ::unlink(temp.c_str());
  }
  // No second link here (a file system without them): the bytes, or at least the file itself.
  std::string bytes;
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd >= 0) {
    bool ok = true;
    char buffer[65536];
    for (;;) {
      const ssize_t n = ::read(fd, buffer, sizeof buffer);
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) ok = false;
      if (n <= 0) break;
      bytes.append(buffer, size_t(n));
    }
    ::close(fd);
    if (ok && ReplaceFileAtomically(copy, bytes.data(), bytes.size())) return true;
  }
  if (::rename(path.c_str(), copy.c_str()) != 0) return false;
  SyncFolderOf(copy);
  return true;
}

int RemoveStaleTemporaries(const std::string& folder) {
  DIR* dir = ::opendir(folder.c_str());
  if (dir == nullptr) return 0;
  std::vector<std::string> stale;
  while (const dirent* entry = ::readdir(dir)) {
    const std::string name = entry->d_name;
    const pid_t owner = TemporaryOwner(name);
    if (owner <= 0) continue;
    // A process that still runs may be writing it (EPERM: it runs under another user).
    if (owner != ::getpid() && (::kill(owner, 0) == 0 || errno == EPERM)) continue;
    stale.push_back(name);
  }
  ::closedir(dir);
  const std::string base = folder.empty() || folder.back() == '/' ? folder : folder + "/";
  int removed = 0;
  for (const std::string& name : stale) {
    struct stat info {};
    if (::lstat((base + name).c_str(), &info) == 0 && S_ISREG(info.st_mode) && ::unlink((base + name).c_str()) == 0)
      ++removed;
  }
  return removed;
}

}  // namespace platform
