// Small accessors of the print path, the status monitor and the dialogs.
#include "boardlink/link/Cwinpcap.h"
#include "codec/Decode.h"
#include "mainwindow/CQuenlo.h"

namespace {

// Sensor number read on board 0 by IsCoverStateOk.
constexpr int kCoverSensor = 5;
constexpr int kStoragePendulumSensor = 15;

}  // namespace

// The three totals come from board 0's information message. 0.0 is also the answer when that
// message is missing, so a zero does not prove that nothing was printed.
double CQuenlo::GetPrintAreaTotal()
{
    _Message* info = BoardInfo(0);
    return info != nullptr ? messages_.GetCodec()->getParmentResult(info, "m_print_area") : 0.0;
}

double CQuenlo::GetPrintLengthTotal()
{
    _Message* info = BoardInfo(0);
    return info != nullptr ? messages_.GetCodec()->getParmentResult(info, "m_print_length") : 0.0;
}

double CQuenlo::GetPrintTimeTotal()
{
    _Message* info = BoardInfo(0);
    return info != nullptr ? messages_.GetCodec()->getParmentResult(info, "m_print_time") : 0.0;
}

// 0.0 when board 0 has no information message, so test the value before dividing by it.
double CQuenlo::GetBigCountPerLitre()
{
    _Message* info = BoardInfo(0);
    return info != nullptr ? messages_.GetCodec()->getParmentValue(info, "m_big_count_per_L") : 0.0;
}

size_t CQuenlo::GetPendingCommandCount() { return passCommands_.Size(); }

// List 0 asks for the names with false, list 1 with true. A list or index out of range gives an
// empty string, never an error.
std::string CQuenlo::GetCleanProcedureName(int list, int index)
{
    if (list != 0 && list != 1) return std::string();
    const std::vector<std::string>& names = clean_.GetProcedureNames(list == 1);
    if (index < 0 || index >= int(names.size())) return std::string();
    return names[size_t(index)];
}

bool CQuenlo::IsCoverStateOk()
{
    // The take-up test holds while a normal job prints; a calibration or test pattern skips it.
    const int configured = store_.GetExsitCoverSensor();
    if (configured != 1 && configured != 2) return true;
    if (state_.patternJob.load() != 0) return true;
    // The setting is the wanted state plus one: 1 wants sensor state 0, 2 wants state 1. Other
    // settings have returned true above.
    return sensors_.GetSensorState(0, kCoverSensor) == configured - 1;
}

bool CQuenlo::IsStoragePendulumOverLimit() { return IsSensorActiveFor(kStoragePendulumSensor, 1, 0); }

// The time must exceed the limit: with seconds = 1, exactly 1.0 s is still false. The state must
// also be 1 at the moment of the call.
bool CQuenlo::IsSensorActiveFor(int sensor, int seconds, int board)
{
    // The state and the stopwatch are those of the same board.
    return sensors_.GetSensorActiveSeconds(board, sensor) > double(seconds) &&
           sensors_.GetSensorState(board, sensor) == 1;
}

double CQuenlo::GetSecondsSinceStart()
{
    // The elapsed time is that of flashSprayWatch_, read under the lock that guards it.
    std::lock_guard<std::mutex> hold(watchLock_);
    return flashSprayWatch_.Elapsed();
}

int CQuenlo::SetVr(const std::string&, int) { return 0; }

int CQuenlo::SetVr(const std::string&, double) { return 0; }
