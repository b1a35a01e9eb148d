#include "boardlink/writeback/EepromWriteQueue.h"

#include <algorithm>

#include "common/ScopedLock.h"

namespace {

auto SameCell(int32_t address, uint16_t board)
{
    return [address, board](const EepromWriteRequest& r) { return r.address == address && r.boardIndex == board; };
}

}  // namespace

bool EepromWriteQueue::QueueEepromByte(int32_t address, uint8_t value, int32_t boardIndex)
{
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
    if (queue_.empty()) return std::nullopt;
    const EepromWriteRequest front = queue_.front();
    queue_.erase(queue_.begin());
    return front;
}

void EepromWriteQueue::PutBackFront(const EepromWriteRequest& request)
{
    ScopedLock guard(&lock_);
    if (std::any_of(queue_.begin(), queue_.end(), SameCell(request.address, request.boardIndex))) return;
    queue_.insert(queue_.begin(), request);
}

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
