// The main window's side of the per-job settings' sources.
#include <mutex>

#include "codec/Decode.h"
#include "common/ResString.h"
#include "mainwindow/CQuenlo.h"
#include "mainwindow/joblist/JobHeaderReader.h"
#include "operations/settings/MachineGetters.h"
#include "settings/JobSettingsOpener.h"
#include "settings/MainWindowSources.h"

namespace {
// String id handed to LoadResStringAsString when the sources are built, so simulationName holds
// the text loaded at that moment.
constexpr int kSimulationPrintStringId = 325;  // "Simulation print" / "模拟打印"
}

JobSettingsOpener::Sources JobSettingsOpener::FromWindow(CQuenlo& window, platform::ui::UiLoop& loop,
                                                         platform::ui::WindowHandle mainDialog)
{
    // The callbacks below copy this pointer, so the window must outlive the returned sources and
    // whatever they are handed to.
    CQuenlo* w = &window;
    Sources s;
    FillMainWindowSources(s, window, loop, mainDialog);
    s.jobs = &w->Jobs();
    s.selectedJob = [w] {
        const int32_t row = w->UiCommands().GetSelectedTaskIndex();
        // The row on screen becomes a job list position through the task's name, so row order and
        // list order need not agree. No selected row gives -1 without a lookup.
        return row < 0 ? -1 : w->Jobs().FindTaskW(w->UiCommands().GetTaskNameW(row));
    };
    s.selectedJobPrinting = [w, selected = s.selectedJob] {
        // Held until list_index has been read, as the task pointer is followed here; selected()
        // runs under it too.
        std::lock_guard<CriticalSection> hold(w->Jobs().Lock());
        const TaskInfo* current = w->GetCurrentTask();
        return ::IsSelectedJobPrinting(w->State().printJobRunning.load() != 0, selected(),
                                       current != nullptr ? current->list_index : -1);
    };
    s.rereadHeader = [](TaskInfo& job) {
        // A job without a file path keeps the header it already has.
        if (!job.file_path.empty())
            ReadJobHeader(job.file_path, job.header);
    };
    s.groupCount = [w] { return w->Store().GetGroupCount(); };
    s.bigDropFactor = [w] { return w->GetBigDropsPerLitre(); };
    s.saveJobList = [w] { w->SaveJobListNow(); };
    s.refreshSelectedJob = [w] { w->RefreshSelectedJobItem(); };
    s.showJobInfo = [w](const TaskInfo& job) { w->ShowJobInfo(job); };
    s.simulationName = LoadResStringAsString(kSimulationPrintStringId);
    return s;
}
