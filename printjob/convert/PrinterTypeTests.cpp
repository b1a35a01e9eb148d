/*
 * Answers yes-or-no questions about the printer from its type string, one setting or its board
 * objects, keeping nothing between calls.
 */
#include "printjob/convert/PrinterTypeTests.h"

#include "boardlink/link/Cwinpcap.h"
#include "boardlink/store/CParamStore.h"

bool Is8ColorExcept4Group(CParamStore& store)
{
    const std::string type = store.GetPrinterTypeString();
    // "8C4G" itself contains "8C", hence the second search: "8C1G" passes and "8C4G" does not.
    return type.find("8C") != std::string::npos && type.find("8C4G") == std::string::npos;
}

bool IsPrinterTypeS0(CParamStore& store) { return store.GetPrinterTypeString().find("_S0") != std::string::npos; }

bool IsWaitStepTemp(CParamStore& store) { return store.GetValue("m_wait_step_temp") == 1; }

bool IsExtendedHeadType(Cwinpcap& board) { return board.SupportsWaveUpgrade() && !board.IsSmallCoreBoard(); }

bool AnyBoardExtendedHeadType(const std::vector<Cwinpcap*>& boards)
{
    // Null entries are skipped, and an empty list gives false.
    for (Cwinpcap* board : boards)
        if (board != nullptr && IsExtendedHeadType(*board))
            return true;
    return false;
}
