// What the printer status monitor reads and starts in the window, and the pre-checks it asks.
#include <cmath>
#include <limits>

#include "boardlink/link/Cwinpcap.h"
#include "codec/Decode.h"
#include "mainwindow/CQuenlo.h"
#include "printjob/monitor/PrintPreChecks.h"

namespace {

// Answers the status monitor's questions about the window and starts the actions it asks for.
// TestFlag and SetFlag translate the monitor's flags to fields of state_ and jobWindow_, except
// for two that other parts own and that can only be read here. Status values are reached through
// BoardLink, which checks the board number. The repair, pause and alarm calls are counted in
// monitorSeams_ before they run, and button and tooltip changes are passed to toolbarUi_.
constexpr int kPaperReadySensor = 10;

}  // namespace

bool CQuenlo::IsPaperReady() { return ::IsPaperReady(store_.GetPaperReady(), sensors_.GetSensorState(0, kPaperReadySensor)); }

bool CQuenlo::AnyBoardHeadCrcError() { return ::AnyBoardHeadCrcError(Boards()); }

// Each call reads one flag by itself, so two calls in a row do not give a common snapshot: a flag
// may change between them.
bool CQuenlo::TestFlag(MonitorFlag flag)
{
    switch (flag) {
    case MonitorFlag::UiReady: return state_.ready.load() != 0;
    case MonitorFlag::Printing: return state_.printing.load() != 0;
    case MonitorFlag::PauseRequest: return state_.pauseRequest.load() != 0;
    case MonitorFlag::Paused: return state_.paused.load() != 0;
    case MonitorFlag::MonitorPaused: return state_.alarmPause.load() != 0;
    case MonitorFlag::CancelRequest: return state_.cancelRequest.load() != 0;
    case MonitorFlag::PassCommandFailed: return jobWindow_.passCommandFailed.load();
    case MonitorFlag::PaperEndWarned: return jobWindow_.paperEndWarned.load();
    case MonitorFlag::Board0Initialising: return state_.boardInitialising.load() != 0;
    case MonitorFlag::MessageBoxOpen: return state_.messageBoxShown.load() != 0;
    case MonitorFlag::WaveformApplying: return waveformApply_.IsApplying();
    case MonitorFlag::StartupCheckRunning: return config_.IsStartupCheckRunning();
    }
    // Reached only for a value outside the cases above. With no default label, a compiler can
    // point out an enumerator that was added without a case.
    return false;
}

// The fields in state_ are bytes and get 1 or 0, those in jobWindow_ take the bool itself. For
// WaveformApplying and StartupCheckRunning the call changes nothing.
void CQuenlo::SetFlag(MonitorFlag flag, bool on)
{
    const uint8_t value = on ? 1 : 0;
    switch (flag) {
    case MonitorFlag::UiReady: state_.ready = value; break;
    case MonitorFlag::Printing: state_.printing = value; break;
    case MonitorFlag::PauseRequest: state_.pauseRequest = value; break;
    case MonitorFlag::Paused: state_.paused = value; break;
    case MonitorFlag::MonitorPaused: state_.alarmPause = value; break;
    case MonitorFlag::CancelRequest: state_.cancelRequest = value; break;
    case MonitorFlag::PassCommandFailed: jobWindow_.passCommandFailed = on; break;
    case MonitorFlag::PaperEndWarned: jobWindow_.paperEndWarned = on; break;
    case MonitorFlag::Board0Initialising: state_.boardInitialising = value; break;
    case MonitorFlag::MessageBoxOpen: state_.messageBoxShown = value; break;
    // Kept by their owners.
    case MonitorFlag::WaveformApplying:
    case MonitorFlag::StartupCheckRunning: break;
    }
}

Cwinpcap* CQuenlo::BoardLink(int board)
{
    // With two boards, 0 and 1 are passed on, while -1 and 2 give null without asking the links.
    return board >= 0 && board < links_.GetBoardCount() ? links_.Board(board) : nullptr;
}

double CQuenlo::BoardStatus(int board, const std::string& field)
{
    Cwinpcap* link = BoardLink(board);
    // A missing board gives NaN, not 0, so it cannot pass for a real reading. Comparisons such as
    // < and > with NaN are false, so a caller that must notice the gap has to test for NaN.
    return link != nullptr ? link->GetParamValue("板卡状态", field) : std::numeric_limits<double>::quiet_NaN();
}

int CQuenlo::PeripheralFaultBoard()
{
    int board = -1;
    // The check fills in the board number, which counts only when its result is above 0. In other
    // cases the answer is -1.
    return motion_.CheckMBConnectStatus(&board) > 0 ? board : -1;
}

double CQuenlo::UserId()
{
    _Message* info = BoardInfo(0);
    // No information for board 0 gives 0.0, the same as a stored id of 0.
    return info != nullptr ? messages_.GetCodec()->getParmentValue(info, "m_user_id") : 0.0;
}

// The ink-low monitor's watch; 0 until that thread runs.
double CQuenlo::InkLowSeconds() { return InkLowMonitorSeconds(); }

bool CQuenlo::RepairHeadBoardCrc()
{
    // Raised before the repair runs, so it counts requests and not successes.
    ++monitorSeams_.repairHeadBoardCrc;
    return RepairHeadBoards();
}

void CQuenlo::PausePrintAsync()
{
    ++monitorSeams_.pausePrintAsync;
    PausePrintAsyncNow();
}

void CQuenlo::CheckInkAndSafetyAlarms()
{
    ++monitorSeams_.checkInkAndSafetyAlarms;
    RunInkAndSafetyAlarms();
}

intptr_t CQuenlo::SendHostMessage(uint32_t message, uintptr_t wParam, intptr_t lParam)
{
    // Until the main dialog handles them, the monitor's messages are answered 0.
    if (setup_.hostDialog == 0) return 0;
    return setup_.loop->SendMessage(setup_.hostDialog, message, wParam, lParam);
}

void CQuenlo::PostToolTip(const std::string& control, const std::string& text) { toolbarUi_.PostToolTip(control, text); }

void CQuenlo::PostEnableControl(const std::string& control, bool enable) { toolbarUi_.PostEnable(control, enable); }
