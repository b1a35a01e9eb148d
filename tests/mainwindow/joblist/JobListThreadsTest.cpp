// The job list shared by the UI thread, the hot folder and the print-job thread: jobs added,
// removed and read at once for a hundred removals lose and double nothing (TSan run in CI).
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <deque>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "tests/mainwindow/JobViewFixture.h"
#include "mainwindow/joblist/JobListFile.h"

namespace jobview_test {
namespace {

using JobListThreads = JobViewTest;

TEST_F(JobListThreads, AddingRemovingAndPrintingAtOnceLoseAndDoubleNothing)
{
    std::atomic<bool> stop{false};
    std::mutex bookLock;
    std::set<std::string> added, removed;
    std::deque<std::string> pending;  // added and not yet taken for removal
    std::vector<JobList::JobId> printQueue;  // ids only, as the window's queue keeps them
    std::atomic<long> reads{0};

    auto adder = [&](int who) {
        for (int n = 0; !stop; ++n) {
            const std::string name = "w" + std::to_string(who) + "-" + std::to_string(n) + ".prn";
            const JobList::JobId id = jobs.Append(Job(name, "/jobs/" + name));
            std::lock_guard<std::mutex> hold(bookLock);
            added.insert(name);
            pending.push_back(name);
            if (n % 3 == 0) {
                std::lock_guard<CriticalSection> list(jobs.Lock());
                printQueue.push_back(id);
            }
        }
    };
    auto remover = [&] {
        for (int n = 0; !stop; ++n) {
            std::string name;
            {
                std::lock_guard<std::mutex> hold(bookLock);
                if (pending.size() < 20)  // keep some jobs listed for the print-job reads
                    continue;
                name = pending.front();
                pending.pop_front();
                removed.insert(name);
            }
            jobs.RemoveTaskByName(name);
            if (n % 50 == 0)
                SaveJobList(jobs, Exe("prn_files.txt"));
        }
    };
    auto printer = [&] {
        while (!stop) {
            std::lock_guard<CriticalSection> hold(jobs.Lock());
            for (JobList::JobId id : printQueue) {
                const TaskInfo* job = jobs.GetTask(jobs.FindJob(id));
                if (job == nullptr)
                    continue;  // removed meanwhile: the id finds nothing
                EXPECT_EQ(job->list_index, jobs.FindJob(id));
                EXPECT_FALSE(job->name.empty());
                ++reads;
            }
            if (printQueue.size() > 200)
                printQueue.erase(printQueue.begin(), printQueue.begin() + 100);
        }
    };

    std::vector<std::thread> threads;
    threads.emplace_back(adder, 0);
    threads.emplace_back(adder, 1);
    threads.emplace_back(remover);
    threads.emplace_back(printer);
    // Enough rounds for every pair of threads to meet many times; the bound is for a stalled thread.
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (std::chrono::steady_clock::now() < until) {
        {
            std::lock_guard<std::mutex> hold(bookLock);
            if (removed.size() >= 100 && reads.load() >= 1000) break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    stop = true;
    for (std::thread& t : threads)
        t.join();

    std::multiset<std::string> listed;
    for (int i = 0; i < jobs.GetCount(); ++i) {
        EXPECT_EQ(jobs.GetTask(i)->list_index, i);
        listed.insert(jobs.GetTask(i)->name);
    }
    std::multiset<std::string> expected;
    for (const std::string& name : added)
        if (!removed.count(name))
            expected.insert(name);
    EXPECT_EQ(listed, expected);
    EXPECT_GT(reads.load(), 0);
    EXPECT_GT(removed.size(), 0u);

    JobList loaded;
    SaveJobList(jobs, Exe("prn_files.txt"));
    LoadJobList(loaded, Exe("prn_files.txt"), [](TaskInfo&) {});
    EXPECT_EQ(loaded.GetCount(), jobs.GetCount());
}

}  // namespace
}  // namespace jobview_test
