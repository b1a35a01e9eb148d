/*
 * Passes frames between the taps of one in-process segment by copying each into the queue of every
 * other open tap. One mutex guards the tap list, the open flags and the queues. A tap's `ready`
 * wakes its reader, while `room_` wakes bulk senders waiting for a backlog to shrink.
 */
#include "platform/net/MemoryHub.h"

#include <algorithm>
#include <chrono>

void MemoryHub::Join(const std::shared_ptr<Tap>& tap) {
    std::lock_guard<std::mutex> lock(mutex_);
    // Joining again must not list the tap twice, or it would get each frame twice.
    if (std::find(taps_.begin(), taps_.end(), tap) == taps_.end()) taps_.push_back(tap);
    tap->open = true;
    tap->queue.clear();
    room_.notify_all();
}

void MemoryHub::Leave(const std::shared_ptr<Tap>& tap) {
    std::lock_guard<std::mutex> lock(mutex_);
    tap->open = false;
    tap->queue.clear();
    taps_.erase(std::remove(taps_.begin(), taps_.end(), tap), taps_.end());
    tap->ready.notify_all();
    room_.notify_all();
}

void MemoryHub::Deliver(const Tap* from, const uint8_t* frame, size_t length) {
    std::lock_guard<std::mutex> lock(mutex_);
    for (auto& tap : taps_) {
        // A full tap loses the frame silently; the sender is not told.
        if (tap.get() == from || !tap->open || tap->queue.size() >= kMaxQueued) continue;
        RawFrame copy;
        copy.bytes.assign(frame, frame + length);
        copy.wireLength = uint32_t(length);
        tap->queue.push_back(std::move(copy));
        tap->ready.notify_one();
    }
}

int MemoryHub::Take(Tap& tap, RawFrame& frame, int timeoutMs) {
    std::unique_lock<std::mutex> lock(mutex_);
    // A closed tap ends the wait too, so Leave releases a blocked reader.
    auto has = [&] { return !tap.open || !tap.queue.empty(); };
    if (timeoutMs > 0) {
        tap.ready.wait_for(lock, std::chrono::milliseconds(timeoutMs), has);
    }
    if (!tap.open) return -1;
    if (tap.queue.empty()) return 0;
    frame = std::move(tap.queue.front());
    tap.queue.pop_front();
    // True only when the queue drops from 2048 to 2047, the one pop that can change HasRoom's
    // answer for this tap.
    if (tap.queue.size() + 1 == kBulkBacklog) room_.notify_all();
    return 1;
}

// The caller must hold mutex_.
bool MemoryHub::HasRoom(const Tap* from) const {
    for (const auto& tap : taps_)
        if (tap.get() != from && tap->open && tap->queue.size() >= kBulkBacklog) return false;
    return true;
}

bool MemoryHub::WaitForRoom(const Tap* from, int timeoutMs) {
    std::unique_lock<std::mutex> lock(mutex_);
    return room_.wait_for(lock, std::chrono::milliseconds(timeoutMs), [&] { return HasRoom(from); });
}
