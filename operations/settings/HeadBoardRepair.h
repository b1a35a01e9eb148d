#pragma once
// The head-board CRC repair: a board that reports "HB_crc_err" gets the waveform region
// (10112..12799) of a healthy small-core board, or its stored waveform loaded again, under the
// waveform region locks.
#include <functional>
#include <vector>

class Cwinpcap;

struct HeadBoardRepairDeps {
    std::function<std::vector<Cwinpcap*>()> boards;
    std::function<bool()> passLoopActive;   // m_passLoopActive
    std::function<int()> missedCycleCount;  // the link watchdog's; a silent board counts no error
    std::function<void(int ms)> sleepMs;
};

inline constexpr int kHeadBoardRepairSettleMs = 500;

// True when every board's region is good (at once inside the pass loop); after a copy between
// small-core boards the survey is made again; with a board of another family the bad boards get
// the waveform reload and the result is false.
bool RepairHeadBoardCrc(const HeadBoardRepairDeps& deps);
