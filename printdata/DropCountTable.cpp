#include "printdata/DropCountTable.h"

#include <memory>

void CountLevels16(uint8_t lo, uint8_t hi, uint8_t counts[4])
{
    counts[0] = counts[1] = counts[2] = counts[3] = 0;
    for (uint8_t byte : {lo, hi}) {
        for (int shift = 6; shift >= 0; shift -= 2) {
            int pixel = (byte >> shift) & 3;
            ++counts[3 - pixel];
        }
    }
}

void BuildDropCountTable(DropCountEntry* table)
{
    for (size_t v = 0; v < kDropCountEntries; ++v) {
        uint8_t c[4];
        CountLevels16(static_cast<uint8_t>(v & 0xFF), static_cast<uint8_t>(v >> 8), c);
        table[v] = DropCountEntry{c[0], c[1], c[2], c[3]};
    }
}

const DropCountEntry* DropCountTable()
{
    static const std::unique_ptr<DropCountEntry[]> table = [] {
        auto t = std::make_unique<DropCountEntry[]>(kDropCountEntries);
        BuildDropCountTable(t.get());
        return t;
    }();
    return table.get();
}

void AccumulateLineDrops(const uint8_t* line, size_t byteCount, uint64_t sums[3],
                         const DropCountEntry* table)
{
    for (size_t i = 0; i + 1 < byteCount; i += 2) {
        const DropCountEntry& e = table[line[i] | (line[i + 1] << 8)];
        sums[0] += e.big;
        sums[1] += e.middle;
        sums[2] += e.small;
    }
}
