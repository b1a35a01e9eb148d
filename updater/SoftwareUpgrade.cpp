/*
 * Turns a package path into a staged folder, then hands the program over to the update tool. The
 * steps run in a fixed order: empty the staging folder, unpack, tell the operator, run the close
 * steps, start the tool, end the process. A refused package or a tool that does not start goes
 * through Fail, which logs the reason and gives the dialog back its button and cursor. Only a
 * refusal clears the staged files; after a failed start they stay.
 */
#include "updater/SoftwareUpgrade.h"

#include "common/Folders.h"
#include "common/LangText.h"
#include "common/LogFile.h"
#include "common/Paths.h"
#include "platform/os/Folders.h"
#include "platform/os/ProcessExit.h"
#include "updater/UpdateToolStart.h"
#include "updater/UpgradeTexts.h"
#include "updater/ZipExtract.h"
#include "waveform/WatUpgrade.h"

#include <atomic>
#include <cstring>

std::string StagingFolder() { return GetExeDir() + "new/"; }

namespace {

void Fail(WatUpgradeView& view, const std::string& logLine, CriticalSection* logLock)
{
    AppendLogLine(logLine, logLock);
    view.SetStatusText(UpgradeFailedText());
    view.EnableStartButton(true);
    view.RestoreCursor();
}

}  // namespace

void UpgradeSoftwarePackage(WatUpgradeView& view, const std::string& path, const SoftwareUpgradeHost& host)
{
    if (path.empty()) {
        view.EnableStartButton(true);
        view.RestoreCursor();
        return;
    }
    AppendLogLine(path, host.logLock);
    const std::string staging = StagingFolder();
    // Unpacking adds to whatever the folder holds, so files left from an earlier package would be
    // installed along with this one.
    DeleteFolderTree(staging);
    platform::MakeDir(staging);
    if (!ExtractZipPackage(path, staging)) {
        // A refused package leaves nothing staged for a later update run to install.
        DeleteFolderTree(staging);
        Fail(view, "Software package refused: " + path, host.logLock);
        return;
    }
    // The dialog may read the value from another thread meanwhile, hence the atomic store; a view
    // without a progress value returns null.
    if (double* progress = view.ProgressValue()) std::atomic_ref<double>(*progress).store(1.0);
    view.SetStatusText(UpgradeSuccessText());
    AppendLogLine(kUpgradeSuccessLog, host.logLock);
    view.ShowMessage(PickLangString("软件即将重启！", "Software is about to restart!"), UpgradeSuccessText());

    if (host.closeSteps) host.closeSteps();
    int error = 0;
    const bool started = host.startUpdateTool ? host.startUpdateTool(&error) : StartUpdateTool(GetExeDir(), &error);
    if (!started) {
        Fail(view, std::string("Update tool not started: ") + std::strerror(error), host.logLock);
        return;
    }
    platform::ExitProcess(0);
}
