// The details panel, the main preview's image and the preview workers.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <map>
#include <thread>

#include "tests/mainwindow/JobViewFixture.h"
#include "common/FileIO.h"
#include "mainwindow/joblist/JobDetailsPanel.h"
#include "mainwindow/joblist/JobPreviewFiles.h"

namespace jobview_test {
namespace {

class JobDetailsTest : public JobViewTest {
protected:
    void SetUp() override
    {
        JobViewTest::SetUp();
        panel = std::make_unique<JobDetailsPanel>(
            *context, preview,
            JobDetailsPanel::Services{
                [this](const std::string& control, const std::string& text) {
                    std::lock_guard<std::mutex> hold(textsLock);
                    texts[control] = text;
                },
                [this](const std::string& control, bool enable) {
                    std::lock_guard<std::mutex> hold(textsLock);
                    enabled[control] = enable;
                },
                [this] { return blocked.load(); },
                [](int, const std::string&) {},
                [this] {
                    // The answer comes from the UI thread, which may be waiting for the job
                    // list's lock: it must be free whenever the channel is asked.
                    ++channelAsked;
                    std::thread other([this] {
                        if (jobs.Lock().try_lock())
                            jobs.Lock().unlock();
                        else
                            ++channelAskedUnderTheLock;
                    });
                    other.join();
                    return 0;
                },
                [this](const std::string&, const std::string& name) {
                    ++made;
                    std::this_thread::sleep_for(std::chrono::milliseconds(200));
                    std::filesystem::create_directories(Exe("preview"));
                    WriteBytes(JobPreviewImagePath(name, 0), {0xFF, 0xD8});
                    return 0;
                },
                [] {},
                [] {},
            });
    }
    void TearDown() override
    {
        panel.reset();
        JobViewTest::TearDown();
    }

    CPreviewUI preview;
    std::unique_ptr<JobDetailsPanel> panel;
    std::mutex textsLock;
    std::map<std::string, std::string> texts;
    std::map<std::string, bool> enabled;
    std::atomic<bool> blocked{false};
    std::atomic<int> made{0};
    std::atomic<int> channelAsked{0};
    std::atomic<int> channelAskedUnderTheLock{0};
};

TEST_F(JobDetailsTest, TheDetailsOfAMetreByTwoMetreJobInEnglish)
{
    EnglishMode english(true);
    TaskInfo job = Job("big.prn", "/jobs/big.prn");
    job.header = Header(10000, 20000, 254, 254);  // 1000 x 2000 mm
    const TaskStatistics figures = panel->UpdateTaskInfoPanel(job);
    EXPECT_EQ(texts["print_time"], "00:00:00");
    EXPECT_EQ(texts["print_count"], "0/1");
    EXPECT_EQ(texts["print_length"], "2.00m");
    EXPECT_EQ(texts["print_area"], "2.0m²");
    EXPECT_EQ(texts["prn_size"], "1000x2000 mm");
    EXPECT_EQ(texts["prn_gamma"], "2");
    EXPECT_EQ(texts["color_count"], "4");
    EXPECT_EQ(texts["prn_path"], "/jobs/big.prn");
    EXPECT_DOUBLE_EQ(figures.area, 2.0);
    EXPECT_DOUBLE_EQ(figures.print_length, 2000);

    // A header without resolutions shows only the time.
    texts.clear();
    job.header.yDpi = 0;
    EXPECT_EQ(panel->UpdateTaskInfoPanel(job).area, 0);
    EXPECT_EQ(texts.size(), 1u);
}

TEST_F(JobDetailsTest, ATemporaryJobShowsTheLogoAndLeavesStartPrintAlone)
{
    AddRow(Job("RIP Print", ""));
    list->SelectItem(0);
    panel->ShowSelectedTask();
    EXPECT_EQ(panel->GetPreviewImagePath(), platform::Utf8ToUtf16(Exe("logo.png")));
    EXPECT_EQ(enabled.count("Toolbar_StartPrint"), 0u);
    EXPECT_EQ(preview.GetTask(), jobs.GetTask(0));
    EXPECT_EQ(context->currentJob.load(), jobs.GetJobId(0));
}

TEST_F(JobDetailsTest, SelectingAJobWithoutPreviewsMakesThemOnce)
{
    AddRow(Job("a.prn", "/jobs/a.prn"));
    list->SelectItem(0);
    panel->ShowSelectedTask();
    panel->ShowSelectedTask();  // again while the first worker runs
    EXPECT_EQ(panel->PreviewWorkersStarted(), 2);
    panel->JoinPreviewWorkers();
    EXPECT_EQ(made.load(), 1);
    EXPECT_TRUE(FileExists(Exe("preview/a.prn0.jpg")));
    EXPECT_EQ(preview.GetPreviewImage(), platform::Utf8ToUtf16(Exe("preview/a.prn0.jpg")));
    EXPECT_TRUE(enabled["Toolbar_StartPrint"]);

    panel->ShowSelectedTask();  // the images exist now: no worker
    EXPECT_EQ(panel->PreviewWorkersStarted(), 2);
    // By the window and by the workers, the preview channel was asked with the job list free (a
    // worker asking under the lock waited for a UI thread that waited for the lock: the window hung).
    EXPECT_GT(channelAsked.load(), 2);
    EXPECT_EQ(channelAskedUnderTheLock.load(), 0);

    blocked = true;  // a cleaning runs
    panel->ShowSelectedTask();
    EXPECT_FALSE(enabled["Toolbar_StartPrint"]);

    panel->ClearJobSelection();
    EXPECT_EQ(preview.GetTask(), nullptr);
    EXPECT_EQ(context->currentJob.load(), 0u);
}

TEST_F(JobDetailsTest, PaneLayoutFollowsTheSplitRatios)
{
    window->FindControl(u"v_total")->SetPos({0, 0, 300, 400});
    window->FindControl(u"h_total")->SetPos({0, 0, 600, 400});
    window->FindControl(u"h_preview")->SetFixedWidth(380);  // the skin's
    panel->UpdatePreviewLayout(800, 600);  // ratio 0: height part stops, nothing changes
    EXPECT_EQ(window->FindControl(u"v_preview")->GetFixedHeight(), 0);
    panel->UpdatePreviewLayout(900, 600);  // only the width: still no ratio to size the pane by
    EXPECT_EQ(window->FindControl(u"h_preview")->GetFixedWidth(), 380);
    panel->SetSplitRatios(0.5, 0.25);
    panel->UpdatePreviewLayout(800, 601);
    EXPECT_EQ(window->FindControl(u"v_preview")->GetFixedHeight(), 200);
    panel->UpdatePreviewLayout(801, 601);
    EXPECT_EQ(window->FindControl(u"h_preview")->GetFixedWidth(), 150);
    // New ratios apply at the next layout event even when the size stayed.
    panel->SetSplitRatios(0.25, 0.5);
    panel->UpdatePreviewLayout(801, 601);
    EXPECT_EQ(window->FindControl(u"v_preview")->GetFixedHeight(), 100);
    EXPECT_EQ(window->FindControl(u"h_preview")->GetFixedWidth(), 300);
}

}  // namespace
}  // namespace jobview_test
