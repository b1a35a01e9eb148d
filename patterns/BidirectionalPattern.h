#pragma once
// The bidirectional pattern: reference scale printed in one direction (band B) and the shifted
// scale in the other (band A), to read the offset between the two print directions.
#include "boardlink/records/CDrawCanvas.h"
#include "patterns/PatternRows.h"

// The ARGB of a pattern colour code: 0 black, 1 cyan, 2 magenta, 3 yellow, anything else black.
platform::gfx::Argb PatternColourOfCode(int code);

// Bands A (stamped) and B (plain), each 15000 units by 800 H rows, in that order.
PatternBands BuildBidirectionalPattern(CDrawCanvas& canvas, int heads, int scale, platform::gfx::Argb colour);
