/*
 * Passes a job's lines from producers to one consumer through a ring of equal slots, with one
 * mutex guarding the ring and its counters. A header must come first, since its line size sets the
 * slot size; until then pushes are dropped. Writers block on one condition while the ring is full,
 * and the reader waits on another while it is empty. The oldest line is never stored as an index
 * but derived from the write slot and the pending count. Freeing the ring changes a generation
 * number, which tells blocked writers that their stream is gone.
 */
#include "printdata/RipDataQueue.h"

#include "printdata/MemoryLimit.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <new>
#include <thread>
#include <vector>

RipDataQueue::RipDataQueue(const std::string& address, int port) : address_(address), port_(port)
{
}

RipDataQueue::~RipDataQueue() = default;

void RipDataQueue::Sleep(int ms) const
{
    if (sleep_)
        sleep_(ms);
    else
        std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

void RipDataQueue::SetSleepForTest(SleepFn sleep)
{
    std::lock_guard<std::mutex> lock(mutex_);
    sleep_ = std::move(sleep);
}

bool RipDataQueue::SetHeader(const PRN_HEADER& header)
{
    std::lock_guard<std::mutex> lock(mutex_);
    header_ = header;
    done_ = 0;
    return ResetLocked();
}

PRN_HEADER RipDataQueue::GetHeader() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return header_;
}

bool RipDataQueue::Reset()
{
    std::lock_guard<std::mutex> lock(mutex_);
    return ResetLocked();
}

// Expects the mutex to be held. Pending lines are saved before the ring may be freed, then laid
// out again for the new slot size.
bool RipDataQueue::ResetLocked()
{
    const uint32_t newSlot = header_.bytesPerLine;
    // The product is taken in 64 bits: 40000 bytes per line need 4,800,000,000 bytes, more than 32
    // bits hold.
    const uint64_t needed = uint64_t(newSlot) * kSlotCount;

    // Pending lines keep their order across the reset: they are laid into the last slots, where
    // a write count of 0 expects the oldest pending lines to be.
    std::vector<uint8_t> keep;
    const uint32_t oldSlot = slotSize_;
    const uint32_t pending = ring_ ? uint32_t(std::max(pending_, 0)) : 0;
    if (pending > 0 && oldSlot > 0) {
        try {
            keep.resize(size_t(pending) * oldSlot);
        } catch (const std::bad_alloc&) {
            keep.clear();
        }
        if (!keep.empty()) {
            for (uint32_t i = 0; i < pending; ++i) {
                // Adding kSlotCount before subtracting keeps the value from going below zero: with
                // write slot 2 and 5 pending, the oldest line is in slot 119997.
                const uint32_t slot = uint32_t((uint64_t(writeSlot_) + kSlotCount - pending + i) % kSlotCount);
                std::memcpy(keep.data() + size_t(i) * oldSlot, ring_.get() + uint64_t(slot) * oldSlot, oldSlot);
            }
        }
    }

    if (needed == 0) {
        ring_.reset();
        ringSize_ = 0;
        ++generation_;
    } else if (ringSize_ < needed) {
        // The old ring is freed before the new one is requested, so the two never occupy memory
        // together. A ring that is already large enough is reused and its generation stays, so
        // blocked writers carry on.
        ring_.reset();
        ringSize_ = 0;
        ++generation_;
        if (FitsInMemory(needed))
            ring_.reset(new (std::nothrow) uint8_t[needed]);
        if (ring_)
            ringSize_ = needed;
    }
    slotSize_ = ring_ ? newSlot : 0;
    writeSlot_ = 0;
    writeCount_ = 0;

    if (!ring_) {
        pending_ = 0;
        spaceFreed_.notify_all();
        lineAdded_.notify_all();
        return false;
    }
    if (pending > 0) {
        if (keep.empty()) {
            pending_ = 0; // could not keep them: better none than stale ones
        } else {
            // Going from 100 to 120 bytes per slot copies 100 and zeroes 20; going to a smaller
            // slot cuts the line's tail. Three pending lines land in slots 119997 to 119999.
            const uint32_t copy = std::min(oldSlot, newSlot);
            for (uint32_t i = 0; i < pending; ++i) {
                uint8_t* slot = ring_.get() + uint64_t(kSlotCount - pending + i) * newSlot;
                std::memcpy(slot, keep.data() + size_t(i) * oldSlot, copy);
                std::memset(slot + copy, 0, newSlot - copy);
            }
        }
    }
    spaceFreed_.notify_all();
    return true;
}

// The caller holds the mutex and has made sure of a free slot; nothing here checks for overwriting
// an unread line. A line longer than the slot is cut.
void RipDataQueue::StoreLineLocked(const char* line, size_t length)
{
    uint8_t* slot = ring_.get() + uint64_t(writeSlot_) * slotSize_;
    const size_t copy = std::min<size_t>(length, slotSize_);
    if (copy)
        std::memcpy(slot, line, copy);
    // A short line must not print the rest of an older line.
    std::memset(slot + copy, 0, slotSize_ - copy);
    writeSlot_ = (writeSlot_ + 1) % kSlotCount;
    ++writeCount_;
    ++pending_;
}

// The wait releases the mutex, so the ring may be freed and even replaced meanwhile. Comparing
// generations catches a replacement that a null test alone would miss.
bool RipDataQueue::WaitForSlotLocked(std::unique_lock<std::mutex>& lock)
{
    const uint64_t generation = generation_;
    spaceFreed_.wait(lock, [&] {
        return generation_ != generation || !ring_ || uint32_t(pending_) < kSlotCount;
    });
    return generation_ == generation && ring_;
}

int RipDataQueue::Push(const char* line, int length)
{
    int pending;
    {
        std::unique_lock<std::mutex> lock(mutex_);
        if (ring_ && length >= 0 && (line || length == 0) && WaitForSlotLocked(lock)) {
            StoreLineLocked(line, size_t(length));
            ++receivedRows_;
            lineAdded_.notify_all();
        }
        pending = pending_;
    }
    // Runs after the lock's scope has closed, because the pending count is read under the same
    // non-recursive mutex and the reader must be able to pop during the pause.
    Throttle();
    return pending;
}

// Unlike Push, this neither throttles nor adds to the received rows. If the ring is freed during a
// wait, the remaining lines are dropped.
int RipDataQueue::PushLines(const char* lines, int length, int count)
{
    std::unique_lock<std::mutex> lock(mutex_);
    if (ring_ && length >= 0 && count > 0 && (lines || length == 0)) {
        for (int i = 0; i < count; ++i) {
            if (!WaitForSlotLocked(lock))
                break;
            StoreLineLocked(lines + size_t(i) * size_t(length), size_t(length));
            lineAdded_.notify_all();
        }
    }
    return pending_;
}

// Strictly more than the limit: 90000 pending lines cause no pause, 90001 do.
bool RipDataQueue::IsNearlyFull() const { return GetPendingCount() > kNearlyFullLines; }

void RipDataQueue::Throttle()
{
    if (IsNearlyFull())
        Sleep(kThrottleMs);
}

void RipDataQueue::WaitForLine(std::unique_lock<std::mutex>& lock)
{
    // The mutex is released around the replacement sleep so that it can itself push or end the
    // stream.
    if (sleep_) {
        lock.unlock();
        sleep_(kPopWaitMs);
        lock.lock();
        return;
    }
    lineAdded_.wait_for(lock, std::chrono::milliseconds(kPopWaitMs),
                        [&] { return pending_ > 0 || done_.load(); });
}

bool RipDataQueue::PopLocked(std::unique_lock<std::mutex>& lock, uint8_t* dest, size_t size,
                             bool toTaken)
{
    for (int attempt = 0; attempt < kPopTries; ++attempt) {
        if (pending_ > 0 && ring_) {
            const uint32_t slot =
                uint32_t((uint64_t(writeSlot_) + kSlotCount - uint32_t(pending_)) % kSlotCount);
            if (toTaken) {
                // The buffer only grows, so it is reused from line to line. If it cannot be
                // allocated, the line stays pending.
                if (takenSize_ < slotSize_) {
                    taken_.reset(new (std::nothrow) uint8_t[slotSize_]);
                    takenSize_ = taken_ ? slotSize_ : 0;
                    if (!taken_)
                        return false;
                }
                dest = taken_.get();
                size = slotSize_;
            }
            const size_t copy = std::min<size_t>(size, slotSize_);
            std::memcpy(dest, ring_.get() + uint64_t(slot) * slotSize_, copy);
            std::memset(dest + copy, 0, size - copy);
            --pending_;
            spaceFreed_.notify_all();
            return true;
        }
        // Tested only after the pending count, so lines pushed before the end of the stream are
        // still delivered.
        if (done_.load())
            return false;
        WaitForLine(lock);
    }
    return false;
}

const char* RipDataQueue::Pop()
{
    std::unique_lock<std::mutex> lock(mutex_);
    return PopLocked(lock, nullptr, 0, true) ? reinterpret_cast<const char*>(taken_.get()) : nullptr;
}

bool RipDataQueue::PopInto(uint8_t* dest, size_t size)
{
    std::unique_lock<std::mutex> lock(mutex_);
    return PopLocked(lock, dest, size, false);
}

int RipDataQueue::GetPendingCount() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return pending_;
}

// The flag is set under the mutex so that a reader cannot miss the notification between testing
// its condition and going to sleep.
void RipDataQueue::EndStream()
{
    std::lock_guard<std::mutex> lock(mutex_);
    done_ = 1;
    lineAdded_.notify_all();
}

bool RipDataQueue::IsDrained() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return done_.load() && pending_ == 0;
}

void RipDataQueue::Clear()
{
    {
        std::lock_guard<std::mutex> lock(mutex_);
        receivedRows_ = 0;
        pending_ = 0;
    }
    receivedToFile_ = 0;
    std::lock_guard<std::mutex> lock(mutex_);
    // The consumer's own copy of the last line is left alone, which keeps a pointer from Pop
    // usable. The stored header also survives, so a later Reset can allocate the ring again.
    ring_.reset();
    ringSize_ = 0;
    slotSize_ = 0;
    writeSlot_ = 0;
    writeCount_ = 0;
    ++generation_;
    spaceFreed_.notify_all();
    lineAdded_.notify_all();
}

void RipDataQueue::Stop()
{
    {
        std::lock_guard<std::mutex> lock(mutex_);
        done_ = 1;
    }
    Clear();
}

// Does what Stop does and also lets go of the receiver hold. The stream stays marked as ended
// until the next SetHeader.
void RipDataQueue::ResetAfterJob()
{
    hold_ = 0;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        done_ = 1;
    }
    Clear();
}

// Once a bad header has been reported, later calls return false until ClearHeaderError, while
// HasHeaderError goes on returning true.
bool RipDataQueue::TakeHeaderError()
{
    if (headerErrorReported_.load())
        return false;
    if (badHeader_.load())
        headerErrorReported_ = 1;
    return badHeader_.load() != 0;
}

void RipDataQueue::ClearHeaderError()
{
    headerErrorReported_ = 0;
    badHeader_ = 0;
}

void RipDataQueue::CountReceivedRow()
{
    std::lock_guard<std::mutex> lock(mutex_);
    ++receivedRows_;
}

int RipDataQueue::GetReceivedRowCount() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return receivedRows_;
}

void RipDataQueue::Configure(const ReceiverConfig& config)
{
    std::lock_guard<std::mutex> lock(mutex_);
    config_ = config;
}

// Returns a snapshot, but the flag pointers in it still refer to the bytes given to Configure,
// which must outlive their use.
RipDataQueue::ReceiverConfig RipDataQueue::GetConfig() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return config_;
}
