/*
 * Answers numbered window messages by looking their handlers up in a table that the constructor
 * fills and later callers may change. Control goes from a message-map entry to Dispatch and on to
 * a handler, which mostly calls straight into the window; pattern starts take a detour through the
 * gate. Slow work leaves the calling thread: one long-lived worker re-applies print settings,
 * short-lived ones send head voltages, and another runs the simulation print. The re-apply flags
 * are shared under one mutex and one condition variable, while the handler table has no lock.
 * Destruction stops and joins the workers, so the window must outlive this object.
 */
#include "shell/MainDialogRequests.h"

#include <chrono>

#include "boardlink/cleaning/CleanMachineLink.h"
#include "boardlink/cleaning/CleanStepExecutor.h"
#include "mainwindow/CQuenlo.h"
#include "operations/procedures/MachineProcedures.h"
#include "shell/CMessageInfoBase.h"
#include "shell/RequestNumbers.h"

using namespace request;

MainDialogRequests::MainDialogRequests(CQuenlo& window, DialogSide side) : window_(window), side_(std::move(side))
{
    // Set before the worker starts at the end of the constructor, so the loop cannot find an empty
    // function on its first run.
    reapply_ = [this] { window_.ReapplyPrintSettings(); };
    RegisterWindowHandlers();
    RegisterPatternHandlers();
    reapplyThread_ = std::thread([this] { ReapplyLoop(); });
}

MainDialogRequests::~MainDialogRequests()
{
    {
        // The flag is set under the lock so that the worker cannot test its wait condition, miss
        // the wake-up and then sleep for good, which would hang the join below. A re-apply already
        // running is finished first; one only requested is dropped, because the loop tests
        // stopping_ before it looks at the request.
        std::lock_guard<std::mutex> hold(reapplyLock_);
        stopping_ = true;
    }
    reapplyWake_.notify_all();
    if (reapplyThread_.joinable()) reapplyThread_.join();
    if (simulationThread_.joinable()) simulationThread_.join();
    for (VoltageWorker& worker : voltageWorkers_) worker.thread.join();
}

platform::ui::MessageMap MainDialogRequests::Map()
{
    // The entries hold this object's address and the number, not the handler. A handler registered
    // after the map was handed out therefore still takes effect, and the map must not be used once
    // this object is gone.
    platform::ui::MessageMap map;
    for (uint32_t message = kFirst; message <= kLast; ++message)
        map.push_back(platform::ui::ON_MESSAGE(message, [this, message](uintptr_t wParam, intptr_t lParam) {
            return Dispatch(message, wParam, lParam);
        }));
    return map;
}

void MainDialogRequests::Register(uint32_t message, Handler handler) { handlers_[message] = std::move(handler); }

bool MainDialogRequests::HasHandler(uint32_t message) const { return handlers_.count(message) != 0; }

intptr_t MainDialogRequests::Dispatch(uint32_t message, uintptr_t wParam, intptr_t lParam)
{
    const auto found = handlers_.find(message);
    // An entry holding an empty function counts as unhandled here, although HasHandler answers
    // true for it.
    if (found != handlers_.end() && found->second) return found->second(wParam, lParam);
    // insert reports true just the first time a number goes into the set, which keeps a repeated
    // message from flooding the log.
    if (unmappedLogged_.insert(message).second)
        window_.WriteLog(0, "主对话框请求无处理: " + std::to_string(message));
    return 0;
}

void MainDialogRequests::SetPatternGate(PatternGateFn gate)
{
    gate_ = std::move(gate);
}

void MainDialogRequests::RegisterPattern(uint32_t message, PatternStart start)
{
    // The three choices depend on the number alone, so they are settled at registration and copied
    // into the handler. Replacing a pattern's start through RegisterPattern keeps them; a plain
    // Register drops them and the gate as well.
    const bool skipCheck = PatternSkipsCheck(message);
    const bool applyFirst = message == kStepRough || message == kStepExact;
    const bool setsPending = message == kVoltageAdjust;
    Register(message, [this, message, start = std::move(start), skipCheck, applyFirst, setsPending](uintptr_t w,
                                                                                                  intptr_t l) -> intptr_t {
        // The step patterns print with the settings the dialog has just written.
        if (applyFirst) Dispatch(kApplySettings, 0, 0);
        // Tested before the gate, so a pattern with no start answers 0 even when no gate is set.
        // This handler logs on each request, unlike the once-per-number line in Dispatch.
        if (!start) {
            window_.WriteLog(0, "图案请求尚无打印程序: " + std::to_string(message));
            return 0;
        }
        if (!gate_) return 1;
        // The gate may run the start after this handler has returned: nothing by reference.
        return gate_(skipCheck, [&window = window_, start, setsPending, w, l] {
            // Set inside the admitted start, so a refused request leaves the pending flag as it
            // was. w and l are copied as plain numbers: if one carries a pointer, its target must
            // still exist when the gate gets round to the start.
            if (setsPending) window.SetPatternPending(true);
            start(w, l);
        });
    });
}

void MainDialogRequests::ApplyChangesOf(CMessageInfoBase& base)
{
    if (!base.HasChanges()) return;
    const std::vector<std::string> names = base.GetChangedNames("EEPROM设置");
    if (side_.applyChangedSettings)
        side_.applyChangedSettings(names);
    else
        window_.ApplyChangedSettings(names);
}

// ---- settings

intptr_t MainDialogRequests::OnApplySettings()
{
    // The changed names are handed over before the re-apply is requested, so the worker's next run
    // begins after them. The steps that follow do not wait for that run and may finish before it.
    if (side_.ownBase != nullptr) ApplyChangesOf(*side_.ownBase);
    RequestReapply();
    window_.BindTwoWayAdjustField();
    window_.RefreshPrintSpeedCombo();
    window_.Config().RefreshCalibrationDotCode();
    if (side_.updatePrinterTypeText) side_.updatePrinterTypeText();
    window_.PrepareJobLabel(0, false);
    return 0;
}

void MainDialogRequests::StartHeadVoltageApply(std::vector<int> percents)
{
    // Finished workers go; one still sending runs on beside the new one.
    for (auto it = voltageWorkers_.begin(); it != voltageWorkers_.end();) {
        // done is the last thing a worker sets, so joining here waits only for the thread to wind
        // up and does not hold the caller for a whole board transfer.
        if (it->done->load()) {
            it->thread.join();
            it = voltageWorkers_.erase(it);
        } else {
            ++it;
        }
    }
    // Shared between the list entry and the thread, so the flag keeps its address when the vector
    // grows or erases and moves its entries.
    auto done = std::make_shared<std::atomic<bool>>(false);
    std::thread thread([this, done, percents = std::move(percents)] {
        window_.ApplyHeadVoltages(percents);
        done->store(true);
    });
    voltageWorkers_.push_back({std::move(thread), std::move(done)});
}

void MainDialogRequests::SetReapplyPrintSettings(std::function<void()> reapply)
{
    std::lock_guard<std::mutex> hold(reapplyLock_);
    reapply_ = std::move(reapply);
}

void MainDialogRequests::RequestReapply()
{
    {
        std::lock_guard<std::mutex> hold(reapplyLock_);
        reapplyWanted_ = true;
    }
    // The worker and the callers of WaitReapplyIdle sleep on the same condition variable; waking
    // just one could pick a waiter and leave the worker asleep.
    reapplyWake_.notify_all();
}

// One worker: requests that arrive while it runs fold into one more run, which reads the settings
// after the last change; two runs never overlap, so the boards end with the newest settings.
void MainDialogRequests::ReapplyLoop()
{
    std::unique_lock<std::mutex> hold(reapplyLock_);
    for (;;) {
        reapplyWake_.wait(hold, [this] { return stopping_ || reapplyWanted_; });
        if (stopping_) return;
        // Cleared before the run, in the same locked stretch that sets reapplyRunning_. An idle
        // waiter thus never sees both flags false between request and run, and a request made
        // during the run survives it: three arriving then set the flag once and cause one further
        // run.
        reapplyWanted_ = false;
        reapplyRunning_ = true;
        // Run from a copy with the lock released, so SetReapplyPrintSettings may swap the function
        // and new requests may come in meanwhile; the swap counts from the next run.
        std::function<void()> run = reapply_;
        hold.unlock();
        if (run) run();
        hold.lock();
        reapplyRunning_ = false;
        reapplyWake_.notify_all();
    }
}

void MainDialogRequests::WaitReapplyIdle()
{
    std::unique_lock<std::mutex> hold(reapplyLock_);
    reapplyWake_.wait(hold, [this] { return stopping_ || (!reapplyWanted_ && !reapplyRunning_); });
}

void MainDialogRequests::RegisterWindowHandlers()
{
    // Handlers capture w by reference, which binds to the window itself and not to this local
    // name, so they stay valid after the method returns.
    CQuenlo& w = window_;
    const auto printing = [&w] { return w.State().printJobRunning.load() != 0; };

    // Settings.
    Register(kApplySettings, [this](uintptr_t, intptr_t) { return OnApplySettings(); });
    Register(kPrinterTypeChanged, [this, &w](uintptr_t, intptr_t) -> intptr_t {
        if (side_.ownBase != nullptr) ApplyChangesOf(*side_.ownBase);
        w.Store().LoadVsdTable();
        // Blocks the calling thread, by default for 1000 ms. The type cache is reset only after
        // this wait, so the steps below work from what is read afterwards.
        std::this_thread::sleep_for(std::chrono::milliseconds(printerTypeSettleMs_));
        w.Store().ResetPrinterTypeCache();
        w.GetPrinterTypeString();
        w.ApplyWorkPrinterSettings();
        w.LoadCleanProcedureNames();
        w.ConfigureRipQueue();
        if (side_.updatePrinterTypeText) side_.updatePrinterTypeText();
        return 0;
    });
    Register(kApplyDialogSettings, [this](uintptr_t wParam, intptr_t) -> intptr_t {
        // wParam carries the address of the sender's object, which must stay alive until the call
        // returns; zero is ignored.
        if (wParam != 0) ApplyChangesOf(*reinterpret_cast<CMessageInfoBase*>(wParam));
        return 0;
    });
    Register(kWriteNamedParameter, [&w](uintptr_t wParam, intptr_t) -> intptr_t {
        if (wParam != 0) w.WriteParameter(w.Shortcuts().eepromSettings, reinterpret_cast<const char*>(wParam));
        return 0;
    });
    Register(kPrinterProtect, [this, &w, printing](uintptr_t, intptr_t) -> intptr_t {
        if (printing()) return 1;
        const int current = w.Store().GetAutoWetType();
        // The previous type counts as well as the current one. With 2 remembered and 0 now, the
        // ink stack and carriage still go to their origin and 0 is remembered; the next request,
        // again reading 0, stops the spray instead. A request during printing answers 1 and leaves
        // the remembered type alone.
        if (rememberedAutoWet_ != 0 || current != 0) {
            w.Motion().MoveInkStackToOrigin(false, true, 0);
            w.ReturnCarriageToOrigin(true, true);
        } else {
            w.StopAutoWetSpray();
        }
        rememberedAutoWet_ = current;
        return current;
    });
    Register(kInkCost, [&w](uintptr_t, intptr_t) -> intptr_t {
        w.WriteInkCountSettings();
        return 0;
    });
    Register(kAccountId, [&w](uintptr_t, intptr_t) -> intptr_t {
        w.WriteAccountId();
        return 0;
    });
    Register(kFitChildWindow, [this](uintptr_t, intptr_t) -> intptr_t {
        if (side_.fitChildWindow) side_.fitChildWindow();
        return 0;
    });
    Register(kCloseSetupWizard, [this](uintptr_t, intptr_t) -> intptr_t {
        if (side_.closeSetupWizard) side_.closeSetupWizard();
        return 0;
    });
    // The page's vector lives only during the call: it is copied before the answer.
    Register(kHeadVoltages, [this](uintptr_t wParam, intptr_t) -> intptr_t {
        if (wParam != 0) StartHeadVoltageApply(*reinterpret_cast<const std::vector<int>*>(wParam));
        return 0;
    });
    Register(kWaveUpgradable, [&w](uintptr_t, intptr_t) -> intptr_t { return w.Waveforms().CheckWaveIfUpgradable(); });

    // Cleaning.
    Register(kCleanStep, [&w](uintptr_t wParam, intptr_t) -> intptr_t {
        if (wParam != 0) ExecuteCleanStep(w.CleanMachine(), *reinterpret_cast<CleanStep*>(wParam));
        return 0;
    });
    Register(kCleanTableSave, [this, &w](uintptr_t wParam, intptr_t) -> intptr_t {
        if (wParam == 0) return 0;
        w.SaveCleanProceduresToBoard(*reinterpret_cast<const CleanProcedureTable*>(wParam));
        // The link is tested after the save, so a link lost by then opens no progress window.
        if (!w.IsLinkLost() && side_.showCleanSaveProgress) side_.showCleanSaveProgress();
        return 0;
    });
    Register(kImportCin, [&w](uintptr_t, intptr_t) -> intptr_t {
        if (!w.IsLinkLost()) w.ImportCinFile();
        return 0;
    });
    Register(kExportCin, [&w](uintptr_t, intptr_t) -> intptr_t {
        if (!w.IsLinkLost()) w.ExportParameters(u"cin files(*.cin)");
        return 0;
    });

    // Motion and outputs.
    Register(kPeripheralDrive, [&w](uintptr_t wParam, intptr_t lParam) -> intptr_t {
        w.SetPeripheralDriveValue(uint64_t(wParam), false, int(lParam), false);
        return 0;
    });
    Register(kManualMove, [this](uintptr_t wParam, intptr_t lParam) -> intptr_t {
        if (wParam != 0) window_.ManualMotorMove(*reinterpret_cast<const MotorMoveRequest*>(wParam), lParam != 0);
        return 0;
    });
    Register(kInkStackOrigin, [&w](uintptr_t, intptr_t) -> intptr_t {
        // Moves even while a job prints and reports the result; the idle variant below skips the
        // move during printing and answers 0 either way.
        return w.Motion().MoveInkStackToOrigin(false, true, 0) ? 1 : 0;
    });
    Register(kInkStackOriginIdle, [&w, printing](uintptr_t, intptr_t) -> intptr_t {
        if (!printing()) w.Motion().MoveInkStackToOrigin(false, true, 0);
        return 0;
    });
    Register(kYMoveDrive, [&w, printing](uintptr_t wParam, intptr_t lParam) -> intptr_t {
        if (!printing()) w.Drive().SendYMoveDriveValue(int(wParam), false, int(lParam));
        return 0;
    });

    // Handlers that do nothing.
    for (uint32_t message : kNoOpRequests) Register(message, [](uintptr_t, intptr_t) -> intptr_t { return 0; });
}

void MainDialogRequests::RegisterPatternHandlers()
{
    // Gives the listed patterns a null start first; entries registered afterwards, such as the
    // nozzle check, replace theirs.
    for (uint32_t message : kPatternRequests) RegisterPattern(message, nullptr);
    RegisterPattern(kNozzleCheck, [this](uintptr_t, intptr_t) { window_.PrintNozzleCheck(); });
    // The simulation print skips only the pattern check; it runs off the UI thread.
    Register(kSimulationPrint, [this](uintptr_t, intptr_t) -> intptr_t {
        if (!gate_) return 1;
        return gate_(true, [this] {
            // Assigning to a thread object that is still joinable ends the program, so an earlier
            // simulation is joined first, and a second start waits until that one is done.
            if (simulationThread_.joinable()) simulationThread_.join();
            simulationThread_ = std::thread([this] { simulation_(); });
        });
    });
    simulation_ = [this] { window_.StartSimulationPrint(); };
}
