#pragma once
// The main window's list of print jobs: one heap job record per job, in list order, each record's
// list index equal to its position. Jobs are found by position, by name or by job id.
//
// One recursive lock (Lock()) guards the list; every operation takes it, and the owner also keeps
// its print queue under it. A record pointer handed out stays valid only while the caller holds
// the lock (another thread may remove the job as soon as it is released); a job id stays
// meaningful after a removal: it then finds nothing.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "boardlink/records/TaskInfo.h"
#include "common/CriticalSection.h"
#include "platform/os/WideString.h"

class JobList {
public:
    static constexpr size_t kReservedJobs = 1000;
    using JobId = uint64_t;  // unique for the life of the list, never reused; 0 is none

    JobList();
    JobList(const JobList&) = delete;
    JobList& operator=(const JobList&) = delete;

    CriticalSection& Lock() const { return lock_; }

    // Appends a copy of the record with its list index set to the job count; the caller keeps its
    // own record. Returns the new job's id.
    JobId Append(const TaskInfo& task);
    int GetCount() const;

    // The record at that position; null for a negative position or one not below the job count.
    TaskInfo* GetTask(int index) const;
    // The records in list order; the list keeps them.
    std::vector<TaskInfo*> GetTasks() const;
    // Position of the first job whose name equals the text byte for byte; -1 when none.
    int FindTask(std::string name) const;
    // FindTask of the name as narrow text.
    int FindTaskW(WString name) const;
    // True when a listed job's name equals the text exactly.
    bool ContainsPath(const std::string& name) const;

    // Id of the job at the position (0 for none) and the position of a job id (-1 when gone).
    JobId GetJobId(int index) const;
    int FindJob(JobId id) const;

    // Removes the job at the position (the removal hook runs first, then the record is freed) and
    // renumbers every record; a negative position does nothing, one past the end only renumbers.
    void RemoveTask(int index);
    // RemoveTask of the first job with the name; an unlisted name does nothing.
    void RemoveTaskByName(const std::string& name);
    // Frees every record, then runs the cleared hook (the owner saves the empty list there).
    void Clear();
    // Replaces the whole list by the records, numbered from 0 (hooks do not run).
    void Replace(std::vector<TaskInfo> tasks);

    // Set once by the owner before other threads use the list.
    void SetRemovedHook(std::function<void(const TaskInfo&)> hook) { removed_ = std::move(hook); }
    void SetClearedHook(std::function<void()> hook) { cleared_ = std::move(hook); }

private:
    struct Entry {
        JobId id = 0;
        std::unique_ptr<TaskInfo> task;
    };
    void Renumber();

    mutable CriticalSection lock_;
    std::vector<Entry> tasks_;  // under lock_
    JobId nextId_ = 1;          // under lock_
    std::function<void(const TaskInfo&)> removed_;
    std::function<void()> cleared_;
};
