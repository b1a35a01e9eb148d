// The error log beside the program: the entry line, the trim of the run's text and the rewrite,
// nothing for an empty text, whole lines from many threads.
#include "printjob/records/ErrorLog.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "common/FileIO.h"
#include "platform/os/Clock.h"
#include "platform/os/Files.h"
#include "platform/os/Folders.h"
#include "tests/common/KillAtSyscall.h"
#include "tests/common/ProgramFolderFixture.h"

namespace {

// 2024-05-01 08:30:00.123 in Shanghai (UTC+8).
constexpr int64_t kMorning = 1714523400123;

class ErrorLogTest : public ProgramFolderTest {
protected:
    ScopedTimeZone tz_{"Asia/Shanghai"};
    platform::FakeClock clock_{0, kMorning};
    platform::ScopedClock use_{clock_};

    std::string File() {
        std::string s;
        platform::ReadFile(Exe("Log/error.txt"), s);
        return s;
    }
    // The whole entry for code 1 and a text of n letters: prefix, "1 ", text, CR LF.
    static std::string Entry(size_t n, char letter) {
        return "_2024-05-01-08-30-00-123: 1 " + std::string(n, letter) + "\r\n";
    }
};

TEST_F(ErrorLogTest, EntryIsStampCodeTextAndCrLfInLogBesideTheProgram) {
    ErrorLog log;
    log.Write(7, "abc");
    EXPECT_EQ(File(), "_2024-05-01-08-30-00-123: 7 abc\r\n");
    clock_.Advance(1500);
    log.Write(16218, "重发 3");
    EXPECT_EQ(File(), "_2024-05-01-08-30-00-123: 7 abc\r\n_2024-05-01-08-30-01-623: 16218 重发 3\r\n");
    EXPECT_EQ(ErrorLog::FilePath(), Exe("Log/error.txt"));
}

TEST_F(ErrorLogTest, EmptyTextWritesNoFolderNoFileNoEntry) {
    ErrorLog log;
    log.Write(7, "");
    EXPECT_FALSE(platform::IsDirectory(Exe("Log")));
    EXPECT_EQ(log.MemoryLength(), 0u);
}

TEST_F(ErrorLogTest, PassingTwoHundredThousandCharactersRewritesTheFileWithTheLastOnes) {
    ASSERT_TRUE(platform::MakeDir(Exe("Log")));
    const std::string earlierRun = "_2024-04-30-10-00-00-000: 1933 from the run before\r\n";
    ASSERT_TRUE(WriteBinaryFile(Exe("Log/error.txt"), earlierRun.data(), int32_t(earlierRun.size())));

    ErrorLog log;
    std::string all;
    // 1999 entries of 100 characters and one of 90: 199,990 characters.
    for (int i = 0; i < 1999; ++i) {
        const char letter = char('a' + i % 26);
        log.Write(1, std::string(100 - 30, letter));
        all += Entry(70, letter);
    }
    log.Write(1, std::string(60, 'Z'));
    all += Entry(60, 'Z');
    ASSERT_EQ(all.size(), 199990u);
    EXPECT_EQ(log.MemoryLength(), 199990u);
    EXPECT_EQ(File(), earlierRun + all);  // below the limit the file only grows

    // 40 more: 200,030, cut to the last 200,000 (inside the first entry).
    log.Write(1, std::string(10, 'Q'));
    all += Entry(10, 'Q');
    const std::string kept = all.substr(all.size() - 200000);
    EXPECT_EQ(log.MemoryLength(), 200000u);
    EXPECT_EQ(File(), kept);
    // The first kept line starts inside the first entry: its last 68 letters.
    EXPECT_EQ(File().substr(0, 70), std::string(68, 'a') + "\r\n");

    // A later entry goes to the file and, with the text past the limit again, the file again
    // holds the last 200,000 characters.
    log.Write(2, "after");
    const std::string later = kept + "_2024-05-01-08-30-00-123: 2 after\r\n";
    EXPECT_EQ(File(), later.substr(later.size() - 200000));
}

// The trim killed after each system call it makes, one run per call: the log on disk is always
// whole, either as it was before the entry (with or without the entry appended) or trimmed.
TEST_F(ErrorLogTest, KilledAtAnyStepOfTheTrimLeavesAWholeLog) {
    ASSERT_TRUE(platform::MakeDir(Exe("Log")));
    bool finished = false;
    for (int killAt = 1; !finished && killAt < 400; ++killAt) {
        SCOPED_TRACE(killAt);
        // The log as the child leaves it before the entries that pass the limit.
        const auto fill = [](ErrorLog& log) {
            for (int i = 0; i < 1999; ++i) log.Write(1, std::string(70, char('a' + i % 26)));
            log.Write(1, std::string(60, 'Z'));
        };
        platform::RemoveFile(Exe("Log/error.txt"));
        {
            ErrorLog same;
            fill(same);
        }
        const std::string before = File();
        platform::RemoveFile(Exe("Log/error.txt"));
        ErrorLog log;
        const crashtest::Run run = crashtest::RunKilledAtStop(
            killAt, [&] { fill(log); }, [&] { log.Write(1, std::string(10, 'Q')); });  // the trim
        ASSERT_NE(run, crashtest::Run::Failed);
        finished = run == crashtest::Run::Finished;
        const std::string now = File();
        const bool untrimmed = now.size() >= before.size() && now.compare(0, before.size(), before) == 0;
        const bool trimmed = now.size() == ErrorLog::kMaxCharacters && now.ends_with(Entry(10, 'Q'));
        EXPECT_TRUE(untrimmed || trimmed) << "log of " << now.size() << " bytes";
    }
    EXPECT_TRUE(finished);
    EXPECT_EQ(File().size(), ErrorLog::kMaxCharacters);
}

TEST_F(ErrorLogTest, LimitCountsCharactersNotBytes) {
    // Chinese text: three bytes each in the file, one character in the limit.
    ErrorLog log;
    const std::string word = "网络连接失败";  // 6 characters, 18 bytes
    std::string text;
    for (int i = 0; i < 20; ++i) text += word;  // 120 characters
    // Entry: 26 + "1 " + 120 + CR LF = 150 characters; 1333 entries = 199,950.
    for (int i = 0; i < 1333; ++i) log.Write(1, text);
    EXPECT_EQ(log.MemoryLength(), 199950u);
    std::string file = File();
    EXPECT_EQ(file.size(), 1333u * (30 + 360));  // far past 200,000 bytes, not cut
    log.Write(1, text);
    EXPECT_EQ(log.MemoryLength(), 200000u);
    file = File();
    // 200,100 characters: the first 100 go (the stamp, the code and 72 Chinese characters), the
    // rest of that entry (48 characters and CR LF) and 1333 whole entries stay.
    EXPECT_EQ(file.substr(0, 9), "网络连");
    EXPECT_EQ(file.size(), 48u * 3 + 2 + 1333u * (30 + 360));
}

TEST_F(ErrorLogTest, EntriesFromManyThreadsStayWholeLines) {
    ErrorLog log;
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; ++t)
        threads.emplace_back([&log, t] {
            for (int i = 0; i < 200; ++i) log.Write(t, "thread " + std::to_string(t) + " entry " + std::to_string(i));
        });
    for (auto& thread : threads) thread.join();
    const std::string file = File();
    size_t lines = 0;
    size_t start = 0;
    while (start < file.size()) {
        const size_t end = file.find("\r\n", start);
        ASSERT_NE(end, std::string::npos);
        const std::string line = file.substr(start, end - start);
        EXPECT_EQ(line.rfind("_2024-05-01-08-30-00-123: ", 0), 0u) << line;
        EXPECT_NE(line.find(" entry "), std::string::npos) << line;
        ++lines;
        start = end + 2;
    }
    EXPECT_EQ(lines, 1600u);
    EXPECT_EQ(log.MemoryLength(), file.size());
}

TEST_F(ErrorLogTest, FileThatCannotBeOpenedKeepsTheEntryInMemory) {
    // "Log" is a file, so no folder and no error.txt can be made.
    ASSERT_TRUE(WriteBinaryFile(Exe("Log"), "x", 1));
    ErrorLog log;
    log.Write(7, "abc");
    EXPECT_EQ(log.MemoryLength(), 33u);
    EXPECT_FALSE(platform::IsDirectory(Exe("Log")));
}

}  // namespace
