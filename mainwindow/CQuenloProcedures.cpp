// The machine procedures of the window (operations/procedures/MachineProcedures.h): what they need of the
// window, and the forwards under the procedures' names.
#include "boardlink/cleaning/CleanMachineLink.h"
#include "common/LangText.h"
#include "mainwindow/CQuenlo.h"
#include "platform/os/TextCodec.h"
#include "platform/ui/Prompts.h"

namespace {

// Gives the machine procedures what they need from the window, and gives the window short methods
// that start those procedures. MakeProcedures builds the host adapter and hands it to a new
// MachineProcedures object together with the window's state, motion, drive, store and messages. A
// window call then runs through procedures_, and the procedure comes back through the adapter for
// boards, logs, prompts, sensors and toolbar. The forwards use procedures_ without testing it, so
// it must be set before the first of them is called.
constexpr char16_t kXOriginControl[] = u"x_orgin";

// Keeps nothing but a reference to the window, so each answer is read from the window at the
// moment of the call. The window has to outlive the adapter.
class WindowProcedureHost : public ProcedureHost {
public:
    explicit WindowProcedureHost(CQuenlo& window) : w_(window) {}

    std::vector<Cwinpcap*> Boards() override { return w_.Links().Boards(); }
    CleanMachine& Cleaner() override { return w_.CleanMachine(); }
    void WriteLog(int code, const std::string& text) override { w_.WriteLog(code, text); }
    void ShowMessage(const std::string& chinese, const std::string& english, int board) override
    {
        // The last argument is the window's onThread choice. It is fixed to false here, so a
        // procedure cannot ask for the other way of display.
        w_.ShowMessage(chinese, english, board, false);
    }
    bool IsLinkLost() override { return w_.IsLinkLost(); }
    int GetMissedCycleCount() override { return w_.GetMissedCycleCount(); }
    uint8_t GetSensorState(int board, int sensor) override { return w_.Sensors().GetSensorState(board, sensor); }
    bool IsPrintActive() override { return w_.IsPrintActive(); }
    double GetSecondsSinceStart() override { return w_.GetSecondsSinceStart(); }
    void DisableToolbar() override { w_.DisableToolbar(); }
    void RefreshToolbar() override { w_.RefreshToolbar(); }
    bool RestoreToolbarAfterJob(bool enableStart) override { return w_.RestoreToolbarAfterJob(enableStart); }
    void SetCleaningState(bool cleaning) override { w_.SetCleaningState(cleaning); }
    bool IsCleaningConfigLoaded() override { return w_.Cleaning().IsReadFinished(); }
    bool IsCleaningConfigValid() override { return w_.Cleaning().IsVerified(); }
    CleanProcedureTable GetCleanProcedures() override { return w_.GetCleanProcedureTable(); }
    std::string GetCleanProcedureName(int n) override
    {
        // The language flag is read on each call and turned into an index, 1 for English and 0
        // otherwise, so a change of language shows in the next name asked for.
        return w_.GetCleanProcedureName(g_englishMode.load() ? 1 : 0, n);
    }
    double GetPrintAreaTotal() override { return w_.GetPrintAreaTotal(); }
    double GetPrintLengthTotal() override { return w_.GetPrintLengthTotal(); }
    void SetPanelDisplayLine(uint16_t address, const std::string& text) override
    {
        w_.Panel().SetPanelDisplayLine(address, text);
    }
    int GetPanelLineCount() override { return w_.Config().GetLedLineCount(); }
    bool IsPaperPresent() override { return w_.IsPaperPresent(); }
    bool IsStoragePendulumOverLimit() override { return w_.IsStoragePendulumOverLimit(); }
    void CommitXOriginText(const std::string& text) override
    {
        // The field holds the text before its "killfocus" handler reads it: both on the UI thread.
        platform::ui::UiWindowModel& window = w_.Window();
        // The text is captured by value and the window by reference, so the body does not depend
        // on the caller's string.
        window.Loop().Send([&window, text] {
            platform::ui::UiControl* control = nullptr;
            {
                // The lock covers the lookup and the text change only. The notification goes out
                // after this scope, so the handler does not run with the lock taken here still
                // held.
                std::lock_guard<platform::ui::ModelLock> guard(window.Lock());
                control = window.FindControl(kXOriginControl);
                if (control != nullptr) control->SetText(platform::Utf8ToUtf16(text));
            }
            // When the window has no such control, neither the text nor the notification is
            // delivered, and the caller is not told.
            if (control != nullptr) window.SendNotify(control, "killfocus");
        });
    }
    void QueueSettingsWrite() override { w_.WriteBack().QueueSettingsWrite(); }
    bool AskYesNo(const std::string& text, const std::string& title) override
    {
        // Only an explicit Yes gives true; any other result of the box counts as no. Text and
        // title arrive as UTF-8 and the box takes UTF-16.
        return w_.Prompts().MessageBox(platform::Utf8ToUtf16(text), platform::Utf8ToUtf16(title),
                                       platform::ui::MB_YESNO | platform::ui::MB_TOPMOST,
                                       w_.GetMainWindowHandle()) == platform::ui::IDYES;
    }

private:
    CQuenlo& w_;
};

}  // namespace

std::unique_ptr<MachineProcedures> CQuenlo::MakeProcedures()
{
    // The host must exist before the next line, which dereferences it for the constructor. A
    // second call destroys the earlier host, so no procedures object that still refers to it may
    // be used afterwards.
    procedureHost_ = std::make_unique<WindowProcedureHost>(*this);
    return std::make_unique<MachineProcedures>(state_, motion_, drive_, store_, messages_, *procedureHost_);
}

void CQuenlo::ReturnCarriageToOrigin(bool stopMoisturising, bool confirmAtOrigin)
{
    procedures_->ReturnCarriageToOrigin(stopMoisturising, confirmAtOrigin);
}

bool CQuenlo::MoWetMove(bool allowMoisturising) { return procedures_->MoWetMove(allowMoisturising); }
void CQuenlo::AutoCapHeads() { procedures_->AutoCapHeads(); }
void CQuenlo::ParkBeforeShutdown() { procedures_->ParkBeforeShutdown(); }
void CQuenlo::RunCleaningProcedure(int n) { procedures_->RunCleaningProcedure(n); }
void CQuenlo::StartCleaningThread(int n) { procedures_->StartCleaningThread(n); }
void CQuenlo::SuckInk(int seconds) { procedures_->SuckInk(seconds); }
void CQuenlo::PanelCleaningScreen() { procedures_->PanelCleaningScreen(); }

bool CQuenlo::FlashSpray(unsigned sprayTime, int raiseDistance, int level, double strength, bool inkStackHomeFirst)
{
    return procedures_->FlashSpray(sprayTime, raiseDistance, level, strength, inkStackHomeFirst);
}

bool CQuenlo::SendFlashSpraySettings(double span, double count, double frequencyHz, int board, int printerIndex)
{
    return procedures_->SendFlashSpraySettings(span, count, frequencyHz, board, printerIndex);
}

void CQuenlo::ManualMotorMove(const MotorMoveRequest& request, bool skipConfirmation)
{
    procedures_->ManualMotorMove(request, skipConfirmation);
}

void CQuenlo::StartPaperWidthTest() { procedures_->StartPaperWidthTest(); }
bool CQuenlo::ReleaseProtection() { return procedures_->ReleaseProtection(); }
