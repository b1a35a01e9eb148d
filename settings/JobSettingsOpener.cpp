/*
 * Answers the main dialog's requests for job settings, print area and job information.
 * ShowJobSettingsDialog copies the selected job under the list's lock, edits the copy without the
 * lock and writes chosen fields back on OK. It also leaves a snapshot of the job behind, on which
 * the area picker and the information view depend, so they do nothing until a job has been opened.
 * The picker may run on top of the settings dialog and tells it when it has finished.
 */
#include "settings/JobSettingsOpener.h"

#include <mutex>

#include "settings/CPrintConfig.h"
#include "shell/MainDialogRequests.h"

JobSettingsOpener::JobSettingsOpener(Sources sources) : sources_(std::move(sources)) {}

JobSettingsOpener::~JobSettingsOpener() = default;

// The handlers capture this, so the opener must stay alive for as long as the requests can be
// called.
void JobSettingsOpener::RegisterRequests(MainDialogRequests& requests)
{
    requests.Register(request::kJobSettings, [this](uintptr_t, intptr_t) -> intptr_t {
        ShowJobSettingsDialog();
        return 0;
    });
    requests.Register(request::kPrintAreaSelect, [this](uintptr_t, intptr_t) -> intptr_t {
        ShowPrintAreaSelect();
        return 0;
    });
    requests.Register(request::kJobInfo, [this](uintptr_t, intptr_t) -> intptr_t {
        ShowEditedJobInfo();
        return 0;
    });
}

bool JobSettingsOpener::IsExcludedJobName(const std::string& name) const
{
    // An empty simulation name is not compared, so by itself it excludes nothing.
    if (name.empty() || (!sources_.simulationName.empty() && name == sources_.simulationName))
        return true;
    // Whole names are compared: "Calibration" is excluded, "Calibration 2" is not.
    for (const char* pattern : {"校准图案", "Analog printing", "Calibration", "RIP Print"})
        if (name == pattern)
            return true;
    return false;
}

bool JobSettingsOpener::ShowJobSettingsDialog()
{
    // current_ is set while the dialog runs, so a request that arrives during the modal loop does
    // not open a second one.
    if (!sources_.loop || !sources_.jobs || !sources_.selectedJob || current_)
        return false;
    if (sources_.selectedJobPrinting && sources_.selectedJobPrinting())
        return false;
    // The dialog edits a copy: the list's lock is not held through a modal run, and the record is
    // found again by its id afterwards (it may have gone meanwhile).
    JobList& jobs = *sources_.jobs;
    TaskInfo live;
    JobList::JobId id = 0;
    {
        std::lock_guard<CriticalSection> hold(jobs.Lock());
        TaskInfo* job = jobs.GetTask(sources_.selectedJob());
        if (!job)
            return false;
        // Runs before the name check and the copy, so both use whatever the callback has put into
        // the record.
        if (sources_.rereadHeader)
            sources_.rereadHeader(*job);
        if (IsExcludedJobName(job->name))
            return false;
        // Changes the list's own record, so the reset remains even if the dialog is cancelled.
        job->completed = 0;
        id = jobs.GetJobId(job->list_index);
        live = *job;
    }
    // A second copy beside live: the picker changes the snapshot's area, while OK writes back from
    // live.
    snapshot_ = live;
    hasSnapshot_ = true;

    CPrintConfig dialog(*sources_.loop);
    dialog.SetLanguage(sources_.language);
    dialog.SetOwnerWindow(sources_.mainDialog);
    dialog.BindMessages(sources_.codec, sources_.messages);
    dialog.SetGroupCount(sources_.groupCount ? sources_.groupCount() : 0);
    dialog.SetJob(&live, &snapshot_, sources_.bigDropFactor ? sources_.bigDropFactor() : 0.0);
    // Points at a local object, so it has to be cleared as soon as the modal run ends.
    current_ = &dialog;
    const int result = dialog.DoModal();
    current_ = nullptr;
    if (result == platform::ui::IDOK) {
        std::lock_guard<CriticalSection> hold(jobs.Lock());
        // A job removed in the meantime is not found, and its edits are dropped.
        if (TaskInfo* job = jobs.GetTask(jobs.FindJob(id))) {
            // Copies field by field rather than the whole record, so other members changed in the
            // list during the modal run are kept.
            job->copies_x = live.copies_x;
            job->copies_y = live.copies_y;
            job->area_print = live.area_print;
            job->area_x_mm = live.area_x_mm;
            job->area_y_mm = live.area_y_mm;
            job->area_width_mm = live.area_width_mm;
            job->area_height_mm = live.area_height_mm;
            job->space_x_mm = live.space_x_mm;
            job->space_y_mm = live.space_y_mm;
            job->pass_setting = live.pass_setting;
            job->feather = live.feather;
        }
    }
    // Saving and refreshing follow a cancel too; by then completed has already been reset.
    if (sources_.saveJobList)
        sources_.saveJobList();
    if (sources_.refreshSelectedJob)
        sources_.refreshSelectedJob();
    return true;
}

bool JobSettingsOpener::ShowPrintAreaSelect()
{
    // Needs an earlier snapshot, and picker_ blocks a second picker while one is open.
    if (!sources_.loop || !hasSnapshot_ || picker_)
        return false;
    CPrintAreaSelect picker(*sources_.loop, sources_.language == platform::ui::DialogLanguage::English);
    if (!picker.Create())
        return false;
    picker.SetTask(snapshot_);
    picker_ = &picker;
    const int result = picker.DoModal(sources_.showKitWindow);
    picker_ = nullptr;
    // Any other result leaves the snapshot's area as it was.
    if (result == 1) {
        const TaskInfo& picked = picker.GetTask();
        snapshot_.area_x_mm = picked.area_x_mm;
        snapshot_.area_y_mm = picked.area_y_mm;
        snapshot_.area_width_mm = picked.area_width_mm;
        snapshot_.area_height_mm = picked.area_height_mm;
    }
    // Sent after the snapshot is updated, because the settings dialog was given a pointer to it.
    // The message goes out whatever the picker returned.
    if (current_)
        current_->SendMessage(CPrintConfig::kAreaPicked);
    return true;
}

void JobSettingsOpener::ShowEditedJobInfo()
{
    // Hands over a temporary copy, so the callback does not work on the snapshot itself.
    if (hasSnapshot_ && sources_.showJobInfo)
        sources_.showJobInfo(TaskInfo(snapshot_));
}
