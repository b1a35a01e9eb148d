#pragma once
// One raw Ethernet frame as received from an adapter.
#include <cstdint>
#include <vector>

struct RawFrame {
    std::vector<uint8_t> bytes;  // captured bytes (never more than the capture length)
    uint32_t wireLength = 0;     // length on the wire as the adapter reported it
};
