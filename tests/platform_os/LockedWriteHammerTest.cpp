// Writers in two processes (two threads each) write whole records over the same ranges of one file
// that does not exist yet, while a reader takes the same byte-range locks and checks that it only
// ever sees whole records. Without the lock the reader catches half-written records; a writer that
// truncated the file on creation would wipe records already read back.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cstring>
#include <thread>
#include <vector>

#include "TempDir.h"
#include "platform/os/Files.h"

namespace {

constexpr size_t kRecord = 1024 * 1024;  // many pages, so an unlocked reader could see a torn write
constexpr int kSlots = 3;
constexpr int kWritesPerThread = 100;

uint8_t PatternByte(uint32_t seed, size_t i) { return static_cast<uint8_t>((seed * 2654435761u + i * 7u) >> 3); }

std::vector<uint8_t> MakeRecord(uint32_t seed) {
  std::vector<uint8_t> r(kRecord);
  std::memcpy(r.data(), &seed, sizeof seed);
  for (size_t i = sizeof seed; i < kRecord; ++i) r[i] = PatternByte(seed, i);
  return r;
}

// 1 = whole record, 0 = never written (all zero), -1 = torn.
int CheckRecord(const std::vector<uint8_t>& r) {
  uint32_t seed;
  std::memcpy(&seed, r.data(), sizeof seed);
  if (seed == 0) {
    for (uint8_t b : r)
      if (b != 0) return -1;
    return 0;
  }
  for (size_t i = sizeof seed; i < kRecord; ++i)
    if (r[i] != PatternByte(seed, i)) return -1;
  return 1;
}

bool LockedRead(int fd, off_t offset, std::vector<uint8_t>& out) {
  struct flock fl {};
  fl.l_type = F_RDLCK;
  fl.l_whence = SEEK_SET;
  fl.l_start = offset;
  fl.l_len = static_cast<off_t>(kRecord);
  if (::fcntl(fd, F_OFD_SETLKW, &fl) != 0) return false;
  out.assign(kRecord, 0);
  ssize_t n = ::pread(fd, out.data(), kRecord, offset);
  fl.l_type = F_UNLCK;
  ::fcntl(fd, F_OFD_SETLK, &fl);
  if (n < 0) return false;
  return true;  // a short read leaves zeros: the record is not there yet
}

void Writers(const std::string& path, uint32_t process, bool& ok) {
  std::vector<std::thread> threads;
  std::vector<int> results(2, 1);
  for (uint32_t t = 0; t < 2; ++t) {
    threads.emplace_back([&, t] {
      for (int i = 0; i < kWritesPerThread; ++i) {
        uint32_t seed = (process << 24) | (t << 16) | static_cast<uint32_t>(i + 1);
        auto rec = MakeRecord(seed);
        uint64_t offset = static_cast<uint64_t>((i + t) % kSlots) * kRecord;
        if (!platform::WriteAtLocked(path, offset, rec.data(), rec.size())) results[t] = 0;
      }
    });
  }
  for (auto& th : threads) th.join();
  ok = results[0] && results[1];
}

TEST(WriteAtLocked, TwoProcessesHammeringTheSameRangesLeaveNoTornRecord) {
  TempDir tmp;
  const std::string path = tmp / "records";

  pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    bool ok = false;
    Writers(path, 2, ok);
    ::_exit(ok ? 0 : 1);
  }

  bool parentOk = false;
  std::atomic<bool> parentDone{false};
  std::thread writers([&] {
    Writers(path, 1, parentOk);
    parentDone = true;
  });

  // Read for as long as any writer runs.
  int torn = 0, whole = 0, status = 0;
  bool childDone = false;
  std::vector<uint8_t> rec;
  int fd = -1;
  while (!childDone || !parentDone) {
    if (!childDone && ::waitpid(child, &status, WNOHANG) == child) childDone = true;
    if (fd < 0) fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) continue;
    for (int s = 0; s < kSlots; ++s) {
      ASSERT_TRUE(LockedRead(fd, static_cast<off_t>(s) * static_cast<off_t>(kRecord), rec));
      int r = CheckRecord(rec);
      torn += r < 0;
      whole += r > 0;
    }
  }
  writers.join();
  EXPECT_GT(whole, 0);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  EXPECT_TRUE(parentOk);
  EXPECT_EQ(torn, 0);

  // Afterwards every slot holds one whole record of one of the writers.
  if (fd < 0) fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  ASSERT_GE(fd, 0);
  EXPECT_EQ(::lseek(fd, 0, SEEK_END), static_cast<off_t>(kSlots * kRecord));
  for (int s = 0; s < kSlots; ++s) {
    ASSERT_TRUE(LockedRead(fd, static_cast<off_t>(s) * static_cast<off_t>(kRecord), rec));
    EXPECT_EQ(CheckRecord(rec), 1) << "slot " << s;
  }
  ::close(fd);
}

}  // namespace
