// The day file survives a process killed during its saves, and drops added by several threads
// while another saves are never lost.
#include "boardlink/records/InkDayCounter.h"
#include "tests/common/ProgramFolderFixture.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <random>
#include <thread>
#include <vector>

namespace {

class InkDaySafety : public ProgramFolderTest {};

TEST_F(InkDaySafety, AKilledSaveLeavesTheLastCompleteDayFile) {
    std::string path;
    {
        InkDayCounter counter;
        counter.Load(7);
        counter.Save();  // the day's first complete save: all counts 0
        path = counter.DayFilePath();
    }
    std::mt19937 random(26);
    uint64_t lastSeen = 0;
    for (int round = 0; round < 200; ++round) {
        SCOPED_TRACE(round);
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            // Every save holds the same number in all twelve counts, one more than the last.
            InkDayCounter counter;
            counter.Load(7);
            for (;;) {
                const uint64_t next = counter.GetCount(0, 0) + 1;
                for (int k = 0; k < 4; ++k) {
                    const uint64_t drops[3] = {next - counter.GetCount(k, 0), next - counter.GetCount(k, 1),
                                               next - counter.GetCount(k, 2)};
                    counter.AddDrops(k, drops);
                }
                counter.Save();
            }
        }
        // Until one save has finished, wait for it: a loaded machine may otherwise kill every child
        // before its first save ends.
        for (int wait = 0; lastSeen == 0 && wait < 10000; ++wait) {
            InkDayCounter probe;
            probe.Load(7);
            if (probe.GetCount(0, 0) > 0) break;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        std::this_thread::sleep_for(std::chrono::microseconds(200 + random() % 3000));
        ::kill(child, SIGKILL);
        int status = 0;
        ::waitpid(child, &status, 0);
        ASSERT_TRUE(WIFSIGNALED(status));

        ASSERT_EQ(std::filesystem::file_size(path), 104u);
        InkDayCounter reader;
        reader.Load(7);
        const uint64_t n = reader.GetCount(0, 0);
        for (int k = 0; k < 4; ++k)
            for (int s = 0; s < 3; ++s) ASSERT_EQ(reader.GetCount(k, s), n) << k << "/" << s;
        // The next run goes on from what was saved: the counts never go back.
        ASSERT_GE(n, lastSeen);
        lastSeen = n;
    }
    EXPECT_GT(lastSeen, 0u);
    // No temporary file is left behind but the one a killed save was writing.
    int others = 0;
    for (const auto& entry : std::filesystem::directory_iterator(std::filesystem::path(path).parent_path()))
        if (entry.path() != path && entry.path().extension() != ".tmp") ++others;
    EXPECT_EQ(others, 0);
}

TEST_F(InkDaySafety, DropsAddedWhileAnotherThreadSavesAreAllCounted) {
    InkDayCounter counter;
    counter.Load(3);
    counter.StartBaseline();
    constexpr int kThreads = 4;
    constexpr int kAdds = 20000;
    std::atomic<bool> done{false};
    std::thread saver([&] {
        while (!done.load()) {
            counter.Save();
            (void)counter.GetBigDropsSinceBaseline();
        }
    });
    std::vector<std::thread> workers;
    for (int t = 0; t < kThreads; ++t)
        workers.emplace_back([&counter, t] {
            const uint64_t drops[3] = {1, 2, 3};
            for (int i = 0; i < kAdds; ++i) counter.AddDrops(t, drops);
        });
    for (std::thread& w : workers) w.join();
    done = true;
    saver.join();
    EXPECT_EQ(counter.GetBigDropsSinceBaseline(), uint64_t(kThreads) * kAdds);
    EXPECT_EQ(counter.GetMiddleDropsSinceBaseline(), uint64_t(kThreads) * kAdds * 2);
    EXPECT_EQ(counter.GetSmallDropsSinceBaseline(), uint64_t(kThreads) * kAdds * 3);
    counter.Save();
    InkDayCounter reader;
    reader.Load(3);
    for (int k = 0; k < kThreads; ++k) EXPECT_EQ(reader.GetCount(k, 2), uint64_t(kAdds) * 3);
}

}  // namespace
