#pragma once
// The rows of the task list ("task_list"): one row per job, filled, kept current and removed
// through the deferred UI commands, so any thread may call these. The job list and the rows are
// tied by the job-row map (name -> row) of the UI command queue.
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "boardlink/records/JobList.h"
#include "boardlink/records/PassNumber.h"
#include "boardlink/records/TaskInfo.h"
#include "platform/ui/UiCommandQueue.h"
#include "platform/ui/UiList.h"

// What the job views share with the main window.
struct JobViewContext {
    UiCommandQueue& ui;
    JobList& jobs;
    std::function<bool()> printJobRunning;
    std::function<PassNumberSettings()> passSettings;
    // Message box with the day log (the window's ShowMessage).
    std::function<void(const std::string& chinese, const std::string& english)> showMessage;
    // Top-most Yes/No box titled by string 217; returns the answer (IDYES = 6).
    std::function<int(const std::string& chinese, const std::string& english)> askYesNo;
    // Saves the job list file; false when it could not be written.
    std::function<bool()> saveJobList;
    // The job last selected and shown (0: none); an id, so a removal leaves nothing dangling.
    std::atomic<JobList::JobId> currentJob{0};
};

namespace jobrows {
constexpr int kNameColumn = 1;
constexpr int kSizeColumn = 2;
constexpr int kPassColumn = 4;
constexpr int kHeadColumn = 5;
constexpr int kCopiesXColumn = 6;
constexpr int kCopiesYColumn = 7;
constexpr int kAreaColumn = 8;
constexpr int kStatusColumn = 9;
constexpr int kBitsColumn = 10;
constexpr int kPathColumn = 11;
constexpr int kValueColumn = 12;
}  // namespace jobrows

// The pass count text of a job: FormatPassNumber, "3" for pass setting 8.
std::string JobPassText(const TaskInfo& job, const PassNumberSettings& settings);
// True for jobs made for one print (empty path, or a fixed name in the current language).
bool IsTemporaryJob(const TaskInfo& job);

class JobRows {
public:
    explicit JobRows(JobViewContext& context) : c_(context) {}

    // Queues the row's style and column texts and registers it under the job's name.
    void FillJobRow(platform::ui::UiListRow* row, const TaskInfo& job);
    // Column 9 of the job's row: "Completed" / "Incomplete"; nothing for a temporary job.
    void UpdateJobRowStatus(int jobIndex);
    // Column 9: "Wait" / "等待".
    void MarkJobWaiting(int jobIndex);
    // Column 9: "Print" / "打印"; nothing when the job has no row.
    void SetJobRowPrinting(int jobIndex);
    // Column 9 while the running job stands paused: "Paused" / "暂停".
    void SetJobRowPaused(int jobIndex);
    // UpdateJobRowStatus of the job of every row; the row count.
    int RefreshJobListRows();

    bool IsJobRowChecked(int rowIndex) const;
    // Asks, then removes every job and row; the preview images stay.
    void RemoveAllJobs();
    // Removes the ticked jobs, or else the selected (current) one.
    void RemoveSelectedJobs();
    // The temporary jobs and their rows (print-job thread, after a run).
    void RemoveTemporaryJobs();

private:
    void SetStatus(int jobIndex, const char* chinese, const char* english, bool skipTemporary);
    JobViewContext& c_;
};
