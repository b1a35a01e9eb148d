#pragma once
// The main window's waveform checks: every board's stored waveform state refreshed and judged
// (CheckWaveforms), and the read-back of the head boards' active waveform (VerifyBoardWaveforms).
// The main window owns one, lends it what it knows (boards, flags, downloader, message box) and
// forwards its own operations of the same names to it.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "common/CriticalSection.h"

class CReadMIF;
class Cwinpcap;

class WaveformChecks {
public:
    using Test = std::function<bool()>;
    // Chinese text, English text; waits for the user.
    using MessageBox = std::function<void(const std::string&, const std::string&)>;
    using PrintCommand = std::function<int(Cwinpcap*)>;

    static constexpr int kSettleMs = 100;

    void SetBoards(std::vector<Cwinpcap*> boards) { boards_ = std::move(boards); }
    void SetPrintingTest(Test test) { printing_ = std::move(test); }
    void SetFlashSprayTest(Test test) { flashSpray_ = std::move(test); }
    // CParamStore::CanUpgradeWaveforms.
    void SetCanUpgradeTest(Test test) { canUpgrade_ = std::move(test); }
    // The main dialog's progress value; none until the dialog sets it.
    void SetProgress(double* progress) { progress_ = progress; }
    void SetDownloader(CReadMIF* downloader) { downloader_ = downloader; }
    // Sends the print command of type 2 to one board.
    void SetPrintCommand(PrintCommand send) { printCommand_ = std::move(send); }
    void SetMessageBox(MessageBox box) { messageBox_ = std::move(box); }
    void SetLogLock(CriticalSection* lock) { logLock_ = lock; }

    // Always 1; logs "WaveOK" and sets the progress to 1.0 when every board's waveforms are valid.
    uint8_t CheckWaveforms();
    uint8_t CheckWaveIfUpgradable();
    // False after telling the user when a board's active waveform does not read back.
    uint8_t VerifyBoardWaveforms();

    CriticalSection& Lock() { return lock_; }

private:
    bool Is(const Test& test) const { return test && test(); }

    std::vector<Cwinpcap*> boards_;
    Test printing_;
    Test flashSpray_;
    Test canUpgrade_;
    double* progress_ = nullptr;
    CReadMIF* downloader_ = nullptr;
    PrintCommand printCommand_;
    MessageBox messageBox_;
    CriticalSection* logLock_ = nullptr;
    CriticalSection lock_;
};
