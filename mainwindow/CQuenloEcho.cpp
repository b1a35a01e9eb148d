// The settings echo and small commands of the window: layout sizes stored as settings, fields
// that follow their setting key, the print time, the parameter import writer, job statistics.
#include <chrono>
#include <cmath>
#include <thread>

#include "boardlink/startup/StartupPanel.h"
#include "boardlink/store/MachineTables.h"
#include "boardlink/store/OptionFiles.h"
#include "codec/Decode.h"
#include "mainwindow/CQuenlo.h"
#include "operations/settings/ChangedSettings.h"
#include "operations/settings/CleanProcedureSave.h"
#include "platform/ui/UiCombo.h"

namespace {
constexpr uint32_t kWmUser = 0x0400;
// The import writes bytes 0 to 899 and 1100 to the end of the raw buffer. The 200 bytes from 900
// to 1099 are left out, so the boards keep what they hold there.
constexpr int kImageFirstEnd = 899;
constexpr int kImageSecondStart = 1100;
constexpr double kQueueProgressSpan = 6000;

// Holds a value for a scope and puts the old one back.
struct FlagHold {
    // The exchange stores the new value and fetches the old one in a single step, so no write by
    // another thread can slip in between.
    FlagHold(std::atomic<uint8_t>& flag, uint8_t value) : flag_(flag), old_(flag.exchange(value)) {}
    // Puts back the value found at the start, whatever was written to the flag during the scope.
    ~FlagHold() { flag_ = old_; }
    std::atomic<uint8_t>& flag_;
    uint8_t old_;
};
}  // namespace

void CQuenlo::SaveJobListColumnWidths(bool write) { Echo().SaveJobListColumnWidths(write); }

void CQuenlo::SavePreviewSplitRatios()
{
    if (!state_.printJobRunning.load()) Echo().SavePreviewSplitRatios();
}

void CQuenlo::BindTwoWayAdjustField()
{
    const int vsd = static_cast<int>(store_.GetPrintVsd());
    // A negative index is passed on as it is, but the table is read at 0, so the lookup never gets
    // a negative index.
    Echo().BindTwoWayAdjustField(vsd, store_.GetTwoWayAdjust(vsd < 0 ? 0 : vsd));
}

void CQuenlo::RefreshPrintSpeedCombo()
{
    const int speed = store_.GetPrintSpeed();
    setup_.loop->Send([this, speed] {
        auto* combo = window_->Find<platform::ui::UiCombo>(u"m_print_speed");
        // When the combo already shows the stored speed nothing is sent, so a refresh without a
        // change causes no write-back.
        if (combo == nullptr || combo->GetCurSel() == speed) return;
        combo->SelectItem(speed);
        window_->SendNotify(combo, "killfocus");
    });
}

void CQuenlo::SelectPrintSpeedItem(int n)
{
    uiQueue_.EnableControlByName(u"m_print_speed", true);
    // The combo changes on the UI thread; the caller waits for the write-back there.
    setup_.loop->Send([this, n] {
        auto* combo = window_->Find<platform::ui::UiCombo>(u"m_print_speed");
        if (combo == nullptr) return;
        // Clearing the selection first makes the choice of n a change even when n was already
        // selected.
        combo->SelectItem(-1);
        combo->SelectItem(n);
        combo->Invalidate();
        window_->SendNotify(combo, "killfocus");
    });
}

void CQuenlo::CommitXOriginEdit()
{
    // Sends the field the notice it gets when the operator leaves it, so a value still being typed
    // is taken over.
    setup_.loop->Send([this] { window_->NotifyControl(u"x_orgin", "killfocus"); });
}

void CQuenlo::FillPassCombo(int n)
{
    setup_.loop->Send([this, n] { Echo().FillPassCombo(n); });
}

void CQuenlo::UpdatePrintTimeDisplay()
{
    Echo().UpdatePrintTimeDisplay(state_.printJobRunning.load() != 0, !IsJobStopwatchCounting(), GetJobSeconds());
}

void CQuenlo::ShowContinueWidthAndYMove() { Echo().ShowContinueWidthAndYMove(GetContinueWidth(), ReadYMoveValue()); }

void CQuenlo::ShowCameraLamp() { Echo().ShowCameraLamp(false); }

TaskStatistics CQuenlo::MakeJobStatistics(TaskInfo& job) { return ::MakeJobStatistics(job); }

void CQuenlo::RefreshSelectedJobItem()
{
    // The way goes from the selected row to the task name, from the name to the job, and from the
    // job's name to its row id. A miss at any step ends the refresh without a change.
    const int32_t index = uiQueue_.GetSelectedTaskIndex();
    if (index < 0) return;
    // Held to the end, because the job pointer belongs to the list and is used until the row is
    // filled.
    std::lock_guard<CriticalSection> hold(jobList_.Lock());
    TaskInfo* job = jobList_.GetTask(jobList_.FindTaskW(uiQueue_.GetTaskNameW(index)));
    const UiCommandQueue::RowId row = job != nullptr ? uiQueue_.FindTaskListItem(job->name) : 0;
    if (job == nullptr || row == 0) return;
    platform::ui::UiListRow* control = nullptr;
    {
        // The kit lock covers only the lookup. The cast gives null when the id belongs to a
        // control that is not a list row.
        std::lock_guard<platform::ui::ModelLock> kit(window_->Lock());
        control = dynamic_cast<platform::ui::UiListRow*>(window_->FindControlById(row));
    }
    if (control != nullptr) FillJobRow(control, *job);
    ShowSelectedTask();
}

void CQuenlo::ApplyImportedParameters(std::atomic<double>& progress)
{
    // Sets the progress to 1 on every way out, the early return included, so that a caller waiting
    // for 1 does not wait forever. Declared before the two flag holds, it is destroyed after them.
    struct ProgressEnd {
        std::atomic<double>& value;
        ~ProgressEnd() { value = 1; }
    } end{progress};
    FlagHold notReady(state_.ready, 0);
    FlagHold busy(state_.settingsWriteBusy, 1);
    Decode* codec = messages_.GetCodec();
    _Message* settings = shortcuts_.eepromSettings;
    if (codec == nullptr || settings == nullptr) return;

    {
        // The table is emptied under the save lock, which is released before the procedure names
        // are loaded again below.
        std::lock_guard<CriticalSection> hold(cleaningSaveLock_);
        clean_.GetTable().clear();
    }
    progress = 0.05;
    progress = 1.0 / 3;
    FillParameterTextMap(Fields().SettingsText(), codec, settings);
    // The cached printer type dates from before the import, so it is dropped before the settings
    // are applied.
    store_.ResetPrinterTypeCache();
    ApplyWorkPrinterSettings();
    LoadCleanProcedureNames();
    SavePrintStatistics();

    // The machine's totals stay as the boards count them, whatever the file holds.
    if (_Message* info = BoardInfo(0)) {
        for (const char* name : {"m_print_area", "m_print_length", "m_print_time"}) {
            // Setting the value alone is not enough: the save below writes the raw buffer, so each
            // total is also encoded into it.
            codec->setValue(settings, name, codec->getParmentValue(info, name));
            EncodeParameterInto(settings, settings->rawbuf, name);
        }
    }
    panel_.ApplyPrinterLayout(MainBoard());
    // Remembered before the writes and put back once the queue is empty.
    const bool boardError = store_.HasBoardError();

    // One save for both ranges: a range the link drop interrupts goes to the queue, not lost.
    progress = 0.5;
    WriteEepromImageRanges({{0, kImageFirstEnd}, {kImageSecondStart, static_cast<int>(kRawBufferSize) - 1}},
                           settings->rawbuf);
    progress = 5.0 / 6;
    // Blocks until the write queue is empty, looking every 100 ms. The progress follows the queue:
    // 1000 pending give (6000 - 1000) / 6000 = 5/6, 600 give 0.9.
    for (size_t pending = GetEepromQueueSize(); pending != 0; pending = GetEepromQueueSize()) {
        progress = (kQueueProgressSpan - static_cast<double>(pending)) / kQueueProgressSpan;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    motion_.SetBoardError(boardError ? 1 : 0);
    NotifyPrinterTypeChanged();
    progress = 1;
    SendToHost(kWmUser + 152);
    clean_.ReadCleaningConfig(false);
}
