#include "printdata/ThresholdTable.h"

#include "platform/res/Resources.h"

// The stored table is embedded as it is (it carries its own scrambling).
const uint8_t* BuiltInThresholdTableData(size_t* size) {
    const auto res = platform::res::FindResource("printdata/ThresholdTable.bin");
    if (!res || res->scrambled) {
        if (size) *size = 0;
        return nullptr;
    }
    if (size) *size = res->size;
    return res->bytes;
}
