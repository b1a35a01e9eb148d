// What each owned part is given once the board links are bound: the used links, the shared
// messages, the tests of link, printing and flags, the log lock, and the window's message display.
#include "boardlink/cleaning/CleanMachineLink.h"
#include "boardlink/link/Cwinpcap.h"
#include "codec/Decode.h"
#include "mainwindow/CQuenlo.h"

namespace {

constexpr char16_t kStatusControl[] = u"status";

}  // namespace

// The hooks capture this object by pointer, so the returned value must not be used after the
// window object is gone. Each call reads the link state and message handle at that moment rather
// than a copy taken here.
CleanConfig::Hooks CQuenlo::CleanHooks()
{
    CleanConfig::Hooks hooks;
    hooks.readBoardByte = [this](int address) { return eeprom_.ReadEepromByte(uint32_t(address), 0); };
    hooks.messageBox = [this](const std::u16string& text, const std::u16string& caption, uint32_t style) {
        return setup_.prompts->MessageBox(text, caption, style, handle_);
    };
    hooks.isLinkLost = [this] { return IsLinkLost(); };
    return hooks;
}

// Must run after the links are bound, because Boards() and the shared message pointers are
// evaluated here and handed over as they stand. The tests are lambdas instead, so they see the
// current flags on each call. The log lock given to several parts below comes from the same
// links_.LogLock(), which makes their logging exclude one another.
void CQuenlo::WireLinkUsers()
{
    Decode* codec = messages_.GetCodec();
    auto show = [this](const std::string& zh, const std::string& en, int board, bool onThread) {
        ShowMessage(zh, en, board, onThread);
    };
    links_.SetShowMessage(show);

    eeprom_.SetBoards(Boards());
    eeprom_.SetCodec(codec);
    eeprom_.SetSharedMessages(shortcuts_.eepromAccess, shortcuts_.continuousRead);
    eeprom_.SetLinkLostTest([this] { return IsLinkLost(); });
    // Any nonzero counter or flag value counts as printing. The value is loaded on each test, so a
    // job started after wiring is noticed.
    eeprom_.SetPrintingTest([this] { return state_.printing.load() != 0; });
    eeprom_.SetSingleEepromModeTest([this] { return store_.IsSingleEepromMode(); });
    eeprom_.SetLogLock(links_.LogLock());
    // This callback has no thread argument, so false is passed for onThread, whereas show above
    // forwards what its caller says.
    eeprom_.SetMessageBox([this](const std::string& zh, const std::string& en, int board) {
        ShowMessage(zh, en, board, false);
    });

    waves_.SetBoards(Boards());
    waves_.SetPrintingTest([this] { return state_.printing.load() != 0; });
    waves_.SetFlashSprayTest([this] { return state_.flashSprayRunning.load() != 0; });
    waves_.SetCanUpgradeTest([this] { return store_.CanUpgradeWaveforms() != 0; });
    waves_.SetPrintCommand([this](Cwinpcap* link) { return links_.SendPrintCommand(link); });
    // waves_ gets a borrowed pointer and ownership stays with mif_. Replacing the object in mif_
    // later requires calling SetDownloader again.
    waves_.SetDownloader(mif_.get());
    waves_.SetLogLock(links_.LogLock());
    // The callback carries no board number, and -1 is passed in its place.
    waves_.SetMessageBox([this](const std::string& zh, const std::string& en) { ShowMessage(zh, en, -1, false); });

    writeBack_.SetSettingsMessage(shortcuts_.eepromSettings);
    writeBack_.SetLogLock(links_.LogLock());
    language_.SetCodec(codec, shortcuts_.eepromSettings);
    language_.SetLogLock(links_.LogLock());
    language_.SetKitLanguage([this] { return setup_.kitLanguage; });
    language_.SetShowMessage(show);
}

// The motion and toolbar parts depend on each other: motion restores the toolbar after a job, and
// the toolbar asks motion whether it is busy. Lambdas break that circle, since neither is called
// during wiring. The cleaning link comes last because it is built from motion_ and drive_, which
// are set up by then.
void CQuenlo::WireMotion()
{
    auto log = [this](int code, const std::string& text) { WriteLog(code, text); };
    auto show = [this](const std::string& zh, const std::string& en, int board, bool onThread) {
        ShowMessage(zh, en, board, onThread);
    };
    motion_.SetBoards(Boards());
    motion_.SetLog(log);
    motion_.SetShowMessage(show);
    motion_.SetLinkLostTest([this] { return IsLinkLost(); });
    // The settings message is looked up when a parameter is written, not when this line runs,
    // unlike the shared messages passed by value in WireLinkUsers.
    motion_.SetParameterWriter([this](const std::string& name) { eeprom_.WriteParameter(shortcuts_.eepromSettings, name); });
    motion_.SetHostMessage([this](uint32_t message) { return SendToHost(message); });
    motion_.SetRestoreToolbar([this](bool enableStart) { toolbar_.RestoreToolbarAfterJob(enableStart); });
    motion_.SetOutputReset([this] { drive_.ResetPeripheralOutputsLater(); });
    motion_.SetSensorSource([this](int board, int sensor) { return sensors_.GetSensorState(board, sensor); });

    drive_.SetBoards(Boards());
    drive_.SetLog(log);
    drive_.SetShowMessage(show);

    toolbar_.SetLinkLostTest([this] { return IsLinkLost(); });
    toolbar_.SetMotionBusyTest([this] { return motion_.IsMotionBusy(); });

    CleanMachineLink::Services services;
    services.isLinkLost = [this] { return IsLinkLost(); };
    services.isCleaningConfigRead = [this] { return clean_.IsReadFinished(); };
    // Seconds arrive as an int and are converted to unsigned, so callers must pass zero or more;
    // -1 would become 4294967295 where unsigned has 32 bits.
    services.flashSpray = [this](int seconds, int height, int level, double strength, bool home) {
        return FlashSpray(unsigned(seconds), height, level, strength, home);
    };
    // The cleaning link supplies one text, which is used for both languages.
    services.showMessage = [this](const std::string& text) { ShowMessage(text, text, -1, false); };
    services.log = log;
    // MainBoard() is evaluated once, here, so the link must already be bound. services is moved
    // from and must not be used below this line. The step runner is installed through the new
    // object and therefore has to follow its creation.
    cleanMachine_ = std::make_unique<CleanMachineLink>(motion_, drive_, store_, MainBoard(), std::move(services));
    cleanMachine_->InstallDeviceDriverStepRunner();
}

// config_ receives plain pointers to sibling members, so those members must stay in place for as
// long as config_ may use them.
void CQuenlo::WireStartupRead()
{
    panel_.SetToolbar(&toolbar_);
    config_.SetToolbar(&toolbar_);
    config_.SetPeripheralDrive(&drive_);
    config_.SetWaveformChecks(&waves_);
    config_.SetLamps(&lamps_);
    config_.SetCanvas(&canvas_);
    config_.SetInkRecord(&ink_);
    config_.SetCleanConfig(&clean_);
    config_.SetPanel(&panel_);
    config_.SetWriteBack(&writeBack_, &writeQueue_);
    config_.SetLanguageSwitch(&language_);
    config_.SetSettleWaits(setup_.settleWaits);

    // The reference matters: the assignments below go straight into the hooks held by config_, and
    // a copy would leave that set unchanged.
    StartupConfig::Hooks& hooks = config_.GetHooks();
    hooks.sendDialogMessage = [this](uint32_t message) { SendToHost(message); };
    // The job list holds pointers while the panel takes values, so each refresh copies the jobs
    // into a new vector. Each pointer in the list must be non-null because it is dereferenced
    // without a test.
    hooks.refreshJobPassCounts = [this] {
        std::vector<TaskInfo> jobs;
        for (TaskInfo* job : jobList_.GetTasks()) jobs.push_back(*job);
        panel_.RefreshJobPassCounts(jobs);
    };
    hooks.configureRipQueue = [this] { ConfigureRipQueue(); };
    hooks.prepareJobLabel = [this] { PrepareJobLabel(0, false); };
    hooks.restartJobStopwatch = [this] { RestartJobStopwatch(); };
    hooks.showMessage = [this](const std::string& zh, const std::string& en) { ShowMessage(zh, en, -1, false); };
}

void CQuenlo::WireBackgroundParts()
{
    sensors_.ReadFromLinks(Boards());
    sensors_.SetLinkLostTest([this] { return IsLinkLost(); });

    paper_.SetYLackPaper([this] { return store_.GetYLackPaper(); });
    // The board is asked for on each reading, and a missing board reads as 0.0. carriage_ below
    // differs: it is given the link once, as it is at wiring time.
    paper_.SetPaperSensorReader([this] {
        Cwinpcap* board0 = MainBoard();
        return board0 != nullptr ? board0->GetParamValue("板卡状态", "Sensor3") : 0.0;
    });

    carriage_.UseLink(MainBoard());
    carriage_.SetXResolution([this] { return store_.GetXResolution(); });
    carriage_.SetStatusTextSink([this](const std::u16string& text) {
        platform::ui::UiControl* control = nullptr;
        {
            // The model lock covers just the lookup and is released before the text is posted to
            // the UI queue. If no control has this name, a null pointer is posted.
            std::lock_guard<platform::ui::ModelLock> guard(window_->Lock());
            control = window_->FindControl(kStatusControl);
        }
        uiQueue_.PostSetText(control, text);
    });

    writer_.SetWriteByte([this](uint32_t address, uint32_t value, int32_t board) {
        return eeprom_.WriteEepromByte(address, value, board);
    });
    writer_.SetLinkLostTest([this] { return IsLinkLost(); });
    writer_.SetLinkUpTest([this] { return links_.IsLinkUp(); });
    writer_.SetShowMessage([this](const std::string& zh, const std::string& en, int board, bool onThread) {
        ShowMessage(zh, en, board, onThread);
    });
    writer_.SetParameterName([this](int32_t address) { return writeBack_.ParameterNameAt(address); });
    writer_.SetLogLock(links_.LogLock());
}

// Returns 0 without sending when there is no host dialog, so a caller can't tell that case from a
// host that answered 0.
intptr_t CQuenlo::SendToHost(uint32_t message)
{
    if (setup_.hostDialog == 0) return 0;
    return setup_.loop->SendMessage(setup_.hostDialog, message);
}

std::u16string CQuenlo::ControlText(const std::u16string& name)
{
    // The lock is held over both the lookup and the read, so the control found is still valid when
    // its text is copied. A missing control gives the same empty string as a control without text.
    std::lock_guard<platform::ui::ModelLock> guard(window_->Lock());
    platform::ui::UiControl* control = window_->FindControl(name);
    return control != nullptr ? control->GetText() : std::u16string();
}
