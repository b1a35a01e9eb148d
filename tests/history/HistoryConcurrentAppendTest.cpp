// Warnings from many threads at once: every one gets its own record.
#include <gtest/gtest.h>

#include <set>
#include <thread>

#include "HistoryFixture.h"
#include "history/HistoryAppend.h"
#include "history/HistoryText.h"
#include "platform/os/Clock.h"

namespace {

using HistoryConcurrentAppendTest = HistoryTest;

TEST_F(HistoryConcurrentAppendTest, EightThreadsOfFiveHundredWarningsGiveFourThousandRecords)
{
    ASSERT_TRUE(platform::MakeDirs(Data("temp/PrintHistory")));
    constexpr int kThreads = 8;
    constexpr int kEach = 500;
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([t] {
            // The thread number and the index together make each text different, which the count
            // of distinct texts below relies on.
            for (int i = 0; i < kEach; ++i)
                EXPECT_TRUE(AppendWarnHistoryRecord(
                    EventHistoryRecord("警告 " + std::to_string(t) + "-" + std::to_string(i))));
        });
    for (auto& th : threads)
        th.join();

    const std::string bytes = Raw(History("WarnHistory"));
    // A record takes 212 bytes, so 8 x 500 records make 848000 bytes, and a lost one would shorten
    // the file.
    ASSERT_EQ(bytes.size(), size_t(kThreads * kEach) * 212);
    std::set<std::string> texts;
    for (size_t at = 0; at < bytes.size(); at += 212) {
        EventHistoryRecord r;
        std::memcpy(&r, bytes.data() + at, sizeof r);
        ASSERT_TRUE(IsTimeText(r.time)) << "record at " << at;
        texts.insert(HistoryTextBytes(r.text, sizeof r.text));
    }
    // The size alone would not show a record written twice or mixed with another; either would
    // leave fewer than 4000 distinct texts.
    EXPECT_EQ(texts.size(), size_t(kThreads * kEach));
}

// A record made earlier but written later (its thread held back before the write) must not stand
// behind a later time in the file.
TEST_F(HistoryConcurrentAppendTest, RecordsAreStampedWhenTheyAreWritten)
{
    ASSERT_TRUE(platform::MakeDirs(Data("temp/PrintHistory")));
    platform::FakeClock clock(0, 1714523400000);  // 2024-05-01
    platform::ScopedClock use(clock);
    // Built first but written last, 10 seconds of fake time later, while the other record is
    // written after 5.
    const EventHistoryRecord early("early");
    clock.Advance(5000);
    ASSERT_TRUE(AppendWarnHistoryRecord(EventHistoryRecord("late")));
    clock.Advance(5000);
    ASSERT_TRUE(AppendWarnHistoryRecord(early));
    const std::string bytes = Raw(History("WarnHistory"));
    ASSERT_EQ(bytes.size(), 2u * 212);
    EventHistoryRecord first, second;
    std::memcpy(&first, bytes.data(), sizeof first);
    std::memcpy(&second, bytes.data() + 212, sizeof second);
    // The file order is late, then early. Had the second record kept the time of its making, it
    // would carry the smaller time and this would fail.
    EXPECT_LT(std::string(first.time), std::string(second.time));
}

} // namespace
