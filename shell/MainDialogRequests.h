#pragma once
// The main dialog's request table: WM_USER+100 to WM_USER+219 (1124 to 1243), the private messages
// by which dialogs, workers and the main window reach the main dialog. The table is the dialog's
// message map for that range; every number in it is mapped. A handler runs on the UI thread with
// the message's wParam and lParam; numbers without a handler answer 0 (logged once per number).
//
// The window's own operations are wired here; the windows and pattern starts of later folders are
// entered with Register (a later entry replaces the earlier one). Pattern requests go through the
// pattern gate that the patterns folder registers (SetPatternGate); until it is set they answer 1.
//
//   MainDialogRequests requests(window, side);
//   dialog.AddMessageMap(requests.Map());
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "platform/ui/MessageMap.h"
#include "platform/ui/UiLoop.h"

class CQuenlo;
class CMessageInfoBase;

namespace request {
constexpr uint32_t kUser = platform::ui::WM_USER;
constexpr uint32_t kFirst = kUser + 100;  // 1124
constexpr uint32_t kLast = kUser + 219;   // 1243
constexpr uint32_t kVoltageDialog = kUser + 100;
constexpr uint32_t kSprayDialog = kUser + 101;
constexpr uint32_t kConfigWindow = kUser + 102;
constexpr uint32_t kCalibrationWizard = kUser + 103;
constexpr uint32_t kJobSettings = kUser + 104;
constexpr uint32_t kPeripheralDrive = kUser + 106;
constexpr uint32_t kManualMove = kUser + 124;
constexpr uint32_t kPrintAreaSelect = kUser + 130;
constexpr uint32_t kCleanStep = kUser + 132;
constexpr uint32_t kCleanTableSave = kUser + 134;
constexpr uint32_t kApplySettings = kUser + 135;  // 1159
constexpr uint32_t kJobMenu = kUser + 139;
constexpr uint32_t kCleanMenu = kUser + 140;
constexpr uint32_t kPrinterTypeChanged = kUser + 142;
constexpr uint32_t kWriteNamedParameter = kUser + 145;
constexpr uint32_t kInkStackOrigin = kUser + 146;
constexpr uint32_t kApplyDialogSettings = kUser + 148;
constexpr uint32_t kProgressStart = kUser + 151;
constexpr uint32_t kPrinterTypeText = kUser + 152;
constexpr uint32_t kFitChildWindow = kUser + 153;
constexpr uint32_t kSimulationPrint = kUser + 154;
constexpr uint32_t kImportCin = kUser + 155;
constexpr uint32_t kHeadVoltages = kUser + 162;
constexpr uint32_t kJobInfo = kUser + 167;
constexpr uint32_t kProgressEnd = kUser + 172;
constexpr uint32_t kProgressValue = kUser + 174;
constexpr uint32_t kExportCin = kUser + 195;
constexpr uint32_t kPrinterProtect = kUser + 198;
constexpr uint32_t kCloseSetupWizard = kUser + 199;
constexpr uint32_t kWaveUpgradable = kUser + 202;
constexpr uint32_t kStatusDialog = kUser + 205;
constexpr uint32_t kInkCost = kUser + 206;
constexpr uint32_t kTemperatureDialog = kUser + 211;
constexpr uint32_t kInkStackOriginIdle = kUser + 215;
constexpr uint32_t kAccountId = kUser + 217;
constexpr uint32_t kYMoveDrive = kUser + 218;
// Pattern requests that skip the pattern check.
constexpr uint32_t kLineTestRightToLeft1D = kUser + 208;
constexpr uint32_t kLineTestLeftToRight1D = kUser + 209;
constexpr uint32_t kVerticalTest = kUser + 210;
constexpr uint32_t kStepRough = kUser + 122;
constexpr uint32_t kStepExact = kUser + 123;
constexpr uint32_t kVoltageAdjust = kUser + 163;
}  // namespace request

class MainDialogRequests {
public:
    using Handler = std::function<intptr_t(uintptr_t wParam, intptr_t lParam)>;
    // A pattern start routine: returns once the pattern is drawn and its thread started. The gate
    // may run it on a thread of its own, after the request has been answered.
    using PatternStart = std::function<void(uintptr_t wParam, intptr_t lParam)>;

    // What only the main dialog has. Unset members do nothing.
    struct DialogSide {
        platform::ui::WindowHandle dialog = 0;  // the dialog itself: 1146/1147 send 1159 to it
        CMessageInfoBase* ownBase = nullptr;   // the dialog's own parameter base
        // The dialog's ApplyChangedSettings; unset: the window's.
        std::function<void(const std::vector<std::string>& names)> applyChangedSettings;
        std::function<void()> updatePrinterTypeText;
        std::function<void()> fitChildWindow;  // 1177
        // 1223: closes and forgets the setup wizard when one exists.
        std::function<void()> closeSetupWizard;
        // 1158, after the table went to the boards: the save-progress window of the cleaning table.
        std::function<void()> showCleanSaveProgress;
    };

    MainDialogRequests(CQuenlo& window, DialogSide side);
    // Joins the settings worker.
    ~MainDialogRequests();
    MainDialogRequests(const MainDialogRequests&) = delete;
    MainDialogRequests& operator=(const MainDialogRequests&) = delete;

    // ON_MESSAGE entries for every number 1124 to 1243, each calling Dispatch.
    platform::ui::MessageMap Map();
    // Enters or replaces the handler of one number (UI thread, or before the dialog runs).
    void Register(uint32_t message, Handler handler);
    // A pattern request: its start runs inside the pattern gate (refused: 1, nothing started;
    // started: 0). 1146/1147 first apply the settings (1159); 1187 sets the pending flag itself;
    // 1232 to 1234 skip the pending check (RequestNumbers.h). A null start answers 0 and logs.
    void RegisterPattern(uint32_t message, PatternStart start);
    // The pattern gate (the patterns folder's): admits `start` when a pattern may start now and
    // answers 0 (the start may run later, elsewhere: it holds copies only), else 1. skipCheck: only the pending and cleaning test is skipped. Unset: 1.
    using PatternGateFn = std::function<intptr_t(bool skipCheck, const std::function<void()>& start)>;
    void SetPatternGate(PatternGateFn gate);
    intptr_t Dispatch(uint32_t message, uintptr_t wParam, intptr_t lParam);
    bool HasHandler(uint32_t message) const;

    // The re-application of print settings after 1159 (the window's ReapplyPrintSettings; tests
    // put a recording one). One worker runs it; requests while it runs make it run once more.
    void SetReapplyPrintSettings(std::function<void()> reapply);
    // Waits until the settings worker has nothing left to do (tests, shut-down).
    void WaitReapplyIdle();

    // The auto-wet type 1222 compares with (the moisturising command remembers it).
    void RememberAutoWetType(int type) { rememberedAutoWet_ = type; }

    // The common step: the base's changed "EEPROM设置" names to ApplyChangedSettings.
    void ApplyChangesOf(CMessageInfoBase& base);

private:
    void RegisterWindowHandlers();
    void RegisterPatternHandlers();
    intptr_t OnApplySettings();
    // 1186: the vector copied, sent to the boards by a worker of its own.
    void StartHeadVoltageApply(std::vector<int> percents);
    void RequestReapply();
    void ReapplyLoop();

    CQuenlo& window_;
    DialogSide side_;
    std::map<uint32_t, Handler> handlers_;  // UI thread
    std::set<uint32_t> unmappedLogged_;
    PatternGateFn gate_;
    int rememberedAutoWet_ = 0;       // UI thread
    int printerTypeSettleMs_ = 1000;  // the boards take the new printer type
    std::thread simulationThread_;    // UI thread; joined when the table goes
    std::function<void()> simulation_;
    struct VoltageWorker {
        std::thread thread;
        std::shared_ptr<std::atomic<bool>> done;
    };
    std::vector<VoltageWorker> voltageWorkers_;  // UI thread; joined when the table goes

    std::mutex reapplyLock_;
    std::condition_variable reapplyWake_;
    std::function<void()> reapply_;  // under reapplyLock_
    bool reapplyWanted_ = false;     // under reapplyLock_
    bool reapplyRunning_ = false;    // under reapplyLock_
    bool stopping_ = false;          // under reapplyLock_
    std::thread reapplyThread_;
};
