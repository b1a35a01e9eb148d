// The coded log line and the day file.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "boardlink/link/BoardLinkSet.h"
#include "boardlink/link/CodedLog.h"
#include "platform/os/Clock.h"
#include "platform/os/Paths.h"

namespace fs = std::filesystem;

namespace {
// Checks the log writer against real files: the program folder is redirected to a temporary one
// with a Log subfolder, and the written bytes are read back. Where stamps matter, a fake clock
// fixes the time, so whole lines and file names can be compared. The same output is reached
// directly, through a board link and through the link set.
class CodedLogFile : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = fs::temp_directory_path() / ("zorvik-log-" + std::to_string(::getpid()));
        fs::remove_all(dir_);
        fs::create_directories(dir_ / "Log");
        platform::SetExeDirOverride(dir_.string());
    }
    void TearDown() override {
        platform::SetExeDirOverride("");
        fs::remove_all(dir_);
    }
    std::string Read(const std::string& name) {
        // Binary mode keeps the \r\n line ends as written; a missing file reads as an empty text.
        std::ifstream in(dir_ / "Log" / name, std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    fs::path dir_;
};

// Turns a local wall time into milliseconds since the epoch, so the expected stamps hold in
// whatever time zone the test runs.
int64_t LocalMillis(int y, int mo, int d, int h, int mi, int s, int ms) {
    std::tm t{};
    t.tm_year = y - 1900;
    t.tm_mon = mo - 1;
    t.tm_mday = d;
    t.tm_hour = h;
    t.tm_min = mi;
    t.tm_sec = s;
    // -1 lets mktime work out whether daylight saving time applies.
    t.tm_isdst = -1;
    return int64_t(std::mktime(&t)) * 1000 + ms;
}
}  // namespace

TEST_F(CodedLogFile, LineHasStampCodeAndTextInTheDayFile) {
    platform::FakeClock clock(0, LocalMillis(2025, 11, 4, 9, 5, 3, 7));
    platform::ScopedClock use(clock);
    CriticalSection lock;
    WriteCodedLog(&lock, 3218, "开始连接数据包");
    WriteCodedLog(&lock, -7, "minus");
    // An empty text writes no line at all, so the expected output has three lines for four calls.
    WriteCodedLog(&lock, 0, "");
    // The newline in the text becomes \r\n and the line's own end follows, which gives the two
    // line ends in the expected output.
    WriteCodedLog(&lock, 0, "ends\n");
    EXPECT_EQ(Read("_2025-11-04.txt"),
              "_2025-11-04-09-05-03-007: 3218 开始连接数据包\r\n"
              "_2025-11-04-09-05-03-007: -7 minus\r\n"
              "_2025-11-04-09-05-03-007: 0 ends\r\n\r\n");
    WriteCodedLog(&lock, 5, "named", "other.txt");
    EXPECT_EQ(Read("other.txt"), "_2025-11-04-09-05-03-007: 5 named\r\n");
}

TEST_F(CodedLogFile, LinesAroundMidnightGoToTheirOwnDay) {
    platform::FakeClock clock(0, LocalMillis(2025, 12, 31, 23, 59, 59, 999));
    platform::ScopedClock use(clock);
    WriteCodedLog(nullptr, 1, "old");
    // One millisecond moves 23:59:59.999 into the next day, month and year, and with it into
    // another file.
    clock.Advance(1);
    WriteCodedLog(nullptr, 2, "new");
    EXPECT_EQ(Read("_2025-12-31.txt"), "_2025-12-31-23-59-59-999: 1 old\r\n");
    EXPECT_EQ(Read("_2026-01-01.txt"), "_2026-01-01-00-00-00-000: 2 new\r\n");
}

TEST_F(CodedLogFile, ConcurrentWritersLeaveWholeLines) {
    BoardLinkSet set;
    constexpr int kEach = 300;
    // Board 0 gets the lock that the set itself logs under; with separate locks the two paths
    // would not exclude each other.
    set.Board(0)->SetSharedLock(set.LogLock());
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        // t is captured by value because the loop changes it while the threads run. Threads 1 and
        // 3 write through the set, 0 and 2 through the board.
        threads.emplace_back([&, t] {
            for (int i = 0; i < kEach; ++i) {
                if (t % 2) {
                    set.WriteLog(t, std::string(100, char('a' + t)));
                } else {
                    set.Board(0)->WriteLog(t, std::string(100, char('a' + t)));
                }
            }
        });
    }
    for (auto& th : threads) th.join();
    int lines = 0;
    // The real clock runs here, so the lines may be spread over two day files if midnight passes.
    for (const auto& entry : fs::directory_iterator(dir_ / "Log")) {
        std::ifstream in(entry.path());
        std::string line;
        while (std::getline(in, line)) {
            ++lines;
            // 100 letters plus the '\r', since getline removes only the '\n'.
            ASSERT_GE(line.size(), 101u);
            ASSERT_EQ(line.back(), '\r');
            const std::string tail = line.substr(line.size() - 101, 100);
            // A tail of one repeated letter shows that no other writer got into the line.
            EXPECT_EQ(tail, std::string(100, tail[0])) << line;
        }
    }
    EXPECT_EQ(lines, 4 * kEach);
}

TEST_F(CodedLogFile, MissingLogFolderLosesTheLineQuietly) {
    fs::remove_all(dir_ / "Log");
    WriteCodedLog(nullptr, 1, "lost");
    EXPECT_FALSE(fs::exists(dir_ / "Log"));
}

TEST_F(CodedLogFile, JoinedBoardLineUsesItsCode) {
    platform::FakeClock clock(0, LocalMillis(2025, 11, 4, 0, 0, 0, 0));
    platform::ScopedClock use(clock);
    BoardLinkSet set;
    set.Board(0)->SetSharedLock(set.LogLock());
    // The three parts are joined without separators under code 3267; the plain text below goes out
    // under code 0.
    set.Board(0)->WriteLogJoined("a", "b", "c");
    set.WriteLogText("t");
    set.WriteLogW(9, u"宽");
    EXPECT_EQ(Read("_2025-11-04.txt"),
              "_2025-11-04-00-00-00-000: 3267 abc\r\n_2025-11-04-00-00-00-000: 0 t\r\n"
              "_2025-11-04-00-00-00-000: 9 宽\r\n");
}
