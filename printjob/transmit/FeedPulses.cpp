/*
 * Turns a feed into pulses, giving nothing when the field cannot hold them.
 */
#include "printjob/transmit/FeedPulses.h"

#include "common/FrameValue.h"

bool FeedFitsStepFactor(double factor)
{
    return factor > 0.0 && FrameInt32(kLargestPassFeedMm / factor).has_value();
}

std::optional<int32_t> FeedPulses(double feed, double factor, bool pattern)
{
    if (pattern)
        return FrameInt32(feed);
    // Written as a negation so that a NaN factor is refused too.
    if (!(factor > 0.0))
        return std::nullopt;
    return FrameInt32(feed / factor);
}
