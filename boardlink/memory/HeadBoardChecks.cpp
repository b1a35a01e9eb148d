/*
 * Combines per-board results into one answer for all boards, for head temperatures and for
 * parameter-image reads.
 */
#include "boardlink/memory/HeadBoardChecks.h"

#include "boardlink/store/CParamStore.h"
#include "boardlink/memory/CReadMIF.h"
#include "boardlink/link/Cwinpcap.h"

namespace {
constexpr double kNoTemperature = -100;
constexpr int kConfirmingReads = 30;
}  // namespace

bool IsHeadTemperatureBelowTarget(const std::vector<Cwinpcap*>& boards, CParamStore& store) {
    bool anyReported = false;
    for (Cwinpcap* board : boards) {
        if (board == nullptr) continue;
        const int32_t heads = board->GetHeadCount();
        for (int32_t head = 0; head < heads; ++head) {
            if (board->GetHeadTemperature(head) == kNoTemperature) continue;
            anyReported = true;
            // One reading above the target settles the answer as false; a reading equal to it
            // still passes. Without any reporting head the result is false too.
            for (int i = 0; i < kConfirmingReads; ++i)
                if (board->GetHeadTemperature(head) > store.GetTargetTemperature()) return false;
        }
    }
    return anyReported;
}

uint8_t ReadBoardParameterImages(CReadMIF& reader, const std::vector<Cwinpcap*>& boards, bool printing) {
    if (printing) return 1;
    // This result is ignored; only the second read decides the return value.
    reader.ReadFlashBlocks(boards, 0x2000);
    return reader.ReadFlashBlocks(boards, 0x2300) ? 1 : 0;
}
