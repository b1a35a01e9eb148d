#pragma once
// Texts of the pattern drawers go through one writer, so tests can record what would be drawn
// (text, place, size, turn, colour) and keep glyph pixels out of pixel-exact comparisons.
#include <functional>
#include <string>

#include "platform/gfx/Bitmap.h"

struct PatternTextCall {
    std::string text;  // UTF-8
    int pixelSize = 0;
    int x = 0, y = 0;  // top-left of the text's box, in pixels
    double degrees = 0;
    platform::gfx::Argb colour = 0;
};

using PatternTextWriter = std::function<void(platform::gfx::Bitmap&, const PatternTextCall&)>;

constexpr const char* kPatternFont = "Microsoft Sans Serif";
constexpr platform::gfx::Argb kPatternLabelGrey = 0xFF808080u;

// Draws through the installed writer (the real text drawing when none is installed).
void DrawPatternText(platform::gfx::Bitmap& bitmap, const PatternTextCall& call);
// Installs a writer (empty: the real drawing again); answers the one it replaces.
PatternTextWriter SetPatternTextWriter(PatternTextWriter writer);
