/*
 * Keeps pending byte writes in a list with at most one waiting entry per address and board, and
 * remembers the one request that has been taken but not finished. Taking, finishing and putting
 * back all update that memory and wake a waiting Hold, so the taker must report the end of each
 * write.
 */
#include "boardlink/writeback/EepromWriteQueue.h"

#include <algorithm>
#include <chrono>
#include <mutex>

#include "common/ScopedLock.h"

namespace {

auto SameCell(int32_t address, uint16_t board)
{
    return [address, board](const EepromWriteRequest& r) { return r.address == address && r.boardIndex == board; };
}

}  // namespace

bool EepromWriteQueue::QueueEepromByte(int32_t address, uint8_t value, int32_t boardIndex)
{
    // Narrowed before the search, so it compares equal to the stored 16-bit index.
    const uint16_t board = static_cast<uint16_t>(boardIndex);
    ScopedLock guard(&lock_);
    const auto it = std::find_if(queue_.begin(), queue_.end(), SameCell(address, board));
    if (it != queue_.end())
        it->value = value;
    else
        queue_.push_back({address, value, board});
    return true;
}

std::optional<EepromWriteRequest> EepromWriteQueue::TakeFront()
{
    ScopedLock guard(&lock_);
    // Asking for the next request also ends the previous one, even if nothing is handed out.
    underWay_.reset();
    if (queue_.empty() || holds_ > 0) {
        idle_.notify_all();
        return std::nullopt;
    }
    const EepromWriteRequest front = queue_.front();
    queue_.erase(queue_.begin());
    underWay_ = front;
    return front;
}

void EepromWriteQueue::FinishTaken()
{
    ScopedLock guard(&lock_);
    underWay_.reset();
    idle_.notify_all();
}

void EepromWriteQueue::PutBackFront(const EepromWriteRequest& request)
{
    ScopedLock guard(&lock_);
    underWay_.reset();
    idle_.notify_all();
    // With 5 put back while 7 waits for the same byte, 5 is dropped.
    if (std::any_of(queue_.begin(), queue_.end(), SameCell(request.address, request.boardIndex))) return;
    queue_.insert(queue_.begin(), request);
}

// A request already taken stays under way; only waiting ones go.
void EepromWriteQueue::ClearEepromWriteQueue()
{
    ScopedLock guard(&lock_);
    queue_.clear();
}

size_t EepromWriteQueue::GetEepromQueueSize() const
{
    ScopedLock guard(&lock_);
    return queue_.size();
}

std::vector<EepromWriteRequest> EepromWriteQueue::Snapshot() const
{
    ScopedLock guard(&lock_);
    return queue_;
}

bool EepromWriteQueue::Hold(double seconds)
{
    std::unique_lock<CriticalSection> guard(lock_);
    ++holds_;
    // The wait releases the lock, so FinishTaken can get in. After a timeout the hold still counts
    // and needs its Release.
    return idle_.wait_for(guard, std::chrono::duration<double>(seconds), [this] { return !underWay_; });
}

void EepromWriteQueue::Release()
{
    ScopedLock guard(&lock_);
    if (holds_ > 0) --holds_;
}

bool EepromWriteQueue::IsHeld() const
{
    ScopedLock guard(&lock_);
    return holds_ > 0;
}

std::vector<EepromWriteRequest> EepromWriteQueue::PendingWrites() const
{
    ScopedLock guard(&lock_);
    std::vector<EepromWriteRequest> pending;
    if (underWay_) pending.push_back(*underWay_);
    pending.insert(pending.end(), queue_.begin(), queue_.end());
    return pending;
}

EepromQueueHold::EepromQueueHold(EepromWriteQueue* queue, double seconds) : queue_(queue)
{
    if (queue_ != nullptr) queue_->Hold(seconds);
}

void EepromQueueHold::Release()
{
    if (queue_ != nullptr) queue_->Release();
    // Makes a second call, such as the destructor's after an early release, do nothing.
    queue_ = nullptr;
}
