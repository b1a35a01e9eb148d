// Job rows and their status texts, removing jobs, and adding jobs through the file dialog.
#include <gtest/gtest.h>

#include <filesystem>

#include "tests/mainwindow/JobViewFixture.h"
#include "mainwindow/joblist/JobAdder.h"

namespace jobview_test {
namespace {

using JobRowsTest = JobViewTest;

// Each case adds one job and reads the cells of its row back, so the table also grows by one row
// per case. Job names differ from row to row because rows are looked up by name; the path may
// repeat.
TEST_F(JobRowsTest, RowColumnsFollowTheRecord)
{
    EnglishMode english(true);
    struct Case {
        int passSetting;
        uint8_t headWord;
        const char16_t* passText;
        const char16_t* headText;
    };
    // Pass settings 0, 1 and 2 read as one more than their number, while 8 reads as 3 just like 2.
    // Head words 3 and 5 are shown as they are; 0 and 6 both give XX.
    const Case cases[] = {{8, 3, u"3", u"3"}, {0, 6, u"1", u"XX"}, {2, 0, u"3", u"XX"}, {1, 5, u"2", u"5"}};
    int row = 0;
    for (const Case& c : cases) {
        // The expectations sit in a loop, so a failure needs the row number to tell which case it
        // came from.
        SCOPED_TRACE(row);
        TaskInfo job = Job("job" + std::to_string(row) + ".prn", "/jobs/job.prn");
        job.pass_setting = c.passSetting;
        job.header.reserved48[4] = c.headWord;  // the word at byte 52
        job.copies_x = 2.5;
        job.area_print = 1;
        // Alternates the flag so that column 9 is checked for both texts: rows 0 and 2 are
        // incomplete, rows 1 and 3 completed.
        job.completed = row % 2;
        AddRow(job);
        EXPECT_EQ(RowText(row, 4), c.passText);
        EXPECT_EQ(RowText(row, 5), c.headText);
        EXPECT_EQ(RowText(row, 1), platform::Utf8ToUtf16(job.name));
        EXPECT_EQ(RowText(row, 2), u"254.00 x 254.00");
        EXPECT_EQ(RowText(row, 6), u"2.5");
        EXPECT_EQ(RowText(row, 8), u"Y");
        EXPECT_EQ(RowText(row, 9), row % 2 ? u"Completed" : u"Incomplete");
        EXPECT_EQ(RowText(row, 11), u"/jobs/job.prn");
        ++row;
    }
}

TEST_F(JobRowsTest, StatusTextsAndTemporaryJobs)
{
    EnglishMode english(true);
    AddRow(Job("a.prn"));
    // Set between the two AddRow calls on purpose: row 0 is filled while idle, row 1 while a job
    // prints.
    printing = true;
    AddRow(Job("Calibration"));
    EXPECT_EQ(RowText(1, 9), u"");  // filled while a job prints: no status until it is updated
    // The row calls only queue their change of text, so RunQueue has to come before each reading
    // of the cell.
    rows->MarkJobWaiting(0);
    RunQueue();
    EXPECT_EQ(RowText(0, 9), u"Wait");
    rows->SetJobRowPrinting(0);
    RunQueue();
    EXPECT_EQ(RowText(0, 9), u"Print");
    jobs.GetTask(0)->completed = 1;
    // The result is 2 with two jobs in the list: the temporary job counts although its text stays
    // empty.
    EXPECT_EQ(rows->RefreshJobListRows(), 2);
    RunQueue();
    EXPECT_EQ(RowText(0, 9), u"Completed");
    EXPECT_EQ(RowText(1, 9), u"");  // a temporary job keeps whatever it had

    // A job without a row: nothing is queued.
    jobs.Append(Job("norow.prn"));
    // There is no row whose text could be read, so the length of the queue before and after the
    // calls is compared instead. Index 2 is the job just appended; index 7 lies beyond the three
    // jobs.
    const size_t queued = queue->QueuedCount();
    rows->SetJobRowPrinting(2);
    rows->UpdateJobRowStatus(2);
    rows->SetJobRowPrinting(7);
    EXPECT_EQ(queue->QueuedCount(), queued);
}

TEST_F(JobRowsTest, OnlyTheTickedJobsAreRemovedWhenAnyIsTicked)
{
    for (const char* name : {"a.prn", "b.prn", "c.prn", "d.prn"})
        AddRow(Job(name));
    for (int i = 0; i < 3; ++i)
        list->GetItemAt(i)->SetCheck(true);
    // d.prn is both the selected row and the current job, yet it must survive: as soon as any row
    // is ticked, only the ticks count.
    list->SelectItem(3);
    context->currentJob = jobs.GetJobId(3);
    rows->RemoveSelectedJobs();
    RunQueue();
    ASSERT_EQ(jobs.GetCount(), 1);
    EXPECT_EQ(jobs.GetTask(0)->name, "d.prn");
    // The job was added fourth; with the three before it gone, its stored row index must have
    // moved down to 0, or later row updates would go to the wrong place.
    EXPECT_EQ(jobs.GetTask(0)->list_index, 0);
    EXPECT_EQ(list->GetCount(), 1);
    // One save for the whole call, not one for each of the three removed jobs.
    EXPECT_EQ(saves, 1);

    // Nothing ticked and nothing selected: nothing goes, nothing is written.
    list->SelectItem(-1);
    rows->RemoveSelectedJobs();
    RunQueue();
    EXPECT_EQ(jobs.GetCount(), 1);
    EXPECT_EQ(saves, 1);

    // The selected (current) job goes when nothing is ticked.
    list->SelectItem(0);
    context->currentJob = jobs.GetJobId(0);
    rows->RemoveSelectedJobs();
    RunQueue();
    EXPECT_EQ(jobs.GetCount(), 0);
    EXPECT_EQ(list->GetCount(), 0);
    // Id 0 stands for no current job, so the removed job's id is not left behind.
    EXPECT_EQ(context->currentJob.load(), 0u);
    EXPECT_EQ(saves, 2);
}

TEST_F(JobRowsTest, RemovalIsRefusedWhilePrintingAndRemoveAllAsksFirst)
{
    EnglishMode english(true);
    AddRow(Job("a.prn"));
    // The row is ticked so that printing is the only thing that can keep the job from being
    // removed.
    list->GetItemAt(0)->SetCheck(true);
    printing = true;
    rows->RemoveSelectedJobs();
    EXPECT_EQ(jobs.GetCount(), 1);
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0], "Do not delete tasks during printing");
    printing = false;

    // The prepared answer decides the outcome: after 7 the job stays, after 6 the list is emptied.
    yesNoAnswer = 7;
    rows->RemoveAllJobs();
    EXPECT_EQ(jobs.GetCount(), 1);
    yesNoAnswer = 6;
    rows->RemoveAllJobs();
    RunQueue();
    EXPECT_EQ(jobs.GetCount(), 0);
    EXPECT_EQ(list->GetCount(), 0);
    // The lookup by name must be emptied along with the list, or the name would still lead to a
    // row that is gone.
    EXPECT_EQ(queue->FindTaskListItem("a.prn"), 0u);
}

TEST_F(JobRowsTest, TemporaryJobsGoAfterPrinting)
{
    EnglishMode english(true);
    AddRow(Job("Hot fold print"));
    AddRow(Job("keep.prn"));
    AddRow(Job("", ""));
    AddRow(Job("RIP Print"));
    {
        EnglishMode chinese(false);
        AddRow(Job("Hot fold print"));  // a file of that name is no temporary job in Chinese mode
    }
    // Names must be unique for rows; the second "Hot fold print" replaced the first's row entry,
    // so look at the list itself.
    rows->RemoveTemporaryJobs();
    RunQueue();
    std::vector<std::string> left;
    for (TaskInfo* job : jobs.GetTasks())
        left.push_back(job->name);
    // Five jobs went in and one is left: both "Hot fold print" jobs go, including the one added in
    // Chinese mode, as do "RIP Print" and the job with neither name nor path.
    EXPECT_EQ(left, (std::vector<std::string>{"keep.prn"}));
}

class JobAdderTest : public JobViewTest {
protected:
    void SetUp() override
    {
        // Runs first because the adder below is built on the base fixture's context and rows.
        JobViewTest::SetUp();
        std::filesystem::create_directories(Exe("a"));
        std::filesystem::create_directories(Exe("b"));
        // The same file name in two folders lets a test offer a duplicate name under a different
        // path.
        WriteBytes(Exe("a/job.prn"), HeaderFile(Header(720, 600, 720, 600), 16));
        WriteBytes(Exe("b/job.prn"), HeaderFile(Header(720, 600, 720, 600), 16));
        // Differs from the good files only in its y values, 500 instead of 600, which is enough
        // for the resolution message.
        WriteBytes(Exe("a/bad.prn"), HeaderFile(Header(720, 500, 720, 500), 16));
        // The file does exist, so its refusal comes from the '*' in the name and not from a failed
        // open.
        WriteBytes(Exe("a/st*ar.prn"), HeaderFile(Header(720, 600, 720, 600), 16));
        adder = std::make_unique<JobAdder>(*context, *rows,
                                           JobAdder::Services{
                                               [] { return false; },
                                               [] { return PrinterResolution{720, 720, 1, false}; },
                                               [this](const PreviewRequest& r) { previews.push_back(r.name); },
                                               [this](const FilePromptRequest& r) {
                                                   asked.push_back(r);
                                                   // Answers are used up in order, one per prompt.
                                                   // front() on an empty vector is undefined, so a test
                                                   // must push an answer for each dialog it opens.
                                                   std::optional<WString> a = answers.front();
                                                   answers.erase(answers.begin());
                                                   return a;
                                               },
                                           });
    }
    void TearDown() override
    {
        // The adder was given the base fixture's objects, so it goes before they do.
        adder.reset();
        JobViewTest::TearDown();
    }
    std::unique_ptr<JobAdder> adder;
    std::vector<std::string> previews;
    std::vector<FilePromptRequest> asked;
    // An empty optional plays the operator cancelling the dialog.
    std::vector<std::optional<WString>> answers;
};

TEST_F(JobAdderTest, AddsTheChosenFilesAndRefusesWithAMessage)
{
    EnglishMode english(true);
    const WString folder = platform::Utf8ToUtf16(Exe("a"));
    // Several files come as the folder followed by bare names, parted by NULs. The NULs are added
    // as single characters because a plain literal would end at its first one. A single file, as
    // in the next answer, is one full path.
    answers.push_back(folder + u'\0' + u"job.prn" + u'\0' + u"bad.prn" + u'\0' + u"st*ar.prn");
    answers.push_back(platform::Utf8ToUtf16(Exe("b/job.prn")));
    answers.push_back(std::nullopt);
    answers.push_back(platform::Utf8ToUtf16(Exe("a/missing.prn")));

    adder->AddPrintJobs();
    RunQueue();
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].filter, WString(u"PRN(*.prn;*.prt)") + u'\0' + u"*.prn; *.prt" + u'\0');
    EXPECT_EQ(asked[0].maxChars, 130000u);
    ASSERT_EQ(jobs.GetCount(), 1);
    EXPECT_EQ(jobs.GetTask(0)->name, "job.prn");
    EXPECT_EQ(jobs.GetTask(0)->file_path, Exe("a/job.prn"));
    EXPECT_EQ(jobs.GetTask(0)->preview_requested, 1);
    // Only the job that was added asks for a preview; the two refused files do not.
    EXPECT_EQ(previews, (std::vector<std::string>{"job.prn"}));
    ASSERT_EQ(list->GetCount(), 1);
    EXPECT_TRUE(list->GetItemAt(0)->IsSelected());
    EXPECT_EQ(RowText(0, 9), u"Incomplete");
    ASSERT_EQ(messages.size(), 2u);
    // One refused file does not stop the rest, and the messages follow the order of the selection:
    // bad.prn, then st*ar.prn.
    EXPECT_EQ(messages[0], "The x, y direction resolution does not match!");
    EXPECT_EQ(messages[1], "The print job's path or name contains '*' and cannot be added!");
    EXPECT_EQ(saves, 1);

    adder->AddPrintJobs();  // the same name from another folder
    ASSERT_EQ(messages.size(), 3u);
    EXPECT_EQ(messages[2], "The print job already exists!");
    EXPECT_EQ(jobs.GetCount(), 1);
    EXPECT_EQ(saves, 2);  // a selection was made: saved whether or not a job was added

    adder->AddPrintJobs();  // cancelled
    EXPECT_EQ(saves, 2);

    adder->AddPrintJobs();  // a file that cannot be opened: no job, no message
    EXPECT_EQ(jobs.GetCount(), 1);
    EXPECT_EQ(messages.size(), 3u);
}

}  // namespace
}  // namespace jobview_test

namespace jobview_test {
namespace {

// Works on a bare JobList without window or fixture, with the hooks counting what was reported.
TEST(JobListRemoval, IndicesOutsideTheListAndIdsOfRemovedJobs)
{
    JobList jobs;
    int removed = 0;
    jobs.SetRemovedHook([&](const TaskInfo&) { ++removed; });
    const JobList::JobId a = jobs.Append(Job("a.prn"));
    const JobList::JobId b = jobs.Append(Job("b.prn"));
    // -1 and 2 lie just outside the two valid indices, 0 and 1. These calls and the unknown name
    // must leave the list alone and not raise the hook.
    jobs.RemoveTask(-1);
    jobs.RemoveTask(2);
    jobs.RemoveTaskByName("none.prn");
    EXPECT_EQ(jobs.GetCount(), 2);
    EXPECT_EQ(removed, 0);
    jobs.RemoveTask(0);
    EXPECT_EQ(removed, 1);
    EXPECT_EQ(jobs.FindJob(a), -1);  // a queued id of a removed job finds nothing
    // Indices shift but ids do not: b moved from index 1 to 0 and is still found by the id Append
    // gave it.
    EXPECT_EQ(jobs.FindJob(b), 0);
    EXPECT_TRUE(jobs.ContainsPath("b.prn"));
    // Paths are compared with regard to case.
    EXPECT_FALSE(jobs.ContainsPath("B.prn"));
    int cleared = 0;
    jobs.SetClearedHook([&] { ++cleared; });
    jobs.Clear();
    EXPECT_EQ(jobs.GetCount(), 0);
    EXPECT_EQ(cleared, 1);
}

}  // namespace
}  // namespace jobview_test
