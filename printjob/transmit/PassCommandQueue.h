#pragma once
// The main window's pending pass commands: one list of PRINTCMDINFO (one per board) per pass,
// appended by the pass loop (QueuePassCommands) and taken from the front by the print pass
// thread, under the queue's own lock.
#include <cstddef>
#include <deque>
#include <vector>

#include "common/CriticalSection.h"
#include "printjob/transmit/PrintCommandInfo.h"

class PassCommandQueue {
public:
    using CommandList = std::vector<PRINTCMDINFO>;

    // Held by a caller that tests and changes the queue in one step (re-entrant).
    CriticalSection& Lock() { return lock_; }

    void Append(CommandList list);
    // The oldest list; false when the queue is empty.
    bool TakeFront(CommandList& list);
    void Clear();
    size_t Size();
    bool Empty() { return Size() == 0; }

private:
    CriticalSection lock_;
    std::deque<CommandList> lists_;
};

class PrintJobServices;

// Appends one pass's list unless the job's cancel is requested or the cancel procedure runs
// (tested under the queue lock); a list that is not queued is dropped.
void QueuePassCommands(PrintJobServices& window, PassCommandQueue::CommandList list);
