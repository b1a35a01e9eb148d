/*
 * Surveys the boards for head-board CRC errors and rewrites the waveform of the bad ones. When all
 * boards are small-core, the image read from a good board is copied to the bad ones, and a second
 * survey after a settling time decides the result. With no good board to copy from, the bad ones
 * load their waveform again instead.
 */
#include "operations/settings/HeadBoardRepair.h"

#include <chrono>
#include <thread>

#include "boardlink/link/Cwinpcap.h"
#include "boardlink/memory/EEPromLock.h"

namespace {

struct Survey {
    bool allGood = true;
    bool allSmallCore = true;
    std::vector<Cwinpcap*> good;
    std::vector<Cwinpcap*> bad;
};

Survey TakeSurvey(const HeadBoardRepairDeps& deps)
{
    Survey s;
    // After a missed cycle every board counts as good, so a silent link starts no rewrite.
    const bool heard = !deps.missedCycleCount || deps.missedCycleCount() == 0;
    for (Cwinpcap* board : deps.boards ? deps.boards() : std::vector<Cwinpcap*>{}) {
        if (board == nullptr) continue;
        if (heard && !board->IsHeadBoardCrcOk()) {
            s.allGood = false;
            s.bad.push_back(board);
        } else {
            s.good.push_back(board);
        }
        if (!board->IsSmallCoreBoard()) s.allSmallCore = false;
    }
    return s;
}

void Rewrite(Cwinpcap& board, const uint8_t* source)
{
    EEPromLock region(&board, EEPromLock::kCodeRegionA);
    if (source != nullptr) {
        board.WriteEepromHeadRange(source);
    } else {
        board.SendStartPrintMessage();
        board.LoadBoardWaveform(-1, 0);
    }
    EEPromLock flash(&board, EEPromLock::kCodeRegionB);
}

}  // namespace

bool RepairHeadBoardCrc(const HeadBoardRepairDeps& deps)
{
    if (deps.passLoopActive && deps.passLoopActive()) return true;
    const Survey first = TakeSurvey(deps);
    if (first.allGood) return true;
    if (!first.allSmallCore) {
        for (Cwinpcap* board : first.bad) Rewrite(*board, nullptr);
        return false;
    }
    const uint8_t* source = nullptr;
    for (Cwinpcap* board : first.good) {
        board->ReadEepromHeadRange();
        // Each good board replaces the source before it, so the last one read is copied; null
        // remains when there is none.
        source = board->WaveImage();
    }
    for (Cwinpcap* board : first.bad) Rewrite(*board, source);
    if (deps.sleepMs)
        deps.sleepMs(kHeadBoardRepairSettleMs);
    else
        std::this_thread::sleep_for(std::chrono::milliseconds(kHeadBoardRepairSettleMs));
    return TakeSurvey(deps).allGood;
}
