#include "mainwindow/joblist/JobCommands.h"

#include "platform/os/ProcessStart.h"

std::string JobFolderOf(const std::string& filePath)
{
    const size_t slash = filePath.find_last_of('/');
    if (slash == std::string::npos)
        return std::string();
    return slash == 0 ? std::string("/") : filePath.substr(0, slash);
}

JobCommands::JobCommands(Launcher launcher) : launcher_(std::move(launcher))
{
    if (!launcher_)
        launcher_ = [](const std::vector<std::string>& argv) { return platform::StartProcess(argv); };
}

bool JobCommands::OpenJobFolder(const TaskInfo* job) const
{
    if (job == nullptr)
        return false;
    std::string folder = JobFolderOf(job->file_path);
    if (folder.empty())
        return false;
    // The folder is one argument; a relative one gets "./" so that it never reads as an option.
    if (folder[0] != '/')
        folder = "./" + folder;
    return launcher_({"xdg-open", folder});
}
