/*
 * Passes drawn bands from a worker to the pattern thread, with every slot and the abandoned flag
 * guarded by one mutex. Once abandoned, the list stays so: undelivered bands are freed and later
 * ones refused.
 */
#include "patterns/PatternBandList.h"

#include <chrono>

bool PatternBandList::Put(size_t j, std::unique_ptr<platform::gfx::Bitmap> band)
{
    {
        std::lock_guard<std::mutex> hold(lock_);
        if (abandoned_ || j >= slots_.size()) return false;
        slots_[j] = std::move(band);
    }
    put_.notify_all();
    return true;
}

bool PatternBandList::IsAbandoned() const
{
    std::lock_guard<std::mutex> hold(lock_);
    return abandoned_;
}

bool PatternBandList::Holds(size_t j) const
{
    std::lock_guard<std::mutex> hold(lock_);
    return j < slots_.size() && slots_[j] != nullptr;
}

std::unique_ptr<platform::gfx::Bitmap> PatternBandList::Take(size_t j, const std::function<bool()>& giveUp)
{
    std::unique_lock<std::mutex> hold(lock_);
    if (j >= slots_.size()) return nullptr;
    while (!slots_[j] && !abandoned_) {
        // giveUp runs without the lock, so it may query this list without deadlock and does not
        // hold up Put. If it asks to stop, that wins even over a band that arrived meanwhile.
        hold.unlock();
        const bool stop = giveUp && giveUp();
        hold.lock();
        if (stop) {
            abandoned_ = true;
            break;
        }
        put_.wait_for(hold, std::chrono::milliseconds(1), [&] { return slots_[j] != nullptr || abandoned_; });
    }
    if (abandoned_) {
        for (auto& slot : slots_) slot.reset();
        return nullptr;
    }
    // The move leaves the slot null, so Holds then answers false.
    return std::move(slots_[j]);
}

void PatternBandList::Abandon()
{
    {
        std::lock_guard<std::mutex> hold(lock_);
        abandoned_ = true;
        for (auto& slot : slots_) slot.reset();
    }
    put_.notify_all();
}
