/*
 * Keeps the rows of the task list in step with the job list. Texts are posted to the UI command
 * queue, and a row is found through the name it was registered under, so a job's name is the link
 * between both sides. Job pointers are used under the job list's lock, and the name is copied out
 * before the job is removed or the lock released. Removal takes the row away first and then the
 * job of the same name.
 */
#include "mainwindow/joblist/JobRows.h"

#include <cinttypes>
#include <cstdio>
#include <mutex>

#include "common/LangText.h"
#include "common/ResString.h"
#include "platform/os/TextCodec.h"
#include "platform/ui/Prompts.h"

using platform::ui::ModelLock;
using platform::ui::UiList;
using platform::ui::UiListRow;

namespace {

constexpr int kSimulationPrintString = 325;

std::u16string W(const std::string& text) { return platform::Utf8ToUtf16(text); }

// A format with one conversion, such as "%g", uses `a` alone; printf ignores surplus arguments, so
// callers pass 0 for `b`.
std::string Format(const char* format, double a, double b)
{
    char text[128];
    std::snprintf(text, sizeof text, format, a, b);
    return text;
}

std::string Lang(const char* chinese, const char* english) { return PickLangString(chinese, english); }

} // namespace

std::string JobPassText(const TaskInfo& job, const PassNumberSettings& settings)
{
    if (job.pass_setting == 8)
        return "3";
    std::string out;
    return FormatPassNumber(job, settings, out);
}

bool IsTemporaryJob(const TaskInfo& job)
{
    if (job.file_path.empty())
        return true;
    const std::string fixed[] = {LoadResStringAsString(kSimulationPrintString), "校准图案", "Analog printing",
                                 "Calibration", "RIP Print", "RIP打印", Lang("热文件夹打印", "Hot fold print")};
    for (const std::string& name : fixed)
        if (!name.empty() && job.name == name)
            return true;
    return false;
}

void JobRows::FillJobRow(UiListRow* row, const TaskInfo& job)
{
    if (row == nullptr)
        return;
    UiCommandQueue& ui = c_.ui;
    const UiCommandQueue::RowId id = row->GetId();
    const PRN_HEADER& h = job.header;
    ui.PostSetAttribute(row, u"style", u"listex_item_style");
    ui.PostSetListText(id, jobrows::kSizeColumn, W(Format("%.2f x %.2f", h.GetWidthMm(), h.GetLengthMm())));
    ui.PostSetListText(id, jobrows::kPassColumn, W(JobPassText(job, c_.passSettings())));
    // Shown as a number from 1 to 5; other values, 0 and negative ones included, give "XX".
    const int32_t heads = int32_t(PrnLoadLe32(h.reserved48 + 4));  // the word at byte 52
    ui.PostSetListText(id, jobrows::kHeadColumn, heads >= 1 && heads <= 5 ? W(std::to_string(heads)) : u"XX");
    ui.PostSetListText(id, jobrows::kCopiesXColumn, W(Format("%g", job.copies_x, 0)));
    ui.PostSetListText(id, jobrows::kCopiesYColumn, W(Format("%g", job.copies_y, 0)));
    ui.PostSetListText(id, jobrows::kBitsColumn, W(std::to_string(h.bitsPerPixel)));
    // During a print the column may show Wait, Print or Paused, and filling the row again must not
    // overwrite that.
    if (!c_.printJobRunning())
        ui.PostSetListText(id, jobrows::kStatusColumn,
                           W(job.completed == 1 ? Lang("完成", "Completed") : Lang("未完成", "Incomplete")));
    ui.PostSetListText(id, jobrows::kNameColumn, W(job.name));
    ui.PostSetListText(id, jobrows::kPathColumn, W(job.file_path));
    ui.PostSetListText(id, jobrows::kAreaColumn, job.area_print ? u"Y" : u"N");
    ui.PostSetListText(id, jobrows::kValueColumn, W(std::to_string(job.job_value)));
    // SetStatus later looks the row up by this name.
    ui.RegisterJobRow(job.name, id);
}

// A null `chinese` means that the text follows the job's completed mark; otherwise both texts must
// be given. An index without a job does nothing.
void JobRows::SetStatus(int jobIndex, const char* chinese, const char* english, bool skipTemporary)
{
    std::string name;
    {
        std::lock_guard<CriticalSection> hold(c_.jobs.Lock());
        const TaskInfo* job = c_.jobs.GetTask(jobIndex);
        if (job == nullptr || (skipTemporary && IsTemporaryJob(*job)))
            return;
        // The job pointer holds good only under the lock, so the name is copied and the UI is
        // called after the lock is released.
        name = job->name;
        if (chinese == nullptr) {
            chinese = job->completed == 1 ? "完成" : "未完成";
            english = job->completed == 1 ? "Completed" : "Incomplete";
        }
    }
    c_.ui.PostSetListText(c_.ui.FindTaskListItem(name), jobrows::kStatusColumn, W(Lang(chinese, english)));
}

void JobRows::UpdateJobRowStatus(int jobIndex) { SetStatus(jobIndex, nullptr, nullptr, true); }

void JobRows::MarkJobWaiting(int jobIndex) { SetStatus(jobIndex, "等待", "Wait", false); }

void JobRows::SetJobRowPrinting(int jobIndex) { SetStatus(jobIndex, "打印", "Print", false); }

void JobRows::SetJobRowPaused(int jobIndex) { SetStatus(jobIndex, "暂停", "Paused", false); }

int JobRows::RefreshJobListRows()
{
    const int rows = c_.ui.GetTaskCount();
    // Goes from row to name to job index, so rows and jobs need not stand in the same order.
    for (int i = 0; i < rows; ++i)
        UpdateJobRowStatus(c_.jobs.FindTaskW(c_.ui.GetTaskNameW(i)));
    return rows;
}

bool JobRows::IsJobRowChecked(int rowIndex) const
{
    // The list and row pointers belong to the window model and are used only while its lock is
    // held.
    std::lock_guard<ModelLock> guard(c_.ui.Lock());
    const auto* list = c_.ui.Window().Find<UiList>(u"task_list");
    const UiListRow* row = list != nullptr ? list->GetItemAt(rowIndex) : nullptr;
    return row != nullptr && row->GetCheck();
}

void JobRows::RemoveAllJobs()
{
    if (c_.askYesNo("是否移除全部任务？          ", "Whether to Remove all tasks?           ") != platform::ui::IDYES)
        return;
    // Asked after the answer, so a print that started while the box stood open still stops the
    // removal.
    if (c_.printJobRunning()) {
        c_.showMessage("打印过程中禁止删除任务", "Do not delete tasks during printing");
        return;
    }
    c_.ui.PostRemoveAllListItems();
    c_.ui.ClearJobRowIndex();
    c_.currentJob = 0;
    c_.jobs.Clear();
}

void JobRows::RemoveSelectedJobs()
{
    if (c_.printJobRunning()) {
        c_.showMessage("打印过程中禁止删除任务", "Do not delete tasks during printing");
        return;
    }
    // The names are gathered before the first removal, since removing a row shifts the indices of
    // those after it.
    std::vector<std::string> ticked;
    const int rows = c_.ui.GetTaskCount();
    for (int i = 0; i < rows; ++i)
        if (IsJobRowChecked(i))
            ticked.push_back(c_.ui.GetTaskName(i));
    for (const std::string& name : ticked) {
        c_.ui.RemoveJobRow(name);
        c_.jobs.RemoveTaskByName(name);
    }
    c_.ui.PostListUnselectAll();
    // Ticked rows take precedence; the selected job is considered only when nothing is ticked.
    if (!ticked.empty()) {
        c_.saveJobList();
        return;
    }
    // The selection only tells whether there is something to remove; the job itself comes from
    // currentJob.
    const int selected = c_.ui.GetSelectedTaskIndex();
    if (selected < 0 || selected >= c_.ui.GetTaskCount())
        return;
    std::string name;
    {
        std::lock_guard<CriticalSection> hold(c_.jobs.Lock());
        // currentJob holds an id, which FindJob turns into an index. A job that has gone meanwhile
        // gives null here.
        const TaskInfo* current = c_.jobs.GetTask(c_.jobs.FindJob(c_.currentJob.load()));
        if (current == nullptr)
            return;
        name = current->name;
    }
    c_.ui.RemoveJobRow(name);
    c_.jobs.RemoveTaskByName(name);
    c_.currentJob = 0;
    c_.saveJobList();
}

void JobRows::RemoveTemporaryJobs()
{
    std::lock_guard<CriticalSection> hold(c_.jobs.Lock());
    // The index moves on only past a job that stays. With temporary jobs at 1 and 2, removing the
    // first brings the second to 1, where the next round finds it.
    for (int i = 0; i < c_.ui.GetTaskCount();) {
        const TaskInfo* job = c_.jobs.GetTask(i);
        if (job == nullptr)
            break;
        if (IsTemporaryJob(*job)) {
            // A copy, because `job` is gone once RemoveTaskByName has run.
            const std::string name = job->name;
            c_.ui.RemoveJobRow(name);
            c_.jobs.RemoveTaskByName(name);
        } else {
            ++i;
        }
    }
}
