#pragma once
// The job views on a headless kit window whose UI thread is the test's: a task list, the details
// panel's fields, the preview panes, a job list, and a context that records messages and saves.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "boardlink/records/JobList.h"
#include "common/LangText.h"
#include "common/PrnHeader.h"
#include "mainwindow/joblist/JobRows.h"
#include "platform/os/TextCodec.h"
#include "platform/ui/PlainUiLoop.h"
#include "platform/ui/UiCommandQueue.h"
#include "platform/ui/UiList.h"
#include "platform/ui/UiWindowModel.h"
#include "tests/common/ProgramFolderFixture.h"

namespace jobview_test {

// A header of the own layout: size in dots and lines at the resolutions.
PRN_HEADER Header(uint32_t width, uint32_t height, uint32_t xDpi, uint32_t yDpi, uint32_t tag = kPrnMagicVKDR);
// Writes bytes to a file (folders must exist).
void WriteBytes(const std::string& path, const std::vector<uint8_t>& bytes);
// The 84 bytes of a header, optionally with a short raster after it.
std::vector<uint8_t> HeaderFile(const PRN_HEADER& header, size_t rasterBytes = 0);
TaskInfo Job(const std::string& name, const std::string& path = "/jobs/x.prn");

// Keeps the language of the test and restores the earlier one.
class EnglishMode {
public:
    explicit EnglishMode(bool english) : before_(g_englishMode.load()) { g_englishMode = english; }
    ~EnglishMode() { g_englishMode = before_; }

private:
    bool before_;
};

class JobViewTest : public ProgramFolderTest {
protected:
    void SetUp() override;
    void TearDown() override;

    // Adds a row for the job through the queue, fills it as the job list does, and runs the queue.
    std::shared_ptr<platform::ui::UiListRow> AddRow(const TaskInfo& job);
    std::u16string RowText(int row, int column) const;
    std::string Text(const char* control) const;
    void RunQueue() { queue->RunQueuedUiCommands(); }

    platform::ui::PlainUiLoop loop;
    std::unique_ptr<platform::ui::UiWindowModel> window;
    std::unique_ptr<UiCommandQueue> queue;
    platform::ui::UiList* list = nullptr;
    JobList jobs;
    std::unique_ptr<JobViewContext> context;
    std::unique_ptr<JobRows> rows;

    std::atomic<bool> printing{false};
    std::vector<std::string> messages;  // English texts shown
    int saves = 0;
    int yesNoAnswer = 6;
};

}  // namespace jobview_test
