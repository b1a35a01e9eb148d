// The board's FullFlag flow control latched at job start.
#include "boardlink/link/Cwinpcap.h"

double Cwinpcap::LatchFullFlag() {
    const double value = GetParamValue("板卡状态", "FullFlag");
    fullFlag_ = value == 1 ? 1 : 0;
    return value;
}
