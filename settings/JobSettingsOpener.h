#pragma once
// Opens the per-job print settings for the main dialog: request 1128 (a job row double-clicked),
// the job menu's "Attribute" (ShowJobSettingsDialog), 1154 (the area picker for the open dialog,
// then 1155 back to it) and 1191 (the job information panel shows the edited copy). UI thread.
//
// The snapshot (the edited copy of the job) lives here; the job list's record changes only on
// the dialog's OK, and the list is saved and the row redrawn however the dialog closed.
#include <functional>
#include <memory>
#include <string>

#include "boardlink/records/JobList.h"
#include "boardlink/store/MessageSet.h"
#include "platform/ui/Dialog.h"
#include "settings/CPrintAreaSelect.h"

class CPrintConfig;
class CQuenlo;
class MainDialogRequests;

class JobSettingsOpener {
public:
    struct Sources {
        platform::ui::UiLoop* loop = nullptr;
        platform::ui::WindowHandle mainDialog = 0;
        platform::ui::DialogLanguage language = platform::ui::DialogLanguage::Chinese;
        Decode* codec = nullptr;
        const ::MessageMap* messages = nullptr;
        JobList* jobs = nullptr;
        // The selected job's position in the job list (-1 none).
        std::function<int()> selectedJob;
        // Whether that job is the one printing.
        std::function<bool()> selectedJobPrinting;
        // Reads the job's header from its file again.
        std::function<void(TaskInfo& job)> rereadHeader;
        std::function<int()> groupCount;
        std::function<double()> bigDropFactor;
        std::function<void()> saveJobList;
        std::function<void()> refreshSelectedJob;
        std::function<void(const TaskInfo& job)> showJobInfo;
        // The name of the simulation print job (string 325 in the program's language).
        std::string simulationName;
        CPrintAreaSelect::Display showKitWindow;
    };

    static Sources FromWindow(CQuenlo& window, platform::ui::UiLoop& loop, platform::ui::WindowHandle mainDialog);

    explicit JobSettingsOpener(Sources sources);
    ~JobSettingsOpener();
    JobSettingsOpener(const JobSettingsOpener&) = delete;
    JobSettingsOpener& operator=(const JobSettingsOpener&) = delete;

    void RegisterRequests(MainDialogRequests& requests);
    // The dialog for the selected job; false when none was opened (no selection, the printing
    // job, a pattern, simulation or RIP job). The menu command refreshes the row itself.
    bool ShowJobSettingsDialog();
    // The picker on the snapshot; its confirmed area goes to the snapshot. Then 1155 to the
    // open dialog. False when there is no snapshot or the picker could not be built.
    bool ShowPrintAreaSelect();
    // 1191: the job information panel for a copy of the snapshot.
    void ShowEditedJobInfo();

    // Jobs the dialog is never opened for (empty name, patterns, simulation, RIP).
    bool IsExcludedJobName(const std::string& name) const;
    const TaskInfo* Snapshot() const { return hasSnapshot_ ? &snapshot_ : nullptr; }
    CPrintConfig* Current() const { return current_; }
    CPrintAreaSelect* CurrentPicker() const { return picker_; }

private:
    Sources sources_;
    TaskInfo snapshot_;
    bool hasSnapshot_ = false;
    CPrintConfig* current_ = nullptr;
    CPrintAreaSelect* picker_ = nullptr;
};
