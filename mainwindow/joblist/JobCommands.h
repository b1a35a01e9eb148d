#pragma once
// Commands on the selected job: open its folder in the desktop's file manager; the job settings
// and print-area windows (their dialogs come later: until then the commands do nothing).
#include <functional>
#include <string>
#include <vector>

#include "boardlink/records/TaskInfo.h"

// The folder of a job's file ("" for a temporary job): the text before the last '/'.
std::string JobFolderOf(const std::string& filePath);

class JobCommands {
public:
    // Starts a program with its arguments (platform::StartProcess, never a shell).
    using Launcher = std::function<bool(const std::vector<std::string>& argv)>;

    explicit JobCommands(Launcher launcher = {});

    // The file manager ("xdg-open" on the folder); false when there is no folder or it did not start.
    bool OpenJobFolder(const TaskInfo* job) const;
    // The job settings window ("Attribute") and the print-area window: not yet built; nothing.
    void ShowJobSettingsDialog() const {}
    void ShowPrintAreaSelect() const {}

private:
    Launcher launcher_;
};
