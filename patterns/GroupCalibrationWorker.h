#pragma once
// The band worker of the group calibration print: draws the bands in print order into the band
// list while earlier bands print, at most two bands ahead of the pattern thread (band i waits
// until band i - 2 is taken and the queue holds at most two head heights of rows). It stops on a
// cancelled job and when the pattern thread gives the list up (link lost, cancel, job end), and
// writes no slot after that. Joined by its owner.
#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "patterns/GroupCalibrationPattern.h"
#include "patterns/PatternBandList.h"

struct GroupBandWorkerSetup {
    GroupBandSet bands;
    int heads = 1;  // H
    int scale = 1;
    int dotCode = 255;
    int firstHead = 0;  // label number offset
    CString caption;    // empty: the time stamp
    platform::gfx::Argb colour = platform::gfx::kBlack;
};

struct GroupBandWorkerWatch {
    std::function<bool()> cancelled;        // the job's cancel flag
    std::function<int()> pendingSlots;      // pending ring slots of the window's queue
    std::function<void(size_t)> afterPut;   // band i is in its slot (tests)
    std::function<void(size_t, int)> kind;  // band i's kind, told before the band is handed over
};

class GroupCalibrationWorker {
public:
    GroupCalibrationWorker() = default;
    ~GroupCalibrationWorker();
    GroupCalibrationWorker(const GroupCalibrationWorker&) = delete;
    GroupCalibrationWorker& operator=(const GroupCalibrationWorker&) = delete;

    // Starts a run; a previous run is joined first (the gate lets no start through while one runs).
    void Start(GroupBandWorkerSetup setup, std::shared_ptr<PatternBandList> list, GroupBandWorkerWatch watch);
    bool IsRunning() const { return running_.load(); }
    void Join();
    // Ends a run at its next wait and joins it.
    void Stop();
    // 1 reference band, 0 head band, per band drawn by the last run.
    std::vector<int> BandKinds() const;

private:
    void Run(const GroupBandWorkerSetup& setup, PatternBandList& list, const GroupBandWorkerWatch& watch);

    std::mutex threadLock_;
    std::thread thread_;  // under threadLock_
    std::atomic<bool> running_{false};
    std::atomic<bool> quit_{false};
    mutable std::mutex kindsLock_;
    std::vector<int> kinds_;  // under kindsLock_
};
