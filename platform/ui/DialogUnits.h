#pragma once
// Dialog units to pixels, by the Windows rule: a horizontal unit is a quarter of the template
// font's average character width, a vertical unit an eighth of its character height. The
// average width is that of "A".."Z" and "a".."z" (the extent of the 52 letters / 26, plus 1,
// halved); the height is the font's line height (ascent + descent). Both are measured with QtGui
// through platform/gfx, so its font aliases apply ("MS Shell Dlg" is Liberation Sans, "微软雅黑"
// WenQuanYi Micro Hei).
#include "platform/ui/DialogTemplate.h"
#include "platform/ui/UiControl.h"  // UiRect

namespace platform::ui {

struct DialogBaseUnits {
  int x = 0;  // average character width in pixels
  int y = 0;  // character height in pixels
  bool operator==(const DialogBaseUnits&) const = default;
};

// number x numerator / denominator, rounded half away from zero; 0 when denominator is 0.
int MulDivRound(int number, int numerator, int denominator);

// The em height in pixels of a font of that many points on a screen of that dpi.
int FontPointsToPixels(int points, int dpi);

// The base units of the font at that pixel height (measured once per font, then cached).
DialogBaseUnits MeasureDialogBaseUnits(const std::string& face, int pixelHeight, bool bold);

// Where a control of the template lands: x, y, width and height each converted on its own (as
// controls are created from a template).
UiRect DialogUnitsToPixels(const DluRect& rect, DialogBaseUnits base);

// MapDialogRect: a rectangle whose four edges are in dialog units, each edge converted.
UiRect MapDialogRect(const UiRect& rect, DialogBaseUnits base);

}  // namespace platform::ui
