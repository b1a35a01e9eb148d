/*
 * Turns the answer of a file dialog into job list entries. AddPrintJobs asks for the files, splits
 * the answer with SelectedPaths and hands each path to AddPrintJob, which runs its checks before
 * it changes anything: a refused file leaves the list, the rows and the preview images as they
 * were. A refusal ends only that file, and the remaining paths are still tried.
 */
#include "mainwindow/joblist/JobAdder.h"

#include "common/FlagGuard.h"
#include "mainwindow/joblist/JobListFile.h"
#include "mainwindow/joblist/JobPreviewFiles.h"
#include "platform/os/Paths.h"
#include "platform/os/TextCodec.h"
#include "platform/ui/ControlSkinFlag.h"
#include "platform/ui/UiList.h"

namespace {

const WString kFilter = WString(u"PRN(*.prn;*.prt)") + u'\0' + u"*.prn; *.prt" + u'\0';

std::string FileNameOf(const std::string& path)
{
    const size_t slash = path.find_last_of("/\\");
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

} // namespace

std::vector<std::string> JobAdder::SelectedPaths(const WString& answer)
{
    std::vector<std::string> pieces;
    size_t start = 0;
    // A start equal to the size is allowed: it gives an empty piece, which is skipped, so closing
    // zeros add no path.
    while (start <= answer.size()) {
        const size_t end = answer.find(u'\0', start);
        const WString piece = answer.substr(start, end == WString::npos ? WString::npos : end - start);
        if (!piece.empty())
            pieces.push_back(platform::Utf16ToUtf8(piece));
        if (end == WString::npos)
            break;
        start = end + 1;
    }
    if (pieces.size() <= 1)
        return pieces;
    std::vector<std::string> paths;
    // The first of several pieces is the folder: "/a", "x.prn" and "y.prn" become "/a/x.prn" and
    // "/a/y.prn".
    const std::string folder = platform::WithSlash(pieces[0]);
    for (size_t i = 1; i < pieces.size(); ++i)
        paths.push_back(folder + pieces[i]);
    return paths;
}

void JobAdder::AddPrintJobs()
{
    if (s_.patternPrinting())
        return;
    FlagGuard plainLook(&g_skinSuppressed, true, false);
    WString answer;
    FilePromptRequest request{FilePromptRequest::Kind::Open, u"", u"", kFilter, nullptr, kSelectionChars, false, true};
    const std::optional<WString> chosen = s_.askForFile ? s_.askForFile(request) : std::nullopt;
    if (!chosen)
        return;
    const std::vector<std::string> paths = SelectedPaths(*chosen);
    for (const std::string& path : paths)
        AddPrintJob(path);
    if (!paths.empty())
        c_.saveJobList();
}

bool JobAdder::AddPrintJob(const std::string& path)
{
    TaskInfo job;
    job.file_path = path;
    job.name = FileNameOf(path);
    job.job_value = 0;
    // The name without its folder is compared, so "/a/x.prn" and "/b/x.prn" count as the same job;
    // the preview files go by this name too.
    if (c_.jobs.ContainsPath(job.name)) {
        c_.showMessage("打印任务已存在!", "The print job already exists!");
        return false;
    }
    if (!JobPathIsStorable(job.file_path)) {
        c_.showMessage("打印任务的路径或名称含有'*', 无法添加!",
                       "The print job's path or name contains '*' and cannot be added!");
        return false;
    }
    if (!ReadJobHeader(job.file_path, job.header))
        return false;
    if (const std::optional<JobRefusal> refusal = CheckJobResolution(job.header, s_.printerResolution())) {
        c_.showMessage(refusal->chinese, refusal->english);
        return false;
    }
    PreviewRequest request;
    request.file_path = job.file_path;
    request.name = job.name;
    // Old images under this name have to go before the worker starts, or they could be taken for
    // the new job's.
    DeleteJobPreview(job.name);
    job.preview_requested = 1;
    s_.startPreview(request);

    auto row = std::make_shared<platform::ui::UiListRow>();
    c_.ui.PostAddListItem(row);
    rows_.FillJobRow(row.get(), job);
    const JobList::JobId id = c_.jobs.Append(job);
    c_.ui.PostSetListSelect(row->GetId());
    // FindJob needs the id that Append returned, so the job is appended before its row's status is
    // set.
    rows_.UpdateJobRowStatus(c_.jobs.FindJob(id));
    return true;
}
