#pragma once
// Text drawing needs a QGuiApplication (font database). Programs with a display create their own
// application object before drawing; anything else (tools, tests, a drawing worker started before
// the display) gets one created lazily on first use. When QT_QPA_PLATFORM is not set, the lazy
// application uses the "offscreen" platform, so drawing never needs a display. The lazy object
// lives until the process ends.

namespace platform::gfx {

// Makes sure a QGuiApplication exists. Safe to call from any thread, any number of times.
void EnsureGuiApplication();

} // namespace platform::gfx
