/*
 * Follows the list's selection and keeps the details texts, the preview image and the current job
 * in step with it. ShowSelectedTask refreshes the image, fills the panel from the job record and
 * starts a worker thread when the image file is missing; the worker makes the images and then
 * calls ShowTaskPreviewImage itself. That method therefore runs on several threads, which is why
 * the stored image path has its own mutex and job records are looked up under the job list's lock.
 */
#include "mainwindow/joblist/JobDetailsPanel.h"

#include <cstdio>
#include <optional>

#include "common/FileIO.h"
#include "common/LangText.h"
#include "mainwindow/joblist/JobHeaderReader.h"
#include "mainwindow/joblist/JobPreviewFiles.h"
#include "platform/os/Paths.h"
#include "platform/os/TextCodec.h"
#include "platform/ui/UiWindowModel.h"

namespace {

// Text beyond 255 characters is cut off, since snprintf keeps the last byte for the closing zero.
template <typename... Args>
std::string Format(const char* format, Args... args)
{
    char text[256];
    std::snprintf(text, sizeof text, format, args...);
    return text;
}

} // namespace

JobDetailsPanel::JobDetailsPanel(JobViewContext& context, CPreviewUI& preview, Services services)
    : c_(context), preview_(preview), s_(std::move(services)), previewPath_(LogoPath())
{
}

// The workers hold a pointer to this panel, so they have to end before its members are destroyed.
JobDetailsPanel::~JobDetailsPanel() { JoinPreviewWorkers(); }

std::u16string JobDetailsPanel::LogoPath() const { return platform::Utf8ToUtf16(platform::ExeDir() + "logo.png"); }

std::u16string JobDetailsPanel::GetPreviewImagePath() const
{
    std::lock_guard<std::mutex> hold(pathLock_);
    return previewPath_;
}

void JobDetailsPanel::SetPreviewPath(const std::u16string& path)
{
    std::lock_guard<std::mutex> hold(pathLock_);
    previewPath_ = path;
}

void JobDetailsPanel::ShowSelectedTask()
{
    std::lock_guard<std::recursive_mutex> selection(selectLock_);
    ShowTaskPreviewImage();
    const int index = c_.ui.GetSelectedTaskIndex();
    if (index < 0) {
        SetPreviewPath(LogoPath());
        s_.writeLog(kNoSelectionLogCode, Format("No job selected: %d", index));
        return;
    }
    if (index >= c_.ui.GetTaskCount()) {
        c_.ui.PostListUnselectAll();
        s_.writeLog(kSelectionPastEndLogCode, Format("Selected row past the list: %d", index));
        return;
    }
    const std::string name = c_.ui.GetTaskName(index);
    bool temporary = false;
    PreviewRequest request;
    {
        // The path and name are copied into the request under the lock, so the steps after it need
        // not touch the record.
        std::lock_guard<CriticalSection> hold(c_.jobs.Lock());
        const int jobIndex = c_.jobs.FindTask(name);
        TaskInfo* job = c_.jobs.GetTask(jobIndex);
        c_.currentJob = c_.jobs.GetJobId(jobIndex);
        if (job == nullptr) {
            s_.writeLog(kJobNotFoundLogCode, Format("Selected job not in the list: %d", jobIndex));
        } else {
            UpdateTaskInfoPanel(*job);
            preview_.SetTask(job);
            temporary = job->file_path.empty();
            request.file_path = job->file_path;
            request.name = job->name;
        }
    }
    if (temporary) {
        SetPreviewPath(LogoPath());
        return;
    }
    // ShowTaskPreviewImage has already tried to store this job's image path. A job that was not
    // found leaves the name empty and gets no worker.
    if (!request.name.empty() && !FileExists(platform::Utf16ToUtf8(GetPreviewImagePath())))
        StartPreviewWorker(request);
    s_.enableControl("Toolbar_StartPrint", !s_.startPrintBlocked());
}

// Works on its own copy of the job. A header that fails the check returns the figures in their
// default state, with only the print time reset.
TaskStatistics JobDetailsPanel::UpdateTaskInfoPanel(TaskInfo job)
{
    TaskStatistics figures;
    s_.postText("print_time", "00:00:00");
    // The figures divide by the header's resolutions: a header without them shows nothing more.
    if (!IsKnownPrnMagic(&job.header.magic) || !IsHeaderUsable(job.header))
        return figures;
    const double w = job.GetPrintWidthMm();
    const double l = job.GetPrintLengthMm();
    const bool english = g_englishMode.load();
    s_.postText("print_count", Format("%d/%g", 0, job.copies_y * job.copies_x));
    // With w = 1000 and l = 2500 mm the length reads 2.50m, the area 2.5m² and the size 1000x2500
    // mm.
    s_.postText("print_length", Format(english ? "%.02fm" : "%.02f米", double(float(l / 1000))));
    s_.postText("print_area", Format(english ? "%.1fm²" : "%.1f平方米", w * l / 1000000));
    s_.postText("prn_gamma", Format("%d", int(job.header.bitsPerPixel)));
    s_.postText("color_count", Format("%d", int(job.header.channels)));
    s_.postText("pass_num", JobPassText(job, c_.passSettings()));
    s_.postText("prn_path", job.file_path);
    // Adding 0.5 before the cut rounds to whole millimetres: 1219.6 becomes 1220.
    s_.postText("prn_size", Format("%dx%d mm", int(w + 0.5), int(l + 0.5)));
    preview_.SetMediaSize(w, l);
    figures.area = w * l / 1000000;
    figures.print_length = l;
    figures.area_height = job.area_height_mm;
    figures.copies_y = job.copies_y;
    figures.file_path = job.file_path;
    figures.copies_x = job.copies_x;
    return figures;
}

void JobDetailsPanel::ShowTaskPreviewImage()
{
    const int index = c_.ui.GetSelectedTaskIndex();
    if (index >= 0) {
        const std::u16string name = c_.ui.GetTaskNameW(index);
        // Asked before the job list's lock is taken: a preview worker's answer comes from the UI
        // thread, which may itself be waiting for that lock here.
        const int channel = s_.selectedPrnChannel();
        // Only the name leaves the locked block, so building the path and setting the image do not
        // hold up other users of the job list.
        std::optional<std::string> jobName;
        {
            std::lock_guard<CriticalSection> hold(c_.jobs.Lock());
            const int jobIndex = c_.jobs.FindTaskW(name);
            const TaskInfo* job = c_.jobs.GetTask(jobIndex);
            c_.currentJob = c_.jobs.GetJobId(jobIndex);
            if (job != nullptr)
                jobName = job->name;
        }
        if (jobName) {
            const std::string path = JobPreviewImagePath(*jobName, channel);
            if (!path.empty())
                SetPreviewPath(platform::Utf8ToUtf16(path));
        }
    }
    preview_.SetPreviewImage(GetPreviewImagePath());
    preview_.ClearImageOverride();
}

void JobDetailsPanel::LoadLogo() { preview_.SetPreviewImage(LogoPath()); }

void JobDetailsPanel::ClearJobSelection()
{
    s_.enableControl("Toolbar_StartPrint", false);
    preview_.SetTask(nullptr);
    c_.ui.PostListUnselectAll();
    if (s_.resetPassChoices)
        s_.resetPassChoices();
    // A running print keeps its job as the current one even though nothing is selected any more.
    if (!c_.printJobRunning())
        c_.currentJob = 0;
}

void JobDetailsPanel::SetSplitRatios(double vertical, double horizontal)
{
    verticalRatio_ = vertical;
    horizontalRatio_ = horizontal;
    // The next layout event lays both panes out by the new ratios, whatever the size.
    storedHeight_ = 0;
    storedWidth_ = 0;
}

void JobDetailsPanel::UpdatePreviewLayout(int clientWidth, int clientHeight)
{
    platform::ui::UiWindowModel& window = c_.ui.Window();
    // A size of 0 is neither applied nor stored, so the last real size stays the one to compare
    // with.
    if (clientHeight != storedHeight_ && clientHeight != 0) {
        storedHeight_ = clientHeight;
        platform::ui::UiControl* total = window.FindControl(u"v_total");
        const double h = total != nullptr ? total->GetPos().Height() * verticalRatio_ : 0;
        if (int(h) == 0)
            return;
        if (platform::ui::UiControl* pane = window.FindControl(u"v_preview"))
            pane->SetFixedHeight(int(h));
        if (s_.layoutTaskListColumns)
            s_.layoutTaskListColumns();
    }
    if (clientWidth != storedWidth_ && clientWidth != 0) {
        storedWidth_ = clientWidth;
        platform::ui::UiControl* total = window.FindControl(u"h_total");
        platform::ui::UiControl* pane = window.FindControl(u"h_preview");
        // No ratio yet: the pane keeps the skin's width (a fixed width of 0 would let it stretch).
        if (total != nullptr && pane != nullptr && horizontalRatio_ > 0)
            pane->SetFixedWidth(int(total->GetPos().Width() * horizontalRatio_));
    }
    preview_.ClearImageOverride();
}

// Each mutex sits behind its own pointer and is not removed, so the reference stays valid after
// jobLocksLock_ is released.
std::mutex& JobDetailsPanel::JobLock(const std::string& name)
{
    std::lock_guard<std::mutex> hold(jobLocksLock_);
    std::unique_ptr<std::mutex>& lock = jobLocks_[name];
    if (!lock)
        lock = std::make_unique<std::mutex>();
    return *lock;
}

void JobDetailsPanel::StartPreviewWorker(const PreviewRequest& request)
{
    std::lock_guard<std::mutex> hold(workersLock_);
    ++workersStarted_;
    // The request is captured by value because the thread can run on after the caller's object is
    // gone.
    workers_.emplace_back([this, request] { PreviewBuilderThreadProc(request); });
}

void JobDetailsPanel::PreviewBuilderThreadProc(const PreviewRequest& request)
{
    {
        // A second worker for the same name waits here and, once the first image exists, returns
        // without refreshing the view. The block ends before ShowTaskPreviewImage, so the job's
        // lock is not held while that method waits for the UI thread's answer.
        std::lock_guard<std::mutex> hold(JobLock(request.name));
        const std::string first = JobPreviewImagePath(request.name, 0);
        if (first.empty() || FileExists(first))
            return;
        s_.makePreview(request.file_path, PreviewBaseName(request.name));
    }
    ShowTaskPreviewImage();
}

void JobDetailsPanel::JoinPreviewWorkers()
{
    std::vector<std::thread> workers;
    {
        std::lock_guard<std::mutex> hold(workersLock_);
        // The threads are taken out first and joined with the lock free, so StartPreviewWorker is
        // not held up meanwhile. A worker must not call this: a thread cannot join itself.
        workers.swap(workers_);
    }
    for (std::thread& worker : workers)
        if (worker.joinable())
            worker.join();
}
