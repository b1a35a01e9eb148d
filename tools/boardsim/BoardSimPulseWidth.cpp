/*
 * Holds one pulse width per head that takes the place of the configured one; a negative entry or a
 * head outside 0-7 falls back to config_.pulseWidth.
 */
#include "tools/boardsim/BoardSim.h"

void BoardSim::SetHeadPulseWidth(int head, uint16_t width)
{
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    if (head >= 0 && head < 8)
        pulseWidths_[head] = width;
}

uint16_t BoardSim::PulseWidthFor(int head) const
{
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    if (head >= 0 && head < 8 && pulseWidths_[head] >= 0)
        return uint16_t(pulseWidths_[head]);
    return config_.pulseWidth;
}
