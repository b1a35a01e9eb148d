#pragma once
// Head voltage codes: their conversion into percent (the voltage-change history, the
// configuration summary) and the file of the last codes under temp/Voltage of the data root.
#include <cstdint>
#include <string>

class Cwinpcap;

inline constexpr int kHeadVoltageTableEntries = 128;
inline constexpr int kHeadVoltageTableBytes = 2 * kHeadVoltageTableEntries;

// A code above 40: (code - 179) * 100 / 154 + 0.5, else code * 2.5 + 0.5; truncated toward zero.
int ConvertVoltageCode(double code);
// The same formulas on the head's "PluseWidth<head>" of the board's "电压状态", not truncated.
double GetHeadVoltageValue(Cwinpcap& board, int head);
// temp/Voltage/<board id> under the data root.
std::string HeadVoltageFilePath(uint32_t boardId);
// Stores the code (16 bits) at the index of the 256-byte table (little-endian entries) and writes
// the whole table at offset 0 of the board's file under the file lock. False for an index outside
// the table (nothing changed) or a failed write.
bool SaveHeadVoltageCode(uint8_t* table, uint32_t boardId, int index, double code);
