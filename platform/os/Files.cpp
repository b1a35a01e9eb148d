/*
 * Wraps POSIX file calls so that callers deal in whole buffers and a plain success flag. Reads and
 * writes open their own descriptor through a retrying open and hand it to an owner object that
 * closes it on early returns. Loops then carry on after signals and partial transfers. Writers
 * close explicitly at the end, because an error reported by close has to count as a failed write.
 */
#include "platform/os/Files.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace platform {
namespace {

class Fd {
 public:
  explicit Fd(int fd) : fd_(fd) {}
  ~Fd() {
    if (fd_ >= 0) ::close(fd_);
  }
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
  int get() const { return fd_; }
  bool ok() const { return fd_ >= 0; }
  // Forgets the descriptor before closing it, so the destructor cannot close the same number again
  // after another thread has been given it.
  bool Close() {
    int fd = fd_;
    fd_ = -1;
    return fd < 0 || ::close(fd) == 0;
  }

 private:
  int fd_;
};

int OpenRetry(const char* path, int flags, mode_t mode = 0644) {
  int fd;
  do {
    fd = ::open(path, flags | O_CLOEXEC, mode);
  } while (fd < 0 && errno == EINTR);
  return fd;
}

// write may take fewer bytes than offered, so pointer and length move on by what was taken: 10
// bytes with 4 accepted leaves 6 for the next round.
bool WriteAll(int fd, const void* data, size_t length) {
  const char* p = static_cast<const char*>(data);
  while (length > 0) {
    ssize_t n = ::write(fd, p, length);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    p += n;
    length -= static_cast<size_t>(n);
  }
  return true;
}

bool PWriteAll(int fd, const void* data, size_t length, uint64_t offset) {
  const char* p = static_cast<const char*>(data);
  while (length > 0) {
    ssize_t n = ::pwrite(fd, p, length, static_cast<off_t>(offset));
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    p += n;
    // pwrite does not move a file position, so the offset is advanced by hand: 100 bytes at 1000
    // with 60 taken continue with 40 at 1060.
    offset += static_cast<uint64_t>(n);
    length -= static_cast<size_t>(n);
  }
  return true;
}

bool SetRangeLock(int fd, short type, uint64_t offset, size_t length) {
  struct flock fl {};
  fl.l_type = type;
  fl.l_whence = SEEK_SET;
  fl.l_start = static_cast<off_t>(offset);
  fl.l_len = static_cast<off_t>(length);
  fl.l_pid = 0;  // required for open-file-description locks
  int rc;
  do {
    rc = ::fcntl(fd, F_OFD_SETLKW, &fl);
  } while (rc < 0 && errno == EINTR);
  return rc == 0;
}

}  // namespace

bool IsFile(const std::string& path) {
  struct stat st {};
  return !path.empty() && ::stat(path.c_str(), &st) == 0 && !S_ISDIR(st.st_mode);
}

int64_t FileSize(const std::string& path) {
  struct stat st {};
  if (path.empty() || ::stat(path.c_str(), &st) != 0 || S_ISDIR(st.st_mode)) return -1;
  return static_cast<int64_t>(st.st_size);
}

bool ReadFile(const std::string& path, std::string& out) {
  out.clear();
  Fd fd(OpenRetry(path.c_str(), O_RDONLY));
  if (!fd.ok()) return false;
  struct stat st {};
  // A folder can be opened read-only, so the open alone does not rule one out.
  if (::fstat(fd.get(), &st) != 0 || S_ISDIR(st.st_mode)) return false;
  std::string data;
  // The size only reserves memory; the loop reads to end of file, so a file that grows meanwhile
  // is still read on.
  data.reserve(static_cast<size_t>(st.st_size));
  char buf[65536];
  for (;;) {
    ssize_t n = ::read(fd.get(), buf, sizeof buf);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    if (n == 0) break;
    data.append(buf, static_cast<size_t>(n));
  }
  // Handed over only after a complete read, so a failure leaves out empty rather than partly
  // filled.
  out = std::move(data);
  return true;
}

bool WriteFile(const std::string& path, const void* data, size_t length) {
  Fd fd(OpenRetry(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC));
  if (!fd.ok()) return false;
  bool ok = WriteAll(fd.get(), data, length);
  // Close comes first in the expression so that it runs even when the write failed.
  return fd.Close() && ok;
}

bool AppendFile(const std::string& path, const void* data, size_t length) {
  Fd fd(OpenRetry(path.c_str(), O_WRONLY | O_CREAT | O_APPEND));
  if (!fd.ok()) return false;
  bool ok = WriteAll(fd.get(), data, length);
  return fd.Close() && ok;
}

bool CopyFile(const std::string& source, const std::string& destination) {
  Fd in(OpenRetry(source.c_str(), O_RDONLY));
  if (!in.ok()) return false;
  struct stat st {};
  // Checked before the destination is opened, since O_TRUNC would already have emptied it.
  if (::fstat(in.get(), &st) != 0 || S_ISDIR(st.st_mode)) return false;
  Fd out(OpenRetry(destination.c_str(), O_WRONLY | O_CREAT | O_TRUNC));
  if (!out.ok()) return false;
  std::vector<char> chunk(4096);
  for (;;) {
    ssize_t n = ::read(in.get(), chunk.data(), chunk.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    if (n == 0) break;
    if (!WriteAll(out.get(), chunk.data(), static_cast<size_t>(n))) return false;
  }
  return out.Close();
}

bool WriteAtLocked(const std::string& path, uint64_t offset, const void* data, size_t length) {
  // O_CREAT without O_TRUNC: a writer that creates the file can never cut off another's record.
  Fd fd(OpenRetry(path.c_str(), O_RDWR | O_CREAT));
  if (!fd.ok()) return false;
  // A lock length of 0 would mean everything from the offset to the end of the file, so an empty
  // write stops before locking.
  if (length == 0) return fd.Close();
  if (!SetRangeLock(fd.get(), F_WRLCK, offset, length)) return false;
  // A failed write skips the flush, but the unlock and close below run either way.
  bool ok = PWriteAll(fd.get(), data, length, offset) && ::fdatasync(fd.get()) == 0;
  SetRangeLock(fd.get(), F_UNLCK, offset, length);
  return fd.Close() && ok;
}

}  // namespace platform
