// Job commands of the window that need its print queue or the selected row.
#include <mutex>

#include "mainwindow/CQuenlo.h"

bool CQuenlo::OpenJobFolder()
{
    TaskInfo copy;
    {
        std::lock_guard<CriticalSection> hold(jobList_.Lock());
        TaskInfo* current = nullptr;
        const TaskInfo* job = uiQueue_.GetSelectedTask(jobList_, current);
        if (job == nullptr)
            return true;
        copy = *job;
    }
    return jobView_.Commands().OpenJobFolder(&copy);
}

void CQuenlo::ClearLastJobFlag()
{
    std::lock_guard<CriticalSection> hold(jobList_.Lock());
    if (printQueue_.empty())
        return;
    if (TaskInfo* job = jobList_.GetTask(jobList_.FindJob(printQueue_.back())))
        job->completed = 0;
}
