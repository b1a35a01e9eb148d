// Starting jobs on the real window with a simulated board: an empty start runs the thread's end
// steps once and leaves the window idle, and the gates of the toolbar and the menu start nothing.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "QuenloFixture.h"
#include "history/HistoryPaths.h"
#include "mainwindow/QuenloStartJobs.h"
#include "platform/os/Files.h"
#include "platform/os/Folders.h"
#include "tests/history/PythonReader.h"

namespace quenlotest {
namespace {

using QuenloStartJobs = QuenloTest;

TEST_F(QuenloStartJobs, EmptyStartRunsTheEndStepsOnceAndGatesStartNothing)
{
    WriteExeFile("board.txt", "1");
    StartBoards(1);
    window_ = MakeWindow();
    window_->StartWindowThreads();
    ASSERT_TRUE(WaitForLinks(*window_));

    // No job chosen: the gates of the toolbar and the menu do not reach the print command.
    window_->State().cleaningState = 1;
    window_->OnToolbarClick("Toolbar_StartPrint", 0, 0);
    window_->State().cleaningState = 0;
    EXPECT_FALSE(window_->OnMenuItem("Print_operation", false));
    EXPECT_TRUE(window_->OnMenuItem("print_operation", false));
    window_->StartSimulationPrint();  // "Toolbar_CheckNozzle" is not there to be enabled
    EXPECT_FALSE(platform::IsFile(Exe("simprinter.bmp.prn")));
    EXPECT_EQ(window_->PrintThreadStartCount(), 0);

    std::remove(Exe("prn_files.txt").c_str());
    window_->StartPrint(false);
    ASSERT_TRUE(Eventually([&] {
        return window_->PrintThreadStartCount() == 1 && window_->State().printJobRunning.load() == 0;
    }));
    EXPECT_TRUE(platform::IsFile(Exe("prn_files.txt")));  // the job list is saved at the end
    EXPECT_EQ(window_->State().cancelRequest.load(), 0);
    EXPECT_EQ(window_->State().hotFolderJobRunning.load(), 0);

    // A start while a job thread runs starts no second one.
    window_->State().printJobRunning = 1;
    window_->StartPrint(false);
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    EXPECT_EQ(window_->PrintThreadStartCount(), 1);
    window_->State().printJobRunning = 0;

    // A second start runs a second thread once the first has ended.
    window_->StartPrint(false);
    ASSERT_TRUE(Eventually([&] {
        return window_->PrintThreadStartCount() == 2 && window_->State().printJobRunning.load() == 0;
    }));
}

// The hot-folder start claims the start under the start-print lock: refused while a job thread
// runs; once started, the job is recorded in the print history, and after it exactly its own
// file is gone while a newer file in the folder stays.
TEST_F(QuenloStartJobs, HotFolderJobIsRecordedAndDeletesOnlyItsOwnFile)
{
    WriteExeFile("board.txt", "1");
    StartBoards(1);
    window_ = MakeWindow();
    window_->StartWindowThreads();
    ASSERT_TRUE(WaitForLinks(*window_));
    ASSERT_TRUE(platform::MakeDirs(Exe("hot")));
    WriteExeFile("hot/job$2$.prn", "not a whole job");
    WriteExeFile("hot/newer.prn", "arrived meanwhile");

    TaskInfo job;
    job.name = "Hot fold print";
    job.file_path = Exe("hot/job$2$.prn");
    job.hot_folder_job = 1;
    job.copies_y = 2;
    ::QuenloStartJobs services(*window_);
    const int jobs = window_->Jobs().GetCount();

    window_->State().printJobRunning = 1;  // a RIP job or a Start came first
    EXPECT_FALSE(services.StartHotFolderJob(job));
    EXPECT_EQ(window_->Jobs().GetCount(), jobs);
    EXPECT_EQ(window_->State().hotFolderJobRunning.load(), 0);
    window_->State().printJobRunning = 0;

    window_->Config().SetRipCacheJob(false);  // as after the configuration read
    ASSERT_TRUE(services.StartHotFolderJob(job));
    ASSERT_TRUE(Eventually([&] {
        return window_->PrintThreadStartCount() == 1 && window_->State().printJobRunning.load() == 0;
    }));
    EXPECT_FALSE(platform::IsFile(Exe("hot/job$2$.prn")));
    EXPECT_TRUE(platform::IsFile(Exe("hot/newer.prn")));
    EXPECT_EQ(window_->State().hotFolderJobRunning.load(), 0);

    const Json::Value out = ReadWithPython("print", GetPrintHistoryFolder() + kPrintHistoryFileName, Exe("out.json"));
    ASSERT_EQ(out["size"].asInt64(), 392);
    EXPECT_EQ(out["records"][0]["jobName"]["text"].asString(), "Hot fold print");
    EXPECT_EQ(out["records"][0]["copiesTotal"].asDouble(), 2.0);
}

}  // namespace
}  // namespace quenlotest
