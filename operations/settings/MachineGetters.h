#pragma once
// Typed reads of the EEPROM settings and the machine state that the machine operations, the print
// routine and the panels share: dryer masks, pass height, pass-count text, VSD name, the ink drops
// per litre and ink price with their "config.ini" fallback, and the writes of those values to
// board 0's EEPROM.
#include <cstdint>
#include <functional>
#include <string>

class CParamStore;
class Decode;
struct _Message;

// "m_dry_mode" truncated; above 2 gives 0.
uint8_t GetDryMode(CParamStore& store);
// 1 << "m_dry_level" (truncated; above 10 counts as 0).
uint16_t GetDryLevelMask(CParamStore& store);
// 1 << "m_dry_air_volume" (truncated; above 10 counts as 0).
uint16_t GetDryAirVolumeMask(CParamStore& store);
// Band height in nozzle rows for a pass index (< 0: the step calibration pass); at least 150.
int GetPassHeight(CParamStore& store, int passIndex);
// "普通;" / "Nomal;" with several materials and one head group, else the pass count in decimal.
std::string FormatPassCountText(CParamStore& store, int index);
// Name of the VSD entry at "m_print_vsd" (the last one beyond the table); the table is loaded
// first when empty.
std::string GetPrintVsdName(CParamStore& store);

// The value of `key` in section "Config" of that file beside the program; "" when missing.
std::string ReadConfigIniValue(const std::string& fileName, const std::string& key);

// Board 0's "板卡信息" while every board is linked, else "YMCK_Ink_droplet_size" of "config.ini"
// (0 when missing or not a number).
struct InkCountSource {
    CParamStore& store;
    Decode& codec;
    _Message* board0Info;
};
double GetBigDropsPerLitre(const InkCountSource& source);
double GetMiddleDropsPerLitre(const InkCountSource& source);
double GetSmallDropsPerLitre(const InkCountSource& source);
double GetInkPrice(const InkCountSource& source);

// The window's WriteParameter: the field's bytes of the message to board 0's EEPROM (-1 when the
// message lacks the field).
using WriteParameterFn = std::function<int32_t(_Message* msg, const std::string& name)>;
// Handler of WM_USER+206: the three drops-per-litre fields and the ink price, in that order.
void WriteInkCountSettings(_Message* board0Info, const WriteParameterFn& write);
// Handler of WM_USER+217: "m_accountid".
void WriteAccountId(_Message* board0Info, const WriteParameterFn& write);

// The print-job thread runs and the job selected in the list is the one that prints.
bool IsSelectedJobPrinting(bool printJobRunning, int selectedListIndex, int printingListIndex);
