#pragma once
// Paper feeds of pattern pass tables are computed signed and must fit the table's 16 bits: a
// feed below 0 (overlaps larger than the head) would otherwise wrap to metres of media.
#include <cstdint>
#include <optional>

class CQuenlo;

// The feed as the table keeps it; nothing when it does not fit. `what` names the pattern in the
// log line; the operator is told once.
std::optional<uint16_t> CheckedPatternFeed(CQuenlo& window, int64_t feed, const char* what);

// The sum of the stored overlaps of the working heads (each truncated), as the feeds use it.
int64_t WorkingOverlapSum(CQuenlo& window, int heads);

// True when the pattern just drawn has its canvas; otherwise (its size was past the largest
// canvas) logs the refusal under `what`, shows a message, and the pattern is not started.
bool CheckedPatternCanvas(CQuenlo& window, const char* what);
