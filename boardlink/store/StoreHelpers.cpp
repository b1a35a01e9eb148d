/*
 * Builds setting keys and reorders small tables from the arguments alone, with no shared state.
 */
#include "boardlink/store/StoreHelpers.h"

std::string MakeStepNozzleNumberKey(int k)
{
    return "m_step_nozzle_number" + std::to_string(k);
}

void ReduceInkSequenceModulo4(int8_t* bytes, int count)
{
    for (int i = 0; i < count; ++i)
        bytes[i] = int8_t(bytes[i] % 4);
}

std::vector<int> ReorderByHeadOrder(const std::vector<int>& map, const uint8_t* order, size_t orderLength)
{
    // Zeros first, so entries past a shorter order table stay 0.
    std::vector<int> out(map.size(), 0);
    for (size_t i = 0; i < map.size() && i < orderLength; ++i)
        if (order[i] < map.size())
            out[i] = map[order[i]];
    return out;
}
