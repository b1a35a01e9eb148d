#include "boardlink/records/JobList.h"

#include "common/TextConvert.h"

JobList::JobList() { tasks_.reserve(kReservedJobs); }

void JobList::Append(const TaskInfo& task)
{
    auto copy = std::make_unique<TaskInfo>(task);
    copy->list_index = GetCount();
    tasks_.push_back(std::move(copy));
}

TaskInfo* JobList::GetTask(int index) const
{
    if (index < 0 || index >= GetCount())
        return nullptr;
    return tasks_[size_t(index)].get();
}

std::vector<TaskInfo*> JobList::GetTasks() const
{
    std::vector<TaskInfo*> out;
    out.reserve(tasks_.size());
    for (const auto& task : tasks_)
        out.push_back(task.get());
    return out;
}

int JobList::FindTask(std::string name) const
{
    for (size_t i = 0; i < tasks_.size(); ++i)
        if (tasks_[i]->name == name)
            return int(i);
    return -1;
}

int JobList::FindTaskW(WString name) const { return FindTask(WideToAnsi(name)); }
