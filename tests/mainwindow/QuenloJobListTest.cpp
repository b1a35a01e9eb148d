// The job list inside the main window: "prn_files.txt" loaded when the window is built (with the
// jobs' drop counts), removals that delete the first preview image inside "preview/" only and
// unbind the main preview, and the list saved when the window goes.
#include <gtest/gtest.h>

#include <filesystem>

#include "QuenloFixture.h"
#include "common/FileIO.h"
#include "mainwindow/joblist/JobListFile.h"
#include "platform/ui/UiList.h"

namespace quenlotest {
namespace {

using QuenloJobList = QuenloTest;

void Touch(const std::string& path) { ASSERT_TRUE(WriteBinaryFile(path, "x", 1)); }

TEST_F(QuenloJobList, LoadedAtConstructionRemovedSafelySavedAtTheEnd)
{
    JobList seed;
    for (const char* name : {"a.prn", "b.prn", "../victim", "c.prn"}) {
        TaskInfo job;
        job.name = name;
        job.file_path = std::string("/jobs/") + name;
        seed.Append(job);
    }
    ASSERT_TRUE(SaveJobList(seed, Exe("prn_files.txt")));
    std::filesystem::create_directories(Exe("preview"));
    for (const char* file : {"preview/a.prn0.jpg", "preview/a.prn1.jpg", "preview/b.prn0.jpg", "victim0.jpg"})
        Touch(Exe(file));
    // a.prn's drop counts: two records of big, middle, small and a spare word.
    uint8_t records[64] = {};
    records[32] = 7;   // line 1 big
    records[40] = 9;   // line 1 middle
    ASSERT_TRUE(WriteBinaryFile(Exe("preview/a.bin"), records, sizeof records));

    window_ = MakeWindow();
    JobList& jobs = window_->Jobs();
    ASSERT_EQ(jobs.GetCount(), 4);
    ASSERT_NE(jobs.GetTask(0)->inkCounts, nullptr);
    EXPECT_EQ(jobs.GetTask(0)->inkCounts[4], 7u);
    EXPECT_EQ(jobs.GetTask(0)->inkCounts[5], 9u);
    EXPECT_EQ(jobs.GetTask(1)->inkCounts, nullptr);
    EXPECT_TRUE(window_->Config().GetHooks().showSelectedTask);
    EXPECT_TRUE(window_->Config().GetHooks().updatePreviewLayout);

    // Index 0 of the list: indices renumbered, only that job's first image deleted.
    jobs.RemoveTask(0);
    ASSERT_EQ(jobs.GetCount(), 3);
    EXPECT_EQ(jobs.GetTask(0)->list_index, 0);
    EXPECT_EQ(jobs.GetTask(1)->list_index, 1);
    EXPECT_FALSE(FileExists(Exe("preview/a.prn0.jpg")));
    EXPECT_TRUE(FileExists(Exe("preview/a.prn1.jpg")));
    EXPECT_TRUE(FileExists(Exe("preview/b.prn0.jpg")));

    // A crafted name deletes nothing outside "preview/".
    jobs.RemoveTaskByName("../victim");
    EXPECT_TRUE(FileExists(Exe("victim0.jpg")));

    // A task list with b's row; the main preview shows b.
    auto& kit = window_->Window();
    ui_->Loop().Send([&] {
        auto root = std::make_shared<platform::ui::UiControl>("VerticalLayoutUI");
        auto list = std::make_shared<platform::ui::UiList>();
        list->SetName(u"task_list");
        root->AddChild(list);
        kit.SetRoot(root);
    });
    auto row = std::make_shared<platform::ui::UiListRow>();
    const auto rowId = row->GetId();
    window_->UiCommands().PostAddListItem(row);
    window_->FillJobRow(row.get(), *jobs.GetTask(0));
    row.reset();
    ui_->Loop().Send([&] { window_->RunQueuedUiCommands(); });
    window_->JobView().MainPreview()->SetTask(jobs.GetTask(0));

    // b goes: the preview lets go of it, and a worker's late command for its row is dropped.
    window_->UiCommands().RemoveJobRow("b.prn");
    jobs.RemoveTaskByName("b.prn");
    EXPECT_EQ(window_->JobView().MainPreview()->GetTask(), nullptr);
    window_->UiCommands().PostSetListText(rowId, 9, u"Print");
    ui_->Loop().Send([&] { window_->RunQueuedUiCommands(); });
    EXPECT_EQ(window_->UiCommands().GetTaskCount(), 0);
    EXPECT_FALSE(FileExists(Exe("preview/b.prn0.jpg")));

    window_.reset();
    JobList saved;
    ASSERT_TRUE(LoadJobList(saved, Exe("prn_files.txt"), [](TaskInfo&) {}));
    ASSERT_EQ(saved.GetCount(), 1);
    EXPECT_EQ(saved.GetTask(0)->name, "c.prn");
}

}  // namespace
}  // namespace quenlotest
