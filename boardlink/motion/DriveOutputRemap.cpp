/*
 * Moves the switched-on outputs of a drive value to their group targets. The group table maps
 * outputs to targets, and the bit table places both in the 64-bit value. Bytes are assembled into
 * an integer, remapped and written back.
 */
#include "boardlink/motion/DriveOutputRemap.h"

#include <set>

namespace {
constexpr int kOutputBits[32] = {12, 13, 14, 15, 8,  9,  10, 11, 22, 23, 24, 25, 18, 19, 20, 21,
                                 0,  1,  2,  3,  28, 29, 30, 31, 36, 37, 38, 39, 32, 33, 34, 35};

void Join(std::map<int, int>& table, int target, int a, int b)
{
    table[a] = target;
    table[b] = target;
}
}  // namespace

int DriveOutputBit(int output) { return output >= 1 && output <= 32 ? kOutputBits[output - 1] : -1; }

void BuildDriveOutputGroups(int32_t groupCount, std::map<int, int>& table)
{
    table.clear();
    // Output 9, for example, joins output 13 on target 5, so bit 22 or bit 0 turns into bit 8.
    if (groupCount == 2) {
        // Within each block of eight, an output and the one four places further join.
        for (int block = 0; block < 4; ++block)
            for (int i = 1; i <= 4; ++i) Join(table, block * 4 + i, block * 8 + i, block * 8 + i + 4);
    } else if (groupCount == 3) {
        for (int i = 1; i <= 6; ++i) Join(table, i, i, i + 6);
        for (int i = 1; i <= 6; ++i) Join(table, 6 + i, 12 + i, 18 + i);
        Join(table, 13, 25, 30);
        // Outputs 31 and 32 get no entry with three groups, so they end up switched off.
        Join(table, 14, 26, 27);
        Join(table, 15, 28, 29);
    }
}

uint64_t RemapDriveOutputs(uint64_t value, int32_t groupCount)
{
    std::map<int, int> table;
    BuildDriveOutputGroups(groupCount, table);
    // Without a table there is nothing to renumber; clearing would switch every pump off.
    if (table.empty()) return value;
    // Targets are collected before any bit is cleared, because target numbers are also source
    // numbers. The set merges joined outputs.
    std::set<int> targets;
    for (int output = 1; output <= 32; ++output) {
        if ((value >> DriveOutputBit(output)) & 1u) {
            auto it = table.find(output);
            targets.insert(it == table.end() ? 0 : it->second);
        }
    }
    for (int output = 1; output <= 32; ++output) value &= ~(uint64_t(1) << DriveOutputBit(output));
    for (int target : targets)
        if (target >= 1 && target <= 32) value |= uint64_t(1) << DriveOutputBit(target);
    return value;
}

void RemapDriveOutputs(uint8_t* value, int32_t groupCount)
{
    if (value == nullptr) return;
    uint64_t v = 0;
    // Starts at the highest byte, so value[0] ends up lowest.
    for (int i = 7; i >= 0; --i) v = (v << 8) | value[i];
    v = RemapDriveOutputs(v, groupCount);
    for (int i = 0; i < 8; ++i) value[i] = uint8_t(v >> (8 * i));
}
