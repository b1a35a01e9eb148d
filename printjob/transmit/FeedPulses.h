#pragma once
// The feed of a pass in the pulses of a pass command's `ystep` field.
#include <cstdint>
#include <optional>

// The largest feed a job may ask of one pass, in mm.
inline constexpr double kLargestPassFeedMm = 1000.0;

// factor is mm per pulse: it must be positive, and a feed of kLargestPassFeedMm must fit the field.
bool FeedFitsStepFactor(double factor);

// The pulses of a feed: mm / factor for ordinary jobs, the value as it is for patterns (their
// feeds are pulses already); nothing when an ordinary job's factor is not positive or the pulses
// do not fit the field.
std::optional<int32_t> FeedPulses(double feed, double factor, bool pattern);
