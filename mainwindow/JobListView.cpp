/*
 * Builds the job views around one shared context and ties them to the window through callbacks
 * that ask it for its state when they run. The constructor hooks into the job list's removal and
 * clearing before it loads the saved list, then gives the startup configuration two hooks, for
 * showing the selected task and for laying out the preview. Removing or clearing jobs thus updates
 * the preview and the current-job value. The destructor joins the preview workers, saves the list
 * and takes the job-list hooks off again.
 */
#include "mainwindow/JobListView.h"

#include "common/LangText.h"
#include "common/ResString.h"
#include "mainwindow/CQuenlo.h"
#include "mainwindow/joblist/JobListFile.h"
#include "mainwindow/joblist/JobPreviewFiles.h"
#include "platform/os/TextCodec.h"
#include "platform/ui/Prompts.h"
#include "printdata/JobPreview.h"

namespace {

constexpr int kCaptionString = 217;

std::u16string W(const std::string& text) { return platform::Utf8ToUtf16(text); }

// The callbacks hold the window by reference, so it must outlive the context. The pass settings
// are gathered anew on each call, so a changed group count shows up in the next one.
JobViewContext MakeContext(CQuenlo& w)
{
    return JobViewContext{
        w.UiCommands(),
        w.Jobs(),
        [&w] { return w.State().printJobRunning.load() != 0; },
        [&w] {
            PassNumberSettings settings;
            settings.groupCount = unsigned(w.Store().GetGroupCount());
            settings.xPrintResolution = unsigned(CParamStore::ToInt(w.Store().GetXPrintResolution()));
            settings.colorCount = w.Store().GetColorCount();
            settings.is6C = w.Store().IsPrinterType6C();
            return settings;
        },
        [&w](const std::string& zh, const std::string& en) { w.ShowMessage(zh, en, -1, false); },
        [&w](const std::string& zh, const std::string& en) {
            return w.Prompts().MessageBox(W(PickLangString(zh, en)), LoadResString(kCaptionString),
                                          platform::ui::MB_YESNO | platform::ui::MB_TOPMOST, w.GetHandle());
        },
        {},
    };
}

} // namespace

// Members are built in the order the class declares them: context_ and preview_ have to stay ahead
// of details_, and rows_ ahead of adder_, because their initializers use them.
JobListView::JobListView(CQuenlo& window)
    : window_(window),
      context_(MakeContext(window)),
      preview_(std::make_shared<CPreviewUI>()),
      rows_(context_),
      details_(context_, *preview_,
               JobDetailsPanel::Services{
                   [&window](const std::string& control, const std::string& text) {
                       platform::ui::UiControl* target = nullptr;
                       {
                           // The model lock covers the lookup only; it is released at the end of
                           // this block, before the text is posted.
                           std::lock_guard<platform::ui::ModelLock> guard(window.UiCommands().Lock());
                           target = window.Window().FindControl(W(control));
                       }
                       window.UiCommands().PostSetText(target, W(text));
                   },
                   [&window](const std::string& control, bool enable) {
                       window.UiCommands().EnableControlByName(W(control), enable);
                   },
                   [&window] {
                       return window.State().printJobRunning.load() != 0 || window.State().cleaningState.load() != 0 ||
                              window.IsLinkLost();
                   },
                   [&window](int code, const std::string& text) { window.WriteLog(code, text); },
                   [&window] { return window.Toolbar().GetSelectedPrnChannel(); },
                   [&window](const std::string& path, const std::string& name) {
                       std::vector<int> order;
                       for (int32_t index : window.Store().LoadColorIndex())
                           order.push_back(int(index));
                       return MakeJobPreview(path, name, 600, window.Store().GetPrinterPointType(), order);
                   },
                   [&window] { window.Toolbar().LayoutTaskListColumns(); },
                   {},
               }),
      adder_(context_, rows_,
             JobAdder::Services{
                 [&window] { return window.State().patternJob.load() != 0; },
                 [&window] {
                     PrinterResolution printer;
                     printer.xPrintResolution = window.Store().GetXPrintResolution();
                     printer.encoderResolution = window.Store().GetXResolution();
                     printer.groupCount = window.Store().GetGroupCount();
                     printer.is8C1G = window.Store().IsPrinterType8C1G();
                     return printer;
                 },
                 [this](const PreviewRequest& request) { details_.StartPreviewWorker(request); },
                 [&window](const FilePromptRequest& request) { return window.Prompts().AskForFile(request); },
             })
{
    context_.saveJobList = [this] { return SaveJobListNow(); };
    preview_->SetMainPreview(true);
    JobList& jobs = window.Jobs();
    // The job passed in is still a live record here. The current-job value is looked up and the
    // record found is compared by address, so removing another job leaves the current one alone;
    // an index below zero means nothing matches.
    jobs.SetRemovedHook([this](const TaskInfo& job) {
        preview_->ForgetTask(&job);
        // Held across both calls so that the index cannot go stale between FindJob and GetTask.
        std::lock_guard<CriticalSection> hold(context_.jobs.Lock());
        const int index = context_.jobs.FindJob(context_.currentJob.load());
        if (index >= 0 && context_.jobs.GetTask(index) == &job)
            context_.currentJob = 0;
        DeleteJobPreview(job.name);
    });
    // Unlike a single removal, clearing writes the list file straight away.
    jobs.SetClearedHook([this] {
        preview_->SetTask(nullptr);
        context_.currentJob = 0;
        SaveJobListNow();
    });
    LoadJobList(jobs, std::string(), {}, &loadDamage_);

    StartupConfig::Hooks& hooks = window.Config().GetHooks();
    hooks.showSelectedTask = [this] { details_.ShowSelectedTask(); };
    // The read runs on a thread of its own; the panes are kit controls and change on the UI thread.
    // The split ratios the settings hold lay the panes out; without any (a blank or foreign value)
    // the panes keep the sizes the skin gives them. Either way the tick stores nothing new.
    hooks.updatePreviewLayout = [this] {
        window_.GetUiLoop().Send([this] {
            StartupPanel& panel = window_.Panel();
            SettingsEcho& echo = window_.Echo();
            if (panel.SplitRatiosStored())
                echo.AdoptSplitRatios(panel.GetWidthRatio(), panel.GetHeightRatio());
            else
                echo.FollowSkinSplits();
            platform::ui::UiRect rect;
            if (const platform::ui::UiControl* root = window_.Window().GetRoot())
                rect = root->GetPos();
            details_.UpdatePreviewLayout(rect.Width(), rect.Height());
        });
    };
}

// Joining comes first so that no preview worker runs on into the destruction of the panel. The
// hooks capture this object while the job list is the window's; left in place, a later removal
// would call into a destroyed view.
JobListView::~JobListView()
{
    details_.JoinPreviewWorkers();
    SaveJobListNow();
    window_.Jobs().SetRemovedHook({});
    window_.Jobs().SetClearedHook({});
}

std::pair<std::string, std::string> JobListView::DamageMessage(const JobListDamage& damage)
{
    std::string zh = damage.unreadable ? "任务列表文件读不出，任务列表未载入。"
                                       : "任务列表文件已损坏，读不出的" + std::to_string(damage.lines) + "行已略过。";
    std::string en = damage.unreadable ? "The job list file cannot be read; no job was loaded. "
                                       : "The job list file is damaged; " + std::to_string(damage.lines) +
                                             " line(s) that could not be read were skipped. ";
    if (damage.kept) {
        zh += "原文件已保存为" + damage.copy;
        en += "The file was kept as " + damage.copy;
    } else {
        zh += "原文件无法另存：" + damage.copy;
        en += "The file could not be kept as " + damage.copy;
    }
    return {zh, en};
}

// Shows the operator nothing: a failure goes to the log and comes back as false.
bool JobListView::SaveJobListNow()
{
    if (SaveJobList(window_.Jobs()))
        return true;
    window_.WriteLog(kSaveFailedLogCode, "Saving the job list failed: " + DefaultJobListPath());
    return false;
}
