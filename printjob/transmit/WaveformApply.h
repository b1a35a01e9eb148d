#pragma once
// Sends the waveform point type of the current VSD entry to every connected board, at most one run
// at a time and never while the job routine prints. Sending a board's waveform and the point-type
// comparison are the window's (given as functions).
#include <atomic>
#include <functional>
#include <vector>

class Cwinpcap;

class WaveformApply {
public:
    struct Seams {
        std::function<void(Cwinpcap* board, int vsdIndex)> sendBoardWaveform;
        // True when some board's point type still differs from VSD number `vsdNumber` (index + 1).
        std::function<bool(int vsdNumber)> anyBoardPointTypeDiffers;
        std::function<void()> notifyPrinterTypeChanged;
        std::function<void(int ms)> sleepMs;
    };

    explicit WaveformApply(Seams seams) : seams_(std::move(seams)) {}

    // False when it did not run (the job prints, or a run is under way).
    bool ApplyWaveformToAllBoards(const std::vector<Cwinpcap*>& boards, bool jobPrinting, int vsdIndex,
                                  double printVsd);
    double GetLastAppliedVsd() const { return lastApplied_.load(); }
    // A run is sending the point type to the boards.
    bool IsApplying() const { return applying_.load(); }

private:
    Seams seams_;
    std::atomic<bool> applying_{false};
    std::atomic<double> lastApplied_{-1};
};
