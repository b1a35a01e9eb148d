// The update tool: waits for the program to end, installs the staged folder "new/" over the
// program folder, removes it and starts the program again. No command line, no window; what it
// did goes to the day log in "Log/", and its outcome to "Brenvo.outcome" for the program's next
// start. Exit code 0, or 1 when the install or the start failed.
#include <chrono>
#include <thread>

#include "common/Folders.h"
#include "common/LogFile.h"
#include "common/Paths.h"
#include "platform/os/Folders.h"
#include "platform/os/ReplaceFile.h"
#include "updater/brenvo/BrenvoSteps.h"
#include "updater/brenvo/InstallJournal.h"
#include "updater/brenvo/StagedInstall.h"
#include "updater/brenvo/UpgradeOutcome.h"

namespace {

// The program ends within its close steps; one that has not ended by then is hung.
constexpr std::chrono::seconds kProgramEndLimit{20};
constexpr std::chrono::milliseconds kNoProcessWait{2000};
constexpr std::chrono::milliseconds kBeforeStart{1000};

void Log(const std::string& text) { AppendLogLine("Brenvo: " + text, nullptr); }

int StartAgain(const std::string& folder, int code)
{
    std::string why;
    const std::string name = ReadProgramName(folder, why);
    if (!why.empty()) Log(why + ", starting " + name);
    std::this_thread::sleep_for(kBeforeStart);
    if (!StartProgramDetached(folder + name, why)) {
        Log(why);
        return 1;
    }
    Log("started " + name);
    return code;
}

int Run()
{
    const std::string folder = GetExeDir();
    const std::string staging = folder + "new/";
    platform::MakeDir(GetLogDir());
    // Temporaries of replaced files that a killed run of this tool left behind.
    platform::RemoveStaleTemporaries(folder);
    switch (WaitForProgramEnd(kProgramEndLimit)) {
        case WaitResult::StillRunning:
            Log("the program did not end; nothing installed");
            return 1;
        case WaitResult::NoProcess:
            std::this_thread::sleep_for(kNoProcessWait);
            break;
        case WaitResult::Ended:
            break;
    }
    // An install an earlier run did not end (killed, power lost) is undone before this one.
    switch (RecoverInterruptedInstall(folder)) {
        case RecoveryResult::RolledBack:
            Log("an install cut short was rolled back");
            break;
        case RecoveryResult::Finished:
            Log("a committed install was finished");
            break;
        case RecoveryResult::Running:
            Log("another update tool is installing; nothing installed");
            return 1;
        case RecoveryResult::Nothing:
            break;
    }
    if (!platform::IsDirectory(staging)) {
        Log("no staged upgrade in new/");
        return StartAgain(folder, 0);
    }
    std::string why;
    if (!InstallStagedTree(folder, staging, why)) {
        Log("install failed, old files restored: " + why);
        return StartAgain(folder, 1);
    }
    DeleteFolderTree(staging);
    Log("upgrade installed");
    return StartAgain(folder, 0);
}

}  // namespace

int main() { return Run(); }
