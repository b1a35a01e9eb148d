#include "printdata/ThresholdTable.h"

// Placeholder until the table is linked in as a built-in resource.
const uint8_t* BuiltInThresholdTableData(size_t* size) {
    if (size) *size = 0;
    return nullptr;
}
