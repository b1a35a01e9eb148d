#pragma once
// The board upgrade dialog (136): the operator picks a package, the file name chooses the
// procedure (software ".sat", waveform package ".wat", waveform file ".wfm", else board firmware),
// which runs on a worker thread while the dialog takes no mouse input and cannot be closed.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "common/CriticalSection.h"
#include "platform/ui/Dialog.h"
#include "platform/ui/Prompts.h"
#include "updater/SoftwareUpgrade.h"

class Cwinpcap;
class UpgradeWorkerLink;

// What the opener lends the dialog.
struct BoardUpgradeBindings {
    const std::vector<Cwinpcap*>* boards = nullptr;
    std::function<bool()> isPrinting;
    // The main window's waveforms-verified flag is cleared, so the next job checks them first.
    std::function<void()> clearWavesVerified;
    // Message 1226 to the main dialog: check the waveforms of every board again.
    std::function<void()> recheckWaveforms;
    platform::ui::UiPrompts* prompts = nullptr;
    CriticalSection* logLock = nullptr;
    uint16_t headBoardVersion = 0;
    uint32_t userId = 0;
    SoftwareUpgradeHost software;
    // Seams of the firmware procedure (pauses, the board's flash-busy flag).
    std::function<void(int ms)> sleep;
    std::function<bool()> flashBusy;
};

class CBoardUpgradeDlg : public platform::ui::Dialog {
public:
    static constexpr int kTemplateId = 136;
    enum : int {
        IDC_PATH = 10021,
        IDC_BROWSE = 3301,
        IDC_COMBO_LABEL = 1261,
        IDC_BOARD_COMBO = 1000,
        IDC_PROGRESS = 1026,
        IDC_STATUS = 1230,
        IDC_SET_MAC = 3304,
        IDC_START = 3300,
    };
    static constexpr uint32_t kRedText = 0xFF0000;  // RGB

    CBoardUpgradeDlg(platform::ui::UiLoop& loop, BoardUpgradeBindings bindings, Dialog* parent = nullptr);
    ~CBoardUpgradeDlg() override;

    bool OnInitDialog() override;
    void OnStart();
    void OnBrowse();
    void OnSetMac() {}
    void OnTimer(uintptr_t id);
    // The status text's colour: red for the success text of the current language.
    std::optional<uint32_t> OnCtlColor(int id) const;
    // Esc, the close box and the window manager: nothing while a worker runs.
    void OnCancel() override;
    void OnOK() override {}

    bool IsBusy() const { return mouseBlock_ != nullptr; }
    bool HasWaitCursor() const { return waitCursor_; }
    double GetProgressValue() const;
    const std::string& SelectedFileName() const { return selectedFileName_; }
    bool AllBoardsTakeWaveforms() const { return allTakeWaves_; }
    // Tests and the opener: true once no worker runs.
    bool WaitForWorkers(int milliseconds);

private:
    void EnterBusyMode();
    // The status text's colour as OnCtlColor picks it, given to the static (after each text).
    void ShowStatusColour();
    void ShowCombo(bool show);
    std::string PathText() const;

    BoardUpgradeBindings bindings_;
    std::shared_ptr<UpgradeWorkerLink> link_;
    std::string selectedFileName_;
    bool allTakeWaves_ = true;
    bool waitCursor_ = false;
    std::unique_ptr<platform::ui::ScopedMouseBlock> mouseBlock_;
};

// The single waveform file route, on the worker thread.
void UpgradeWfmFile(UpgradeWorkerLink& link, const BoardUpgradeBindings& bindings, const std::string& path);
