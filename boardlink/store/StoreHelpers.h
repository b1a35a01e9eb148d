#pragma once
// The pure parts of a few store accessors: setting keys and table reorderings that need no store.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// "m_step_nozzle_number" followed by k.
std::string MakeStepNozzleNumberKey(int k);

// Each signed byte replaced by its remainder modulo 4 with the sign of the byte (-1 stays -1).
void ReduceInkSequenceModulo4(int8_t* bytes, int count);

// Entry i of the result is entry order[i] of the map, for i below the map's length; an order
// entry past the map gives 0.
std::vector<int> ReorderByHeadOrder(const std::vector<int>& map, const uint8_t* order, size_t orderLength);
