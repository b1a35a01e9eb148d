#pragma once
// The software package (".sat") upgrade, run on the upgrade dialog's worker thread: the package
// is unpacked into "new/" beside the program, the program is closed as the operator would close
// it (carriage parked, pending settings written), the update tool is started, and the program
// ends. When the update tool cannot start the program stays up and says so.
#include <functional>
#include <string>

#include "common/CriticalSection.h"

class WatUpgradeView;

struct SoftwareUpgradeHost {
    // The close steps without the question; empty: nothing to close (tests of the unpacking).
    std::function<void()> closeSteps;
    // Starts the update tool; false when it cannot. Empty: StartUpdateTool beside the program.
    std::function<bool(int* error)> startUpdateTool;
    CriticalSection* logLock = nullptr;
};

// The staging folder: GetExeDir() + "new/".
std::string StagingFolder();

// Returns only when the program does not end (a failure, or a test's exit hook).
void UpgradeSoftwarePackage(WatUpgradeView& view, const std::string& path, const SoftwareUpgradeHost& host);
