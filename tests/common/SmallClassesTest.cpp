/*
 * Checks the two scope guards, one for a flag and one for a lock. FlagGuard writes one value on
 * entry and another on exit, for plain and atomic flags alike, while ScopedLock holds a
 * CriticalSection until its scope ends. Both accept a null pointer and then do nothing. The lock
 * is probed from a second thread, since its owner may enter it again and would notice nothing.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <stdexcept>
#include <thread>
#include <vector>

#include "common/CriticalSection.h"
#include "common/FlagGuard.h"
#include "common/ScopedLock.h"

namespace {

struct FlagCase {
  bool before;
  bool set;
  bool restore;
};

TEST(FlagGuard, WritesTheSetValueThenTheFixedRestoreValue) {
  // The restore value is the one given, never the flag's earlier value.
  const FlagCase cases[] = {
      {false, true, false}, {true, true, false}, {false, false, true}, {true, false, true}, {true, true, true},
  };
  // The row {true, true, false} is the telling one: a guard that saved the old value would leave
  // true, but the flag must end as false.
  for (const auto& c : cases) {
    bool flag = c.before;
    {
      FlagGuard guard(&flag, c.set, c.restore);
      EXPECT_EQ(flag, c.set);
    }
    EXPECT_EQ(flag, c.restore) << c.before << c.set << c.restore;

    std::atomic<bool> shared{c.before};
    {
      FlagGuard guard(&shared, c.set, c.restore);
      EXPECT_EQ(shared.load(), c.set);
    }
    EXPECT_EQ(shared.load(), c.restore);
  }
}

TEST(FlagGuard, NullFlagIsLeftAlone) {
  FlagGuard a(static_cast<bool*>(nullptr), true, false);
  FlagGuard b(static_cast<std::atomic<bool>*>(nullptr), true, false);
  SUCCEED();
}

// The guard's destructor runs during stack unwinding, so a busy flag does not stay set after an
// early exit.
TEST(FlagGuard, RestoresWhenTheScopeIsLeftByAnException) {
  bool busy = false;
  try {
    FlagGuard guard(&busy, true, false);
    throw std::runtime_error("early");
  } catch (const std::runtime_error&) {
  }
  EXPECT_FALSE(busy);
}

TEST(ScopedLock, HoldsTheSectionForTheScopeOnly) {
  CriticalSection section;
  std::atomic<bool> otherGotIt{false};
  {
    ScopedLock lock(&section);
    std::thread other([&] { otherGotIt = section.try_lock(); });
    // The join comes before the check, so the result has been written while the lock is still
    // held.
    other.join();
    EXPECT_FALSE(otherGotIt);
  }
  std::thread other([&] {
    otherGotIt = section.try_lock();
    // A successful try_lock must be released by the thread that took it, before that thread ends.
    if (otherGotIt) section.Leave();
  });
  other.join();
  EXPECT_TRUE(otherGotIt);
}

TEST(ScopedLock, NullPointerHoldsNothing) {
  ScopedLock lock(nullptr);  // must neither crash here nor at the end of the scope
  SUCCEED();
}

TEST(ScopedLock, TheOwnerMayEnterAgain) {
  CriticalSection section;
  ScopedLock outer(&section);
  ScopedLock inner(&section);  // would deadlock on a non-recursive lock
  // Starts as true, so the false expected below can come only from the failed try_lock.
  std::atomic<bool> otherGotIt{true};
  std::thread other([&] { otherGotIt = section.try_lock(); });
  other.join();
  EXPECT_FALSE(otherGotIt);
}

TEST(ScopedLock, SerialisesReadModifyWriteAcrossThreads) {
  CriticalSection section;
  // Deliberately not atomic, with the read and the write as separate steps: without the lock, two
  // threads could read the same value and lose an increment.
  long counter = 0;
  std::vector<std::thread> threads;
  for (int t = 0; t < 8; ++t) {
    threads.emplace_back([&] {
      for (int i = 0; i < 20000; ++i) {
        ScopedLock lock(&section);
        long v = counter;
        counter = v + 1;
      }
    });
  }
  for (auto& th : threads) th.join();
  EXPECT_EQ(counter, 8 * 20000);
}

}  // namespace
