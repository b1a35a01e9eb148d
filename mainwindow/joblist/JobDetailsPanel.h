#pragma once
// The reaction to the job list's selection: the details panel's texts, the main preview (image,
// bound job, media size), the preview workers that make a job's preview images, the preview
// panes' layout, the logo and clearing the selection.
//
// Preview workers: one thread per request; a lock per job name keeps two workers from making the
// same job's images at once (the second finds them made). The panel joins its workers when it
// goes, so no worker outlives the window.
#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "boardlink/records/JobRecords.h"
#include "boardlink/records/TaskInfo.h"
#include "mainwindow/joblist/JobRows.h"
#include "mainwindow/joblist/PreviewControl.h"

class JobDetailsPanel {
public:
    static constexpr int kNoSelectionLogCode = 11981;
    static constexpr int kSelectionPastEndLogCode = 11987;
    static constexpr int kJobNotFoundLogCode = 12025;

    struct Services {
        // Queued text of a named control (PostSetText).
        std::function<void(const std::string& control, const std::string& text)> postText;
        // Queued enable state of a named control.
        std::function<void(const std::string& control, bool enable)> enableControl;
        // Printing is not possible now: a job prints, a cleaning runs or the link is lost.
        std::function<bool()> startPrintBlocked;
        std::function<void(int code, const std::string& text)> writeLog;
        // The preview channel chosen (0 composite).
        std::function<int()> selectedPrnChannel;
        // Makes the job's preview images (MakeJobPreview with the printer's settings).
        std::function<int32_t(const std::string& path, const std::string& name)> makePreview;
        // Lays the task list's columns out again after the pane height changed.
        std::function<void()> layoutTaskListColumns;
        // Resets the pass choice list to 1 to 8 passes.
        std::function<void()> resetPassChoices;
    };

    JobDetailsPanel(JobViewContext& context, CPreviewUI& preview, Services services);
    ~JobDetailsPanel();
    JobDetailsPanel(const JobDetailsPanel&) = delete;
    JobDetailsPanel& operator=(const JobDetailsPanel&) = delete;

    void ShowSelectedTask();
    TaskStatistics UpdateTaskInfoPanel(TaskInfo job);
    void ShowJobInfo(const TaskInfo& job) { UpdateTaskInfoPanel(job); }
    void ShowTaskPreviewImage();
    void LoadLogo();
    void ClearJobSelection();
    // After a size change of the window's client area (UI thread).
    void UpdatePreviewLayout(int clientWidth, int clientHeight);
    // The ratios the next layout event lays the panes out by (also when the size is the same).
    void SetSplitRatios(double vertical, double horizontal);

    // Starts a preview worker for the request.
    void StartPreviewWorker(const PreviewRequest& request);
    // The worker's body: makes the images unless the first one exists, then shows the selection.
    void PreviewBuilderThreadProc(const PreviewRequest& request);
    // Waits for every worker started so far (tests, shutdown).
    void JoinPreviewWorkers();
    int PreviewWorkersStarted() const { return workersStarted_.load(); }

    std::u16string GetPreviewImagePath() const;
    std::u16string LogoPath() const;

private:
    std::mutex& JobLock(const std::string& name);
    void SetPreviewPath(const std::u16string& path);

    JobViewContext& c_;
    CPreviewUI& preview_;
    Services s_;
    std::recursive_mutex selectLock_;     // the task-selection lock
    mutable std::mutex pathLock_;
    std::u16string previewPath_;           // under pathLock_
    std::mutex jobLocksLock_;
    std::map<std::string, std::unique_ptr<std::mutex>> jobLocks_;  // made on first use, kept
    std::mutex workersLock_;
    std::vector<std::thread> workers_;     // under workersLock_
    std::atomic<int> workersStarted_{0};
    int storedWidth_ = 0, storedHeight_ = 0;  // UI thread
    double verticalRatio_ = 0, horizontalRatio_ = 0;  // UI thread
};
