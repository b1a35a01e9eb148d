#pragma once
// Opens the setup wizard for the main dialog (its ShowConfigWnd): a visible wizard only switches
// page; a hidden one is closed, destroyed and built anew. Also answers the main dialog's requests
// 1126 (open on page 0) and 1223 (close and forget the wizard after a configuration read).
//
// EEPROM bytes 0 to 3 (printer type, resolutions, direction) are written only while the
// low-address permission is up. The host raises it while a wizard exists and lowers it once the
// writes its apply requests queued have reached the boards, so page changes of those bytes are
// never dropped. UI thread, except the permission watcher.
#include <atomic>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "boardlink/motion/MachineState.h"
#include "boardlink/store/MessageSet.h"
#include "settings/CConfigWnd.h"
#include "settings/WizardPages.h"

class Cwinpcap;
class CQuenlo;
class Decode;
class MainDialogRequests;

class SetupWizardHost {
public:
    // What the main dialog and the main window lend the wizard.
    struct Sources {
        platform::ui::UiLoop* loop = nullptr;
        platform::ui::UiPrompts* prompts = nullptr;
        platform::ui::WindowHandle mainDialog = 0;  // target of the wizard's requests
        platform::ui::DialogLanguage language = platform::ui::DialogLanguage::Chinese;
        std::function<std::vector<Cwinpcap*>()> boards;
        Decode* codec = nullptr;
        const ::MessageMap* messages = nullptr;
        std::function<std::vector<std::u16string>()> colourNames;
        std::function<int()> modelHeadCount;
        std::function<int()> totalHeadCount;
        std::function<int()> headGroupCount;
        std::function<std::string()> vsdNames;
        bool* cleanSaveFlag = nullptr;
        CleanProcedureTable* cleanTable = nullptr;
        MachineState::Flag* autoInkStack = nullptr;
        MachineState::Flag* motionTest = nullptr;
        std::function<bool()> printing;
        std::atomic<bool>* waveformFlag = nullptr;
        std::function<void(const std::string&)> log;
        // The low-address permission and whether no EEPROM write is pending or under way.
        std::function<void(bool)> lowAddressWrites;
        std::function<bool()> eepromWritesDone;
    };

    // The main window's side of the sources.
    static Sources FromWindow(CQuenlo& window, platform::ui::UiLoop& loop, platform::ui::WindowHandle mainDialog,
                              platform::ui::UiPrompts* prompts, bool* cleanSaveFlag);

    SetupWizardHost(Sources sources, const WizardPageRegistry& registry = WizardPageRegistry::Program());
    // Destroys a wizard that exists (its destructor sends the apply request); the permission
    // watcher stops and the permission stays as it is, so the program's close still writes what
    // is queued.
    ~SetupWizardHost();
    SetupWizardHost(const SetupWizardHost&) = delete;
    SetupWizardHost& operator=(const SetupWizardHost&) = delete;

    void ShowConfigWnd(int page);
    // 1223: closes and forgets the wizard when one exists.
    void CloseSetupWizard();
    // Enters 1126 and 1223 into the main dialog's request table.
    void RegisterRequests(MainDialogRequests& requests);

    CConfigWnd* Wizard() const { return wizard_.get(); }
    // Raised while a wizard exists or its writes are still queued.
    bool HoldsLowAddressWrites() const { return holding_.load(); }

private:
    void DestroyWizard();
    void HoldPermission();
    void ReleasePermissionWhenDrained();
    void StopWatcher();

    Sources sources_;
    const WizardPageRegistry& registry_;
    std::unique_ptr<CConfigWnd> wizard_;

    std::atomic<bool> holding_{false};
    std::mutex watchLock_;
    std::condition_variable watchWake_;
    bool watchStop_ = false;  // under watchLock_
    std::thread watcher_;
};
