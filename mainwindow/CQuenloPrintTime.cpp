// What the print job and the machine operations call while a job runs: totals and progress, the
// print-time checks, the toolbar and trim refresh, the panel key reset, the job state setters and
// the ink counts per litre.
#include "boardlink/link/Cwinpcap.h"
#include "boardlink/records/PrintAccessors.h"
#include "codec/Decode.h"
#include "common/Paths.h"
#include "common/LangText.h"
#include "common/ResString.h"
#include "mainwindow/CQuenlo.h"
#include "operations/settings/MachineGetters.h"
#include "platform/os/TextCodec.h"
#include "printjob/monitor/PrintTimeHelpers.h"
#include "printjob/convert/PrinterTypeTests.h"

#include <chrono>
#include <thread>

namespace {

constexpr uint32_t kWmPrinterTypeChanged = 0x0400 + 152;
constexpr int kReadyStringId = 193;
constexpr char16_t kStatusLedControl[] = u"statusled";
// FormatTrimKey returns the same text from its own literal, so a renamed control needs both places
// changed.
constexpr char kTrimControl[] = "trim0";
constexpr int kReleaseSensor = 1;

}  // namespace

// The control is looked up by its UTF-8 name, converted to UTF-16, and the new text goes through
// the UI queue instead of being set here, which lets the job thread call this too.
void CQuenlo::PostTextByName(const std::string& control, const std::string& text)
{
    platform::ui::UiControl* target = nullptr;
    {
        // Held for the lookup alone and released before the post, so the model lock is not held
        // while the queue is called.
        std::lock_guard<platform::ui::ModelLock> guard(window_->Lock());
        target = window_->FindControl(platform::Utf8ToUtf16(control));
    }
    uiQueue_.PostSetText(target, platform::Utf8ToUtf16(text));
}

void CQuenlo::EnableByName(const std::string& control, bool enable)
{
    uiQueue_.EnableControlByName(platform::Utf8ToUtf16(control), enable);
}

// The codec is dereferenced without a check, here and in the other totals and ink getters, so
// messages_ must already have one. The amount is booked against the info of board 0.
void CQuenlo::AddPrintArea(double amount) { ::AddPrintArea(*messages_.GetCodec(), BoardInfo(0), amount); }

void CQuenlo::AddPrintLength(double amount)
{
    ::AddPrintLength(*messages_.GetCodec(), BoardInfo(0), shortcuts_.eepromSettings, amount);
}

void CQuenlo::AddPrintTime(double amount) { ::AddPrintTime(*messages_.GetCodec(), BoardInfo(0), amount); }

// Gathers the speed, head and group settings with two step sizes: the one the running job uses now
// and the store's step for index 0 as the reference. The shared helper does the calculation from
// this snapshot.
double CQuenlo::GetAdjustedYSpeed()
{
    YSpeedInputs in;
    in.speedY = store_.GetSpeedY();
    in.workHeads = store_.GetWorkHeadCount();
    in.groupCount = store_.GetGroupCount();
    in.currentStep = jobWindow_.currentStepNozzles.load();
    in.referenceStep = store_.GetStepNozzleNumber(0);
    return ::GetAdjustedYSpeed(in, links_.LogLock());
}

// Replaces the whole record under printTimeLock_. UpdatePrintProgress copies it under the same
// lock, so a progress update sees either the old job's statistics or the new job's, not a mix.
void CQuenlo::SetJobStatistics(const TaskStatistics& statistics)
{
    std::lock_guard<std::mutex> hold(printTimeLock_);
    jobStatistics_ = statistics;
}

// Collects everything the progress display needs into one view, then hands it over with no lock
// held. The values are read one after another, so they can be a moment apart while the job runs.
void CQuenlo::UpdatePrintProgress(int32_t done, int32_t total, double elapsed)
{
    PrintProgressView view;
    view.printedArea = printedArea_.load();
    view.jobClockSeconds = GetJobSeconds();
    view.passWidthM = passWidthM_.load();
    {
        std::lock_guard<std::mutex> hold(printTimeLock_);
        view.statistics = jobStatistics_;
    }
    const TaskInfo* current = GetCurrentTask();
    const int selected = selectedJobIndex_.load();
    // A negative index means no row is selected. With -1 the selection stays null, and all three
    // selection fields below come out false.
    const TaskInfo* selection = selected >= 0 ? jobList_.GetTask(selected) : nullptr;
    view.haveSelection = selection != nullptr;
    // The jobs are matched by list_index, not by pointer, and a null on either side counts as
    // different.
    view.selectionIsCurrent = selection != nullptr && current != nullptr && selection->list_index == current->list_index;
    view.selectionHasFile = selection != nullptr && !selection->file_path.empty();
    view.ripWhilePrinting = ripWhilePrinting_.load();
    view.english = g_englishMode.load();
    progress_.UpdatePrintProgress(done, total, elapsed, view);
}

intptr_t CQuenlo::NotifyPrinterTypeChanged() { return SendToHost(kWmPrinterTypeChanged); }

bool CQuenlo::SmallCore8HCheckSPAndCH()
{
    return headCheck_.SmallCore8HCheckSPAndCH(Boards(), [this](int code, const std::string& text) { WriteLog(code, text); });
}

// Both limits are read once, before the check starts. The sleep passed in is a real one, so the
// check can hold up the calling thread.
bool CQuenlo::IsAnyHeadBelowMinTemperature()
{
    return ::IsAnyHeadBelowMinTemperature(Boards(), config_.GetTemperatureMin(), config_.GetTemperatureMax(),
                                          [](int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); });
}

void CQuenlo::SetPendingAlarmText(const std::string& text)
{
    std::lock_guard<std::mutex> hold(printTimeLock_);
    pendingAlarmText_ = text;
}

bool CQuenlo::CheckBlockingMessage()
{
    std::string text;
    {
        std::lock_guard<std::mutex> hold(printTimeLock_);
        // Copied so that the lock is free before the message is shown; otherwise an open message
        // could hold up progress updates and new statistics. The pending text is not cleared here.
        text = pendingAlarmText_;
    }
    // The same text serves as both the Chinese and the English version.
    return ::CheckBlockingMessage(text, [this](const std::string& t) { ShowMessage(t, t, -1, false); });
}

bool CQuenlo::SkipReleaseProtection()
{
    // The cast keeps the low eight bits of the sensor state, so a state of -1 would arrive as 255.
    return ::SkipReleaseProtection(store_.HasScraper(), uint8_t(sensors_.GetSensorState(0, kReleaseSensor)));
}

void CQuenlo::LatchFullFlags()
{
    for (Cwinpcap* link : Boards())
        if (link != nullptr) link->LatchFullFlag();
}

void CQuenlo::DecideFullFlagMode()
{
    const bool have = ::DecideFullFlagMode(Boards(), GetExeDir(), [this](int code, const std::string& text) {
        WriteLog(code, text);
    });
    // Each call overwrites the switch with the latest decision, as 1 or 0.
    state_.fullFlagSwitch = have ? 1 : 0;
}

void CQuenlo::RefreshPrintToolbar()
{
    ::RefreshPrintToolbar(state_, [this](const std::string& name, bool enable) { EnableByName(name, enable); });
}

void CQuenlo::RefreshTrimDisplay() { PostTextByName(kTrimControl, FormatTrimText(store_.GetSelectedKeyValue())); }

CQuenlo& CQuenlo::ResetLedDisplay()
{
    // The key reset needs the main board's key state. Without that board, only the pending cancel
    // confirmation is cleared.
    if (Cwinpcap* board0 = MainBoard()) ::ResetLedDisplay(board0->Keys(), state_);
    else state_.panelCancelConfirm = 0;
    return *this;
}

void CQuenlo::SetCleaningState(bool cleaning)
{
    // Set before the link test, so the state is right even when the status text is left alone.
    state_.cleaningState = cleaning ? 1 : 0;
    // With the link lost, the status control keeps the text it already shows.
    if (IsLinkLost()) return;
    const std::string text = CleaningStatusText(cleaning, g_englishMode.load(), LoadResStringAsString(kReadyStringId));
    platform::ui::UiControl* control = nullptr;
    {
        std::lock_guard<platform::ui::ModelLock> guard(window_->Lock());
        control = window_->FindControl(kStatusLedControl);
    }
    uiQueue_.PostSetText(control, platform::Utf8ToUtf16(text));
}

bool CQuenlo::IsSelectedJobPrinting()
{
    const TaskInfo* current = GetCurrentTask();
    // Having no current job is passed on as index -1.
    return ::IsSelectedJobPrinting(state_.printJobRunning.load() != 0, selectedJobIndex_.load(),
                                   current != nullptr ? current->list_index : -1);
}

double CQuenlo::GetBigDropsPerLitre() { return ::GetBigDropsPerLitre({store_, *messages_.GetCodec(), BoardInfo(0)}); }
double CQuenlo::GetMiddleDropsPerLitre() { return ::GetMiddleDropsPerLitre({store_, *messages_.GetCodec(), BoardInfo(0)}); }
double CQuenlo::GetSmallDropsPerLitre() { return ::GetSmallDropsPerLitre({store_, *messages_.GetCodec(), BoardInfo(0)}); }
double CQuenlo::GetInkPrice() { return ::GetInkPrice({store_, *messages_.GetCodec(), BoardInfo(0)}); }

void CQuenlo::WriteInkCountSettings()
{
    ::WriteInkCountSettings(BoardInfo(0), [this](_Message* msg, const std::string& name) { return WriteParameter(msg, name); });
}

void CQuenlo::WriteAccountId()
{
    ::WriteAccountId(BoardInfo(0), [this](_Message* msg, const std::string& name) { return WriteParameter(msg, name); });
}

// Either function may be empty. A change takes effect at the next call even for seams already
// handed out, because they look the functions up each time.
void CQuenlo::SetWaveformSeams(std::function<void(Cwinpcap*, int)> sendBoardWaveform,
                               std::function<bool(int)> anyBoardPointTypeDiffers)
{
    std::lock_guard<std::mutex> hold(printTimeLock_);
    sendBoardWaveform_ = std::move(sendBoardWaveform);
    anyBoardPointTypeDiffers_ = std::move(anyBoardPointTypeDiffers);
}

// The returned callbacks hold a pointer to this window, so they must not be called after it is
// gone.
WaveformApply::Seams CQuenlo::WaveformSeams()
{
    WaveformApply::Seams seams;
    seams.sendBoardWaveform = [this](Cwinpcap* board, int vsd) {
        std::function<void(Cwinpcap*, int)> send;
        {
            std::lock_guard<std::mutex> hold(printTimeLock_);
            // Copied under the lock and called outside it: a slow send does not block the
            // print-time data, and the function may itself use methods that take printTimeLock_,
            // which is not recursive.
            send = sendBoardWaveform_;
        }
        if (send) send(board, vsd);
    };
    seams.anyBoardPointTypeDiffers = [this](int number) {
        std::function<bool(int)> differs;
        {
            std::lock_guard<std::mutex> hold(printTimeLock_);
            differs = anyBoardPointTypeDiffers_;
        }
        // With no function set, the answer is that no board differs.
        return differs ? differs(number) : false;
    };
    seams.notifyPrinterTypeChanged = [this] { NotifyPrinterTypeChanged(); };
    seams.sleepMs = [](int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); };
    return seams;
}

void CQuenlo::ApplyWaveformToAllBoards()
{
    waveformApply_.ApplyWaveformToAllBoards(Boards(), state_.passLoopActive.load() != 0, store_.GetPrintVsdIndex(),
                                            store_.GetPrintVsd());
}

bool CQuenlo::AnyBoardExtendedHeadType() { return ::AnyBoardExtendedHeadType(Boards()); }

// A null entry counts as not open, unlike in LatchFullFlags, which skips it. An empty board list
// gives true.
bool CQuenlo::AreAllBoardsOpen()
{
    for (Cwinpcap* link : Boards())
        if (link == nullptr || !link->IsConnected()) return false;
    return true;
}

// Stops at the first board that is null or has no link-up event, so later boards are not asked. An
// empty list gives true here as well.
bool CQuenlo::AllBoardsReportedLinkUp()
{
    for (Cwinpcap* link : Boards())
        if (link == nullptr || !link->PeekLinkUpEvent()) return false;
    return true;
}

WString CQuenlo::FormatTrimKey() const
{
    // The trim index starts at 0 and nothing changes it.
    return platform::Utf8ToUtf16("trim0");
}
