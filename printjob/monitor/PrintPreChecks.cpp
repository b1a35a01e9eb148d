/*
 * Two tests without side effects: the paper input counts only with its setting on, and null boards
 * are skipped.
 */
#include "printjob/monitor/PrintPreChecks.h"

#include "boardlink/link/Cwinpcap.h"

bool IsPaperReady(bool paperReadySetting, uint8_t firstBoardSensor10)
{
    return paperReadySetting && firstBoardSensor10 == 1;
}

bool AnyBoardHeadCrcError(const std::vector<Cwinpcap*>& boards)
{
    for (Cwinpcap* board : boards)
        if (board != nullptr && !board->IsHeadBoardCrcOk()) return true;
    return false;
}
