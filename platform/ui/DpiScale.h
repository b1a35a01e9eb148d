#pragma once
// The screen's dots per inch and the scale factor that sizes follow. The display backend tells
// the screen's logical dpi through a source; without one (headless) the screen has 96 dpi.
#include <functional>

namespace platform::ui {

struct ScreenDpi {
  int x = 96;
  int y = 96;
};

// The scale at a dpi: d = (x + y) / 2 in single precision, truncated; 1 + ((d - 96) / 24) x 0.25
// with an integer division that truncates toward zero; at least 1.0.
double DpiScaleAt(int dpiX, int dpiY);
inline double DpiScaleAt(int dpi) { return DpiScaleAt(dpi, dpi); }

// The display backend installs its source on start (an empty one restores the 96 dpi default).
// The source is called on the UI thread.
void SetScreenDpiSource(std::function<ScreenDpi()> source);
ScreenDpi GetScreenDpi();

// The scale of the screen in use.
double GetDpiScale();

}  // namespace platform::ui
