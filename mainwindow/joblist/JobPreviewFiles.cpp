/*
 * Builds the preview and ink-drop paths of a job from the last piece of its name, so "a/../b.prn"
 * counts as "b.prn".
 */
#include "mainwindow/joblist/JobPreviewFiles.h"

#include <cerrno>
#include <cstdio>

#include "printdata/JobPreview.h"

std::string PreviewBaseName(const std::string& jobName)
{
    // Without a zero byte find gives npos, and substr keeps the whole name.
    std::string name = jobName.substr(0, jobName.find('\0'));
    const size_t slash = name.find_last_of("/\\");
    return slash == std::string::npos ? name : name.substr(slash + 1);
}

std::string JobPreviewImagePath(const std::string& jobName, int image)
{
    const std::string base = PreviewBaseName(jobName);
    return base.empty() ? std::string() : PreviewImagePath(PreviewFolder(), base, image);
}

std::string JobInkDropPath(const std::string& jobName)
{
    const std::string base = PreviewBaseName(jobName);
    return base.empty() ? std::string() : InkDropFilePath(PreviewFolder(), base);
}

bool DeleteJobPreview(const std::string& jobName)
{
    const std::string path = JobPreviewImagePath(jobName, 0);
    // No base name means no file, which counts as deleted.
    if (path.empty())
        return true;
    return std::remove(path.c_str()) == 0 || errno == ENOENT;
}
