#pragma once
// The main window's list of print jobs: one heap job record per job, in list order, each record's
// list index equal to its position. Jobs are found by position or by name.
//
// No lock of its own: the owner changes and reads it from one thread at a time.
#include <memory>
#include <string>
#include <vector>

#include "boardlink/records/TaskInfo.h"
#include "platform/os/WideString.h"

class JobList {
public:
    static constexpr size_t kReservedJobs = 1000;

    JobList();
    JobList(const JobList&) = delete;
    JobList& operator=(const JobList&) = delete;

    // Appends a copy of the record with its list index set to the job count; the caller keeps its
    // own record.
    void Append(const TaskInfo& task);
    int GetCount() const { return int(tasks_.size()); }

    // The record at that position; null for a negative position or one not below the job count.
    TaskInfo* GetTask(int index) const;
    // The records in list order; the list keeps them.
    std::vector<TaskInfo*> GetTasks() const;
    // Position of the first job whose name equals the text byte for byte; -1 when none.
    int FindTask(std::string name) const;
    // FindTask of the name as narrow text.
    int FindTaskW(WString name) const;

private:
    std::vector<std::unique_ptr<TaskInfo>> tasks_;
};
