#pragma once
// The band list of a band-by-band pattern: a worker draws band j while earlier bands print. A slot
// passes whole from the worker to the pattern thread under the list's lock; once the thread gives
// the list up (link lost, job cancelled or ended) later bands are refused and the worker stops.
#include <condition_variable>
#include <functional>
#include <mutex>

#include "patterns/PatternRows.h"

class PatternBandList {
public:
    explicit PatternBandList(size_t count) : slots_(count) {}

    size_t Count() const { return slots_.size(); }
    // The worker hands band j over; false (the band is dropped) once the list was given up.
    bool Put(size_t j, std::unique_ptr<platform::gfx::Bitmap> band);
    bool IsAbandoned() const;
    // Slot j holds a band not yet taken.
    bool Holds(size_t j) const;
    // The pattern thread takes band j, waiting while it is missing and `giveUp` answers false
    // (polled every 1 ms). Null when given up (the list is then abandoned).
    std::unique_ptr<platform::gfx::Bitmap> Take(size_t j, const std::function<bool()>& giveUp);
    void Abandon();

private:
    mutable std::mutex lock_;
    std::condition_variable put_;
    PatternBands slots_;  // under lock_
    bool abandoned_ = false;
};
