// The job list's lookups: by position (null outside the list), by name (first match, exact bytes),
// by wide name, and the list of records.
#include <gtest/gtest.h>

#include <climits>

#include "boardlink/records/JobList.h"

namespace {

TaskInfo Job(const std::string& name, const std::string& path = std::string())
{
    TaskInfo t;
    t.name = name;
    t.file_path = path;
    return t;
}

TEST(JobList, GetTaskIsNullOutsideTheList)
{
    JobList jobs;
    for (int index : {0, -1, 1})
        EXPECT_EQ(jobs.GetTask(index), nullptr) << index;
    for (const char* name : {"a.prn", "b.prn", "c.prn"})
        jobs.Append(Job(name));
    ASSERT_EQ(jobs.GetCount(), 3);
    for (int index = 0; index < 3; ++index) {
        ASSERT_NE(jobs.GetTask(index), nullptr) << index;
        EXPECT_EQ(jobs.GetTask(index)->list_index, index);
    }
    EXPECT_EQ(jobs.GetTask(2)->name, "c.prn");
    for (int index : {-1, 3, 4, INT_MIN, INT_MAX})
        EXPECT_EQ(jobs.GetTask(index), nullptr) << index;
}

TEST(JobList, AppendKeepsACopyNumberedByPosition)
{
    JobList jobs;
    TaskInfo mine = Job("a.prn", "/jobs/a.prn");
    mine.list_index = 17;
    mine.copies_x = 2.5;
    jobs.Append(mine);
    mine.name = "changed";
    TaskInfo* kept = jobs.GetTask(0);
    ASSERT_NE(kept, nullptr);
    EXPECT_NE(kept, &mine);
    EXPECT_EQ(kept->name, "a.prn");
    EXPECT_EQ(kept->file_path, "/jobs/a.prn");
    EXPECT_EQ(kept->copies_x, 2.5);
    EXPECT_EQ(kept->list_index, 0);
    EXPECT_EQ(mine.list_index, 17);  // the caller's record is left as it was
}

TEST(JobList, FindTaskTakesTheFirstExactMatch)
{
    JobList jobs;
    for (const char* name : {"a.prn", "B.prn", "b.prn", "b.prn", "", "校准图案"})
        jobs.Append(Job(name));
    const struct {
        const char* name;
        int index;
    } rows[] = {
        {"a.prn", 0},
        {"b.prn", 2},       // the first of two
        {"B.prn", 1},       // case counts
        {"b", -1},          // no prefix match
        {"b.prn ", -1},     // nor with a blank after it
        {"", 4},            // a job without a name
        {"校准图案", 5},
        {"none.prn", -1},
    };
    for (const auto& r : rows)
        EXPECT_EQ(jobs.FindTask(r.name), r.index) << r.name;
    EXPECT_EQ(JobList().FindTask("a.prn"), -1);
}

TEST(JobList, FindTaskWLooksUpTheNarrowName)
{
    JobList jobs;
    for (const char* name : {"x.prn", "校准图案", "校准图案"})
        jobs.Append(Job(name));
    EXPECT_EQ(jobs.FindTaskW(u"校准图案"), 1);
    EXPECT_EQ(jobs.FindTaskW(u"x.prn"), 0);
    EXPECT_EQ(jobs.FindTaskW(u"X.prn"), -1);
    EXPECT_EQ(jobs.FindTaskW(u"校准"), -1);
    // The record of a found name is the one GetTask hands out.
    EXPECT_EQ(jobs.GetTask(jobs.FindTaskW(u"校准图案"))->list_index, 1);
    EXPECT_EQ(jobs.GetTask(jobs.FindTaskW(u"missing")), nullptr);
}

TEST(JobList, GetTasksListsTheRecordsInOrder)
{
    JobList jobs;
    EXPECT_TRUE(jobs.GetTasks().empty());
    for (const char* name : {"a", "b", "c"})
        jobs.Append(Job(name));
    const std::vector<TaskInfo*> tasks = jobs.GetTasks();
    ASSERT_EQ(tasks.size(), 3u);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(tasks[size_t(i)], jobs.GetTask(i)) << i;
    // Changes through the pointers reach the list's records.
    tasks[1]->completed = 1;
    EXPECT_EQ(jobs.GetTask(1)->completed, 1);
}

}  // namespace
