/*
 * Builds the headless window, job list and context that the job view tests work on, along with
 * helpers that make headers, files and jobs. SetUp creates the window and its named controls
 * first, then the queue, the context and the row filler, each given the one before it. AddRow
 * posts a row, fills it, appends the job and runs the queue, after which RowText and Text read
 * back what the window shows.
 */
#include "JobViewFixture.h"

#include <cstdio>

namespace jobview_test {

using platform::ui::UiControl;
using platform::ui::UiList;
using platform::ui::UiListRow;

PRN_HEADER Header(uint32_t width, uint32_t height, uint32_t xDpi, uint32_t yDpi, uint32_t tag)
{
    PRN_HEADER h;
    h.magic = tag;
    h.width = width;
    h.height = height;
    h.xDpi = xDpi;
    h.yDpi = yDpi;
    // Each dot takes two bits and the line is rounded up to whole bytes: 7200 dots give (14400 +
    // 7) / 8 = 1800 bytes, 3 dots give 13 / 8 = 1.
    h.bytesPerLine = (width * 2 + 7) / 8;
    return h;
}

void WriteBytes(const std::string& path, const std::vector<uint8_t>& bytes)
{
    std::FILE* f = std::fopen(path.c_str(), "wb");
    ASSERT_NE(f, nullptr) << path;
    // An empty vector still leaves a file of zero length, because the file is already created by
    // the open.
    if (!bytes.empty())
        std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
}

std::vector<uint8_t> HeaderFile(const PRN_HEADER& header, size_t rasterBytes)
{
    std::vector<uint8_t> bytes(kPrnHeaderSize + rasterBytes, 0);
    header.ToBytes(bytes.data());
    return bytes;
}

TaskInfo Job(const std::string& name, const std::string& path)
{
    TaskInfo job;
    job.name = name;
    job.file_path = path;
    // 7200 dots at 720 dpi and 6000 lines at 600 dpi make a square of 10 by 10 inches.
    job.header = Header(7200, 6000, 720, 600);
    return job;
}

void JobViewTest::SetUp()
{
    ProgramFolderTest::SetUp();
    window = std::make_unique<platform::ui::UiWindowModel>(loop);
    auto root = std::make_shared<UiControl>("VerticalLayoutUI");
    auto taskList = std::make_shared<UiList>();
    taskList->SetName(u"task_list");
    root->AddChild(taskList);
    for (const char16_t* name : {u"print_time", u"print_count", u"print_length", u"print_area", u"prn_gamma",
                                 u"color_count", u"pass_num", u"prn_path", u"prn_size", u"Toolbar_StartPrint",
                                 u"v_total", u"v_preview", u"h_total", u"h_preview"}) {
        auto control = std::make_shared<UiControl>("LabelUI");
        control->SetName(name);
        root->AddChild(control);
    }
    window->SetRoot(root);
    // Found only after SetRoot; the raw pointer does not keep the list alive, so it is of no use
    // after TearDown.
    list = window->Find<UiList>(u"task_list");
    queue = std::make_unique<UiCommandQueue>(*window);
    // The callbacks capture the fixture, so a test can change printing or yesNoAnswer after SetUp
    // and the next call sees it.
    context.reset(new JobViewContext{
        *queue,
        jobs,
        [this] { return printing.load(); },
        [] { return PassNumberSettings{}; },
        [this](const std::string&, const std::string& english) { messages.push_back(english); },
        [this](const std::string&, const std::string&) { return yesNoAnswer; },
        [this] {
            ++saves;
            return true;
        },
    });
    rows = std::make_unique<JobRows>(*context);
}

void JobViewTest::TearDown()
{
    // Reverse order of SetUp, so nothing outlives the object it was built on.
    rows.reset();
    context.reset();
    queue.reset();
    window.reset();
    ProgramFolderTest::TearDown();
}

std::shared_ptr<UiListRow> JobViewTest::AddRow(const TaskInfo& job)
{
    auto row = std::make_shared<UiListRow>();
    queue->PostAddListItem(row);
    rows->FillJobRow(row.get(), job);
    jobs.Append(job);
    RunQueue();
    return row;
}

std::u16string JobViewTest::RowText(int row, int column) const
{
    // The placeholder keeps a missing row distinct from a cell with empty text.
    const UiListRow* item = list->GetItemAt(row);
    return item != nullptr ? item->GetText(column) : u"<no row>";
}

std::string JobViewTest::Text(const char* control) const
{
    const UiControl* c = window->FindControl(platform::Utf8ToUtf16(control));
    return c != nullptr ? platform::Utf16ToUtf8(c->GetText()) : "<none>";
}

}  // namespace jobview_test
