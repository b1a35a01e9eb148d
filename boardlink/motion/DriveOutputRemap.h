#pragma once
// Renumbering of the pump outputs of a drive value from per-group numbers to the numbers the
// boards expect across the groups (machines whose pumps are numbered per head group).
//
// Outputs 1..32 have fixed bits in the 64-bit drive value (see DriveOutputBit); the other bits
// are never touched.
#include <cstdint>
#include <map>

// Bit of output 1..32 in the drive value; -1 for any other number.
int DriveOutputBit(int output);
// Target output of each output for a group count of 2 or 3; empty for any other count.
void BuildDriveOutputGroups(int32_t groupCount, std::map<int, int>& table);
// Renumbers the outputs of the value (8 bytes, little-endian, in place). A group count without a
// table leaves the value unchanged.
void RemapDriveOutputs(uint8_t* value, int32_t groupCount);
uint64_t RemapDriveOutputs(uint64_t value, int32_t groupCount);
