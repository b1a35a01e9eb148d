/*
 * Keeps at most one setup wizard and ties the low-address write permission to its life.
 * ShowConfigWnd switches the page of a visible wizard, or else destroys the old one, builds and
 * fills a new one, raises the permission and creates the window. Destroying the wizard, or failing
 * to create it, starts a watcher thread that polls until the writes are done and then lowers the
 * permission. The wizard belongs to the UI thread; watchLock_ guards the watcher's stop flag.
 */
#include "settings/SetupWizardHost.h"

#include <chrono>

#include "shell/MainDialogRequests.h"

using namespace platform::ui;

SetupWizardHost::SetupWizardHost(Sources sources, const WizardPageRegistry& registry)
    : sources_(std::move(sources)), registry_(registry) {}

SetupWizardHost::~SetupWizardHost() {
    // Joined first because destroying a std::thread that is still joinable ends the program.
    StopWatcher();
    // The wizard's destructor hands its settings to the main dialog (1159) one last time.
    wizard_.reset();
}

void SetupWizardHost::RegisterRequests(MainDialogRequests& requests) {
    requests.Register(request::kConfigWindow, [this](uintptr_t, intptr_t) -> intptr_t {
        ShowConfigWnd(CConfigWnd::kPrintPage);
        return 0;
    });
    requests.Register(request::kCloseSetupWizard, [this](uintptr_t, intptr_t) -> intptr_t {
        CloseSetupWizard();
        return 0;
    });
}

void SetupWizardHost::ShowConfigWnd(int page) {
    if (wizard_ && wizard_->GetSafeHwnd() != 0 && wizard_->IsWindowVisible()) {
        wizard_->ShowPage(page);
        return;
    }
    if (sources_.log) sources_.log("ShowConfigWnd");
    DestroyWizard();
    // A count whose source is not set is taken as 0.
    const auto number = [](const std::function<int()>& f) { return f ? f() : 0; };
    wizard_ = std::make_unique<CConfigWnd>(
        *sources_.loop, registry_, sources_.colourNames ? sources_.colourNames() : std::vector<std::u16string>(),
        number(sources_.modelHeadCount), number(sources_.totalHeadCount), page,
        sources_.vsdNames ? sources_.vsdNames() : std::string());
    CConfigWnd& w = *wizard_;
    w.SetLanguage(sources_.language);
    w.SetPrompts(sources_.prompts);
    w.SetHeadGroupCount(number(sources_.headGroupCount));
    w.SetBoards(sources_.boards ? sources_.boards() : std::vector<Cwinpcap*>());
    w.SetOwnerWindow(sources_.mainDialog);
    w.SetCleanSaveFlag(sources_.cleanSaveFlag);
    w.SetCleanProcedureTable(sources_.cleanTable);
    w.BindMessages(sources_.codec, sources_.messages);
    w.SetMachineFlags(sources_.autoInkStack, sources_.motionTest);
    w.SetPrintingTest(sources_.printing);
    w.SetWaveformFlag(sources_.waveformFlag);
    w.SetGroupCount(number(sources_.headGroupCount));
    // Raised before Create, so the permission is already up when the window and its pages come
    // into being.
    HoldPermission();
    if (!w.Create()) {
        if (sources_.log) sources_.log("ShowConfigWnd: " + w.GetLastError());
        wizard_.reset();
        ReleasePermissionWhenDrained();
        return;
    }
    w.ShowWindow(SW_SHOWNORMAL);
}

void SetupWizardHost::CloseSetupWizard() { DestroyWizard(); }

void SetupWizardHost::DestroyWizard() {
    if (!wizard_) return;
    wizard_->OnClose();
    // The destructor sends the last apply request; its writes are queued when it returns.
    wizard_.reset();
    // Started any earlier, the watcher could find the queue still empty and lower the permission
    // ahead of the last writes.
    ReleasePermissionWhenDrained();
}

void SetupWizardHost::HoldPermission() {
    // DestroyWizard may have started a watcher a moment ago; left running, it would lower the
    // permission under the new wizard.
    StopWatcher();
    holding_ = true;
    if (sources_.lowAddressWrites) sources_.lowAddressWrites(true);
}

void SetupWizardHost::ReleasePermissionWhenDrained() {
    StopWatcher();
    if (!holding_.load()) return;
    std::lock_guard<std::mutex> hold(watchLock_);
    // Cleared only after the old watcher is joined, which would otherwise miss its stop.
    watchStop_ = false;
    watcher_ = std::thread([this] {
        std::unique_lock<std::mutex> lock(watchLock_);
        for (;;) {
            if (watchStop_) return;
            // Runs on the watcher thread with watchLock_ held, so the callback must not call back
            // into StopWatcher. An unset source counts as done.
            if (!sources_.eepromWritesDone || sources_.eepromWritesDone()) break;
            // The wait gives up the lock, which lets StopWatcher set the flag; the 10 ms limit is
            // the poll interval, as finished writes do not signal watchWake_.
            watchWake_.wait_for(lock, std::chrono::milliseconds(10));
        }
        if (sources_.lowAddressWrites) sources_.lowAddressWrites(false);
        holding_ = false;
    });
}

void SetupWizardHost::StopWatcher() {
    {
        std::lock_guard<std::mutex> hold(watchLock_);
        watchStop_ = true;
    }
    watchWake_.notify_all();
    // Joined outside the lock: the watcher needs it to see the flag, so joining while holding it
    // would deadlock.
    if (watcher_.joinable()) watcher_.join();
}
