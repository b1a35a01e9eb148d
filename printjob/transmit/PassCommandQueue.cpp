/*
 * Passes lists between threads in first-in, first-out order, each method taking the queue's lock
 * for itself. QueuePassCommands holds that same lock around its cancel test and the append, which
 * relies on the lock being re-entrant.
 */
#include "printjob/transmit/PassCommandQueue.h"

#include "common/ScopedLock.h"
#include "printjob/records/PrintJobServices.h"

void PassCommandQueue::Append(CommandList list)
{
    ScopedLock hold(&lock_);
    lists_.push_back(std::move(list));
}

bool PassCommandQueue::TakeFront(CommandList& list)
{
    ScopedLock hold(&lock_);
    if (lists_.empty()) return false;
    list = std::move(lists_.front());
    lists_.pop_front();
    return true;
}

void PassCommandQueue::Clear()
{
    ScopedLock hold(&lock_);
    lists_.clear();
}

size_t PassCommandQueue::Size()
{
    ScopedLock hold(&lock_);
    return lists_.size();
}

void QueuePassCommands(PrintJobServices& window, PassCommandQueue::CommandList list)
{
    PassCommandQueue& queue = window.GetPassCommandQueue();
    ScopedLock hold(&queue.Lock());
    // Tested under the lock, so a thread that requests the cancel and then clears the queue finds
    // no list appended afterwards.
    if (window.IsCancelRequested() || window.IsCancelProcedureRunning()) return;
    queue.Append(std::move(list));
}
