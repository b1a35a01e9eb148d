/*
 * Converts head voltage codes into percent and keeps the last codes in a table that is saved as
 * one file per board.
 */
#include "operations/settings/HeadVoltageCodes.h"

#include <cmath>

#include "boardlink/link/Cwinpcap.h"
#include "common/FileIO.h"
#include "common/Paths.h"
#include "platform/os/Folders.h"

namespace {

double CodeToPercent(double code)
{
    // Code 333 gives 154 * 100 / 154 + 0.5 = 100.5, and so does code 40 with the other formula;
    // for positive results the half turns a later truncation into rounding.
    return code > 40 ? (code - 179) * 100 / 154 + 0.5 : code * 2.5 + 0.5;
}

}  // namespace

int ConvertVoltageCode(double code)
{
    const double percent = std::trunc(CodeToPercent(code));
    return std::isfinite(percent) ? int(percent) : 0;
}

double GetHeadVoltageValue(Cwinpcap& board, int head)
{
    return CodeToPercent(board.GetParamValue("电压状态", "PluseWidth" + std::to_string(head)));
}

std::string HeadVoltageFilePath(uint32_t boardId)
{
    return GetSystemDrive() + "temp/Voltage/" + std::to_string(boardId);
}

bool SaveHeadVoltageCode(uint8_t* table, uint32_t boardId, int index, double code)
{
    if (table == nullptr || index < 0 || index >= kHeadVoltageTableEntries) return false;
    const double t = std::trunc(code);
    // The remainder keeps the value within 16 bits: 70000 is stored as 4464, low byte 112 and high
    // byte 17.
    const uint16_t value = std::isfinite(t) ? uint16_t(int64_t(std::fmod(t, 65536.0))) : 0;
    table[2 * index] = uint8_t(value);
    table[2 * index + 1] = uint8_t(value >> 8);
    platform::MakeDirs(GetSystemDrive() + "temp/Voltage");
    return WriteFileLocked(HeadVoltageFilePath(boardId), 0, table, kHeadVoltageTableBytes);
}
