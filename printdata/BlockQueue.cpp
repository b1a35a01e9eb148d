#include "printdata/BlockQueue.h"

BlockQueue::~BlockQueue()
{
    // Blocks still queued belong to their ring; only the pointers are dropped.
    std::lock_guard<std::mutex> lock(mutex_);
    blocks_.clear();
}

void BlockQueue::Push(PassBlockHeader* block)
{
    std::lock_guard<std::mutex> lock(mutex_);
    blocks_.push_back(block);
}

PassBlockHeader* BlockQueue::Pop()
{
    std::lock_guard<std::mutex> lock(mutex_);
    if (blocks_.empty())
        return nullptr;
    PassBlockHeader* block = blocks_.front();
    blocks_.pop_front();
    return block;
}

int BlockQueue::Count() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return int(blocks_.size());
}
