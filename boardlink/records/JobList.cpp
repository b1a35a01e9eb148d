/*
 * Keeps the jobs in order, each owned by its entry and known by both an index and an id. Removal
 * shifts the indexes and Renumber rewrites list_index to match, while ids stay with their jobs.
 * Methods call each other with lock_ held, so the lock has to be re-entrant.
 */
#include "boardlink/records/JobList.h"

#include <mutex>

#include "common/TextConvert.h"

JobList::JobList() { tasks_.reserve(kReservedJobs); }

JobList::JobId JobList::Append(const TaskInfo& task)
{
    std::lock_guard<CriticalSection> hold(lock_);
    auto copy = std::make_unique<TaskInfo>(task);
    copy->list_index = int(tasks_.size());
    const JobId id = nextId_++;
    tasks_.push_back(Entry{id, std::move(copy)});
    return id;
}

int JobList::GetCount() const
{
    std::lock_guard<CriticalSection> hold(lock_);
    return int(tasks_.size());
}

// The pointer survives growth of the list, since the task is allocated on its own, but dies with
// RemoveTask, Clear or Replace. The lock covers the lookup, not later use.
TaskInfo* JobList::GetTask(int index) const
{
    std::lock_guard<CriticalSection> hold(lock_);
    if (index < 0 || index >= int(tasks_.size()))
        return nullptr;
    return tasks_[size_t(index)].task.get();
}

std::vector<TaskInfo*> JobList::GetTasks() const
{
    std::lock_guard<CriticalSection> hold(lock_);
    std::vector<TaskInfo*> out;
    out.reserve(tasks_.size());
    for (const auto& entry : tasks_)
        out.push_back(entry.task.get());
    return out;
}

// Returns the first match when names repeat, and -1 when there is none.
int JobList::FindTask(std::string name) const
{
    std::lock_guard<CriticalSection> hold(lock_);
    for (size_t i = 0; i < tasks_.size(); ++i)
        if (tasks_[i].task->name == name)
            return int(i);
    return -1;
}

int JobList::FindTaskW(WString name) const { return FindTask(WideToAnsi(name)); }

bool JobList::ContainsPath(const std::string& name) const { return FindTask(name) >= 0; }

JobList::JobId JobList::GetJobId(int index) const
{
    std::lock_guard<CriticalSection> hold(lock_);
    if (index < 0 || index >= int(tasks_.size()))
        return 0;
    return tasks_[size_t(index)].id;
}

int JobList::FindJob(JobId id) const
{
    std::lock_guard<CriticalSection> hold(lock_);
    // Id 0 stands for no job, as GetJobId returns it for a bad index, so it matches nothing.
    for (size_t i = 0; i < tasks_.size(); ++i)
        if (id != 0 && tasks_[i].id == id)
            return int(i);
    return -1;
}

// Takes no lock itself; its callers hold it.
void JobList::Renumber()
{
    for (size_t i = 0; i < tasks_.size(); ++i)
        tasks_[i].task->list_index = int(i);
}

void JobList::RemoveTask(int index)
{
    if (index < 0)
        return;
    std::lock_guard<CriticalSection> hold(lock_);
    if (index < int(tasks_.size())) {
        // The callback runs before the erase, while the task still exists, and under the lock.
        if (removed_)
            removed_(*tasks_[size_t(index)].task);
        tasks_.erase(tasks_.begin() + index);
    }
    Renumber();
}

void JobList::RemoveTaskByName(const std::string& name)
{
    std::lock_guard<CriticalSection> hold(lock_);
    // The lock is held across search and removal, so the index cannot go stale between them.
    const int index = FindTask(name);
    if (index >= 0)
        RemoveTask(index);
}

void JobList::Clear()
{
    std::lock_guard<CriticalSection> hold(lock_);
    tasks_.clear();
    if (cleared_)
        cleared_();
}

void JobList::Replace(std::vector<TaskInfo> tasks)
{
    std::lock_guard<CriticalSection> hold(lock_);
    tasks_.clear();
    // The new tasks get fresh ids, so ids of the replaced jobs are not reused for them. Neither
    // callback is called here.
    for (TaskInfo& task : tasks)
        tasks_.push_back(Entry{nextId_++, std::make_unique<TaskInfo>(std::move(task))});
    Renumber();
}
