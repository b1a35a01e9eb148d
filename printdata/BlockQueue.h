#pragma once
// First-in first-out hand-over of finished pass blocks from the engine thread to the job routine.
// The queue does not own the blocks: they belong to the band composite's ring.
#include <deque>
#include <mutex>

struct PassBlockHeader;

class BlockQueue {
public:
    BlockQueue() = default;
    ~BlockQueue();
    BlockQueue(const BlockQueue&) = delete;
    BlockQueue& operator=(const BlockQueue&) = delete;

    void Push(PassBlockHeader* block);
    // The oldest block, or null when the queue is empty.
    PassBlockHeader* Pop();
    int Count() const;

private:
    mutable std::mutex mutex_;
    std::deque<PassBlockHeader*> blocks_;
};
