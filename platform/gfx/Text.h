#pragma once
// Text in a named font at a pixel size. The Windows family names the system asks for are mapped
// to installed fonts: "Microsoft Sans Serif", "Tahoma" and "Arial" to Liberation Sans, "微软雅黑"
// (Microsoft YaHei) to WenQuanYi Micro Hei; other names go to the font system as they are.
// Glyphs are drawn without anti-aliasing and written exactly in the given colour, so printed text
// keeps its plane and drop size. Creates the QGuiApplication on first use (GuiApplication.h).
#include "platform/gfx/Bitmap.h"

#include <string>
#include <string_view>

namespace platform::gfx {

struct Font {
    std::string family;  // UTF-8
    int pixelSize = 0;   // em height in pixels; 0 or less draws and measures nothing
    bool bold = false;
};

struct TextSize {
    int width = 0;  // advance of the whole text, widened to cover its ink
    int height = 0; // line height (ascent + descent)
};

// The installed family that stands in for the given one.
std::string ResolveFontFamily(std::string_view family);

// The box of one line of UTF-8 text: its top-left is where DrawText puts the text.
TextSize MeasureText(std::string_view text, const Font& font);

// Draws one line with the top-left of its box at (x, y).
void DrawText(Bitmap& bitmap, std::string_view text, const Font& font, int x, int y, Argb colour);

// Draws one line turned by `degrees` clockwise about (x, y), with the top-left of its box at
// (x, y) before the turn: at 90 degrees the text reads downwards and extends to the left of x.
void DrawTextRotated(Bitmap& bitmap, std::string_view text, const Font& font, double x, double y,
                     double degrees, Argb colour);

} // namespace platform::gfx
