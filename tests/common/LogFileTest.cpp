/*
 * Checks the time stamps, the daily log file and the locking of AppendLogLine against a fake clock
 * and a fixed time zone. Each line is written as stamp, text and CR LF into a file named after the
 * local date, inside a Log folder that the test must create first. Since the fake time moves only
 * when a test moves it, whole file contents can be compared exactly.
 */
#include "common/LogFile.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "ProgramFolderFixture.h"
#include "common/Folders.h"
#include "platform/os/Clock.h"
#include "platform/os/Files.h"
#include "platform/os/TextCodec.h"

namespace {

// 2025-11-04 09:05:03.007 in Shanghai (UTC+8).
constexpr int64_t kMorning = 1762218303007;

class LogFileTest : public ProgramFolderTest {
 protected:
  // The order of these members matters: use_ refers to clock_, so it must be built after it and is
  // destroyed before it. The zone makes the expected local dates independent of the machine.
  ScopedTimeZone tz_{"Asia/Shanghai"};
  platform::FakeClock clock_{0, kMorning};
  platform::ScopedClock use_{clock_};

  std::string Raw(const std::string& path) {
    std::string s;
    platform::ReadFile(path, s);
    return s;
  }
};

TEST_F(LogFileTest, StampsHaveTheFixedForms) {
  EXPECT_EQ(GetDateSuffix(), "_2025-11-04");
  EXPECT_EQ(GetTimestampSuffix(), "_2025-11-04-09-05-03-007");
  EXPECT_EQ(GetTimestampTextW(), u"2025-11-04 09:05:03:007");
  EXPECT_EQ(GetLogDir(), Exe("Log/"));
  EXPECT_EQ(GetDayLogPath(), Exe("Log/_2025-11-04.txt"));
}

TEST_F(LogFileTest, LinesOfOneDayGoToOneFileAndMidnightStartsTheNext) {
  CreateFolder(GetLogDir(), false);
  CriticalSection section;
  EXPECT_EQ(AppendLogLine("Upgrade package version does not match, upgrade failed!", &section), 0);
  // 09:05:03.007 plus 14:54:56.992 gives the last millisecond of the day, so the single step below
  // crosses midnight.
  clock_.SetWall(kMorning + (14 * 3600 + 54 * 60 + 56) * 1000LL + 992);  // 23:59:59.999
  AppendLogLine("升级失败", &section);
  clock_.Advance(1);  // 00:00:00.000 of the next day
  AppendLogLine("next", &section);

  // No separator stands between the stamp and the text.
  EXPECT_EQ(Raw(Exe("Log/_2025-11-04.txt")),
            "_2025-11-04-09-05-03-007Upgrade package version does not match, upgrade failed!\r\n"
            "_2025-11-04-23-59-59-999升级失败\r\n");
  EXPECT_EQ(Raw(Exe("Log/_2025-11-05.txt")), "_2025-11-05-00-00-00-000next\r\n");
}

TEST_F(LogFileTest, WithoutTheLogFolderNothingIsWritten) {
  // The result is 0 here as well as after a successful write, so it does not tell whether the line
  // was stored. A null section is accepted.
  EXPECT_EQ(AppendLogLine("lost", nullptr), 0);
  EXPECT_FALSE(platform::IsDirectory(Exe("Log")));
  EXPECT_FALSE(platform::IsFile(Exe("Log/_2025-11-04.txt")));
}

// Parses "<stamp>T<thread> L<line> <payload>" and returns false on any deviation.
bool ParseLine(const std::string& line, const std::string& stamp, const std::string& payload, int& thread, int& n) {
  if (line.compare(0, stamp.size(), stamp) != 0) return false;
  size_t pos = stamp.size();
  if (pos >= line.size() || line[pos] != 'T') return false;
  size_t end = line.find(' ', pos);
  if (end == std::string::npos) return false;
  thread = std::stoi(line.substr(pos + 1, end - pos - 1));
  pos = end + 1;
  if (pos >= line.size() || line[pos] != 'L') return false;
  end = line.find(' ', pos);
  if (end == std::string::npos) return false;
  n = std::stoi(line.substr(pos + 1, end - pos - 1));
  // The rest of the line must equal the payload exactly, so a cut line or two lines run together
  // are rejected.
  return line.compare(end + 1, std::string::npos, payload) == 0;
}

TEST_F(LogFileTest, SixteenThreadsGiveCompleteLinesInEachThreadsOrder) {
  constexpr int kThreads = 16;
  constexpr int kLines = 10000;
  CreateFolder(GetLogDir(), false);
  CriticalSection logLock;
  const std::string payload(120, 'p');
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    // The thread number is captured by value because the loop changes t while the threads run; the
    // rest is shared by reference and outlives them through the joins below.
    threads.emplace_back([&, t] {
      for (int i = 0; i < kLines; ++i) AppendLogLine("T" + std::to_string(t) + " L" + std::to_string(i) + " " + payload, &logLock);
    });
  }
  for (auto& th : threads) th.join();

  std::string text = Raw(GetDayLogPath());
  // Holds the line number expected next from each thread. Threads may interleave freely, but each
  // one's own lines must appear as 0, 1, 2 and so on.
  std::vector<int> next(kThreads, 0);
  size_t lines = 0, bad = 0, pos = 0;
  while (pos < text.size()) {
    size_t end = text.find("\r\n", pos);
    // A tail without CR LF is an incomplete line; it counts as bad and ends the scan.
    if (end == std::string::npos) {
      ++bad;
      break;
    }
    std::string line = text.substr(pos, end - pos);
    pos = end + 2;
    ++lines;
    int t = -1, n = -1;
    // The range of t is tested before next[t] is read, so a garbled thread number cannot index
    // outside the vector.
    if (!ParseLine(line, "_2025-11-04-09-05-03-007", payload, t, n) || t < 0 || t >= kThreads || n != next[t]) {
      ++bad;
      continue;
    }
    ++next[t];
  }
  EXPECT_EQ(lines, static_cast<size_t>(kThreads * kLines));
  EXPECT_EQ(bad, 0u);
  for (int t = 0; t < kThreads; ++t) EXPECT_EQ(next[t], kLines) << "thread " << t;
}

}  // namespace
