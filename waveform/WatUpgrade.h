#pragma once
// The waveform package (".wat") upgrade of the upgrade dialog, run on its worker thread: the
// package's five tables go to every board that takes waveform writes, each in its own way.
#include <string>
#include <vector>

class CReadMIF;
class Cwinpcap;

// What the upgrade dialog lends the procedure.
class WatUpgradeView {
public:
    virtual ~WatUpgradeView() = default;
    virtual void SetStatusText(const std::string& text) = 0;
    // The dialog's shared progress value (0..1), read by its timer.
    virtual double* ProgressValue() = 0;
    virtual void EnableStartButton(bool enable) = 0;
    virtual void RestoreCursor() = 0;
    virtual void ShowMessage(const std::string& text, const std::string& caption) = 0;
};

// True when every board that takes waveform writes was written and checked; `failedBoards` (when
// given) gets the failed boards' numbers (list position from 1). Flash boards are written through
// `flashWriter` (first slot 1, with read-back).
bool UpgradeWatPackage(WatUpgradeView& view, const std::string& path, const std::vector<Cwinpcap*>& boards,
                       CReadMIF& flashWriter, std::vector<int>* failedBoards = nullptr);
