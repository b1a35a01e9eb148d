// A writer in another process, or in another thread of this one, waits while the range is locked.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

#include "TempDir.h"
#include "platform/os/Files.h"

namespace {

// Takes or, with F_UNLCK, releases a lock without ever waiting. The lock belongs to this open file
// and not to the process, so it also holds back another thread that opens the same path, which
// ordinary process-owned record locks would not do.
bool HoldLock(int fd, short type, off_t start, off_t length) {
  // Zeroed as a whole because these lock commands require l_pid to be 0.
  struct flock fl {};
  fl.l_type = type;
  fl.l_whence = SEEK_SET;
  fl.l_start = start;
  fl.l_len = length;
  return ::fcntl(fd, F_OFD_SETLK, &fl) == 0;
}

// True once the task sits in the fcntl call, i.e. it waits for the lock; false when it finished
// (or vanished) without waiting.
bool BlockedInFcntl(const std::string& procTask) {
  // Bounded, so a writer that never gets to the lock fails the test instead of hanging it.
  for (long spins = 0; spins < 10000000; ++spins) {
    std::ifstream f(procTask + "/syscall");
    long nr = -1;
    // The file starts with the number of the system call the task is blocked in. For a running
    // task it holds a word instead, the read fails, and the loop tries again.
    if (f >> nr && nr == SYS_fcntl) return true;
    std::ifstream stat(procTask + "/stat");
    std::string pid, comm, state;
    // Z is an ended process not yet waited for and X a dead one: the writer got through without
    // blocking.
    if (!(stat >> pid >> comm >> state) || state == "Z" || state == "X") return false;
    std::this_thread::yield();
  }
  return false;
}

std::string Contents(const std::string& path) {
  std::string s;
  platform::ReadFile(path, s);
  return s;
}

TEST(WriteAtLocked, AnotherProcessWaitsForAnOverlappingLock) {
  TempDir tmp;
  const std::string path = tmp / "rec";
  ASSERT_TRUE(platform::WriteFile(path, "................", 16));
  int fd = ::open(path.c_str(), O_RDWR | O_CLOEXEC);
  ASSERT_GE(fd, 0);
  ASSERT_TRUE(HoldLock(fd, F_WRLCK, 4, 4));  // bytes 4..7

  pid_t child = ::fork();
  ASSERT_GE(child, 0);
  // _exit keeps the child from running the exit handlers and flushing the output buffers it copied
  // from the parent.
  if (child == 0) ::_exit(platform::WriteAtLocked(path, 6, "XXXX", 4) ? 0 : 1);  // bytes 6..9

  // Must come before the content check: an unchanged file would otherwise only mean that the child
  // had not started.
  ASSERT_TRUE(BlockedInFcntl("/proc/" + std::to_string(child)));
  EXPECT_EQ(Contents(path), "................");
  ASSERT_TRUE(HoldLock(fd, F_UNLCK, 4, 4));
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  // Only bytes 6 and 7 overlapped the lock, yet the whole write waited, as the unchanged content
  // above shows.
  EXPECT_EQ(Contents(path), "......XXXX......");
  ::close(fd);
}

TEST(WriteAtLocked, AnotherThreadOfTheSameProcessWaitsToo) {
  TempDir tmp;
  const std::string path = tmp / "rec";
  ASSERT_TRUE(platform::WriteFile(path, "........", 8));
  int fd = ::open(path.c_str(), O_RDWR | O_CLOEXEC);
  ASSERT_GE(fd, 0);
  ASSERT_TRUE(HoldLock(fd, F_WRLCK, 0, 8));

  // No thread has the id 0, so it stands for not started yet.
  std::atomic<pid_t> tid{0};
  std::atomic<bool> ok{false};
  std::thread writer([&] {
    // The folders under /proc/self/task are named by kernel thread ids, which std::thread does not
    // give.
    tid = static_cast<pid_t>(::syscall(SYS_gettid));
    ok = platform::WriteAtLocked(path, 0, "AB", 2);
  });
  while (tid == 0) std::this_thread::yield();
  ASSERT_TRUE(BlockedInFcntl("/proc/self/task/" + std::to_string(tid.load())));
  EXPECT_EQ(Contents(path), "........");
  ASSERT_TRUE(HoldLock(fd, F_UNLCK, 0, 8));
  writer.join();
  EXPECT_TRUE(ok);
  EXPECT_EQ(Contents(path), "AB......");
  ::close(fd);
}

TEST(WriteAtLocked, DisjointRangesDoNotWait) {
  TempDir tmp;
  const std::string path = tmp / "rec";
  ASSERT_TRUE(platform::WriteFile(path, "........", 8));
  int fd = ::open(path.c_str(), O_RDWR | O_CLOEXEC);
  ASSERT_GE(fd, 0);
  // Locks bytes 0..3; the write covers 4..7 and touches the range without overlapping it.
  ASSERT_TRUE(HoldLock(fd, F_WRLCK, 0, 4));
  EXPECT_TRUE(platform::WriteAtLocked(path, 4, "ZZZZ", 4));  // would hang if the ranges were wrong
  EXPECT_EQ(Contents(path), "....ZZZZ");
  ::close(fd);
}

}  // namespace
